/*
 * Checks the SDL_mixer backend against small sound files written for each test, without needing a
 * real sound card. The fixture builds two search folders and redirects the log into memory, so a
 * test can check both what was played and what was reported. Each test picks the SDL audio driver
 * through the environment before it constructs its backend, because the device is opened with the
 * driver named at that moment. Effect ids above 0 mean a sound started, and 0 means none did.
 */
#include "engine/platform/sdl/sdl_audio.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "engine/core/file_utils.h"
#include "engine/services/log.h"

namespace fs = std::filesystem;

namespace {

// A short 16-bit mono tone, enough for the mixer to decode.
void WriteWav(const fs::path& path) {
    // 2205 samples at 22050 per second last 0.1 s. The wave flips every 25 samples, so one period
    // is 50 samples, or 441 Hz.
    const uint32_t rate = 22050, samples = 2205;
    std::vector<int16_t> pcm(samples);
    for (uint32_t i = 0; i < samples; ++i) pcm[i] = static_cast<int16_t>((i % 50) < 25 ? 3000 : -3000);
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    const uint32_t bytes = samples * 2;
    // The RIFF size leaves out its own 8-byte prefix: the header is 44 bytes, so 36 plus 4410 data
    // bytes gives 4446.
    o.write("RIFF", 4); u32(o, 36 + bytes); o.write("WAVE", 4);
    // Format chunk of 16 bytes: PCM, one channel, the sample rate, 44100 bytes per second, 2 bytes
    // per sample frame, 16 bits per sample.
    o.write("fmt ", 4); u32(o, 16); u16(o, 1); u16(o, 1); u32(o, rate); u32(o, rate * 2); u16(o, 2); u16(o, 16);
    o.write("data", 4); u32(o, bytes);
    o.write(reinterpret_cast<const char*>(pcm.data()), bytes);
}

// Folder "a" comes before "b" in the search order. Both hold btn.wav, only "b" holds hit1.mp3, and
// "a" also has a file that exists but cannot be decoded.
class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("zd_sdl_audio_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "a");
        fs::create_directories(root_ / "b");
        WriteWav(root_ / "a" / "btn.wav");
        WriteWav(root_ / "b" / "btn.wav");
        WriteWav(root_ / "b" / "hit1.mp3");  // the mixer sniffs content, not the name
        std::ofstream(root_ / "a" / "broken.wav") << "not a sound";
        // The sink captures this fixture, so TearDown has to put the previous one back before the
        // fixture is destroyed.
        previous_ = eng::setLogSink([this](const std::string& line) { logs_.push_back(line); });
    }
    void TearDown() override {
        eng::setLogSink(previous_);
        fs::remove_all(root_);
    }
    std::vector<std::string> Dirs() const { return {(root_ / "a").string(), (root_ / "b").string()}; }
    // Counts matching lines, not occurrences: a line naming the word twice adds one.
    int LogsMentioning(const std::string& word) const {
        int n = 0;
        for (const auto& l : logs_) n += l.find(word) != std::string::npos;
        return n;
    }

    fs::path root_;
    std::vector<std::string> logs_;
    eng::LogSink previous_;
};

TEST_F(SdlAudioTest, FindsFilesInSearchOrderAndNeverOutsideTheFolders) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::sdl::SdlAudioBackend audio(Dirs());
    EXPECT_EQ(audio.resolve("btn.wav"), (root_ / "a" / "btn.wav").string());
    EXPECT_EQ(audio.resolve("hit1.mp3"), (root_ / "b" / "hit1.mp3").string());
    EXPECT_EQ(audio.resolve("btn.mp3"), (root_ / "a" / "btn.wav").string());  // same stem, shipped as .wav
    // "../a/btn.wav" would reach a real file from either folder, so its empty result shows that
    // the path was refused and not merely that nothing was there.
    for (const char* bad : {"", "nothing.wav", "../a/btn.wav", "x/../../a/btn.wav", "/etc/passwd", "..", "a"}) {
        EXPECT_EQ(audio.resolve(bad), "") << bad;
    }
}

TEST_F(SdlAudioTest, EverySoundTheGameNamesIsFoundInTheAssetTree) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::FileUtils::getInstance()->setAssetRoot(std::string(ZD_SOURCE_DIR) + "/assets");
    eng::sdl::SdlAudioBackend audio;  // the asset tree's sounds folder
    std::ifstream names(std::string(ZD_SOURCE_DIR) + "/assets/names/sounds.txt");
    ASSERT_TRUE(names.good());
    int count = 0;
    for (std::string name; std::getline(names, name);) {
        if (name.empty() || name[0] == '#') continue;
        ++count;
        EXPECT_NE(audio.resolve(name), "") << name;
        EXPECT_GT(audio.playEffect(name, false, 1.0f, 0.0f, 0.0f), 0) << name;
    }
    // Guards against a truncated or comment-only list, for which the loop above would pass without
    // checking much.
    EXPECT_GT(count, 20);
    // The streamed front() is evaluated only when the check fails, that is, when there is at least
    // one line.
    EXPECT_TRUE(logs_.empty()) << logs_.front();
    // The file utilities are a singleton, so the asset root would otherwise carry over into later
    // tests.
    eng::FileUtils::getInstance()->reset();
}

TEST_F(SdlAudioTest, PlaysEffectsAndMusicOnTheDummyDevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::sdl::SdlAudioBackend audio(Dirs());
    ASSERT_TRUE(audio.deviceOpen());
    int first = audio.playEffect("btn.wav", false, 1.0f, 0.0f, 1.0f);
    int second = audio.playEffect("hit1.mp3", true, 1.0f, -1.0f, 0.5f);
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
    EXPECT_NE(first, second);
    audio.stopEffect(second);
    audio.stopEffect(second);  // a stale id is harmless
    audio.stopEffect(12345);
    audio.setEffectsVolume(0.0f);
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    audio.stopAllEffects();
    // More looping effects than channels: the newest take over old channels, and a
    // taken-over effect's id no longer stops anything.
    audio.stopAllEffects();
    std::vector<int> ids;
    // Looping matters: a tone of 0.1 s played once could end by itself and upset the channel
    // counts below.
    for (int i = 0; i < 40; ++i) ids.push_back(audio.playEffect("btn.wav", true, 1.0f, 0.0f, 1.0f));
    // Ids stay unique even when a channel is reused; otherwise an old id could stop the newer
    // sound on that channel.
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0), 0);
    // With -1 the mixer returns the number of channels playing, here the baseline that stale ids
    // must not change.
    const int busy = Mix_Playing(-1);
    int live = 0;
    for (int id : ids) {
        if (audio.effectPlaying(id)) {
            ++live;
            continue;
        }
        audio.stopEffect(id);
        EXPECT_EQ(Mix_Playing(-1), busy) << "a stale id stopped another effect";
    }
    // Each busy channel belongs to exactly one live id: 40 started, 8 displaced, 32 left on both
    // sides.
    EXPECT_EQ(live, busy);
    EXPECT_EQ(busy, 40 - 8);  // eight were taken over
    // The last id is the newest, so nothing can have displaced it, and stopping it must free
    // exactly one channel.
    audio.stopEffect(ids.back());
    EXPECT_FALSE(audio.effectPlaying(ids.back()));
    EXPECT_EQ(Mix_Playing(-1), busy - 1);
    audio.stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
    // The music calls are checked only through the log, which has to stay empty.
    audio.playMusic("btn.wav", true);
    audio.pauseMusic();
    audio.resumeMusic();
    audio.setMusicVolume(0.3f);
    audio.stopMusic();
    EXPECT_TRUE(logs_.empty()) << logs_.front();
}

TEST_F(SdlAudioTest, MissingOrBrokenFilesPlayNothingAndLogOnce) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::sdl::SdlAudioBackend audio(Dirs());
    ASSERT_TRUE(audio.deviceOpen());
    // Repeating the requests separates "logged once per name" from "logged on every failure".
    // main.mp3 is asked for six times, through two different calls, and still may produce only one
    // line.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(audio.playEffect("zombie1.mp3", false, 1.0f, 0.0f, 1.0f), 0);
        EXPECT_EQ(audio.playEffect("broken.wav", false, 1.0f, 0.0f, 1.0f), 0);
        audio.playMusic("main.mp3", true);
        audio.preloadMusic("main.mp3");
    }
    EXPECT_EQ(LogsMentioning("zombie1.mp3"), 1);
    EXPECT_EQ(LogsMentioning("broken.wav"), 1);
    EXPECT_EQ(LogsMentioning("main.mp3"), 1);
}

TEST_F(SdlAudioTest, WithoutADeviceEveryCallIsSilent) {
    // SDL knows no driver of this name, so opening the device fails and the calls below run
    // without one.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    eng::sdl::SdlAudioBackend audio(Dirs());
    EXPECT_FALSE(audio.deviceOpen());
    EXPECT_EQ(audio.playEffect("btn.wav", false, 1.0f, 0.0f, 1.0f), 0);
    audio.playMusic("btn.wav", true);
    audio.stopEffect(1);
    audio.pauseAllEffects();
    audio.setEffectsVolume(0.5f);
    audio.stopMusic();
    EXPECT_EQ(LogsMentioning("no audio"), 1);
    // The environment belongs to the whole process, so the unusable driver name must not stay set
    // for tests that run later.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace

/*
 * Exercises the engine's clock, log, message boxes, audio and file helpers through their public
 * calls, comparing exact values, log lines and files on disk. Sinks and presenters installed by a
 * test capture its locals by reference, so they are taken out again before the body ends. The file
 * tests work in a temporary folder of their own and watch the log to tell a reported refusal from
 * a silent one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/services/audio.h"
#include "engine/services/clock.h"
#include "engine/services/context.h"
#include "engine/services/files.h"
#include "engine/services/log.h"
#include "engine/services/message_box.h"
#include "tests/engine_services/log_capture.h"
#include "tests/engine_services/temp_dir.h"

namespace {

// The clock is used through static calls, so each test body starts by setting the time it needs
// instead of relying on what an earlier test left.
class ClockTest : public testing::Test {
protected:
    eng::Context engine_;
};

TEST_F(ClockTest, FixedClockReportsTheFloorOfTheExactTime) {
    struct Step {
        double advance;
        int64_t expected;
    };
    // Each expected value depends on all the rows before it, because the loop never resets the
    // clock. From 1000 the first three rows reach 1000.4, 1000.8 and 1001; a clock that dropped
    // the fraction on every call would still show 1000 at the third.
    const std::vector<Step> steps = {
        {0.4, 1000}, {0.4, 1000}, {0.2, 1001},   // fractions add up
        {-0.5, 1000},                            // 1000.5
        {-0.75, 999},                            // 999.75: floor, not truncation
        {-999.75, 0}, {-0.25, 0},                // no clock shows a time before 1970
        {3600.25, 3600},
    };
    eng::Clock::set(1000);
    for (const Step& s : steps) {
        eng::Clock::advance(s.advance);
        EXPECT_EQ(eng::Clock::now(), s.expected) << "after advancing " << s.advance;
    }
}

TEST_F(ClockTest, StaysWithinTheYears1970To9999) {
    constexpr int64_t kLatest = eng::Clock::kLatest;
    struct Case {
        int64_t set;
        double advance;
        int64_t expected;
    };
    // Every case sets the clock anew, so the rows are independent. Both set and advance must
    // clamp: kLatest + 1 falls back to kLatest, and -1 rises to 0. 1e19 is above the largest
    // int64_t, about 9.22e18, and converting such a double is undefined in C++, so the limit has
    // to apply before the conversion. INFINITY and NAN leave the time as it was, unlike large
    // finite steps.
    const Case cases[] = {
        {kLatest, 0, kLatest},          {kLatest - 1, 1, kLatest},   {kLatest - 1, 0.5, kLatest - 1},
        {kLatest, 1, kLatest},          {kLatest + 1, 0, kLatest},   {0, 0, 0},
        {1, -1, 0},                     {0, -1, 0},                  {-1, 0, 0},
        {1700000000, 1e300, kLatest},   {1700000000, -1e300, 0},     {1700000000, 1e19, kLatest},
        {1700000000, INFINITY, 1700000000}, {1700000000, NAN, 1700000000},
        {INT64_MAX, 0, kLatest},
    };
    for (const Case& c : cases) {
        eng::Clock::set(c.set);
        eng::Clock::advance(c.advance);
        EXPECT_EQ(eng::Clock::now(), c.expected) << c.set << " + " << c.advance;
    }
    EXPECT_TRUE(eng::Clock::InRange(0));
    EXPECT_TRUE(eng::Clock::InRange(static_cast<double>(kLatest)));
    EXPECT_FALSE(eng::Clock::InRange(-1));
    EXPECT_FALSE(eng::Clock::InRange(static_cast<double>(kLatest) + 1));
    EXPECT_FALSE(eng::Clock::InRange(NAN));
}

TEST_F(ClockTest, SixtyFramesMakeOneSecondOnALargeEpoch) {
    eng::Clock::set(1700000000);
    // 36000 steps of 1/60 make 600 seconds, but 1/60 has no exact binary form. Near 1700000000
    // neighbouring doubles lie about 2.4e-7 apart, so adding each step straight to the epoch could
    // gather an error of milliseconds, and a sum just short of 600 would be floored to 599.
    for (int minute = 0; minute < 10; ++minute) {
        for (int frame = 0; frame < 60 * 60; ++frame) eng::Clock::advance(1.0 / 60.0);
    }
    EXPECT_EQ(eng::Clock::now(), 1700000000 + 600);
    eng::Clock::set(5);  // set drops the fraction
    eng::Clock::advance(0.999);
    EXPECT_EQ(eng::Clock::now(), 5);
}

TEST_F(ClockTest, SystemClockFollowsTimeAndIgnoresAdvance) {
    eng::Clock::set(42);
    EXPECT_TRUE(eng::Clock::isFixed());
    eng::Clock::useSystem();
    EXPECT_FALSE(eng::Clock::isFixed());
    int64_t before = static_cast<int64_t>(std::time(nullptr));
    // An advance that took effect would put now() more than a day below before. The two readings
    // of std::time enclose the clock's answer, so a second that ticks over meanwhile does no harm.
    eng::Clock::advance(-100000);
    int64_t now = eng::Clock::now();
    EXPECT_GE(now, before);
    EXPECT_LE(now, static_cast<int64_t>(std::time(nullptr)));
}

TEST(Log, FormatsIntoTheInstalledSinkAndRestoresStderr) {
    eng::Context engine;
    std::vector<std::string> lines;
    // The sink installed before is kept and put back below, since this one refers to lines, a
    // local of this test.
    eng::LogSink previous = eng::setLogSink([&](const std::string& line) { lines.push_back(line); });
    eng::log("CheckLoadDataForCloud %s", "1");
    eng::log("%s", std::string(5000, 'y').c_str());
    eng::logLine("return 0");
    eng::LogSink mine = eng::setLogSink(previous);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "CheckLoadDataForCloud 1");
    EXPECT_EQ(lines[1].size(), 5000u);  // no fixed buffer cuts it
    EXPECT_EQ(lines[2], "return 0");
    EXPECT_TRUE(static_cast<bool>(mine));
}

// Without a sink and without verbose, stderr shows notices and errors only.
TEST(Log, NoticesAndErrorsShowWithoutVerbose) {
    eng::Context engine;
    eng::setLogVerbose(false);
    testing::internal::CaptureStderr();
    eng::log("an ordinary line");
    eng::logNotice("a notice %d", 1);
    eng::logError("an error %d", 2);
    const std::string quiet = testing::internal::GetCapturedStderr();
    EXPECT_EQ(quiet, "a notice 1\nan error 2\n");
}

TEST(MessageBox, RecordsLogsAndPresents) {
    eng::Context engine;
    zdtest::LogCapture log;
    std::vector<std::string> presented;
    eng::setMessageBoxPresenter([&](const std::string& m, const std::string& t) { presented.push_back(t + "|" + m); });
    eng::messageBox("Call LoadData before call DataToDic", "Error");
    // Only the display goes away with the presenter: the second box must still be recorded and
    // logged, while presented keeps its single entry.
    eng::setMessageBoxPresenter(nullptr);
    eng::messageBox("second", "Notify");

    const auto& shown = eng::shownMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].message, "Call LoadData before call DataToDic");
    EXPECT_EQ(presented, std::vector<std::string>{"Error|Call LoadData before call DataToDic"});
    EXPECT_TRUE(log.contains("MessageBox [Error] Call LoadData before call DataToDic"));
    EXPECT_TRUE(log.contains("MessageBox [Notify] second"));
    eng::clearShownMessageBoxes();
    EXPECT_TRUE(eng::shownMessageBoxes().empty());
}

TEST(Audio, RecordingBackendIsTheDefaultAndRecordsEveryCall) {
    eng::Context engine;
    eng::Audio& audio = eng::Audio::instance();
    eng::RecordingAudioBackend* rec = audio.recording();
    ASSERT_NE(rec, nullptr);
    audio.playBackgroundMusic("main.mp3", false);
    audio.pauseBackgroundMusic();
    int a = audio.playEffect("btn.wav");
    int b = audio.playEffect("hit1.mp3", true, 1.5f, -0.5f, 0.25f);
    // An empty name gives id 0 and starts nothing, yet the call is recorded: calls holds
    // "playEffect " with nothing after the space, while effects has just the two real entries.
    int none = audio.playEffect("");
    audio.setEffectsVolume(0.0f);
    audio.setBackgroundMusicVolume(0.5f);
    audio.pauseAllEffects();
    audio.stopEffect(b);

    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"playMusic main.mp3", "pauseMusic", "playEffect btn.wav",
                                                     "playEffect hit1.mp3", "playEffect ", "setEffectsVolume 0",
                                                     "setMusicVolume 0.5", "pauseAllEffects",
                                                     "stopEffect " + std::to_string(b)}));
    EXPECT_EQ(rec->currentMusic, "main.mp3");
    EXPECT_FALSE(rec->musicLoop);
    EXPECT_TRUE(rec->musicPaused);
    EXPECT_TRUE(rec->effectsPaused);
    ASSERT_EQ(rec->effects.size(), 2u);
    EXPECT_EQ(rec->effects[0].pitch, 1.0f);
    EXPECT_EQ(rec->effects[0].gain, 1.0f);
    EXPECT_EQ(rec->effects[1].pan, -0.5f);
    EXPECT_TRUE(rec->effects[1].loop);

    struct Silent : eng::RecordingAudioBackend {};
    audio.setBackend(std::make_unique<Silent>());
    EXPECT_NE(audio.recording(), rec);
    audio.setBackend(nullptr);
    EXPECT_TRUE(audio.recording()->calls.empty());
}

TEST(Files, AtomicWriteReplacesWholeFilesAndCreatesFolders) {
    zdtest::TempDir dir;
    std::string path = dir.path("deep/er/slot.txt");
    ASSERT_TRUE(eng::writeFileAtomic(path, "first version, longer than the second"));
    // The length is passed because the content holds a zero byte, at which a plain C string would
    // end. Being shorter than the first version, it would also show any bytes left over from that
    // one.
    ASSERT_TRUE(eng::writeFileAtomic(path, std::string("v2\0x", 4)));
    std::string data;
    ASSERT_TRUE(eng::readFile(path, &data));
    EXPECT_EQ(data, std::string("v2\0x", 4));
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path("deep/er"))) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1) << "a temporary file was left behind";
    EXPECT_FALSE(eng::readFile(dir.path("missing.txt"), &data));

    // Refused: one line that names the file and the reason, logged or handed back.
    std::ofstream(dir.path("plain.txt")) << "a file where a folder would be";
    const struct {
        std::string path, reason;
    } refused[] = {
        {dir.path("deep"), "Is a directory"},
        {dir.path("plain.txt/slot.txt"), "Not a directory"},
    };
    // Given a string for the reason, the writer fills it and logs nothing; without one, it logs
    // the single line itself.
    for (const auto& c : refused) {
        zdtest::LogCapture log;
        EXPECT_FALSE(eng::writeFileAtomic(c.path, "refused"));
        EXPECT_EQ(log.lines, std::vector<std::string>{"cannot write " + c.path + ": " + c.reason});
        std::string why;
        zdtest::LogCapture quiet;
        EXPECT_FALSE(eng::writeFileAtomic(c.path, "refused", &why));
        EXPECT_EQ(why, c.reason);
        EXPECT_TRUE(quiet.lines.empty());
    }
}

// A link planted at the name the temporary file would take is never written
// through: the temporary file is always one the writer made.
TEST(Files, TheTemporaryFileIsAlwaysANewOne) {
    zdtest::TempDir dir;
    const std::string victim = dir.path("victim.txt");
    std::ofstream(victim) << "someone else's";
    const std::string path = dir.path("slot.txt");
    // The planted name is the target plus ".tmp." plus the process id, the pattern the writer is
    // expected to use. If that pattern changes, both links here have to change with it, or they no
    // longer stand in the writer's way.
    ASSERT_EQ(::symlink(victim.c_str(), (path + ".tmp." + std::to_string(::getpid())).c_str()), 0);
    ASSERT_TRUE(eng::writeFileAtomic(path, "mine"));
    const std::string next = dir.path("export.txt");
    ASSERT_EQ(::symlink(victim.c_str(), (next + ".tmp." + std::to_string(::getpid())).c_str()), 0);
    ASSERT_TRUE(eng::writeRegularFile(next, "exported", eng::Existing::kRefuse));
    std::string data;
    ASSERT_TRUE(eng::readFile(victim, &data));
    EXPECT_EQ(data, "someone else's");
    ASSERT_TRUE(eng::readFile(path, &data));
    EXPECT_EQ(data, "mine");
    ASSERT_TRUE(eng::readFile(next, &data));
    EXPECT_EQ(data, "exported");
    // Compared as a whole, so any bit for group or others fails it: the mode is exactly 0600.
    EXPECT_EQ(std::filesystem::status(next).permissions(), std::filesystem::perms::owner_read |
                                                                std::filesystem::perms::owner_write);
}

// What cannot be read is no file, a folder included; nothing is logged.
TEST(Files, ReadingSaysWhyAFileCannotBeRead) {
    zdtest::TempDir dir;
    std::ofstream(dir.path("empty.txt"));
    std::filesystem::create_directories(dir.path("folder"));
    zdtest::LogCapture log;
    // The old content shows what each call did with data: a read that succeeds replaces it, here
    // with nothing, and one that fails leaves it alone.
    std::string data = "kept", why;
    EXPECT_TRUE(eng::readFile(dir.path("empty.txt"), &data, &why));
    EXPECT_EQ(data, "");
    data = "kept";
    EXPECT_FALSE(eng::readFile(dir.path("folder"), &data, &why));
    EXPECT_EQ(why, "Is a directory");
    EXPECT_FALSE(eng::readFile(dir.path("missing.txt"), &data, &why));
    EXPECT_EQ(why, "No such file or directory");
    EXPECT_EQ(data, "kept");
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace

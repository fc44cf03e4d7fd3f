/*
 * Checks which audio calls KestuCommon makes, and in what order, by reading them back from a
 * recording backend. The fixture supplies two switches, sound on and video showing, as callbacks
 * that read its own fields, so a test changes behaviour by assigning a field. Effects depend on
 * both switches, while the music tests vary the sound switch alone. Expected lists are compared
 * whole, so an added, missing or reordered call fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/audio.h"
#include "game/common/kestu_common.h"

namespace {

using Calls = std::vector<std::string>;

class SoundTest : public testing::Test {
protected:
    void SetUp() override {
        eng::Audio::instance().setBackend(nullptr);
        // The callbacks capture this fixture, which is destroyed after its test while the
        // singleton lives on. TearDown must therefore clear them, or a later call would read a
        // dead object.
        common->SetSoundOnSource([this] { return soundOn; });
        common->SetVideoShowingSource([this] { return videoShowing; });
    }
    void TearDown() override {
        common->SetSoundOnSource(nullptr);
        common->SetVideoShowingSource(nullptr);
    }
    eng::RecordingAudioBackend& audio() { return *eng::Audio::instance().recording(); }

    KestuCommon* common = KestuCommon::getInstance();
    bool soundOn = true;
    bool videoShowing = false;
};

TEST_F(SoundTest, InitSoundPreloadsMusicThenEffectsInOrder) {
    common->InitSound();
    const Calls& calls = audio().calls;
    // One music file and 23 effects make 24, and the music has to come first.
    ASSERT_EQ(calls.size(), 24u);
    EXPECT_EQ(calls.front(), "preloadMusic main.mp3");
    EXPECT_EQ(calls[1], "preloadEffect fire.wav");
    EXPECT_EQ(calls[13], "preloadEffect btn.wav");
    EXPECT_EQ(calls[14], "preloadEffect btn1.wav");
    EXPECT_EQ(calls.back(), "preloadEffect bigsword.mp3");
}

TEST_F(SoundTest, EffectPlaysOnceAtUnitPitchAndGain) {
    // The 3.0f passed here leaves no mark on the recorded call: pitch, pan and gain are still 1, 0
    // and 1.
    int id = common->PlayEffect("btn.wav", 3.0f);
    EXPECT_GT(id, 0);
    ASSERT_EQ(audio().effects.size(), 1u);
    const auto& played = audio().effects[0];
    EXPECT_EQ(played.file, "btn.wav");
    EXPECT_FALSE(played.loop);
    EXPECT_EQ(played.pitch, 1.0f);
    EXPECT_EQ(played.pan, 0.0f);
    EXPECT_EQ(played.gain, 1.0f);
}

TEST_F(SoundTest, EffectsAreSilentWithSoundOffOrDuringAVideo) {
    soundOn = false;
    EXPECT_EQ(common->PlayEffect("btn.wav"), -1);
    soundOn = true;
    videoShowing = true;
    EXPECT_EQ(common->PlayEffect("btn.wav"), -1);
    // A silent effect must not reach the backend at all; the -1 result alone would not prove that.
    EXPECT_TRUE(audio().calls.empty());
    // The switch is read at each call.
    videoShowing = false;
    EXPECT_GT(common->PlayEffect("btn.wav"), 0);
}

TEST_F(SoundTest, MusicWaitsForTheSwitch) {
    soundOn = false;
    common->PlayBackGround("main.mp3", true);
    common->ResumeBackGround();
    common->SoundResume();
    EXPECT_TRUE(audio().calls.empty());

    // Turning sound on starts nothing by itself; the next PlayBackGround does.
    soundOn = true;
    EXPECT_TRUE(audio().currentMusic.empty());
    common->PlayBackGround("main.mp3", false);
    // The volume is set before the music starts, so playback does not begin at an earlier level.
    EXPECT_EQ(audio().calls, (Calls{"setMusicVolume 1", "playMusic main.mp3"}));
    EXPECT_FALSE(audio().musicLoop);
}

TEST_F(SoundTest, SwitchOffSilencesAndSwitchOnRestores) {
    soundOn = false;
    common->SoundPause();
    EXPECT_EQ(audio().calls, (Calls{"setEffectsVolume 0", "pauseAllEffects", "pauseMusic"}));
    // Pausing the music works whatever the switch says.
    audio().calls.clear();
    common->PauseBackGround();
    EXPECT_EQ(audio().calls, (Calls{"pauseMusic"}));

    // The record accumulates, so it is emptied before each step whose calls are compared as a
    // whole list. SoundResume also needs the switch on first, since it does nothing while sound is
    // off.
    audio().calls.clear();
    soundOn = true;
    common->SoundResume();
    EXPECT_EQ(audio().calls, (Calls{"setEffectsVolume 1", "resumeAllEffects", "resumeMusic"}));
}

}  // namespace

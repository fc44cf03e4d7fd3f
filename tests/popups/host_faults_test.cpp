// The desktop host told to fail: each failure branch played through the
// battle scene as the player meets it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/director.h"
#include "game/economy/stat_manager.h"
#include "game/online/ad_manager.h"
#include "game/persistence/ad_data.h"
#include "game/persistence/stat_data.h"
#include "host/desktop_host.h"
#include "tests/popups/popup_fixture.h"

namespace {

// The battle is started on the scripted host_, and UseFaults then swaps in a desktop host, so the
// faults act from that moment on. The fixture owns the desktop host; install gets a bare pointer.
class HostFaultsTest : public PopupTest {
protected:
    void UseFaults(const std::string& list) {
        host::HostFaults faults;
        std::string error;
        ASSERT_TRUE(host::ParseHostFaults(list, &faults, &error)) << error;
        desktop_ = std::make_unique<host::DesktopHost>(std::string(ZD_SOURCE_DIR) + "/assets", dir_);
        desktop_->setFaults(faults);
        host::install(desktop_.get());
    }
    void TearDown() override {
        // host_ goes back in before the base teardown runs and before desktop_ is destroyed with
        // the fixture, so the installed pointer never outlives its host.
        host::install(&host_);
        PopupTest::TearDown();
    }

    // Frames of the battle with the host's services running alongside.
    void Play(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so 4 seconds are 240 frames. The host is updated
        // apart from the scene and so keeps running while the battle is paused, which is how a
        // video can end.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            Step();
            desktop_->update(kFrame);
        }
    }

    // The man's weapon change costs a video once the ad skips are spent.
    static void AskForSwordChange() {
        AdManager::getInstance()->GetAdData()->nAdSkipCnt = 0;
        StatManager::getInstance()->GetStatData()->bManOpen = true;
        auto button = eng::Node::create();
        StatManager::getInstance()->ChangeSword(button.get());
    }
    static int Sword() { return StatManager::getInstance()->GetStatData()->nSelSword; }

    std::unique_ptr<host::DesktopHost> desktop_;
};

TEST_F(HostFaultsTest, AFailedSignInBringsThePanelBackStillOfferingLogIn) {
    UseFaults("sign-in");
    helper()->GoogleGamePopup(game_);
    eng::Node* panel = game_->getChildByTag(GameHelper::kTagGoogleOrCloud);
    ASSERT_NE(panel, nullptr);
    Tap(Button(panel, "android_login.png"));
    EXPECT_TRUE(helper()->bSignInPending);

    Play(host::DesktopHost::kSignInSeconds + 1.5);  // the attempt ends; the next clock tick sees it
    EXPECT_FALSE(helper()->bSignInPending);
    EXPECT_FALSE(desktop_->signedIn());
    // The panel is looked up afresh, because the one that was tapped may be gone and its pointer
    // stale.
    panel = game_->getChildByTag(GameHelper::kTagGoogleOrCloud);
    ASSERT_NE(panel, nullptr) << "reopened";
    EXPECT_EQ(CaptionOf(Button(panel, "android_login.png")), KestuCommon::GetStringFromKey("login", "Log In"));
}

TEST_F(HostFaultsTest, WithNoVideoTheTreasureKeeperSaysSoAndNothingIsPaid) {
    UseFaults("no-video");
    const int sword = Sword();
    AskForSwordChange();
    EXPECT_NE(LabelWith(game_, KestuCommon::GetStringFromKey("ad_error", "ad_error")), nullptr);
    // Four seconds leave time for a late reward to show up before the sword is compared.
    Play(4);
    EXPECT_EQ(Sword(), sword);
    // No video started, so no reward may stay pending, unlike after a video that was closed early.
    EXPECT_FALSE(AdManager::getInstance()->m_bChangeManReward);
    EXPECT_FALSE(game_->IsPaused());
}

TEST_F(HostFaultsTest, AVideoClosedEarlyPaysNothingAndKeepsItsRewardPending) {
    UseFaults("video-closed");
    const int sword = Sword();
    AskForSwordChange();
    EXPECT_TRUE(desktop_->videoShowing());
    EXPECT_TRUE(game_->IsPaused());
    Play(host::DesktopHost::kVideoSeconds + 1.5);
    EXPECT_EQ(Sword(), sword);
    EXPECT_TRUE(AdManager::getInstance()->m_bChangeManReward) << "paid with the next watched video";
    EXPECT_FALSE(helper()->bVideoShowing);
    EXPECT_FALSE(game_->IsPaused());
}

TEST_F(HostFaultsTest, ARefusedCloudSlotKeepsNothingAndLoadsNothing) {
    UseFaults("cloud");
    helper()->SaveDataForCloud();
    // A refused save must not even leave an empty slot file behind.
    EXPECT_FALSE(std::filesystem::exists(desktop_->dataPath("cloud_slot.txt")));
    helper()->LoadDataForCloud();
    Play(host::DesktopHost::kCloudLoadSeconds + 1.5);
    EXPECT_FALSE(helper()->bCloudLoadPending);
    // The same scene still running shows that no loaded game took its place.
    EXPECT_EQ(director()->getRunningScene(), game_->getScene()) << "the game goes on unchanged";
}

TEST(HostFaultsListTest, NamesEachFaultAndRefusesOthers) {
    host::HostFaults faults;
    std::string error;
    ASSERT_TRUE(host::ParseHostFaults("cloud,sign-in", &faults, &error));
    EXPECT_TRUE(faults.cloudRefused && faults.signInFails && !faults.noVideo && !faults.videoClosedEarly);
    // The same struct is parsed into again, so the parser has to clear cloudRefused, which the
    // first list had set.
    ASSERT_TRUE(host::ParseHostFaults("no-video,video-closed", &faults, &error));
    EXPECT_TRUE(faults.noVideo && faults.videoClosedEarly && !faults.cloudRefused);
    // An empty list, an empty name after the last comma, an unknown name and an empty name in the
    // middle are all refused.
    for (const char* bad : {"", "sign-in,", "wifi", "no-video,,cloud"}) {
        EXPECT_FALSE(host::ParseHostFaults(bad, &faults, &error)) << bad;
        // The message has to name the accepted faults, so a mistyped list can be corrected from
        // it.
        EXPECT_NE(error.find("sign-in, no-video"), std::string::npos) << error;
    }
}

}  // namespace

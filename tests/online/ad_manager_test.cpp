/*
 * Drives the ad manager through full-screen ads, ad skips and rewarded videos, against a host that
 * records calls and gives scripted answers, and then against the desktop host with its simulated
 * video. A request for a sword change either spends a skip and pays at once, or asks the host for
 * a video, marks the reward as owed and pauses a running battle. Polling then pays when the host
 * says the video is finished. The tests read the outcome from the selected sword, the ad record
 * and the host's calls, so a test that goes through several cases clears the host before each.
 */
#include "game/online/ad_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "game/economy/shop_manager.h"
#include "game/economy/stat_manager.h"
#include "game/persistence/ad_data.h"
#include "game/persistence/shop_data.h"
#include "game/persistence/stat_data.h"
#include "host/desktop_host.h"
#include "tests/online/online_fixture.h"

namespace {

using Args = std::vector<std::string>;

class AdTest : public OnlineTest {
protected:
    // The record is fetched after the base set-up and only borrowed: it belongs to the stat
    // manager.
    void SetUp() override {
        OnlineTest::SetUp();
        stat_ = StatManager::getInstance()->GetStatData();
        stat_->bManOpen = true;
    }

    // The sword change: a reward that costs a video.
    void AskForSwordChange() {
        // The button is a bare node without a parent, released when this helper returns.
        stat_->bManOpen = true;
        auto button = eng::Node::create();
        StatManager::getInstance()->ChangeSword(button.get());
    }

    StatData* stat_ = nullptr;
};

// The count picks the placement and moves on only when an ad is shown: 0 gives "1" and leaves 1,
// then 1 gives "2" and leaves 2. At the maximum it starts over, giving "1" and leaving 1.
TEST_F(AdTest, FullScreenAdsAfterGamesTakeTurnsBetweenTwoPlacements) {
    struct Case {
        int countBefore;
        bool due;
        const char* placement;  // "" for no ad
        int countAfter;
    };
    const Case cases[] = {
        {0, true, "1", 1},
        {1, true, "2", 2},
        {2, false, "", 2},
        {AdManager::kMaxAdCount, true, "1", 1},  // wraps to 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countBefore);
        host_.clear();
        adData().nAdcnt = c.countBefore;
        ads()->SetFullAdForGame(c.due);
        ads()->ShowFullAdForAfterGame();
        EXPECT_EQ(adData().nAdcnt, c.countAfter);
        // The request is used up by the call, so one finished game cannot bring up a second ad.
        EXPECT_FALSE(ads()->IsShowFullAdForGame());
        if (*c.placement == '\0') {
            EXPECT_EQ(host_.count("ShowFullAd"), 0u);
        } else {
            ASSERT_EQ(host_.count("ShowFullAd"), 1u);
            EXPECT_EQ(host_.lastCall("ShowFullAd")->args, (Args{c.placement}));
        }
    }
}

// Video type 0 is held back like the other ads, while type 1 still goes out and marks a video as
// showing.
TEST_F(AdTest, WithAdvertisingOffOnlyRewardedVideosReachTheHost) {
    host_.clear();
    adData().Ad_Show_Ok = false;
    ads()->ShowMiddleAd();
    ads()->HideMiddleAd();
    ads()->RefreshAd(0);
    ads()->ShowFullAd(1);
    ads()->SetFullAdForGame(true);
    ads()->ShowFullAdForAfterGame();
    ads()->ShowVideoAd(0);
    EXPECT_TRUE(host_.calls().empty());
    EXPECT_FALSE(helper()->bVideoShowing);

    ads()->ShowVideoAd(1);
    ASSERT_EQ(host_.count("ShowVideoAd"), 1u);
    EXPECT_EQ(host_.lastCall("ShowVideoAd")->args, (Args{"1"}));  // the ad type
    EXPECT_TRUE(helper()->bVideoShowing);
    EXPECT_EQ(ads()->GetVideoCount(), 1);
}

TEST_F(AdTest, TurningAdvertisingOffHidesTheMiddleAdAndIsStored) {
    // An ad is made due first, to show that turning advertising off drops it as well.
    ads()->SetFullAdForGame(true);
    ads()->TurnOffAds();
    EXPECT_EQ(host_.count("HideMiddleAd"), 1u);
    EXPECT_FALSE(ads()->IsShowFullAdForGame());
    EXPECT_FALSE(adData().Ad_Show_Ok);
    // Looks at the stored text, because the flag in memory alone would not outlast a restart.
    EXPECT_NE(StoredText(KEY_AD_DATA).find("\"Ad_Show_Ok\":false"), std::string::npos);
}

TEST_F(AdTest, AnAdSkipPaysAtOnceWithoutAVideo) {
    struct Case {
        bool videoNo;  // the ad-skip package was taken
        int skipsLeft;
    };
    // Without the package a skip is spent, 4 to 3; with it the count stays at 4. Neither case even
    // asks the host whether it has a video.
    for (const Case& c : {Case{false, 3}, Case{true, 4}}) {
        SCOPED_TRACE(c.videoNo);
        host_.clear();
        adData().nAdSkipCnt = 4;
        ShopManager::getInstance()->GetShopData()->bVideoNo = c.videoNo;
        // Read anew in each round, since the round before has changed the sword.
        const int sword = stat_->nSelSword;
        AskForSwordChange();
        EXPECT_NE(stat_->nSelSword, sword) << "paid";
        EXPECT_EQ(adData().nAdSkipCnt, c.skipsLeft);
        EXPECT_EQ(host_.count("HasVideoAd"), 0u);
        EXPECT_EQ(host_.count("ShowVideoAd"), 0u);
    }
}

// With no skip to spend and a host that answers "0", the request is dropped. The reward flag must
// stay down, or a later video would pay for it.
TEST_F(AdTest, WithoutSkipsOrAVideoNothingIsPaid) {
    adData().nAdSkipCnt = 0;
    host_.answer("HasVideoAd", "0");
    const int sword = stat_->nSelSword;
    AskForSwordChange();
    EXPECT_EQ(stat_->nSelSword, sword);
    EXPECT_EQ(host_.count("ShowVideoAd"), 0u);
    EXPECT_FALSE(ads()->m_bChangeManReward);
    EXPECT_EQ(adData().nAdSkipCnt, 0);
}

TEST_F(AdTest, ARewardedVideoPausesTheBattleAndPaysOnceWhenFinished) {
    Game* game = StartBattle();
    ASSERT_NE(game, nullptr);
    adData().nAdSkipCnt = 0;
    host_.answer("HasVideoAd", "1");
    // The type set here is what the host receives with the video, hence the "3" below.
    ads()->SetAdType(3);
    const int sword = stat_->nSelSword;

    AskForSwordChange();
    ASSERT_TRUE(host_.lastCall("ShowVideoAd"));
    EXPECT_EQ(host_.lastCall("ShowVideoAd")->args, (Args{"3"}));
    EXPECT_TRUE(ads()->m_bChangeManReward);
    EXPECT_TRUE(helper()->bVideoShowing);
    EXPECT_TRUE(game->IsPaused());

    host_.answer("GetVideoRewardStatus", "1");
    // One answer for each of the two polls: "0" must leave the battle paused and the sword alone,
    // "1" must pay and resume.
    host_.answerQueue("FinishRewardVideo", {std::string("0"), std::string("1")});
    ads()->CheckVideoReward();  // still playing
    EXPECT_EQ(stat_->nSelSword, sword);
    EXPECT_TRUE(game->IsPaused());

    ads()->CheckVideoReward();
    EXPECT_NE(stat_->nSelSword, sword);
    EXPECT_FALSE(ads()->m_bChangeManReward);
    EXPECT_FALSE(helper()->bVideoShowing);
    EXPECT_FALSE(game->IsPaused());

    const int paid = stat_->nSelSword;
    // The count before a third poll; if it stays the same, the host was not asked and nothing can
    // be paid twice.
    const size_t asked = host_.count("FinishRewardVideo");
    ads()->CheckVideoReward();
    EXPECT_EQ(stat_->nSelSword, paid);
    EXPECT_EQ(host_.count("FinishRewardVideo"), asked) << "no video, no polling";
}

// The desktop host's simulated video, polled by the battle's top bar clock.
class DesktopVideoTest : public AdTest {
protected:
    void SetUp() override {
        AdTest::SetUp();
        // The desktop host takes the recording host's place before the battle starts, and with no
        // skips left a sword change has to go through a video.
        desktop_ = std::make_unique<host::DesktopHost>(std::string(ZD_SOURCE_DIR) + "/assets", dir_);
        host::install(desktop_.get());
        adData().nAdSkipCnt = 0;
        ASSERT_NE(StartBattle(), nullptr);
    }
    void TearDown() override {
        // The recording host goes back in while desktop_ still exists: install was given a plain
        // pointer, and desktop_ is destroyed only with the fixture.
        host::install(&host_);
        AdTest::TearDown();
    }

    void Play(double seconds) {
        // Sixty frames to the second, rounded to the nearest: 2.5 s gives 150.5, cut to 150.
        // Without the 0.5 a product just under a whole number would lose a frame. The game steps
        // before the host, so it sees the end of a video one frame later at the earliest.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            Step();
            desktop_->update(kFrame);
        }
    }

    std::unique_ptr<host::DesktopHost> desktop_;
};

TEST_F(DesktopVideoTest, AWatchedVideoPaysAfterItsThreeSecondsAndOnlyOnce) {
    const int sword = stat_->nSelSword;
    AskForSwordChange();
    ASSERT_TRUE(desktop_->videoShowing());

    Play(2.5);
    EXPECT_EQ(stat_->nSelSword, sword);
    EXPECT_TRUE(game_->IsPaused());

    Play(2.0);  // the video ends at 3 s; the next clock tick pays
    EXPECT_NE(stat_->nSelSword, sword);
    EXPECT_FALSE(game_->IsPaused());
    EXPECT_FALSE(helper()->bVideoShowing);

    const int paid = stat_->nSelSword;
    Play(3.0);
    EXPECT_EQ(stat_->nSelSword, paid);
}

TEST_F(DesktopVideoTest, AVideoClosedEarlyKeepsItsRewardForTheNextWatchedOne) {
    const int sword = stat_->nSelSword;
    AskForSwordChange();
    Play(1.0);
    // Closed after 1 of its 3 seconds: the battle resumes unpaid, but the reward flag stays up.
    desktop_->closeVideo();
    Play(1.5);
    EXPECT_EQ(stat_->nSelSword, sword);
    EXPECT_TRUE(ads()->m_bChangeManReward);
    EXPECT_FALSE(game_->IsPaused());

    // A video started directly, with no new sword change asked for, so what it pays is the reward
    // left over from the first.
    ads()->ShowVideoAd(1);
    Play(4.5);
    EXPECT_NE(stat_->nSelSword, sword);
    EXPECT_FALSE(ads()->m_bChangeManReward);
}

}  // namespace

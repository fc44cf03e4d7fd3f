/*
 * Drives the top layer through simulated frames and checks its corner buttons, its score
 * submission and its one-second clock. The fixture puts a layer in the running scene, and tests
 * then advance time with Seconds and read results from manager singletons, which the layer and the
 * tests share. Because the counters build up inside a test, each expected number depends on all
 * the seconds run before it. The paused-battle test swaps in the real battle scene and reads that
 * scene's own layer instead.
 */
#include "game/ui/top_layer.h"

#include "engine/core/menu.h"
#include "game/app/application.h"
#include "game/battle/game.h"
#include "game/economy/cool_time_manager.h"
#include "game/economy/skill_manager.h"
#include "game/economy/stat_manager.h"
#include "game/online/game_service_ids.h"
#include "game/persistence/data_interface.h"
#include "game/persistence/game_helper_data.h"
#include "game/persistence/monster_item.h"
#include "game/ui/game_helper.h"
#include "tests/ui/ui_fixture.h"

namespace {

class TopLayerTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Application::InitSetting();
        top_ = TopLayer::create();
        ASSERT_TRUE(top_);
        scene_->addChild(top_, 7000);
    }

    // Sixty frames make one second, so Seconds(30) runs 1800 frames.
    static void Seconds(int seconds) { Frames(seconds * 60); }

    // Elapsed seconds of a named timer; it counts up, not down.
    static int Count(const char* coolTime) {
        return CoolTimeManager::getInstance()->GetCoolTimeItem(coolTime)->nNowCoolTimeSec;
    }

    // Holding a reference keeps the layer readable after removeFromParent, which the last test
    // relies on.
    eng::RefPtr<TopLayer> top_;
};

eng::Vec2 PositionOf(eng::Menu* menu, int index) { return menu->getChildren().at(index)->getPosition(); }

TEST_F(TopLayerTest, CornerButtonsAndWhichMenuShows) {
    // Visible 394 x 700, every button 36 x 36 and anchored at its bottom left.
    eng::Menu* title = top_->GetTitleMenu();
    eng::Menu* game = top_->GetGameMenu();
    ASSERT_EQ(title->getChildrenCount(), 3u);
    ASSERT_EQ(game->getChildrenCount(), 2u);
    // 355 + 36 = 391 and 661 + 36 = 697, which leaves a 3-unit margin at the right and the top.
    // The neighbours keep the same gap: 316 + 36 = 352 and 622 + 36 = 658.
    EXPECT_EQ(PositionOf(title, 0), eng::Vec2(355, 661));  // settings
    EXPECT_EQ(PositionOf(title, 1), eng::Vec2(316, 661));  // ranking
    EXPECT_EQ(PositionOf(title, 2), eng::Vec2(355, 622));  // cloud
    EXPECT_EQ(PositionOf(game, 0), eng::Vec2(352, 661));   // pause
    EXPECT_EQ(PositionOf(game, 1), eng::Vec2(313, 661));   // ranking
    // Neither menu shows until Show_TopMenu picks one.
    EXPECT_FALSE(title->isVisible());
    EXPECT_FALSE(game->isVisible());

    top_->Show_TopMenu(true);
    EXPECT_TRUE(title->isVisible() && title->isEnabled());
    EXPECT_FALSE(game->isVisible() || game->isEnabled());
    top_->Show_TopMenu(false);
    EXPECT_FALSE(title->isVisible() || title->isEnabled());
    EXPECT_TRUE(game->isVisible() && game->isEnabled());
}

TEST_F(TopLayerTest, RankSubmitsTheWholeKillCount) {
    // The fraction tells truncation from rounding: 1234.9 must be sent as 1234, not 1235.
    StatManager::getInstance()->GetStatData()->nDestroyZ = 1234.9;
    top_->Show_TopMenu(false);
    Frames(1);
    // Half of 36 is 18, so the tap lands on the button's centre.
    Touches()->tap(top_->GetGameMenu()->getChildren().at(1)->getPosition() + eng::Vec2(18, 18));
    auto call = host_.lastCall("RecordScore");
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->args, (std::vector<std::string>{"1234", GameServiceIds::Get().leaderboardKills}));
}

// A few minutes of game time in 1/60 s frames.
TEST_F(TopLayerTest, ClockDrivesTheTimersAndTheChecks) {
    GameHelper* helper = GameHelper::getInstance();
    StatData* stat = StatManager::getInstance()->GetStatData();
    helper->bBattleActive = true;
    stat->nManPastCoolTime = 0;

    Seconds(30);
    EXPECT_EQ(top_->GetTimeCount(), 30);
    // MAN_COOL starts at 60 and SUMMON_COOL at 90, so 30 seconds bring them to 90 and 120.
    EXPECT_EQ(Count("MAN_COOL"), 90);
    EXPECT_EQ(Count("SUMMON_COOL"), 120);
    EXPECT_EQ(stat->nManPastCoolTime, 12) << "the man's skill counter, capped";

    // A video on screen: the timers go on, no manager check runs.
    helper->bVideoShowing = true;
    stat->nManPastCoolTime = 0;
    Seconds(40);
    EXPECT_EQ(Count("SUMMON_COOL"), 160);
    // The timer has run out, yet bManOpen stays false, because opening is left to the manager
    // check that the video holds back.
    EXPECT_TRUE(CoolTimeManager::getInstance()->CheckCoolTimeDone("MAN_COOL"));
    EXPECT_FALSE(stat->bManOpen);
    EXPECT_EQ(stat->nManPastCoolTime, 0);

    helper->bVideoShowing = false;
    Seconds(1);
    EXPECT_TRUE(stat->bManOpen) << "the check catches up on the next tick";
    // One, not 41: the seconds spent under the video are not made up.
    EXPECT_EQ(stat->nManPastCoolTime, 1);

    Seconds(110);
    // 30 + 40 + 1 + 110 = 181, so the layer's own clock also ran during the video.
    EXPECT_EQ(top_->GetTimeCount(), 181);
    EXPECT_TRUE(CoolTimeManager::getInstance()->CheckCoolTimeDone("SUMMON_COOL"));
    EXPECT_TRUE(CoolTimeManager::getInstance()->CheckCoolTimeDone("AD_COOL"));
    EXPECT_TRUE(stat->bWomanOpen);
}

// The battle scene's own top bar keeps the hero timers going behind a pause.
TEST_F(TopLayerTest, PausedBattleStillCountsTheHeroTimers) {
    GameHelper::getInstance()->GetGameHelperData()->bFirstStart = true;  // no opening guide in the way
    eng::Director::getInstance()->replaceScene(Game::createScene());
    Frames(1);
    GameHelper* helper = GameHelper::getInstance();
    ASSERT_NE(Game::Current(), nullptr);
    ASSERT_NE(helper->pTopLayer, nullptr);
    MonsterItem* monster = SkillManager::getInstance()->GetMonsterItem(1);
    ASSERT_NE(monster, nullptr);
    monster->bEnable = true;
    monster->bBattle = false;
    monster->nPastTime = 0;
    monster->nCoolTime = 1000;  // cools down without entering the fight
    Game::Current()->GamePause();
    StatData* stat = StatManager::getInstance()->GetStatData();
    stat->nManPastCoolTime = 0;
    // Baselines are taken because the new scene has already run a frame. A rise of exactly 5 also
    // shows that the replaced scene's layer no longer feeds the shared timer.
    const int man = Count("MAN_COOL");
    const int ticks = helper->pTopLayer->GetTimeCount();
    Seconds(5);
    EXPECT_EQ(helper->pTopLayer->GetTimeCount(), ticks + 5);
    EXPECT_EQ(Count("MAN_COOL"), man + 5);
    EXPECT_EQ(stat->nManPastCoolTime, 5);
    EXPECT_TRUE(Game::Current()->IsPaused());
    EXPECT_EQ(monster->nPastTime, 0) << "monster cool-downs stand still in a paused battle";

    Game::Current()->GameResume();
    Seconds(3);
    // Counting resumes from 0, so the five paused seconds are not added.
    EXPECT_EQ(monster->nPastTime, 3);
}

TEST_F(TopLayerTest, ClockStopsWithItsScene) {
    Seconds(3);
    top_->removeFromParent();
    Seconds(3);
    EXPECT_EQ(top_->GetTimeCount(), 3);
    // 60 + 3 = 63: the three seconds after removal add nothing.
    EXPECT_EQ(Count("MAN_COOL"), 63);
}

}  // namespace

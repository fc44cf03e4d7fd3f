// The raid, the run game and the summon game, frame by frame.
#include <gtest/gtest.h>

#include "game/online/ad_manager.h"
#include "tests/battle_scenarios/battle_play_fixture.h"

namespace {

using SpecialGameTest = BattlePlayTest;

// The first zombie of that kind still alive, or null. The list keeps dying zombies until their
// death ends, so bDie is checked: right after a raid boss falls this finds its successor, not the
// corpse.
ZombieItem* FirstOfKind(const Game* game, ZOMBIE_TYPE kind) {
    for (const auto& z : game->GetZombieList()) {
        if (z->nType == kind && !z->bDie) return z.get();
    }
    return nullptr;
}

// A raid starts at the best level kept in nBestRun3, and its boss has 600 HP per level: 1800 at
// level 3, 2400 at level 4. The picture number is level % 10 + 1, so 5 at level 4.
TEST_F(SpecialGameTest, ARaidBossKilledBringsTheNextLevelAtOnce) {
    Logic()->nBestRun3 = 3;
    Stat(STAT_TYPE_WOMAN_DEF_HP)->nVal = 1e9;
    Start(PlayMode::Raid);
    StepSeconds(1);
    // Adds zombies beside the boss, so the check of the rest of the field below has something to
    // look at.
    game_->MakeZombieNormal(false);
    ZombieItem* boss = FirstOfKind(game_, ZOMBIE_TYPE_BOSS);
    ASSERT_NE(boss, nullptr);
    EXPECT_DOUBLE_EQ(boss->nMaxHP, 1800);

    game_->ZombieDamageDo(boss, boss->nHP, false, 1);
    // The climb comes when the boss's death ends, not at the blow. StepUntil stops on the very
    // frame the level changes, which makes the tick read next the start of the count below.
    ASSERT_TRUE(StepUntil([&] { return Play().ModeLevel() == 4; }, 2));
    const int tick = game_->GetTickCount();
    ZombieItem* next = FirstOfKind(game_, ZOMBIE_TYPE_BOSS);
    ASSERT_NE(next, nullptr);
    EXPECT_DOUBLE_EQ(next->nMaxHP, 2400);
    EXPECT_EQ(next->nPicNum, 5);
    for (const auto& z : game_->GetZombieList()) {
        if (z.get() != next) {
            EXPECT_TRUE(z->bDie);  // the rest of the field dies with the boss
        }
    }
    // The tick starts over from the boss's death: its next beat is half a second away.
    EXPECT_TRUE(game_->isScheduled("OneSecRoop"));
    // At 60 frames a second half a second is 30 frames: 29 must leave the tick alone and the 30th
    // must move it.
    Step(29);
    EXPECT_EQ(game_->GetTickCount(), tick);
    Step(1);
    EXPECT_EQ(game_->GetTickCount(), tick + 1);
    EXPECT_FALSE(game_->IsStageOver());
}

TEST_F(SpecialGameTest, RaidWavesNeitherBringASecondBossNorWinAStage) {
    Stat(STAT_TYPE_WOMAN_DEF_HP)->nVal = 1e9;
    Start(PlayMode::Raid);
    // In normal play a full zombie count brings the boss at the next even tick. Ten seconds are
    // about twenty ticks, plenty for a second boss to show up if the raid followed that rule.
    Logic()->nStageZombieNum = logic()->GetGoalStageZombieNum();
    StepSeconds(10);
    EXPECT_EQ(CountZombies(ZOMBIE_TYPE_BOSS), 1);
    EXPECT_FALSE(game_->IsStageOver());
}

TEST_F(SpecialGameTest, ZombiesAlreadyDyingPayOnceWhenTheFieldDies) {
    Logic()->nGoldPer = 1;
    Start(PlayMode::Raid);
    StepSeconds(1);
    game_->MakeZombieNormal(false);
    // Counted before any blow. With nGoldPer at 1 each zombie pays one gold, so the gold and the
    // kills must both rise by exactly this number; a second payment for the dying one would make
    // it field + 1.
    const int field = static_cast<int>(game_->GetZombieList().size());  // the boss and its wave
    ZombieItem* boss = FirstOfKind(game_, ZOMBIE_TYPE_BOSS);
    ZombieItem* dying = FirstOfKind(game_, ZOMBIE_TYPE_NORMAL);
    const double gold = Wallet()->nGold;
    const double kills = Wallet()->nDestroyZ;
    // The boss's death ends 0.6 s after its blow; by then the other one is
    // fading out and has paid.
    game_->ZombieDamageDo(boss, boss->nHP, false, 1);
    // The second blow lands 0.45 s before the boss's death ends, and the 1.5 s after it run well
    // past that moment.
    StepSeconds(0.15);
    game_->ZombieDamageDo(dying, dying->nHP, false, 1);
    StepSeconds(1.5);
    EXPECT_DOUBLE_EQ(Wallet()->nGold, gold + field);
    EXPECT_DOUBLE_EQ(Wallet()->nDestroyZ, kills + field);
}

TEST_F(SpecialGameTest, ALostRaidKeepsItsBestLevel) {
    Logic()->nBestRun3 = 2;
    Stat(STAT_TYPE_WOMAN_DEF_HP)->nVal = 1e9;
    Start(PlayMode::Raid);
    StepSeconds(0.5);
    ZombieItem* boss = FirstOfKind(game_, ZOMBIE_TYPE_BOSS);
    game_->ZombieDamageDo(boss, boss->nHP, false, 1);
    ASSERT_TRUE(StepUntil([&] { return Play().ModeLevel() == 3; }, 2));

    const int skips = AdManager::getInstance()->GetAdData()->nAdSkipCnt;
    // More than the circle's 1e9 HP, so one blow loses the raid.
    game_->CircleDamageDo(2e9);
    EXPECT_TRUE(game_->IsStageOver());
    EXPECT_FALSE(game_->isScheduled("OneSecRoop"));
    // The results are kept a short while after the loss, not in the same frame, hence the wait
    // before reading them.
    StepSeconds(0.35);
    EXPECT_EQ(Logic()->nBestRun3, 3);  // the new best is kept
    EXPECT_EQ(AdManager::getInstance()->GetAdData()->nAdSkipCnt, skips + 1);
    EXPECT_TRUE(helper()->bBackToTreasureList);
    StepSeconds(1.1);
    // game_ still holds the old scene's pointer here, so it is only compared, not followed.
    EXPECT_NE(Game::Current(), game_);  // a fresh scene in normal play
    EXPECT_TRUE(logic()->IsNormalGame());
}

TEST_F(SpecialGameTest, ARaidLostWhileItsBossFallsStaysLost) {
    Logic()->nBestRun3 = 5;
    Stat(STAT_TYPE_WOMAN_DEF_HP)->nVal = 1e9;
    Start(PlayMode::Raid);
    StepSeconds(0.5);
    ZombieItem* boss = FirstOfKind(game_, ZOMBIE_TYPE_BOSS);
    game_->ZombieDamageDo(boss, boss->nHP, false, 1);
    // The boss's death takes 0.6 s. The loss comes at 0.4 s, and the next check at 0.65 s, just
    // after the climb to level 6 would have happened.
    StepSeconds(0.4);
    game_->CircleDamageDo(2e9);  // lost before the boss's death ends
    StepSeconds(0.25);
    EXPECT_EQ(Play().ModeLevel(), 5);  // no climb after the loss
    EXPECT_TRUE(game_->IsStageOver());
    EXPECT_FALSE(game_->isScheduled("OneSecRoop"));
    // CountZombies also counts dying zombies, so zero means that the fallen boss has left the list
    // and that no new one came.
    EXPECT_EQ(CountZombies(ZOMBIE_TYPE_BOSS), 0);
    StepSeconds(0.2);
    // By now 0.45 s have passed since the loss, enough for the best level to be written if it had
    // changed.
    EXPECT_EQ(Logic()->nBestRun3, 5);
    EXPECT_TRUE(helper()->bBackToTreasureList);
}

TEST_F(SpecialGameTest, TheRunMeterCountsTenMetresASecondUntilTheManFalls) {
    Start(PlayMode::Run);
    StepSeconds(1);
    EXPECT_EQ(Play().ModeScore(), 10);
    StepSeconds(2);
    EXPECT_EQ(Play().ModeScore(), 30);

    game_->GamePause();  // a paused run stands still
    StepSeconds(1);
    EXPECT_EQ(Play().ModeScore(), 30);
    game_->GameResume();

    game_->ManDamageDo(1e9);
    EXPECT_TRUE(game_->IsStageOver());
    EXPECT_FALSE(game_->isScheduled("RunGameMeter"));
    // Long enough for the record to be kept, and for three more metres to show if the meter still
    // ran.
    StepSeconds(0.35);
    EXPECT_EQ(Play().ModeScore(), 30);
    EXPECT_EQ(Logic()->nBestRun, 30);

    // An equal distance next time is no record.
    StepSeconds(1.1);
    // The ended run has given way to a new scene, so the fixture's pointer must be taken again
    // before it is used.
    game_ = Game::Current();
    EXPECT_TRUE(logic()->IsNormalGame());
    EXPECT_FALSE(game_->IsRunGameHere());
}

TEST_F(SpecialGameTest, TheSummonGameEndsJustAfterItsLastMonsterFalls) {
    Logic()->nBestRun2 = 5;
    Start(PlayMode::Summon);
    ASSERT_TRUE(StepUntil([&] { return !game_->GetBattleMonsterList().empty(); }, 5));
    // Set by hand to beat the old best of 5, so the record does not hang on how many zombies the
    // monsters killed.
    Play().SetModeScore(7);
    SkillManager* skills = SkillManager::getInstance();
    // A copy, because the blows may change the scene's own list during the loop. Each sprite's tag
    // is the slot of its MonsterItem.
    const auto monsters = game_->GetBattleMonsterList();
    for (const auto& m : monsters) game_->MonsgterDamageDo(skills->GetMonsterItem(m->getTag()), m, 1e9);
    ASSERT_TRUE(StepUntil([&] { return game_->GetBattleMonsterList().empty(); }, 2));
    // Checked without another step: the game is over in the same frame that the list empties.
    EXPECT_TRUE(game_->IsStageOver());
    const double fallen = director()->getTotalTime();
    ASSERT_TRUE(StepUntil([&] { return helper()->bBackToMonsterList; }, 1));
    // The tolerance of 0.02 s is a little more than one frame (1/60 s, about 0.017), since
    // StepUntil sees the change only at frame ends.
    EXPECT_NEAR(director()->getTotalTime() - fallen, 0.3, 0.02);
    EXPECT_EQ(Logic()->nBestRun2, 7);  // the new record is kept
    EXPECT_EQ(host_.lastCall("RecordScore")->args.at(0), "7");
}

}  // namespace

// Whole stages of normal play and the message game, frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "engine/core/label.h"

#include "game/economy/quest_manager.h"
#include "game/online/game_service_ids.h"
#include "tests/battle_scenarios/battle_play_fixture.h"

namespace {

constexpr int kTagBanner = 80;

class StagePlayTest : public BattlePlayTest {
protected:
    // A circle that holds: a stage is decided by its rules, not by chance hits.
    static void StrongCircle() { Stat(STAT_TYPE_WOMAN_DEF_HP)->nVal = 1e9; }
    ZombieItem* Boss() const {
        for (const auto& z : game_->GetZombieList()) {
            if (z->nType == ZOMBIE_TYPE_BOSS) return z.get();
        }
        return nullptr;
    }
    int StoredInt(const char* member) { return KestuCommon::GetIntFromDictionary(member, StoredDic("G_D").get()); }
    bool Banner() const { return game_->getChildByTag(kTagBanner) != nullptr; }
    // The man and the woman back at their start places: DestroyAllUnit ran this frame.
    bool FieldCleared() const {
        return game_->GetMan()->getPosition() == eng::Vec2(35, 420) &&
               game_->GetWoman()->getPosition() == eng::Vec2(80, 510);
    }
    size_t Submissions(const std::string& board) const {
        size_t n = 0;
        for (const auto& call : host_.calls("RecordScore")) n += call.args.size() == 2 && call.args[1] == board ? 1 : 0;
        return n;
    }
};

TEST_F(StagePlayTest, StageOneIsPlayedToItsBossAndWon) {
    StrongCircle();
    Start();
    const int goal = logic()->GetGoalStageZombieNum();
    ASSERT_EQ(goal, 30);

    // Normal waves every 2 s (4 ticks) until the goal; the boss at the next even tick.
    int lastCount = Logic()->nStageZombieNum, lastWaveTick = 0, goalTick = -1;
    ASSERT_TRUE(StepUntil(
        [&] {
            const int count = Logic()->nStageZombieNum;
            if (count != lastCount) {
                const int tick = game_->GetTickCount();
                if (lastWaveTick > 0) {
                    EXPECT_EQ(tick - lastWaveTick, 4) << "wave at tick " << tick;
                }
                lastWaveTick = tick;
                lastCount = count;
                if (count == goal) goalTick = tick;
            }
            return Boss() != nullptr;
        },
        60));
    const int bossTick = game_->GetTickCount();
    EXPECT_EQ(bossTick % 2, 0);
    EXPECT_GE(bossTick, goalTick);
    EXPECT_LT(bossTick - goalTick, 2);
    EXPECT_EQ(Logic()->nPointZombie, 3);  // every quarter mark passed on the way

    // The boss falls at once; the win waits for the next even tick.
    ZombieItem* boss = Boss();
    game_->ZombieDamageDo(boss, boss->nHP, false, 1);
    ASSERT_TRUE(StepUntil([&] { return game_->IsStageOver(); }, 5));
    EXPECT_EQ(game_->GetTickCount(), bossTick + 2);
    for (const auto& z : game_->GetZombieList()) EXPECT_TRUE(z->bDie);  // they all die with it
    EXPECT_EQ(Logic()->nStage, 2);
    EXPECT_EQ(Logic()->nBestStage, 2);
    EXPECT_EQ(StoredInt("nStage"), 2);
    EXPECT_EQ(StoredInt("nBestStage"), 2);
    ASSERT_TRUE(host_.lastCall("RecordScore").has_value());
    EXPECT_EQ(host_.lastCall("RecordScore")->args, (std::vector<std::string>{"2", GameServiceIds::Get().leaderboardStage}));

    // The banner 2.1 s after the win; the field cleared under it; play again 2 s after it.
    const double won = director()->getTotalTime();
    ASSERT_TRUE(StepUntil([&] { return Banner(); }, 3));
    EXPECT_NEAR(director()->getTotalTime() - won, 2.1, 0.02);
    const double banner = director()->getTotalTime();
    EXPECT_EQ(game_->getChildByTag(kTagBanner)->getOpacity(), 0);  // it fades in
    ASSERT_TRUE(StepUntil([&] { return FieldCleared(); }, 2));
    EXPECT_NEAR(director()->getTotalTime() - banner, 1.0, 0.02);
    EXPECT_TRUE(game_->GetZombieList().empty());
    EXPECT_EQ(Logic()->nStageZombieNum, 0);
    ASSERT_TRUE(StepUntil([&] { return !game_->IsStageOver(); }, 2));
    EXPECT_NEAR(director()->getTotalTime() - banner, 2.0, 0.02);
    const int tick = game_->GetTickCount();
    StepSeconds(4.5);
    EXPECT_EQ(game_->GetTickCount(), tick + 9);
    EXPECT_GT(Logic()->nStageZombieNum, 0);  // stage 2 sends its waves
}

TEST_F(StagePlayTest, LosingTheCircle) {
    const struct {
        int stage, best, stageAfter;
    } cases[] = {{1, 1, 1}, {2, 2, 1}, {5, 9, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        director()->reset();
        Logic()->nStage = c.stage;
        Logic()->nBestStage = c.best;
        // Heroes that cannot hurt, so the zombies reach a weak circle.
        Stat(STAT_TYPE_MAN_ATK)->nVal = 0;
        Stat(STAT_TYPE_WOMAN_ST_ATK)->nVal = 0;
        Stat(STAT_TYPE_WOMAN_DEF_HP)->nVal = 10;
        Start();
        ASSERT_TRUE(StepUntil([&] { return game_->IsStageOver(); }, 60));
        EXPECT_EQ(Logic()->nStage, c.stageAfter);
        EXPECT_EQ(Logic()->nBestStage, c.best);
        EXPECT_LE(Stat(STAT_TYPE_WOMAN_DEF_HP)->nNowVal, 0);
        for (const auto& z : game_->GetZombieList()) {
            if (z->nType != ZOMBIE_TYPE_FLOWER) {
                EXPECT_TRUE(z->pSprite->isFlippedX());  // they walk away
            }
        }
        const int tick = game_->GetTickCount();

        // The banner after 2.1 s; under it the man and the circle come back whole.
        const double lost = director()->getTotalTime();
        ASSERT_TRUE(StepUntil([&] { return Banner(); }, 3));
        EXPECT_NEAR(director()->getTotalTime() - lost, 2.1, 0.02);
        EXPECT_EQ(game_->GetTickCount(), tick);  // silent since the loss
        const double banner = director()->getTotalTime();
        ASSERT_TRUE(StepUntil([&] { return FieldCleared(); }, 2));
        EXPECT_NEAR(director()->getTotalTime() - banner, 1.0, 0.02);
        EXPECT_TRUE(game_->GetZombieList().empty());
        EXPECT_DOUBLE_EQ(Stat(STAT_TYPE_WOMAN_DEF_HP)->nNowVal, 10);
        EXPECT_DOUBLE_EQ(Stat(STAT_TYPE_MAN_HP)->nNowVal, 100);
        StepSeconds(1.05);
        EXPECT_FALSE(game_->IsStageOver());
    }
}

TEST_F(StagePlayTest, LeaderboardsOfTheSecondAndThirdGameAtTicksThreeAndSix) {
    Logic()->nBestStage = 60;
    Logic()->nBestRun2 = 17;
    Logic()->nBestRun3 = 0;
    StrongCircle();
    Start();
    const GameServiceIds& ids = GameServiceIds::Get();
    StepSeconds(1.45);  // tick 2
    EXPECT_EQ(Submissions(ids.leaderboardSummon), 0u);
    StepSeconds(0.1);  // tick 3
    EXPECT_EQ(Submissions(ids.leaderboardSummon), 1u);
    EXPECT_EQ(Submissions(ids.leaderboardRaid), 0u);
    StepSeconds(1.5);  // tick 6
    ASSERT_EQ(Submissions(ids.leaderboardRaid), 1u);
    EXPECT_EQ(Logic()->nBestRun3, 1);
    StepSeconds(5);
    EXPECT_EQ(Submissions(ids.leaderboardSummon), 1u);  // once a scene
    EXPECT_EQ(Submissions(ids.leaderboardRaid), 1u);
}

TEST_F(StagePlayTest, APausedSceneNeitherTicksNorSendsWaves) {
    StrongCircle();
    Start();
    StepSeconds(3);
    game_->GamePause();
    const int tick = game_->GetTickCount();
    const size_t zombies = game_->GetZombieList().size();
    StepSeconds(5);
    EXPECT_EQ(game_->GetTickCount(), tick);
    EXPECT_EQ(game_->GetZombieList().size(), zombies);
    game_->GameResume();
    StepSeconds(1);
    EXPECT_EQ(game_->GetTickCount(), tick + 2);
}

TEST_F(StagePlayTest, TheMessageGameRunsOutAfterSixtySecondsOfPlay) {
    StrongCircle();
    Start();
    game_->StartMsgGame(1);  // refused while the first banner shows
    EXPECT_FALSE(game_->IsMsgGame());
    StepSeconds(2.5);
    game_->StartMsgGame(1);
    ASSERT_TRUE(game_->IsMsgGame());
    EXPECT_TRUE(game_->IsStageOver());

    // The banner, then the monster: the countdown starts.
    ASSERT_TRUE(StepUntil([&] { return !game_->IsStageOver(); }, 3));
    ZombieItem* monster = Boss();
    ASSERT_NE(monster, nullptr);
    EXPECT_DOUBLE_EQ(monster->nMaxHP, 2000);
    EXPECT_EQ(Play().CountDown(), 60);
    EXPECT_TRUE(Play().BossOut());

    StepSeconds(20);
    const int left = Play().CountDown();
    EXPECT_EQ(left, 40);
    game_->GamePause();
    StepSeconds(10);
    EXPECT_EQ(Play().CountDown(), left);
    game_->GameResume();
    const double resumed = director()->getTotalTime();
    ASSERT_TRUE(StepUntil([&] { return game_->IsStageOver(); }, 45));
    EXPECT_NEAR(director()->getTotalTime() - resumed, 40, 0.6);
    EXPECT_EQ(Play().CountDown(), 0);

    // Lost: back to the stage it interrupted, which it leaves as it was.
    StepSeconds(2.2);
    EXPECT_FALSE(game_->IsMsgGame());
    EXPECT_TRUE(Banner());
    EXPECT_EQ(Logic()->nStage, 1);
}

TEST_F(StagePlayTest, AMessageGameWaitsForTheEndOfALostStage) {
    // Between the loss and its banner the stage is not over yet: a message
    // game started then would be cancelled by that stage's own end.
    Start();
    StepSeconds(2.5);
    Stat(STAT_TYPE_WOMAN_DEF_HP)->nNowVal = 1;
    game_->CircleDamageDo(10);
    ASSERT_TRUE(game_->IsStageOver());
    StepSeconds(0.5);
    game_->StartMsgGame(1);
    EXPECT_FALSE(game_->IsMsgGame());

    // Once the next stage runs it starts and keeps going.
    StepSeconds(4.5);
    ASSERT_FALSE(game_->IsStageOver());
    game_->StartMsgGame(1);
    ASSERT_TRUE(game_->IsMsgGame());
    ASSERT_TRUE(StepUntil([&] { return !game_->IsStageOver(); }, 3));
    StepSeconds(3);
    EXPECT_TRUE(game_->IsMsgGame());
    EXPECT_NE(Boss(), nullptr);
}

TEST_F(StagePlayTest, TheMessageGameWon) {
    StrongCircle();
    Start();
    StepSeconds(2.5);
    game_->StartMsgGame(2);
    ASSERT_TRUE(StepUntil([&] { return !game_->IsStageOver(); }, 3));
    ZombieItem* monster = Boss();
    ASSERT_NE(monster, nullptr);
    EXPECT_DOUBLE_EQ(monster->nMaxHP, 8000);

    game_->ZombieDamageDo(monster, monster->nHP, false, 1);
    ASSERT_TRUE(StepUntil([&] { return game_->IsStageOver(); }, 2));
    QuestData* quests = QuestManager::getInstance()->GetQuestData();
    EXPECT_TRUE(quests->bMsg2);
    EXPECT_FALSE(quests->bMsg1);
    EXPECT_EQ(quests->nNowMsg, 2);
    EXPECT_TRUE(Play().MsgCleared());
    EXPECT_EQ(Logic()->nStage, 1);  // a message game is no stage

    game_->StartMsgGame(3);  // refused while the win shows
    EXPECT_EQ(Play().MsgNum(), 2);
    StepSeconds(2.2);
    EXPECT_FALSE(game_->IsMsgGame());
    EXPECT_TRUE(Banner());
    StepSeconds(2);
    EXPECT_FALSE(game_->IsStageOver());
    EXPECT_FALSE(Play().MsgCleared());
}

// A crowd at the circle when it falls: what reaches it after the fall finds nothing to hurt.
TEST_F(StagePlayTest, ALostCircleStaysAtZeroWithItsBarAndNumbersHidden) {
    Stat(STAT_TYPE_WOMAN_DEF_HP)->nVal = 10;
    Start();
    Play().ClearZombies();
    eng::Sprite* circle = game_->GetCircle();
    const eng::Rect box = circle->getBoundingBox();
    const eng::Vec2 at(box.getMidX() - 10, box.getMidY() - 10);
    for (int i = 0; i < 4; ++i) Play().AddZombie(ZOMBIE_TYPE_NORMAL, at, 1000, 30, 0);
    Step();
    ASSERT_TRUE(game_->IsStageOver());
    const eng::Node* bar = circle->getChildByTag(33);
    ASSERT_NE(bar, nullptr);
    auto numbers = [circle] {
        int n = 0;
        for (const auto& child : circle->getChildren()) n += dynamic_cast<eng::Label*>(child.get()) != nullptr;
        return n;
    };
    const int shownAtTheFall = numbers();
    EXPECT_EQ(shownAtTheFall, 1) << "the blow that broke it";
    for (int frame = 0; frame < 120; ++frame) {  // until the banner covers the field
        SCOPED_TRACE(frame);
        Step();
        ASSERT_DOUBLE_EQ(Stat(STAT_TYPE_WOMAN_DEF_HP)->nNowVal, 0);
        ASSERT_EQ(bar->getOpacity(), 0);
        ASSERT_LE(numbers(), shownAtTheFall);
    }
}

// The summoner keeps one height beside the woman in play and through a stage's end,
// so he and his circle never hop.
TEST_F(StagePlayTest, TheSummonerKeepsHisHeightThroughAStageEnd) {
    StrongCircle();
    Start();
    auto offsets = [this] {
        return std::make_pair(game_->GetSummon()->getPositionY() - game_->GetWoman()->getPositionY(),
                              game_->GetCircle()->getPositionY() - game_->GetSummon()->getPositionY());
    };
    StepSeconds(1);
    const auto inPlay = offsets();
    EXPECT_NEAR(inPlay.first, -5, 0.5) << "she patrols: a frame's step apart";
    Logic()->nStageZombieNum = logic()->GetGoalStageZombieNum();
    ASSERT_TRUE(StepUntil([&] { return Play().BossOut(); }, 2));
    const auto zombies = game_->GetZombieList();
    for (const auto& z : zombies) {
        if (z->nType == ZOMBIE_TYPE_BOSS && !z->bDie) game_->ZombieDamageDo(z.get(), z->nHP, false, 1);
    }
    ASSERT_TRUE(StepUntil([&] { return game_->IsStageOver(); }, 5));
    // From the win until the banner covers the field, and again once play is back.
    auto keepsHisHeight = [&](int frames, const std::function<bool()>& until) {
        for (int frame = 0; frame < frames && !until(); ++frame) {
            SCOPED_TRACE(frame);
            Step();
            ASSERT_NEAR(offsets().first, -5, 0.5);
            ASSERT_NEAR(offsets().second, inPlay.second, 0.01);
        }
    };
    keepsHisHeight(3 * 60, [this] { return Banner(); });
    ASSERT_TRUE(Banner());
    ASSERT_TRUE(StepUntil([&] { return !game_->IsStageOver(); }, 3));
    keepsHisHeight(60, [] { return false; });
}

}  // namespace

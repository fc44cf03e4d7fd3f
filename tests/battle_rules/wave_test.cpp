/*
 * Checks how many zombies a wave adds, which kind it is and how it moves the stage counters.
 * Script fixes the random draws in the order the wave code takes them, so a wave that draws in
 * another order gets different values. The first tests call the wave methods directly. The quarter
 * mark tests instead set the sent count and run one tick of OneSecRoop, which picks the wave from
 * the stage and its pattern.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/battle_scenarios/battle_play_fixture.h"

namespace {

class WaveTest : public BattlePlayTest {
protected:
    // How many zombies one wave adds.
    size_t WaveSize(const std::function<void()>& wave) {
        // The list already holds zombies from the start and from earlier cases, so the growth is
        // measured, not the size.
        const size_t before = game_->GetZombieList().size();
        wave();
        return game_->GetZombieList().size() - before;
    }
};

TEST_F(WaveTest, NormalWaveSizesByStage) {
    Start();
    // Draws: the elite picture, then the size.
    const struct {
        int stage;
        uint32_t sizeDraw;
        size_t size;
    } cases[] = {{10, 0, 2}, {10, 1, 3}, {11, 0, 3}, {30, 1, 4}, {31, 2, 5}, {60, 0, 3},
                 {61, 0, 4}, {90, 1, 5}, {91, 0, 4}, {91, 2, 6}};
    for (const auto& c : cases) {
        Logic()->nStage = c.stage;
        // The elite picture is drawn even for a normal wave, so the leading 0 is needed to let the
        // second draw decide the size. On stage 91, draw 0 gives 4 zombies and draw 2 gives 6.
        Script({0, c.sizeDraw});
        EXPECT_EQ(WaveSize([this] { game_->MakeZombieNormal(false); }), c.size) << "stage " << c.stage;
    }
}

TEST_F(WaveTest, RunGameWaveSizesByLevel) {
    Start(PlayMode::Run);
    const struct {
        int level;
        uint32_t sizeDraw;
        size_t size;
    } cases[] = {{50, 1, 3}, {49, 1, 2}, {51, 0, 2}, {99, 1, 3}, {101, 0, 3}, {149, 1, 4},
                 {151, 0, 4}, {199, 1, 5}, {201, 0, 4}, {201, 2, 6}};
    for (const auto& c : cases) {
        // The wave itself raises the level by one, as checked below, so the level is set anew in
        // each case. Draw 1 gives 2 zombies at level 49 and 3 at level 50, which places a boundary
        // there.
        Play().SetModeLevel(c.level);
        Script({0, c.sizeDraw});
        EXPECT_EQ(WaveSize([this] { game_->MakeZombieNormal(false); }), c.size) << "level " << c.level;
        EXPECT_EQ(Play().ModeLevel(), c.level + 1);
    }
}

TEST_F(WaveTest, EliteWavesAreTwiceAsLargeAndDoNotCount) {
    Start();
    Logic()->nStage = 1;
    Logic()->nStageZombieNum = 5;
    // The same draws give 3 zombies in a normal wave on this stage, and the elite wave doubles
    // that to 6.
    Script({0, 1});
    EXPECT_EQ(WaveSize([this] { game_->MakeZombieNormal(true); }), 6u);
    EXPECT_EQ(Logic()->nStageZombieNum, 5);
    const auto& list = game_->GetZombieList();
    // The entry six from the end is the first zombie of this wave, compared here with its last.
    EXPECT_EQ(list.back()->nPicNum, list.at(list.size() - 6)->nPicNum);  // one picture for the wave
}

TEST_F(WaveTest, ANormalWaveNeverCountsPastTheGoal) {
    Start();
    Logic()->nStage = 1;
    Logic()->nStageZombieNum = 29;
    Script({0, 1});
    EXPECT_EQ(WaveSize([this] { game_->MakeZombieNormal(false); }), 3u);
    // 29 + 3 would be 32, but the count stops at the goal of 30. The wave is not shortened: the
    // three zombies are still added.
    EXPECT_EQ(Logic()->nStageZombieNum, 30);
}

TEST_F(WaveTest, DogPacksFlowerBedsAndRaidWaves) {
    Start();
    Logic()->nStage = 2;
    // Dogs: the bark, then the size.
    Script({0, 0});
    EXPECT_EQ(WaveSize([this] { game_->MakeZombieDog(); }), 10u);
    Script({0, 2});
    EXPECT_EQ(WaveSize([this] { game_->MakeZombieDog(); }), 12u);
    Script({2});
    EXPECT_EQ(WaveSize([this] { game_->MakeZombieFlower(); }), 7u);
    EXPECT_EQ(CountZombies(ZOMBIE_TYPE_FLOWER), 7);

    // The mode is fixed when the battle starts, so another mode needs a reset and a new start.
    director()->reset();
    Start(PlayMode::Summon);
    Script({0, 5});
    EXPECT_EQ(WaveSize([this] { game_->MakeZombieDog(); }), 15u);

    director()->reset();
    Start(PlayMode::Raid);
    // The size by level is drawn and then replaced by 4..5.
    Script({0, 0, 1});
    EXPECT_EQ(WaveSize([this] { game_->MakeZombieNormal(false); }), 5u);
}

TEST_F(WaveTest, FlowerMarksOfStagesOneSixElevenSixteenSendElites) {
    Start();
    // These six stages are each one more than a multiple of five. The flower method then adds no
    // flowers at all.
    for (int s : {1, 6, 11, 16, 21, 36}) {
        Logic()->nStage = s;
        const int flowers = CountZombies(ZOMBIE_TYPE_FLOWER);
        game_->MakeZombieFlower();
        EXPECT_EQ(CountZombies(ZOMBIE_TYPE_FLOWER), flowers) << "stage " << s;
    }
    // Stage 2 is the contrast: the same call does send flowers, so the unchanged counts above are
    // not due to a method that does nothing.
    Logic()->nStage = 2;
    game_->MakeZombieFlower();
    EXPECT_GT(CountZombies(ZOMBIE_TYPE_FLOWER), 0);
}

TEST_F(WaveTest, BossWavesBringUpToOneBossPerTenStagesAndAtMostFive) {
    Start();
    // Draws: the groan, then the count (59 is the top of spans 1, 2 and 5).
    const struct {
        int stage;
        size_t most;
    } cases[] = {{1, 1}, {10, 1}, {20, 2}, {49, 4}, {50, 5}, {100, 5}};
    // The span is stage / 10, held between 1 and 5, and the count is 1 + draw % span. Stage 20 has
    // span 2, so draw 59 gives 1 + 1 = 2 bosses, and stage 100 stays at 5.
    for (const auto& c : cases) {
        Logic()->nStage = c.stage;
        Script({0, c.most == 4 ? 3u : 59u});
        EXPECT_EQ(WaveSize([this] { game_->MakeZombieBoss(); }), c.most) << "stage " << c.stage;
    }
    const struct {
        int stage, picture;
    } firsts[] = {{11, 12}, {12, 1}, {13, 2}};
    // The count draw of 0 brings a single boss, so the last zombie in the list is the one to
    // check. The pictures match stage % 12 + 1.
    for (const auto& f : firsts) {
        Logic()->nStage = f.stage;
        Script({0, 0});
        game_->MakeZombieBoss();
        EXPECT_EQ(game_->GetZombieList().back()->nPicNum, f.picture) << "stage " << f.stage;
    }
}

// The wave of a quarter mark: one tick with the sent count at the quarter.
class QuarterMarkTest : public WaveTest {
protected:
    // The kind of zombies the mark sent (normal: an elite wave).
    ZOMBIE_TYPE MarkWave(int stage, int pattern) {
        Logic()->nStage = stage;
        Logic()->nStagePointType = pattern;
        Logic()->nPointZombie = 0;
        // The quarter is rounded up: a goal of 30 gives 33 / 4 = 8, and a goal of 32 gives 35 / 4
        // = 8.
        Logic()->nStageZombieNum = (logic()->GetGoalStageZombieNum() + 3) / 4;
        Play().SetTick(0);  // tick 1: no normal wave, no boss check
        const size_t before = game_->GetZombieList().size();
        game_->OneSecRoop(0.5f);
        EXPECT_EQ(Logic()->nPointZombie, 1);
        // With nothing added, the last zombie would belong to an older wave, so 0 is returned
        // instead of its kind.
        if (game_->GetZombieList().size() == before) return static_cast<ZOMBIE_TYPE>(0);
        return game_->GetZombieList().back()->nType;
    }
};

TEST_F(QuarterMarkTest, PatternTableForStagesThatAreNoMultipleOfThree) {
    Start();
    // Mark 1 of each pattern band, on stage 2 (no elite rule).
    const struct {
        int pattern;
        ZOMBIE_TYPE kind;
    } cases[] = {{1, ZOMBIE_TYPE_FLOWER}, {4, ZOMBIE_TYPE_FLOWER}, {5, ZOMBIE_TYPE_DOG},   {9, ZOMBIE_TYPE_DOG},
                 {10, ZOMBIE_TYPE_FLOWER}, {15, ZOMBIE_TYPE_DOG},  {20, ZOMBIE_TYPE_NORMAL}, {24, ZOMBIE_TYPE_NORMAL},
                 {25, ZOMBIE_TYPE_NORMAL}, {30, ZOMBIE_TYPE_NORMAL}};
    for (const auto& c : cases) EXPECT_EQ(MarkWave(2, c.pattern), c.kind) << "pattern " << c.pattern;
}

TEST_F(QuarterMarkTest, LaterMarksFollowTheirColumns) {
    Start();
    Logic()->nStage = 2;
    Logic()->nStagePointType = 12;  // flowers, elite, dogs
    const int goal = logic()->GetGoalStageZombieNum();
    const ZOMBIE_TYPE want[] = {ZOMBIE_TYPE_FLOWER, ZOMBIE_TYPE_NORMAL, ZOMBIE_TYPE_DOG};
    // The count jumps past every threshold at once: one mark a tick.
    Logic()->nStageZombieNum = goal;
    Logic()->nPointZombie = 0;
    for (int mark = 1; mark <= 3; ++mark) {
        // Setting the tick back keeps each call on tick 1, so no normal wave mixes with the mark's
        // wave.
        Play().SetTick(0);
        game_->OneSecRoop(0.5f);
        EXPECT_EQ(Logic()->nPointZombie, mark);
        EXPECT_EQ(game_->GetZombieList().back()->nType, want[mark - 1]) << "mark " << mark;
    }
    Play().SetTick(0);
    const size_t before = game_->GetZombieList().size();
    game_->OneSecRoop(0.5f);
    EXPECT_EQ(game_->GetZombieList().size(), before);  // no fourth mark
}

TEST_F(QuarterMarkTest, MultiplesOfThreeSendTheSameWaveAtEveryMark) {
    Start();
    const struct {
        int stage;
        ZOMBIE_TYPE kind;
    } cases[] = {{3, ZOMBIE_TYPE_DOG}, {6, ZOMBIE_TYPE_NORMAL}, {9, ZOMBIE_TYPE_FLOWER}, {12, ZOMBIE_TYPE_NORMAL},
                 {15, ZOMBIE_TYPE_DOG}, {18, ZOMBIE_TYPE_FLOWER}, {27, ZOMBIE_TYPE_FLOWER}};
    for (const auto& c : cases) {
        // Patterns 1, 17 and 30 send different kinds or lie in different bands on other stages;
        // here the stage alone decides the kind.
        for (int pattern : {1, 17, 30}) EXPECT_EQ(MarkWave(c.stage, pattern), c.kind) << "stage " << c.stage;
    }
}

}  // namespace

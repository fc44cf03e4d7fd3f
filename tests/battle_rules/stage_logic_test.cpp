/*
 * Checks the stage rules through the logic manager: background, goal, zombie picture, critical
 * roll, gold-up price and stage reset. The tests write the inputs through Logic() and ask logic()
 * for the result, without starting a battle. Where chance is involved, Script supplies the draws
 * in order and is called again before each new roll.
 */
#include <gtest/gtest.h>

#include "tests/battle_scenarios/battle_play_fixture.h"

namespace {

using StageLogicTest = BattlePlayTest;

TEST_F(StageLogicTest, BackgroundTypeRepeatsEveryFiftyStages) {
    // Five stages share a type and ten types fill a round of fifty. Stage 156 is the sixth of its
    // round, hence type 2.
    const struct {
        int stage, type;
    } cases[] = {{1, 1}, {5, 1}, {6, 2}, {25, 5}, {45, 9}, {46, 10}, {49, 10}, {50, 10}, {51, 1}, {100, 10}, {150, 10}, {156, 2}};
    for (const auto& c : cases) {
        Logic()->nStage = c.stage;
        EXPECT_EQ(logic()->GetStageType(), c.type) << "stage " << c.stage;
    }
}

TEST_F(StageLogicTest, GoalGrowsTwoAStageUpToTwoHundred) {
    // The goal is 28 + 2 * stage, so stage 85 gives 198 and stage 86 is the first to reach the
    // limit of 200.
    const struct {
        int stage, goal;
    } cases[] = {{1, 30}, {2, 32}, {36, 100}, {85, 198}, {86, 200}, {1000, 200}};
    for (const auto& c : cases) {
        Logic()->nStage = c.stage;
        EXPECT_EQ(logic()->GetGoalStageZombieNum(), c.goal) << "stage " << c.stage;
    }
}

TEST_F(StageLogicTest, StageZombiePickDropsItsFirstDrawAndFollowsTheStageTable) {
    // Draws land at low + draw % span; the first draw is always thrown away.
    const struct {
        int stage;
        std::initializer_list<uint32_t> draws;
        int picture;
        size_t taken;
    } cases[] = {
        {7, {17}, 7, 1},          // the first 18 stages show their own zombie
        {18, {0}, 18, 1},
        {19, {5, 1}, 2, 2},       // 1..2
        {31, {0, 5}, 18, 2},      // 13..18
        {33, {0, 0}, 7, 2},       // 7..12
        {38, {0, 7}, 18, 2},      // 11..18
        {39, {0, 0, 11}, 15, 3},  // mix 1: 4..15
        {40, {0, 2, 8}, 18, 3},   // mix 3: 10..18
        {500, {0, 4, 0}, 1, 3},   // mix 5: 1..18
    };
    for (const auto& c : cases) {
        Logic()->nStage = c.stage;
        ScriptedRandomSource* random = Script(c.draws);
        EXPECT_EQ(logic()->StageZombiePick(), c.picture) << "stage " << c.stage;
        // The number of draws taken matters too: a stage with a fixed picture still uses one, so
        // later random results keep their order.
        EXPECT_EQ(random->Taken(), c.taken) << "stage " << c.stage;
    }
}

TEST_F(StageLogicTest, CriticalRollNeedsTheFoundTreasure) {
    Script({0});  // the best roll: 1
    EXPECT_FALSE(logic()->IsCriticalAtk());

    SetTreasure("CRITICAL_ATK", 40);
    // 40 per cent means rolls 1 to 400 out of 1000. Draw 399 is roll 400 and still critical; draw
    // 400 is not.
    const struct {
        uint32_t draw;
        bool critical;
    } cases[] = {{0, true}, {399, true}, {400, false}, {999, false}};
    for (const auto& c : cases) {
        Script({c.draw});
        EXPECT_EQ(logic()->IsCriticalAtk(), c.critical) << "roll " << c.draw + 1;
    }
}

TEST_F(StageLogicTest, GoldUpPriceTable) {
    // 7 and 500000 cost 100 gems, the same as step 1.
    const struct {
        int goldPer, gems;
    } cases[] = {{1, 100}, {5, 130}, {10, 265}, {50, 1300}, {1000, 10000}, {100000, 1000000}, {500000, 100}, {7, 100}};
    for (const auto& c : cases) {
        Logic()->nGoldPer = c.goldPer;
        EXPECT_EQ(logic()->UpdateGoldNeedDia(), c.gems) << c.goldPer;
    }
}

TEST_F(StageLogicTest, StageResetClearsTheCountersAndDrawsAPattern) {
    Logic()->nStageZombieNum = 17;
    Logic()->nPointZombie = 2;
    // Patterns start at 1, so draw 29 gives pattern 30.
    Script({29});
    logic()->ResetStage();
    EXPECT_EQ(Logic()->nStageZombieNum, 0);
    EXPECT_EQ(Logic()->nPointZombie, 0);
    EXPECT_EQ(Logic()->nStagePointType, 30);
}

}  // namespace

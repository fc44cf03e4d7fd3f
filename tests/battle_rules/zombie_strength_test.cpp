#include <gtest/gtest.h>

#include <functional>

#include "tests/battle_scenarios/battle_play_fixture.h"

namespace {

struct Strength {
    double hp, atk, def;
};

class ZombieStrengthTest : public BattlePlayTest {
protected:
    // The strength of the last zombie a wave added.
    Strength Last() const {
        const ZombieItem* z = game_->GetZombieList().back();
        return {z->nMaxHP, z->nAtk, z->nDef};
    }
    void Expect(const Strength& got, const Strength& want, const std::string& what) const {
        EXPECT_DOUBLE_EQ(got.hp, want.hp) << what;
        EXPECT_DOUBLE_EQ(got.atk, want.atk) << what;
        EXPECT_DOUBLE_EQ(got.def, want.def) << what;
    }
};

TEST_F(ZombieStrengthTest, NormalPlayGrowsWithTheStage) {
    Start();
    for (int s : {1, 10, 50, 100}) {
        Logic()->nStage = s;
        const std::string at = "stage " + std::to_string(s);
        game_->MakeZombieNormal(false);
        Expect(Last(), {4.0 * s, 2.0 * s, 2.0 * s}, at + " normal");
        game_->MakeZombieNormal(true);
        Expect(Last(), {4.0 * s, 2.0 * s, 2.0 * s}, at + " elite");
        game_->MakeZombieDog();
        Expect(Last(), {3.0 * s, 3.0 * s, 1.0 * s}, at + " dog");
        game_->MakeZombieBoss();
        Expect(Last(), {20.0 * s, 10.0 * s, 4.0 * s}, at + " boss");
    }
    // Flowers (stage 1 sends elites in their place: see the wave tests).
    for (int s : {10, 50, 100}) {
        Logic()->nStage = s;
        game_->MakeZombieFlower();
        EXPECT_EQ(game_->GetZombieList().back()->nType, ZOMBIE_TYPE_FLOWER);
        Expect(Last(), {5.0 * s, 1.0 * s, 2.0 * s}, "flower at " + std::to_string(s));
    }
}

TEST_F(ZombieStrengthTest, TheRaidGrowsWithItsLevel) {
    for (int level : {1, 7}) {
        director()->reset();
        Logic()->nBestRun3 = level;
        Start(PlayMode::Raid);
        ASSERT_EQ(Play().ModeLevel(), level);
        const double l = level;
        const std::string at = "level " + std::to_string(level);
        Expect(Last(), {600 * l, 100 * l, 40 * l}, at + " raid boss");
        EXPECT_EQ(game_->GetZombieList().back()->nPicNum, level % 10 + 1);
        game_->MakeZombieNormal(false);
        Expect(Last(), {60 * l, 30 * l, 30 * l}, at + " normal");
        game_->MakeZombieDog();
        Expect(Last(), {45 * l, 45 * l, 15 * l}, at + " dog");
        game_->MakeZombieFlower();  // no elites in the raid, whatever the level
        EXPECT_EQ(game_->GetZombieList().back()->nType, ZOMBIE_TYPE_FLOWER);
        Expect(Last(), {75 * l, 15 * l, 30 * l}, at + " flower");
    }
}

TEST_F(ZombieStrengthTest, TheMessageMonsterGrowsWithTheSquareOfItsNumber) {
    Start();
    Play().SetMsgGame(true);
    for (int m : {1, 3, 10}) {
        Play().SetMsgNum(m);
        game_->MakeZombieBoss();
        const double m2 = m * m;
        Expect(Last(), {2000 * m2, 10 * m2, 40 * m2}, "message " + std::to_string(m));
        EXPECT_EQ(game_->GetZombieList().back()->nPicNum, m);
    }
}

TEST_F(ZombieStrengthTest, SpecialGamesUseTheirWaveNumber) {
    Start(PlayMode::Summon);
    Play().SetModeLevel(4);
    game_->MakeZombieDog();
    Expect(Last(), {16, 12, 4}, "summon-game dog");
    EXPECT_EQ(Play().ModeLevel(), 5);

    director()->reset();
    Start(PlayMode::Run);
    Play().SetModeLevel(3);  // odd and no multiple of 5: no special zombie
    game_->MakeZombieNormal(false);
    Expect(Last(), {15, 6, 6}, "run-game zombie");
    EXPECT_EQ(Play().ModeLevel(), 4);
}

TEST_F(ZombieStrengthTest, RunGameSpecialZombies) {
    Start(PlayMode::Run);
    // Level 10: a column of three, the one at the drawn place as strong as a
    // level r zombie (r drawn in 1..5). Draws: elite picture, r, place.
    Play().SetModeLevel(10);
    Script({0, 3, 1});
    size_t before = game_->GetZombieList().size();
    game_->MakeZombieNormal(false);
    ASSERT_EQ(game_->GetZombieList().size(), before + 3);
    const ZombieItem* second = game_->GetZombieList().at(before + 1);
    EXPECT_DOUBLE_EQ(second->nMaxHP, 20);  // r = 4
    EXPECT_DOUBLE_EQ(second->nAtk, 8);
    EXPECT_DOUBLE_EQ(game_->GetZombieList().at(before)->nMaxHP, 50);
    for (size_t i = 0; i < 3; ++i)  // the column: 60 points apart from the bottom of the road
        EXPECT_FLOAT_EQ(game_->GetZombieList().at(before + i)->pSprite->getPositionY(), 371.0f + 60.0f * i);

    // Level 12: the zombie at the drawn place multiplied by m in 10..20.
    // Draws: elite picture, size (1..2 -> 2), r, place 1, then picture and m.
    Play().SetModeLevel(12);
    Script({0, 1, 0, 0, 0, 5});
    before = game_->GetZombieList().size();
    game_->MakeZombieNormal(false);
    ASSERT_EQ(game_->GetZombieList().size(), before + 2);
    EXPECT_DOUBLE_EQ(game_->GetZombieList().at(before)->nMaxHP, 60.0 * 15);
    EXPECT_DOUBLE_EQ(game_->GetZombieList().at(before + 1)->nMaxHP, 60.0);
}

}  // namespace

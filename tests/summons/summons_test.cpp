/*
 * Drives summoned monsters through a battle: entry when the cool time is over, the walk out,
 * death, and a change of looks in mid-fight. A monster has two halves here, the MonsterItem of its
 * slot and a sprite in the scene whose tag is that slot number, and the tests check that both
 * agree. They set flags such as bEnable or bBattle, start a game mode with StartQuiet, and then
 * let time pass with StepSeconds or call MakeMonsterBattle directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/persistence/monster_item.h"
#include "tests/heroes/hero_fixture.h"

namespace {

MonsterItem* Monster(int slot) { return SkillManager::getInstance()->GetMonsterItem(slot); }

// Gives null while the slot has no sprite in battle. The pointer is borrowed from the list, so
// look it up again after time has passed, since a fallen monster leaves the list.
eng::Sprite* BattleSprite(Game* game, int slot) {
    for (const auto& sprite : game->GetBattleMonsterList()) {
        if (sprite->getTag() == slot) return sprite.get();
    }
    return nullptr;
}

TEST_F(HeroTest, AMonsterEntersBattleWhenItsCoolTimeIsOver) {
    StartQuiet(Mode::Normal);
    MonsterItem* first = Monster(1);  // cool-time 2 s
    // Each call counts one second: the first leaves the count at 1 of 2, the second reaches 2 and
    // sends the monster in.
    Skills()->AllMonsterCoolTimeDo();
    EXPECT_FALSE(first->bBattle);
    Skills()->AllMonsterCoolTimeDo();
    ASSERT_TRUE(first->bBattle);
    eng::Sprite* sprite = BattleSprite(game_, 1);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getPictureName(), first->strMonsterImg + "1.png");
    EXPECT_EQ(sprite->getOpacity(), 0);  // it fades in
    EXPECT_NE(game_->getChildByTag(101), nullptr);
    EXPECT_NE(game_->getChildByTag(111), nullptr);
    ASSERT_NE(sprite->getChildByTag(33), nullptr);
    EXPECT_EQ(sprite->getChildByTag(33)->getOpacity(), 0);
    EXPECT_TRUE(first->bMoving);
    // The sum lets any one of the three call lines be drawn, but exactly one may be asked for.
    EXPECT_EQ(TextAsked("summon_call1") + TextAsked("summon_call2") + TextAsked("summon_call3"), 1u);
}

TEST_F(HeroTest, AMonsterWalksOutInLegsThatGrowWithItsGrade) {
    struct Case {
        int slot;
        int speed;  // "MAN_MONSTER_SPEED" per cent
        double leg;
    };
    for (const Case c : {Case{1, 0, 2.0}, Case{5, 0, 6.0}, Case{1, 100, 1.0}, Case{5, 100, 3.0}}) {
        SCOPED_TRACE(testing::Message() << c.slot << " " << c.speed);
        director()->reset();
        SetTreasure("MAN_MONSTER_SPEED", c.speed);
        StartQuiet(Mode::Normal);
        MonsterItem* monster = Monster(c.slot);
        monster->bBattle = true;
        game_->MakeMonsterBattle(monster);
        eng::Sprite* sprite = BattleSprite(game_, c.slot);
        ASSERT_NE(sprite, nullptr);
        const float startX = sprite->getPositionX();
        // The walk starts after 0.2 s and has two equal legs. For slot 1 at speed 0, x is short of
        // +200 at 2.1 s, reaches it at 2.2 s, and bMoving clears at 4.2 s.
        StepSeconds(0.2 + c.leg - 0.1);
        EXPECT_LT(sprite->getPositionX(), startX + 199);
        StepSeconds(0.1);
        EXPECT_NEAR(sprite->getPositionX(), startX + 200, 0.01);
        StepSeconds(c.leg - 0.1);
        EXPECT_TRUE(monster->bMoving);
        StepSeconds(0.1);
        EXPECT_FALSE(monster->bMoving);
    }
}

TEST_F(HeroTest, NoMonsterEntersTheRunGame) {
    StartQuiet(Mode::Run);
    MonsterItem* first = Monster(1);
    first->bBattle = true;
    game_->MakeMonsterBattle(first);
    EXPECT_TRUE(game_->GetBattleMonsterList().empty());
}

TEST_F(HeroTest, TheSummonGameEndsAfterTheLastMonsterFallsAndNoneReturns) {
    Monster(2)->bEnable = true;
    StartQuiet(Mode::Summon);
    StepSeconds(1.0);  // the top bar's tick sends every open monster in
    ASSERT_NE(BattleSprite(game_, 1), nullptr);
    ASSERT_NE(BattleSprite(game_, 2), nullptr);

    // The damage exceeds the health of these monsters. The limit of 120 frames makes a monster
    // that stays fail the test instead of hanging it.
    const auto fell = [&](int slot) {
        game_->MonsgterDamageDo(Monster(slot), BattleSprite(game_, slot), 1e9);
        for (int frame = 0; frame < 120 && BattleSprite(game_, slot) != nullptr; ++frame) Step();
        return BattleSprite(game_, slot) == nullptr;
    };
    ASSERT_TRUE(fell(1));
    EXPECT_TRUE(Monster(1)->bDie);
    EXPECT_FALSE(game_->IsStageOver());
    // Longer than the first monster's 2 s cool time, so a return would show here.
    StepSeconds(3.0);
    EXPECT_EQ(BattleSprite(game_, 1), nullptr);
    EXPECT_FALSE(Monster(1)->bBattle);

    ASSERT_TRUE(fell(2));
    EXPECT_TRUE(game_->IsStageOver());
    EXPECT_FALSE(game_->isScheduled("OneSecRoop"));
    ASSERT_TRUE(game_->isScheduled("GameOverReal"));
    StepSeconds(0.25);
    EXPECT_TRUE(game_->isScheduled("GameOverReal"));
    StepSeconds(0.1);
    EXPECT_FALSE(game_->isScheduled("GameOverReal"));
}

TEST_F(HeroTest, AChangeOfLooksDuringAFightKeepsTheMonstersInBattle) {
    Monster(2)->bEnable = Monster(3)->bEnable = true;
    StartQuiet(Mode::Normal);
    for (int slot : {1, 2, 3}) {
        Monster(slot)->bBattle = true;
        game_->MakeMonsterBattle(Monster(slot));
    }
    StepSeconds(0.5);
    // Health must survive the change, while the damage flag set next must be cleared by it.
    Monster(1)->nNowHP = 20;
    Monster(2)->bDamageAni = true;
    const std::string oldLooks[] = {Monster(1)->strMonsterImg, Monster(2)->strMonsterImg};

    // The third is falling when the looks change: it still leaves.
    game_->MonsgterDamageDo(Monster(3), BattleSprite(game_, 3), 1e9);
    Skills()->GetSkillData()->bMonsterOpen = true;
    Skills()->PickMonsterAfterVideo();

    EXPECT_DOUBLE_EQ(Monster(1)->nNowHP, 20);
    for (int slot : {1, 2}) {
        SCOPED_TRACE(slot);
        MonsterItem* monster = Monster(slot);
        EXPECT_NE(monster->strMonsterImg, oldLooks[slot - 1]);
        EXPECT_TRUE(monster->bBattle);
        EXPECT_FALSE(monster->bDamageAni);
        eng::Sprite* sprite = BattleSprite(game_, slot);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getPictureName(), monster->strMonsterImg + "1.png");
        // A rebuilt sprite is fully visible at once, unlike a new arrival, which starts at 0.
        EXPECT_EQ(sprite->getOpacity(), 255);
        EXPECT_NE(game_->getChildByTag(slot + 100), nullptr);
        EXPECT_NE(game_->getChildByTag(slot + 110), nullptr);
    }
    EXPECT_FALSE(Skills()->GetSkillData()->bMonsterOpen);
    game_->CloseTuto(nullptr);  // the news of the change is read
    StepSeconds(1.0);
    EXPECT_EQ(BattleSprite(game_, 3), nullptr);
    EXPECT_FALSE(Monster(3)->bBattle);
    EXPECT_EQ(game_->GetBattleMonsterList().size(), 2u);
}

}  // namespace

/*
 * Checks the arithmetic of single blows: the man's strikes, monsters, missiles and beans, then the
 * fatal blow and the gold paid for a death. SetUp starts a battle, and a test places a zombie or
 * bean on its target and calls the matching hit check directly, so time passes only where a test
 * steps. Treasures, stats and the stage are set before the call because the checks read them at
 * that moment. Damage is measured as the difference in hit points, mostly on zombies with 1000 so
 * that they survive.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/battle_scenarios/battle_play_fixture.h"

namespace {

class DamageTest : public BattlePlayTest {
protected:
    void SetUp() override {
        BattlePlayTest::SetUp();
        Start();
    }
    // Labels (floating numbers) on a node.
    static int Labels(const eng::Node* node) {
        // Counts direct children only, going by their type name; a label nested deeper is not
        // seen.
        int n = 0;
        for (const auto& child : node->getChildren()) n += std::string(child->typeName()) == "Label" ? 1 : 0;
        return n;
    }
    static int Coins(const eng::Node* scene, const std::string& picture) {
        int n = 0;
        for (const auto& child : scene->getChildren()) {
            // Children that are not sprites give a null cast and are skipped, so labels and plain
            // nodes on the scene do not disturb the count.
            const auto* sprite = dynamic_cast<const eng::Sprite*>(child.get());
            n += sprite != nullptr && sprite->getPictureName() == picture ? 1 : 0;
        }
        return n;
    }
    // Places that meet the heroes as they stand before their first walk.
    const eng::Vec2 kAtMan{40, 420};
    const eng::Vec2 kMonsterAt{200, 450};
};

TEST_F(DamageTest, TheMansStrike) {
    // Stat 2 is 10 at the start; the man's defence 4.
    const struct {
        double def;
        int atkBonus;     // "MAN_ATK" treasure, per cent
        bool critical;    // "CRITICAL_ATK" at 100: every roll
        bool dash;
        double damage;
        double manLoses;  // the zombie's attack 10 less his defence, none during a dash
    } cases[] = {
        {2, 0, false, false, 8, 6}, {20, 0, false, false, 0, 6}, {2, 0, true, false, 13, 6},
        {2, 0, false, true, 18, 0}, {2, 50, false, false, 13, 6}, {2, 0, true, true, 28, 0},
    };
    for (const auto& c : cases) {
        // Both treasures are written in each case, including 0, so that a bonus from the previous
        // row does not carry over.
        SetTreasure("MAN_ATK", c.atkBonus);
        SetTreasure("CRITICAL_ATK", c.critical ? 100 : 0);
        Play().SetManSkill(c.dash);
        Stat(STAT_TYPE_MAN_HP)->nNowVal = 100;
        ZombieItem* z = Play().AddZombie(ZOMBIE_TYPE_NORMAL, kAtMan, 1000, 10, c.def);
        game_->CheckManHit(z);
        EXPECT_DOUBLE_EQ(1000 - z->nHP, c.damage) << "def " << c.def << " crit " << c.critical << " dash " << c.dash;
        // The knock-back does not depend on damage: it is expected even in the row where defence
        // absorbs the whole blow.
        EXPECT_TRUE(z->bKnockBack);
        EXPECT_DOUBLE_EQ(100 - Stat(STAT_TYPE_MAN_HP)->nNowVal, c.manLoses);
        // A knocked-back zombie takes no second blow.
        const double hp = z->nHP;
        game_->CheckManHit(z);
        EXPECT_DOUBLE_EQ(z->nHP, hp);
    }
}

TEST_F(DamageTest, AStageOneZombieFallsToOneStrike) {
    Logic()->nStage = 1;
    game_->MakeZombieNormal(false);
    ZombieItem* z = game_->GetZombieList().back();
    // The man's attack of 10 exceeds these 4 hit points, yet the final value is exactly 0, so the
    // surplus is cut off.
    EXPECT_DOUBLE_EQ(z->nHP, 4);
    z->pSprite->setPosition(kAtMan);
    game_->CheckManHit(z);
    EXPECT_TRUE(z->bDie);
    EXPECT_DOUBLE_EQ(z->nHP, 0);
}

TEST_F(DamageTest, AWeakZombieDoesNotHurtTheMan) {
    Stat(STAT_TYPE_MAN_HP)->nNowVal = 100;
    // He may already carry labels, so the count is compared with the one before. Attack 3 against
    // his defence 4 costs nothing and shows no floating number either.
    const int labels = Labels(game_->GetMan());
    ZombieItem* z = Play().AddZombie(ZOMBIE_TYPE_NORMAL, kAtMan, 1000, 3, 0);
    game_->CheckManHit(z);
    EXPECT_DOUBLE_EQ(Stat(STAT_TYPE_MAN_HP)->nNowVal, 100);
    EXPECT_EQ(Labels(game_->GetMan()), labels);
}

TEST_F(DamageTest, MonsterBlowsIgnoreDefence) {
    // Monster 1 has attack 5.
    const struct {
        int summonAtk;
        bool critical;
        double damage;
    } cases[] = {{0, false, 5}, {0, true, 7.5}, {20, false, 6}, {20, true, 9}};
    for (const auto& c : cases) {
        SetTreasure("SUMMON_ATK", c.summonAtk);
        SetTreasure("CRITICAL_ATK", c.critical ? 100 : 0);
        // Removing the previous monster leaves one that can strike, so the damage comes from a
        // single blow.
        Play().ClearBattleMonsters();
        eng::Sprite* monster = Play().AddBattleMonster(1, kMonsterAt);
        MonsterItem* item = SkillManager::getInstance()->GetMonsterItem(1);
        const double monsterHp = item->nNowHP;
        ZombieItem* z = Play().AddZombie(ZOMBIE_TYPE_NORMAL, kMonsterAt + eng::Vec2(5, 0), 1000, 4, 100);
        game_->CheckMonsterHit(z);
        EXPECT_DOUBLE_EQ(1000 - z->nHP, c.damage) << "bonus " << c.summonAtk << " crit " << c.critical;
        EXPECT_DOUBLE_EQ(monsterHp - item->nNowHP, 4);  // the zombie's attack, no defence
        EXPECT_TRUE(item->bDamageAni);
        EXPECT_NE(monster->getActionByTag(Game::kActionMonsterMove), nullptr);  // its recoil
    }
}

TEST_F(DamageTest, MissilesHitOnceAndAreSpent) {
    // Stat 5 is 5 at the start.
    const struct {
        bool critical;
        double damage;
    } cases[] = {{false, 3}, {true, 5.5}};
    float x = 150;
    for (const auto& c : cases) {
        SetTreasure("CRITICAL_ATK", c.critical ? 100 : 0);
        eng::Sprite* first = Play().AddMisile({x + 5, 470});
        eng::Sprite* second = Play().AddMisile({x + 7, 470});
        ZombieItem* z = Play().AddZombie(ZOMBIE_TYPE_NORMAL, {x, 450}, 1000, 4, 2);
        game_->CheckMisileHit(z);
        EXPECT_DOUBLE_EQ(1000 - z->nHP, c.damage);
        EXPECT_EQ(first->getTag(), Game::kTagSpent);
        EXPECT_EQ(second->getTag(), Game::kTagLive);  // one blow a frame
        EXPECT_TRUE(z->bKnockBack);
        // The next frame's update lands the second one on the recoiling zombie.
        Step();
        // Unlike the man's second strike, a missile still counts on a knocked-back zombie, so the
        // total doubles from 3 to 6, or from 5.5 to 11.
        EXPECT_DOUBLE_EQ(1000 - z->nHP, 2 * c.damage);
        EXPECT_EQ(second->getTag(), Game::kTagSpent);
        // The next case moves 100 points to the right, away from the zombie left standing here.
        x += 100;
    }
}

TEST_F(DamageTest, BeansHurtByTheStageNumber) {
    // The stage number is the damage. The circle and the monster lose the full 10, while the man
    // loses 10 - 4 = 6.
    Logic()->nStage = 10;
    StatItem* circle = Stat(STAT_TYPE_WOMAN_DEF_HP);
    const double circleHp = circle->nNowVal;
    eng::Sprite* bean = Play().AddBean({80, 560});
    game_->CheckBeanHit(bean);
    EXPECT_DOUBLE_EQ(circleHp - circle->nNowVal, 10);
    EXPECT_EQ(bean->getTag(), Game::kTagSpent);
    game_->CheckBeanHit(bean);  // a spent bean hits nothing more
    EXPECT_DOUBLE_EQ(circleHp - circle->nNowVal, 10);

    Play().AddBattleMonster(1, kMonsterAt);
    MonsterItem* item = SkillManager::getInstance()->GetMonsterItem(1);
    const double monsterHp = item->nNowHP;
    game_->CheckBeanHit(Play().AddBean(kMonsterAt + eng::Vec2(5, 15)));
    EXPECT_DOUBLE_EQ(monsterHp - item->nNowHP, 10);

    // The man: the stage less his defence 4; nothing while he dashes.
    Stat(STAT_TYPE_MAN_HP)->nNowVal = 100;
    game_->CheckBeanHit(Play().AddBean({50, 440}));
    EXPECT_DOUBLE_EQ(Stat(STAT_TYPE_MAN_HP)->nNowVal, 94);
    Play().SetManSkill(true);
    eng::Sprite* dodged = Play().AddBean({50, 440});
    game_->CheckBeanHit(dodged);
    EXPECT_DOUBLE_EQ(Stat(STAT_TYPE_MAN_HP)->nNowVal, 94);
    // A dash avoids the damage but still uses up the bean.
    EXPECT_EQ(dodged->getTag(), Game::kTagSpent);
}

TEST_F(DamageTest, AFatalBlowAndTheRebirthRoll) {
    const struct {
        int reborn;  // "REBORN_MAN" per cent
        bool survives;
    } cases[] = {{100, true}, {0, false}};
    // The surviving case runs first because the other one leaves the man down. The blow of 1000
    // far exceeds his 5 hit points, so the rebirth roll alone decides.
    for (const auto& c : cases) {
        SetTreasure("REBORN_MAN", c.reborn);
        Stat(STAT_TYPE_MAN_HP)->nNowVal = 5;
        game_->ManDamageDo(1000);
        EXPECT_EQ(game_->IsManDieMode(), !c.survives) << "reborn " << c.reborn;
        // Rebirth sets his hit points to 100 instead of keeping the 5 he had.
        EXPECT_DOUBLE_EQ(Stat(STAT_TYPE_MAN_HP)->nNowVal, c.survives ? 100 : 0);
        EXPECT_EQ(Play().ManDown(), !c.survives);
        // The fall of the man does not by itself end the stage.
        EXPECT_FALSE(game_->IsStageOver());
    }
}

TEST_F(DamageTest, EachDeathPaysTheGoldUpStepTwiceWithTheShareReward) {
    Logic()->nGoldPer = 5;
    ZombieItem* z = Play().AddZombie(ZOMBIE_TYPE_NORMAL, {300, 450}, 10, 1, 1);
    const double gold = Wallet()->nGold;
    game_->IncreaseGold(z->pSprite);
    EXPECT_DOUBLE_EQ(Wallet()->nGold, gold + 5);
    EXPECT_EQ(Coins(game_, "coin_5.png"), 1);

    helper()->GetGameHelperData()->bSR = true;
    // With the share reward the step is paid twice, 10 more for a total of 15, and two more coins
    // appear. The first coin is still flying, which makes three.
    game_->IncreaseGold(z->pSprite);
    EXPECT_DOUBLE_EQ(Wallet()->nGold, gold + 15);
    EXPECT_EQ(Coins(game_, "coin_5.png"), 3);
    StepSeconds(2);
    EXPECT_EQ(Coins(game_, "coin_5.png"), 0);  // every coin flew home

    // A stored step between the steps pays itself, under the coin of the step below it.
    Logic()->nGoldPer = 7;
    game_->IncreaseGold(z->pSprite);
    // 7 paid twice is 14. The amount follows the stored step exactly; only the picture falls back
    // to the coin of 5.
    EXPECT_DOUBLE_EQ(Wallet()->nGold, gold + 15 + 14);
    EXPECT_EQ(Coins(game_, "coin_5.png"), 2);
}

}  // namespace

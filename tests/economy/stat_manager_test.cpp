/*
 * Tests stat upgrades, the weapon change, skill cool times and the gold-per-step upgrade by
 * driving StatManager and reading the shared records it changes. The fixture keeps pointers to the
 * live stat and game logic records, so a test sets up a state by writing fields directly, calls
 * the manager as a touch would, and compares the fields afterwards. Most expectations are exact
 * prices and values, so a change to the stat tables or to the rounding shows up here.
 */
#include "game/economy/stat_manager.h"

#include <memory>

#include "engine/core/node.h"
#include "game/app/application.h"
#include "game/common/kestu_common.h"
#include "game/economy/cool_time_manager.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/shop_manager.h"
#include "game/economy/treasure_manager.h"
#include "game/online/ad_manager.h"
#include "game/persistence/data_interface.h"
#include "game/ui/game_helper.h"
#include "tests/persistence/store_fixture.h"

namespace {

class StatTest : public StoreTest {
protected:
    // The order matters: the pointers are fetched only after InitSetting has run, so they refer to
    // the records it leaves behind.
    void SetUp() override {
        StoreTest::SetUp();
        Application::InitSetting();
        mgr_ = StatManager::getInstance();
        stat_ = mgr_->GetStatData();
        logic_ = GameLogicManager::getInstance()->GetGameLogicData();
    }

    // KestuCommon is a singleton, so a scripted random source set by one test would otherwise stay
    // in place for the next one.
    void TearDown() override {
        KestuCommon::getInstance()->SetRandomSource(nullptr);
        StoreTest::TearDown();
    }

    // StatUp reads the stat id from the touched button's tag.
    void TouchStatUp(STAT_TYPE type) {
        auto button = eng::Node::create();
        button->setTag(type);
        mgr_->StatUp(button.get());
    }

    // Returns the manager's own item, not a copy: writing nLevel or nPrice through it changes what
    // the next StatUp sees.
    StatItem& Item(STAT_TYPE type) { return *mgr_->GetStatItem(type); }

    StatManager* mgr_ = nullptr;
    StatData* stat_ = nullptr;
    GameLogicData* logic_ = nullptr;
};

// The expected prices fit a rise of a tenth, rounded to the nearest whole: 9 gives 9.9 and so 10,
// then 11, then 12.1 and so 12. The three touches pay 9 + 10 + 11 = 30, leaving 970 gold, and each
// adds the step of 20 to the value.
TEST_F(StatTest, GoldPriceGrowsAtEveryLevelUpToTheNearestWhole) {
    stat_->nGold = 1000;
    StatItem& hp = Item(STAT_TYPE_MAN_HP);
    ASSERT_EQ(hp.nPrice, 9);
    const double prices[] = {10, 11, 12};
    double paid = 0;
    for (double next : prices) {
        paid += hp.nPrice;
        TouchStatUp(STAT_TYPE_MAN_HP);
        EXPECT_EQ(hp.nPrice, next);
    }
    EXPECT_EQ(hp.nLevel, 4);
    EXPECT_EQ(hp.nVal, 100 + 3 * 20);
    EXPECT_EQ(stat_->nGold, 1000 - paid);
}

// At levels 10, 20 and 30 the next level costs gems, a fifth of the level in each case here. The
// value grows by twice the old step, and only then does the step itself grow: MAN_HP goes from 100
// to 100 + 2 * 20 = 140, and its step from 20 to 24.
TEST_F(StatTest, GradeUpCostsGemsAndGrowsTheStep) {
    struct Case {
        STAT_TYPE type;
        int level;
        int gems;          // price in gems
        double upValAfter; // 1.2 times the step, truncated
    };
    const Case cases[] = {
        {STAT_TYPE_MAN_ATK, 10, 2, 7},  // 6 -> 7.2 -> 7
        {STAT_TYPE_MAN_DEF, 10, 2, 2},  // 2 -> 2.4 -> 2
        {STAT_TYPE_MAN_HP, 20, 4, 24},  // 20 -> 24
        {STAT_TYPE_WOMAN_DEF_HP, 30, 6, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        StatItem& item = Item(c.type);
        item.nLevel = c.level;
        const double val = item.nVal;
        const double up = item.nUpVal;
        const double gold = stat_->nGold = 5;  // gold is not what a grade-up costs
        // One gem short, to pin the exact price from below; the later check for zero gems pins it
        // from above.
        stat_->nGem = c.gems - 1;
        EXPECT_FALSE(mgr_->IsMoneyOkLevelUp(&item));
        TouchStatUp(c.type);
        EXPECT_EQ(item.nLevel, c.level) << "an unaffordable touch does nothing";

        stat_->nGem = c.gems;
        TouchStatUp(c.type);
        EXPECT_EQ(item.nLevel, c.level + 1);
        EXPECT_EQ(stat_->nGem, 0);
        EXPECT_EQ(stat_->nGold, gold);
        EXPECT_EQ(item.nVal, val + 2 * up);
        EXPECT_EQ(item.nUpVal, c.upValAfter);
    }
}

// Covers both sides of the boundary. The touch at level 9 still takes gold and raises the price
// from 100 to 110, but from level 10 only gems count, so even a huge amount of gold is refused
// until the 2 gems are there.
TEST_F(StatTest, LevelNineLevelsUpForGoldThenTenIsAGradeUp) {
    StatItem& atk = Item(STAT_TYPE_MAN_ATK);
    atk.nLevel = 9;
    atk.nPrice = 100;
    stat_->nGold = 100;
    stat_->nGem = 0;
    TouchStatUp(STAT_TYPE_MAN_ATK);
    EXPECT_EQ(atk.nLevel, 10);
    EXPECT_EQ(stat_->nGold, 0);
    EXPECT_EQ(atk.nPrice, 110);
    EXPECT_FALSE(mgr_->IsMoneyOkLevelUp(&atk));
    stat_->nGold = 1e9;
    EXPECT_FALSE(mgr_->IsMoneyOkLevelUp(&atk)) << "gold does not buy a grade-up";
    stat_->nGem = 2;
    EXPECT_TRUE(mgr_->IsMoneyOkLevelUp(&atk));
}

// Gold and gems are plentiful, so the open popup is the one thing that can hold these touches
// back.
TEST_F(StatTest, TouchesWaitWhileAPopupIsOpen) {
    stat_->nGold = 1000;
    stat_->nGem = 1000;
    GameHelper::getInstance()->bPopupOpen = true;
    TouchStatUp(STAT_TYPE_MAN_HP);
    mgr_->TouchGoldUp(nullptr);
    EXPECT_EQ(Item(STAT_TYPE_MAN_HP).nLevel, 1);
    EXPECT_EQ(logic_->nGoldPer, 1);
    EXPECT_EQ(stat_->nGem, 1000);
}

// The grown step does not outlive a reload: it goes from 7 back to the table's 6, while level,
// value and price keep what was saved.
TEST_F(StatTest, StepReturnsToTheTableAfterAReload) {
    StatItem& atk = Item(STAT_TYPE_MAN_ATK);
    atk.nLevel = 10;
    stat_->nGem = 2;
    TouchStatUp(STAT_TYPE_MAN_ATK);
    ASSERT_EQ(atk.nUpVal, 7);
    // Copied by value so that the comparison after InitData does not depend on the old item.
    const double val = atk.nVal;
    const double price = atk.nPrice;
    stat_->SaveData();

    mgr_->InitData();
    const StatItem& loaded = *mgr_->GetStatItem(STAT_TYPE_MAN_ATK);
    EXPECT_EQ(loaded.nUpVal, 6);
    EXPECT_EQ(loaded.nLevel, 11);
    EXPECT_EQ(loaded.nVal, val);
    EXPECT_EQ(loaded.nPrice, price);
    EXPECT_FALSE(mgr_->IsStatListShown());
}

// Treasure 1 raises MAN_HP and treasure 4 would raise WOMAN_DEF_HP, but a treasure counts only
// once bEnable is set. That is why 100 becomes 115 while 500 stays 500 despite the 50 written into
// treasure 4.
TEST_F(StatTest, EffectiveValuesCarryTheTreasureBonus) {
    TreasureData* treasures = TreasureManager::getInstance()->GetTreasureData();
    for (const auto& t : treasures->arTreasureList) {
        if (t->nTreasure_id == 1) {
            t->bEnable = true;
            t->nVal = 15;
        }
        if (t->nTreasure_id == 4) t->nVal = 50;  // not found yet: no bonus
    }
    EXPECT_EQ(mgr_->GetStatVal(STAT_TYPE_MAN_HP), 115);
    EXPECT_EQ(mgr_->GetStatBonus(STAT_TYPE_MAN_HP), 15);
    EXPECT_EQ(mgr_->GetStatVal(STAT_TYPE_WOMAN_DEF_HP), 500);
    EXPECT_EQ(mgr_->GetStatBonus(STAT_TYPE_WOMAN_DEF_HP), 0);

    // ChargeHP must refill to the effective value with its bonus, 115 and not the base 100, and
    // must also refill a value that has dropped to zero.
    Item(STAT_TYPE_MAN_HP).nNowVal = 3;
    Item(STAT_TYPE_WOMAN_DEF_HP).nNowVal = 0;
    mgr_->ChargeHP();
    EXPECT_EQ(Item(STAT_TYPE_MAN_HP).nNowVal, 115);
    EXPECT_EQ(Item(STAT_TYPE_WOMAN_DEF_HP).nNowVal, 500);
}

TEST_F(StatTest, SkillCoolTimesCountOnlyInBattleAndHalveWithTheStartPackage) {
    struct Case {
        bool package;
        int manReady;
        int womanReady;
    };
    for (const Case& c : {Case{false, 12, 16}, Case{true, 6, 8}}) {
        SCOPED_TRACE(c.package);
        ShopManager::getInstance()->GetShopData()->bSkillPackage = c.package;
        stat_->nManPastCoolTime = 0;
        stat_->nWomanPastCoolTime = 0;
        GameHelper::getInstance()->bBattleActive = false;
        mgr_->ManWomanSkillCoolTimeCheck();
        EXPECT_EQ(stat_->nManPastCoolTime, 0) << "only while the battle is active";

        GameHelper::getInstance()->bBattleActive = true;
        // Each call counts one step. Twenty calls go past the longest wait of 16, so the counters
        // would exceed their limits here if they were not capped.
        for (int s = 1; s <= 20; ++s) {
            mgr_->ManWomanSkillCoolTimeCheck();
            EXPECT_EQ(mgr_->IsManSkillOk(), s >= c.manReady) << s;
            EXPECT_EQ(mgr_->IsWomanSkillOk(), s >= c.womanReady) << s;
        }
        EXPECT_EQ(stat_->nManPastCoolTime, c.manReady) << "capped";
        EXPECT_EQ(stat_->nWomanPastCoolTime, c.womanReady);
    }
}

// A draw equal to the current weapon moves on to the next one, and 8 wraps round to 1. With weapon
// 8 and draw 7, GetRandom gives 1 + 7 % 8 = 8, the same weapon, so the result is 1. With weapon 3
// and draw 4 it gives 5, which differs and is kept.
TEST_F(StatTest, ChangeGivesADifferentWeaponAndRestartsItsCoolTime) {
    struct Case {
        int current;
        uint32_t draw;  // GetRandom(1, 8) is 1 + draw % 8
        int expected;
    };
    const Case cases[] = {{8, 7, 1}, {3, 2, 4}, {3, 4, 5}, {1, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        // The script holds the draw twice so that the sword and the magic change get the same
        // number.
        KestuCommon::getInstance()->SetRandomSource(std::make_unique<ScriptedRandomSource>(ScriptedRandomSource{c.draw, c.draw}));
        stat_->nSelSword = c.current;
        stat_->nSelMagic = c.current;
        stat_->bManOpen = true;
        stat_->bWomanOpen = true;
        mgr_->ChangeMan();
        mgr_->ChangeWoman();
        EXPECT_EQ(stat_->nSelSword, c.expected);
        EXPECT_EQ(stat_->nSelMagic, c.expected);
        EXPECT_FALSE(stat_->bManOpen);
        EXPECT_FALSE(stat_->bWomanOpen);
        EXPECT_EQ(CoolTimeManager::getInstance()->GetRemainCoolTimeGap("MAN_COOL"), 120);
        EXPECT_EQ(CoolTimeManager::getInstance()->GetRemainCoolTimeGap("WOMAN_COOL"), 150);
    }
}

TEST_F(StatTest, ChangeOpensWhenItsCoolTimeRunsOut) {
    CoolTimeManager* cool = CoolTimeManager::getInstance();
    mgr_->CheckCoolTime();
    EXPECT_FALSE(stat_->bManOpen);
    // One second short of the 120 that MAN_COOL needs, so the single step below completes it.
    // WOMAN_COOL runs separately and stays closed.
    cool->GetCoolTimeItem("MAN_COOL")->nNowCoolTimeSec = 119;
    cool->ControllCoolTime(1.0f);
    mgr_->CheckCoolTime();
    EXPECT_TRUE(stat_->bManOpen);
    EXPECT_FALSE(stat_->bWomanOpen);

    stat_->nSelSword = 4;
    AdManager::getInstance()->GetAdData()->nAdSkipCnt = 0;
    mgr_->ChangeSword(nullptr);  // no ad skip left, no video: nothing changes without them
    EXPECT_EQ(stat_->nSelSword, 4);
    stat_->bManOpen = false;
    mgr_->ChangeSword(nullptr);
    EXPECT_EQ(stat_->nSelSword, 4) << "ignored while no change is open";
}

// Each row starts where the row before it ended, so the rows must stay in order. The 3 spare gems
// show that exactly the price is taken and not the whole balance.
TEST_F(StatTest, GoldUpWalksTheStepsToTheLast) {
    struct Step {
        int from;
        int gems;
        int to;
    };
    const Step steps[] = {
        {1, 100, 5},          {5, 130, 10},          {10, 265, 20},       {20, 400, 30},
        {30, 650, 50},        {50, 1300, 100},       {100, 2500, 500},    {500, 5000, 1000},
        {1000, 10000, 5000},  {5000, 50000, 10000},  {10000, 100000, 50000},
        {50000, 500000, 100000}, {100000, 1000000, 500000},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.from);
        ASSERT_EQ(logic_->nGoldPer, s.from);
        stat_->nGem = s.gems - 1;
        mgr_->TouchGoldUp(nullptr);
        EXPECT_EQ(logic_->nGoldPer, s.from) << "one gem short changes nothing";
        EXPECT_EQ(stat_->nGem, s.gems - 1);
        stat_->nGem = s.gems + 3;
        mgr_->TouchGoldUp(nullptr);
        EXPECT_EQ(logic_->nGoldPer, s.to);
        EXPECT_EQ(stat_->nGem, 3);
    }
    // Far more than any price in the table, so a refusal can only mean that no step follows
    // 500000.
    stat_->nGem = 2000000000;
    mgr_->TouchGoldUp(nullptr);
    EXPECT_EQ(logic_->nGoldPer, 500000) << "the last step";
    EXPECT_EQ(stat_->nGem, 2000000000);
}

// Each window covers eleven counts with both ends included: 500 to 510, 5000 to 5010 and 50000 to
// 50010. There is none at 100000.
TEST_F(StatTest, KillWindowsForMonsters) {
    struct Case {
        long long kills;
        bool check;
    };
    const Case cases[] = {{499, false},   {500, true},    {505, true},    {510, true},   {511, false},
                          {4999, false},  {5000, true},   {5010, true},   {5011, false}, {50000, true},
                          {50010, true},  {50011, false}, {100000, false}};
    for (const Case& c : cases) EXPECT_EQ(StatManager::IsOpenMonsterKills(c.kills), c.check) << c.kills;
}

// A refused entry must leave no trace: the three free runs are not spent and the direct-game flag
// stays off.
TEST_F(StatTest, RunGameIsLockedUntilStageEleven) {
    logic_->nBestStage = 10;
    mgr_->EnterRunGame(nullptr);
    EXPECT_FALSE(GameLogicManager::getInstance()->IsRunGame());
    EXPECT_EQ(logic_->nRunGameFree, 3);
    EXPECT_FALSE(GameHelper::getInstance()->bDirectGame);
}

}  // namespace

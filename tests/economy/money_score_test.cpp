/*
 * Checks what a new game holds, and that balances taken from JSON come back after a save. Both
 * tests go through the singleton managers and call InitData before reading a record; a second
 * InitData plays the part of a restart.
 */
#include "game/economy/money_manager.h"
#include "game/economy/score_manager.h"
#include "game/persistence/money_data.h"
#include "game/persistence/score_data.h"
#include "tests/persistence/store_fixture.h"

namespace {

using MoneyScoreTest = StoreTest;

TEST_F(MoneyScoreTest, NewGameHoldsZeroBalancesAndTheBasicScore) {
    MoneyManager::getInstance()->InitData();
    ScoreManager::getInstance()->InitData();
    const MoneyData* money = MoneyManager::getInstance()->GetMoneyData();
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->nCoin, 0);
    EXPECT_EQ(money->nCash, 0);
    const ScoreData* score = ScoreManager::getInstance()->GetScoreData();
    // Stops the test on a wrong size, because the next lines index element 0.
    ASSERT_EQ(score->arScoreList.size(), 1u);
    EXPECT_EQ(score->arScoreList[0]->Score_Id, "BasicScore");
    EXPECT_EQ(score->arScoreList[0]->Best_Score, 0);
}

// A cloud copy replaces the balances; they then survive like any stored member.
TEST_F(MoneyScoreTest, CloudBalancesAreKeptAcrossARestart) {
    MoneyManager::getInstance()->InitData();
    MoneyData* money = MoneyManager::getInstance()->GetMoneyData();
    money->SetData(R"({"nCoin":1234,"nCash":56,"TIME_FLAG":1})", true);
    // The second InitData makes a new record, so the balances can reach it only through what is
    // saved here.
    money->SaveData();

    MoneyManager::getInstance()->InitData();
    EXPECT_NE(MoneyManager::getInstance()->GetMoneyData(), money) << "a fresh record at every start";
    EXPECT_EQ(MoneyManager::getInstance()->GetMoneyData()->nCoin, 1234);
    EXPECT_EQ(MoneyManager::getInstance()->GetMoneyData()->nCash, 56);
}

}  // namespace

/*
 * Holds which game mode is on and derives the stage's figures from the record: its type, its goal,
 * a pick and the gem price. The mode setters clear the others first, so at most one is on. Without
 * a record, the figures are worked out as for stage 1 or a goldPer of 1. Picks, stage resets and
 * critical rolls share one random stream, so adding or dropping a draw shifts later ones.
 */
#include "game/economy/game_logic_manager.h"

#include <algorithm>

#include "game/common/capped.h"
#include "game/common/kestu_common.h"
#include "game/economy/treasure_manager.h"
#include "game/persistence/game_logic_data.h"

GameLogicManager* GameLogicManager::getInstance() {
    static GameLogicManager* instance = new GameLogicManager();
    return instance;
}

GameLogicManager::GameLogicManager() = default;
GameLogicManager::~GameLogicManager() = default;

void GameLogicManager::InitData() {
    m_pGameLogicData = std::make_unique<GameLogicData>();
    m_pGameLogicData->LoadData();
    ClearGameModes();
    m_bShowHoner = false;
    m_bShowGem = false;
    m_bShowExtra = false;
}

void GameLogicManager::SetRunGame(bool on) {
    // Cleared for off as well: SetRunGame(false) also ends a summon or raid game.
    ClearGameModes();
    m_bRunGame = on;
}

void GameLogicManager::SetSummonGame(bool on) {
    ClearGameModes();
    m_bSummonGame = on;
}

void GameLogicManager::SetRaidGame(bool on) {
    ClearGameModes();
    m_bRaidGame = on;
}

void GameLogicManager::ClearGameModes() {
    m_bRunGame = false;
    m_bSummonGame = false;
    m_bRaidGame = false;
}

void GameLogicManager::ResetStage() {
    if (!m_pGameLogicData) return;
    m_pGameLogicData->nStageZombieNum = 0;
    m_pGameLogicData->nPointZombie = 0;
    m_pGameLogicData->nStagePointType = KestuCommon::getInstance()->GetRandom(1, 30);
}

int GameLogicManager::GetStageType() const {
    const int stage = m_pGameLogicData ? m_pGameLogicData->nStage : 1;
    // Blocks of five stages give 1 to 9, so 7 gives 2 and 45 gives 9; 46 to 50 give 10, and 51 is
    // back at 1.
    const int m = stage % 50;
    if (m >= 1 && m <= 45) return (m - 1) / 5 + 1;
    return 10;
}

int GameLogicManager::GetGoalStageZombieNum() const {
    const int stage = m_pGameLogicData ? m_pGameLogicData->nStage : 1;
    // Stage 1 gives 30; at stage 86, (86 + 14) * 2 reaches the limit of 200.
    return std::min(MulCapped(AddCapped(stage, 14), 2), 200);
}

int GameLogicManager::StageZombiePick() const {
    KestuCommon* common = KestuCommon::getInstance();
    // The first draw is thrown away; replays and saved seeds rely on the order.
    common->GetRandom(1, 18);
    const int stage = m_pGameLogicData ? m_pGameLogicData->nStage : 1;
    if (stage <= 18) return std::max(stage, 1);
    struct Range {
        int low, high;
    };
    // Stages 19..38: the pictures a stage mixes.
    static constexpr Range kMixes[] = {
        {1, 2},  {3, 4},  {5, 6},  {7, 8}, {9, 10}, {11, 12}, {13, 14}, {15, 16}, {17, 18}, {1, 4},
        {5, 8},  {9, 12}, {13, 18}, {1, 6}, {7, 12}, {13, 18}, {1, 8},  {9, 18},  {1, 10},  {11, 18},
    };
    if (stage <= 38) {
        // Stage 28 reads entry 9, so it draws from 1 to 4.
        const Range& r = kMixes[stage - 19];
        return common->GetRandom(r.low, r.high);
    }
    static constexpr Range kLate[] = {{4, 15}, {7, 12}, {10, 18}, {1, 9}, {1, 18}};
    // One draw picks the range and the next a picture in it, making three draws per call past
    // stage 38.
    const Range& r = kLate[common->GetRandom(1, 5) - 1];
    return common->GetRandom(r.low, r.high);
}

bool GameLogicManager::IsCriticalAtk() const {
    // Drawn before the treasure is read, so the random order stays the same with no bonus. A value
    // of 5 wins on rolls 1 to 50.
    const int roll = KestuCommon::getInstance()->GetRandom(1, 1000);
    const int percent = TreasureManager::getInstance()->GetTreasureValByType("CRITICAL_ATK");
    return percent > 0 && percent * 10 >= roll;
}

int GameLogicManager::UpdateGoldNeedDia() const {
    struct Step {
        int goldPer, gems;
    };
    static constexpr Step kSteps[] = {
        {1, 100},       {5, 130},        {10, 265},        {20, 400},        {30, 650},
        {50, 1300},     {100, 2500},     {500, 5000},      {1000, 10000},    {5000, 50000},
        {10000, 100000}, {50000, 500000}, {100000, 1000000},
    };
    const int goldPer = m_pGameLogicData ? m_pGameLogicData->nGoldPer : 1;
    for (const Step& step : kSteps) {
        // Exact matches only: 20 costs 400, while 25 falls through to 100.
        if (step.goldPer == goldPer) return step.gems;
    }
    return 100;
}

void GameLogicManager::UpdateHoner() {
    // The panel is never shown (m_bShowHoner stays false).
}

void GameLogicManager::UpdateGem() {
    // The panel is never shown (m_bShowGem stays false).
}

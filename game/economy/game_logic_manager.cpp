#include "game/economy/game_logic_manager.h"

#include <algorithm>

#include "game/common/kestu_common.h"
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
    const int m = stage % 50;
    if (m >= 1 && m <= 45) return (m - 1) / 5 + 1;
    return 10;
}

int GameLogicManager::GetGoalStageZombieNum() const {
    const int stage = m_pGameLogicData ? m_pGameLogicData->nStage : 1;
    return std::min(2 * (stage + 14), 200);
}

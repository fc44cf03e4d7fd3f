/*
 * Creates one shared manager on first use; each InitData swaps in a new record and loads the
 * stored scores.
 */
#include "game/economy/score_manager.h"

#include "game/persistence/score_data.h"

ScoreManager* ScoreManager::getInstance() {
    static ScoreManager* instance = new ScoreManager();
    return instance;
}

ScoreManager::ScoreManager() = default;
ScoreManager::~ScoreManager() = default;

void ScoreManager::InitData() {
    m_pScoreData = std::make_unique<ScoreData>();
    m_pScoreData->LoadData();
}

#include "game/economy/treasure_manager.h"

#include "engine/core/sprite.h"
#include "game/persistence/treasure_data.h"

TreasureManager* TreasureManager::getInstance() {
    static TreasureManager* instance = new TreasureManager();
    return instance;
}

TreasureManager::TreasureManager() = default;
TreasureManager::~TreasureManager() = default;

void TreasureManager::InitData() {
    m_pTreasureData = std::make_unique<TreasureData>();
    m_pTreasureData->LoadData();
    m_bShowList = false;
}

int TreasureManager::GetTreasureVal(int id) const {
    if (!m_pTreasureData) return 0;
    for (const auto& item : m_pTreasureData->arTreasureList) {
        if (item->bEnable && item->nTreasure_id == id) return item->nVal;
    }
    return 0;
}

int TreasureManager::GetTreasureValByType(const std::string& type) const {
    if (!m_pTreasureData) return 0;
    for (const auto& item : m_pTreasureData->arTreasureList) {
        if (item->bEnable && item->strTreasure_type == type) return item->nVal;
    }
    return 0;
}

void TreasureManager::ShowTreasureList(eng::Node* host) {
    // Not built yet: the treasure list.
}

void TreasureManager::HideTreasureList() {
    if (!m_bShowList) return;
    m_bShowList = false;
    if (m_pListBg != nullptr) m_pListBg->removeFromParent();
    m_pListBg = nullptr;
    m_pContentLayer = nullptr;
}

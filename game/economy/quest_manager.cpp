#include "game/economy/quest_manager.h"

#include "engine/core/sprite.h"
#include "game/persistence/quest_data.h"

QuestManager* QuestManager::getInstance() {
    static QuestManager* instance = new QuestManager();
    return instance;
}

QuestManager::QuestManager() = default;
QuestManager::~QuestManager() = default;

void QuestManager::InitData() {
    m_pQuestData = std::make_unique<QuestData>();
    m_pQuestData->LoadData();
    m_bShowList = false;
}

void QuestManager::ShowQuestList(eng::Node* host) {
    // Not built yet: the quest list.
}

void QuestManager::HideQuestList() {
    if (!m_bShowList) return;
    m_bShowList = false;
    if (m_pListBg != nullptr) m_pListBg->removeFromParent();
    m_pListBg = nullptr;
    m_pContentLayer = nullptr;
}

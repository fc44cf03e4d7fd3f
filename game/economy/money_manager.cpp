/*
 * Creates its single instance on first use and never deletes it; each InitData replaces the
 * record, invalidating earlier record pointers.
 */
#include "game/economy/money_manager.h"

#include "game/persistence/money_data.h"

MoneyManager* MoneyManager::getInstance() {
    static MoneyManager* instance = new MoneyManager();
    return instance;
}

MoneyManager::MoneyManager() = default;
MoneyManager::~MoneyManager() = default;

void MoneyManager::InitData() {
    m_pMoneyData = std::make_unique<MoneyData>();
    m_pMoneyData->LoadData();
}

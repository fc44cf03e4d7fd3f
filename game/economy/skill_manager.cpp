#include "game/economy/skill_manager.h"

#include "engine/core/sprite.h"
#include "game/persistence/skill_data.h"

SkillManager* SkillManager::getInstance() {
    static SkillManager* instance = new SkillManager();
    return instance;
}

SkillManager::SkillManager() = default;
SkillManager::~SkillManager() = default;

void SkillManager::InitData() {
    m_pSkillData = std::make_unique<SkillData>();
    m_pSkillData->LoadData();
    m_bShowList = false;
}

MonsterItem* SkillManager::GetMonsterItem(int slot) const {
    if (!m_pSkillData) return nullptr;
    const auto& list = m_pSkillData->arMonsterList;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->nMonster_id == slot) return it->get();
    }
    return nullptr;
}

void SkillManager::ResetForGame() {
    // Not built yet: refilling the monsters for a new game.
}

void SkillManager::SetZombieDogGame() {
    // Not built yet: the summon game's start.
}

void SkillManager::ShowSkillList(eng::Node* host) {
    // Not built yet: the monster list.
}

void SkillManager::HideSkillList() {
    if (!m_bShowList) return;
    m_bShowList = false;
    if (m_pListBg != nullptr) m_pListBg->removeFromParent();
    m_pListBg = nullptr;
    m_pContentLayer = nullptr;
}

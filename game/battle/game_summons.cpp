// Summons: the summoner.
#include "engine/core/action.h"
#include "game/battle/game.h"
#include "game/common/kestu_common.h"
#include "game/economy/game_logic_manager.h"
#include "game/persistence/monster_item.h"

void Game::MakeSummon() {
    // The here flags are settled only after the summoner exists.
    const bool summonGame = GameLogicManager::getInstance()->IsSummonGame();
    const bool besideWoman = !summonGame && m_pWoman != nullptr;
    const eng::Vec2 at = besideWoman ? eng::Vec2(0, m_pWoman->getPositionY() + 5) : eng::Vec2(40.0f, 510.0f);
    m_pSummon = AddHero("Summon_Walk01.png", at, "Shadow_summon.png", 7, &m_pSummonShadow);
    if (m_pSummon == nullptr) return;
    if (besideWoman) PlaceSummon(5);
    SummonRunAni();
    if (summonGame) RunPatrol(m_pSummon);
}

void Game::SetMosterMoveDone(MonsterItem* monster) {
    if (monster != nullptr) monster->bMoving = false;
}

void Game::SetMonsterDamageAniFalse(MonsterItem* monster) {
    if (monster != nullptr) monster->bDamageAni = false;
}

#pragma once
// A side door to the battle scene's state for the battle tests and benchmarks:
// fields laid out as a test needs them, without going through a whole stage.
#include <string>

#include "engine/core/action.h"
#include "game/battle/game.h"
#include "game/common/kestu_common.h"
#include "game/economy/skill_manager.h"
#include "game/persistence/monster_item.h"

class BattlePlayAccess {
public:
    explicit BattlePlayAccess(Game* game) : g_(game) {}

    void SetTick(int tick) { g_->m_nTickCnt = tick; }
    // How long a list must be before the contact checks search it through a grid.
    static void SetContactGridFrom(size_t n) { Game::s_nContactGridFrom = n; }
    void SetManSkill(bool on) { g_->m_bManSkill = on; }
    void SetPendingPause(bool on) { g_->m_bPendingPause = on; }
    int ModeScore() const { return g_->m_nModeScore; }
    void SetModeScore(int score) { g_->m_nModeScore = score; }
    int ModeLevel() const { return g_->m_nModeLevel; }
    void SetModeLevel(int level) { g_->m_nModeLevel = level; }
    void SetMsgNum(int n) { g_->m_nMsgNum = n; }
    int MsgNum() const { return g_->m_nMsgNum; }
    void SetMsgGame(bool on) { g_->m_bMsgGame = on; }
    int CountDown() const { return g_->m_nCountDown; }
    bool BossOut() const { return g_->m_bBossOut; }
    bool StageChange() const { return g_->m_bStageChange; }
    bool MsgCleared() const { return g_->m_bMsgCleared; }
    bool ManDown() const { return g_->m_bManDown; }
    int SkillKillCount() const { return g_->m_nSkillKillCnt; }
    const eng::Vector<eng::Sprite>& Beans() const { return g_->m_arBean; }

    // A zombie standing still at a point (not walking, so the update may send it off).
    ZombieItem* AddZombie(ZOMBIE_TYPE kind, const eng::Vec2& at, double hp, double atk, double def) {
        ZombieItem* zombie = g_->AddZombie(kind, 1, atk, def, hp, at);
        zombie->bWalking = true;  // held in place until the test lets it go
        return zombie;
    }

    // The monster of that slot in battle at a point, opened and at full HP.
    eng::Sprite* AddBattleMonster(int slot, const eng::Vec2& at) {
        MonsterItem* item = SkillManager::getInstance()->GetMonsterItem(slot);
        item->bEnable = true;
        item->bBattle = true;
        item->bDamageAni = false;
        item->bMoving = true;  // no roaming while a test looks at it
        item->nNowHP = SkillManager::GetMonsterFullHP(item);
        auto sprite = KestuCommon::GetSprite(item->strMonsterImg + "1.png");
        sprite->setAnchorPoint(eng::Vec2::ZERO);
        sprite->setPosition(at);
        sprite->setTag(slot);
        g_->addChild(sprite, Game::Depth(at.y));
        g_->m_arBattleMonster.pushBack(sprite);
        return sprite;
    }

    void ClearZombies() {
        for (const auto& z : g_->m_arZombie) z->pSprite->removeFromParent();
        g_->m_arZombie.clear();
    }
    void ClearBattleMonsters() {
        for (const auto& m : g_->m_arBattleMonster) m->removeFromParent();
        g_->m_arBattleMonster.clear();
    }

    // A bean in flight at a point (it stays there).
    eng::Sprite* AddBean(const eng::Vec2& at) {
        auto bean = KestuCommon::GetSprite("Bean.png");
        bean->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
        bean->setPosition(at);
        bean->setTag(Game::kTagLive);
        g_->addChild(bean, 900);
        g_->m_arBean.pushBack(bean);
        return bean;
    }

    // A live missile at a point (it stays there).
    eng::Sprite* AddMisile(const eng::Vec2& at) {
        auto misile = KestuCommon::GetSprite("misile1_1.png");
        misile->setAnchorPoint(eng::Vec2::ZERO);
        misile->setPosition(at);
        misile->setTag(Game::kTagLive);
        g_->addChild(misile, 900);
        g_->m_arMisile.pushBack(misile);
        return misile;
    }

private:
    Game* g_;
};

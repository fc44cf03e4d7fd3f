#pragma once
// A running battle scene on a fresh game, and a side door to the scene's state.
#include <string>

#include "engine/core/label.h"
#include "game/battle/game.h"
#include "game/common/kestu_common.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/skill_manager.h"
#include "game/persistence/game_helper_data.h"
#include "game/persistence/monster_item.h"
#include "tests/app/game_fixture.h"

class GameTestAccess {
public:
    explicit GameTestAccess(Game* game) : g_(game) {}

    void SetStageOver(bool on) { g_->m_bStageOver = on; }
    void SetMagic(bool on) { g_->m_bMagic = on; }
    void SetMisileTickCount(int n) { g_->m_nMisileTickCnt = n; }
    void SetKillLabel(eng::Label* label) { g_->m_pKillLabel = label; }
    bool DestFlag() const { return g_->m_bDest; }
    void SetDest(const eng::Vec2& p) {
        g_->m_ptDest = p;
        g_->m_bDest = true;
    }
    MAIN_BOTTUN_BTN_TYPE SelectedTab() const { return g_->m_nSelMainBtn; }
    int ModeLevel() const { return g_->m_nModeLevel; }

    // A monster of that slot in battle at a point.
    eng::Sprite* AddBattleMonster(int slot, const eng::Vec2& at) {
        MonsterItem* item = SkillManager::getInstance()->GetMonsterItem(slot);
        auto sprite = KestuCommon::GetSprite(item->strMonsterImg + "1.png");
        sprite->setAnchorPoint(eng::Vec2::ZERO);
        sprite->setPosition(at);
        sprite->setTag(slot);
        g_->addChild(sprite);
        g_->m_arBattleMonster.pushBack(sprite);
        return sprite;
    }

    // A normal zombie standing at a point.
    ZombieItem* AddZombie(const eng::Vec2& at, bool dead = false) {
        auto zombie = ZombieItem::create();
        zombie->pSprite = KestuCommon::GetSprite("zombie1_01.png");
        zombie->pSprite->setAnchorPoint(eng::Vec2::ZERO);
        zombie->pSprite->setPosition(at);
        zombie->bDie = dead;
        zombie->bWalking = true;
        g_->addChild(zombie->pSprite);
        g_->m_arZombie.pushBack(zombie);
        return zombie;
    }

private:
    Game* g_;
};

class BattleTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Application::InitSetting();
        ReadOpeningGuides();
    }

    // A game past the guides that open by themselves at the start of play:
    // their windows stop the battle until read. Tests of the guides clear these.
    static void ReadOpeningGuides() {
        GameHelperData* guides = GameHelper::getInstance()->GetGameHelperData();
        guides->bFirstStart = guides->bFirstStart2 = guides->bFirstStage3 = true;
        guides->nRunGameGuide = guides->nRunGameGuide2 = 3;
    }

    // Builds and runs a battle scene in the mode set on GameLogicManager.
    Game* StartBattle() {
        director()->runWithScene(Game::createScene());
        game_ = Game::Current();
        return game_;
    }

    GameTestAccess Access() const { return GameTestAccess(game_); }
    static GameLogicManager* logic() { return GameLogicManager::getInstance(); }

    Game* game_ = nullptr;
};

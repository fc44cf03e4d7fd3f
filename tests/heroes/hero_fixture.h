#pragma once
// A battle scene in one mode with every tutorial already seen, taps injected
// through the director's event dispatcher, and a side door to the heroes' state.
#include <string>
#include <vector>

#include "engine/core/event_dispatcher.h"
#include "game/economy/skill_manager.h"
#include "game/economy/stat_manager.h"
#include "game/economy/treasure_manager.h"
#include "game/persistence/data_interface.h"
#include "tests/battle/battle_fixture.h"

class HeroTestAccess {
public:
    explicit HeroTestAccess(Game* game) : g_(game) {}

    bool ManSkill() const { return g_->m_bManSkill; }
    bool Magic() const { return g_->m_bMagic; }
    void SetMagic(bool on) { g_->m_bMagic = on; }
    bool DestFlag() const { return g_->m_bDest; }
    eng::Vec2 Dest() const { return g_->m_ptDest; }
    const eng::Vector<eng::Sprite>& MagicList() const { return g_->m_arMagic; }

    // Nothing comes onto the field by itself: no waves and no missiles.
    void StopClocks() {
        g_->unschedule("OneSecRoop");
        g_->unschedule("MisileRoop");
    }
    void ClearZombies() {
        for (const auto& zombie : g_->m_arZombie) {
            if (zombie->pSprite) zombie->pSprite->removeFromParent();
        }
        g_->m_arZombie.clear();
    }
    // A zombie standing at a point (as if in mid-walk, so the frame leaves it be).
    ZombieItem* AddZombie(const eng::Vec2& at, double hp, double def = 0, double atk = 0) {
        auto zombie = ZombieItem::create();
        zombie->pSprite = KestuCommon::GetSprite("zombie1_01.png");
        zombie->pSprite->setAnchorPoint(eng::Vec2::ZERO);
        zombie->pSprite->setPosition(at);
        zombie->nMaxHP = zombie->nHP = hp;
        zombie->nDef = def;
        zombie->nAtk = atk;
        zombie->bWalking = true;
        g_->addChild(zombie->pSprite, 1000 - static_cast<int>(at.y));
        g_->m_arZombie.pushBack(zombie);
        return zombie.get();
    }
    int LivingZombies() const {
        int n = 0;
        for (const auto& zombie : g_->m_arZombie) n += zombie->bDie ? 0 : 1;
        return n;
    }

private:
    Game* g_;
};

class HeroTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        GameHelperData* guides = helper()->GetGameHelperData();
        guides->bFirstStart = guides->bFirstStart2 = guides->bFirstStage3 = true;
        guides->bFirstSkillMan = guides->bFirstSkillWoman = guides->bCheckBtn = true;
        guides->bFirstChangeMan = guides->bFirstChangeWoMan = guides->bFirstChangeSummon = true;
        guides->nSummonGuide = 8;
    }

    enum class Mode { Normal, Run, Summon };
    Game* Start(Mode mode) {
        logic()->ClearGameModes();
        if (mode == Mode::Run) logic()->SetRunGame(true);
        if (mode == Mode::Summon) logic()->SetSummonGame(true);
        return StartBattle();
    }
    // A field with only what the test puts on it.
    Game* StartQuiet(Mode mode) {
        Start(mode);
        Hero().StopClocks();
        Hero().ClearZombies();
        return game_;
    }

    HeroTestAccess Hero() const { return HeroTestAccess(game_); }
    static StatData* Stats() { return StatManager::getInstance()->GetStatData(); }
    static SkillManager* Skills() { return SkillManager::getInstance(); }

    void ReadySkills() {
        Stats()->nManPastCoolTime = StatManager::getInstance()->GetManSkillCoolTime();
        Stats()->nWomanPastCoolTime = StatManager::getInstance()->GetWomanSkillCoolTime();
    }

    // The treasure of that type found at a value.
    static void SetTreasure(const std::string& type, int value) {
        for (const auto& t : TreasureManager::getInstance()->GetTreasureData()->arTreasureList) {
            if (t->strTreasure_type == type) {
                t->bEnable = true;
                t->nVal = value;
            }
        }
    }

    void Tap(const eng::Vec2& at) { director()->getEventDispatcher()->tap(at); }

    static eng::Vec2 CentreOf(const eng::Node* node) {
        const eng::Rect box = node->getBoundingBox();
        return eng::Vec2(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
    }

    // Texts the game asked the host for (every shown text goes through it).
    size_t TextAsked(const std::string& key) const {
        size_t n = 0;
        for (const auto& call : host_.calls("getStringFromKey")) n += !call.args.empty() && call.args[0] == key;
        return n;
    }

    eng::Node* ChildNamed(const std::string& name) const {
        for (const auto& child : game_->getChildren()) {
            if (child->getName() == name) return child.get();
        }
        return nullptr;
    }
};

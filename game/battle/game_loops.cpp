// The battle scene's build, its per-frame update, the missile clock, pause and
// resume, the back key and the restart of the scene.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "game/battle/game.h"
#include "game/common/kestu_common.h"
#include "game/common/scene_factory.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/quest_manager.h"
#include "game/economy/shop_manager.h"
#include "game/economy/skill_manager.h"
#include "game/economy/stat_manager.h"
#include "game/economy/treasure_manager.h"
#include "game/online/ad_manager.h"
#include "game/online/game_service_ids.h"
#include "game/persistence/data_interface.h"
#include "game/persistence/monster_item.h"
#include "game/ui/game_helper.h"
#include "game/ui/top_layer.h"

namespace {

constexpr int kTagMagicLayer = 73;
// Children of a battle monster's slot.
constexpr int kMonsterShadowTagBase = 100;
// A monster's tag is its slot: slot 3 has its shadow at 103 and its aura at 113. The two bases are
// 10 apart, so slots must stay below 10, or the shadow of slot 10 would share tag 110 with the
// aura of slot 0.
constexpr int kMonsterAuraTagBase = 110;
// Monsters keep to the left part of the road.
constexpr float kMonsterMaxX = 300.0f;
// One unit inside the limit, so a monster that was put back does not fail the same test in the
// next frame. The man's pair below works alike.
constexpr float kMonsterBackX = 299.0f;
// The man never walks past this outside his dash.
constexpr float kManMaxX = 360.0f;
constexpr float kManBackX = 359.0f;

}  // namespace

// ---------------------------------------------------------------------------
// Creation

eng::RefPtr<eng::Scene> Game::createScene() { return SceneWithLayer<Game>(); }

eng::RefPtr<Game> Game::create() { return eng::make<Game>(); }

Game::~Game() {
    // Nobody may reach a battle scene that is gone.
    GameHelper* helper = GameHelper::getInstance();
    // A restart builds the new scene while the old one still exists, and the new init has by then
    // registered itself. Testing for this scene first keeps a late destructor from wiping the new
    // scene's top layer.
    if (helper->pGame.get() == this) helper->pTopLayer = nullptr;
    helper->pGame.Clear(this);
}

// Gives null when no scene is registered or when the registered one is not a battle.
Game* Game::Current() { return dynamic_cast<Game*>(GameHelper::getInstance()->pGame.get()); }

bool Game::init() {
    if (!eng::Layer::init()) return false;
    m_bPendingPause = false;

    GameLogicManager* logic = GameLogicManager::getInstance();
    GameLogicData* logicData = logic->GetGameLogicData();
    GameHelper* helper = GameHelper::getInstance();

    if (logicData != nullptr && logicData->nBestStage > 10)
        helper->RecordScore(std::to_string(logicData->nBestRun), GameServiceIds::Get().leaderboardRun);

    // Both mode flags are needed before the HUD is built: MakeMainBtn reads m_bRunGameHere to
    // decide about the notices.
    m_bRunGameHere = logic->IsRunGame();
    m_bSummonGameHere = logic->IsSummonGame();
    logic->ResetStage();

    setKeyboardEnabled(true);

    helper->bBattleActive = true;
    helper->bTitleActive = false;
    helper->pGame.Set(this);

    auto topLayer = TopLayer::create();
    if (topLayer) {
        topLayer->setAnchorPoint(eng::Vec2::ZERO);
        topLayer->setPosition(eng::Vec2::ZERO);
        m_pTopLayer = topLayer.get();
        addChild(topLayer, kTopLayerZ);
        m_pTopLayer->Show_TopMenu(false);
    }
    // Assigned even when the top layer could not be created, so the helper does not keep the layer
    // of an earlier scene.
    helper->pTopLayer = m_pTopLayer;
    // A flag left over from the previous scene would make TouchMainBtn and onTouchEnded ignore
    // every tap.
    helper->bPopupOpen = false;

    // The mode and the "back to" flags choose the list that opens first; otherwise it is the stat
    // list. This must be settled before MakeMainBtn draws the selected button.
    if (logic->IsSummonGame() || helper->bBackToMonsterList) {
        m_nSelMainBtn = MAIN_BOTTUN_BTN_TYPE_MONSTER;
    } else if (logic->IsRaidGame() || helper->bBackToTreasureList) {
        m_nSelMainBtn = MAIN_BOTTUN_BTN_TYPE_TREASURE;
        if (logicData != nullptr) {
            // The raid level starts at 1 even if nothing was stored. It is copied to m_nModeLevel
            // here because MakeTopArea, called below, prints it.
            logicData->nBestRun3 = std::max(logicData->nBestRun3, 1);
            m_nModeLevel = logicData->nBestRun3;
        }
    } else {
        m_nSelMainBtn = MAIN_BOTTUN_BTN_TYPE_STAT;
    }

    MakeMainBtn();
    // Creates m_pDeck, which the list calls further down need as their host.
    MakeMidDeck();
    MakeTopArea();

    helper->CheckDay();

    SkillManager::getInstance()->ResetForGame();
    // The managers are shared instances that outlive a scene, so the five lists are hidden before
    // one is opened on the new deck.
    ShopManager::getInstance()->HideShopList();
    QuestManager::getInstance()->HideQuestList();
    StatManager::getInstance()->HideStatList();
    TreasureManager::getInstance()->HideTreasureList();
    SkillManager::getInstance()->HideSkillList();

    if (m_nSelMainBtn == MAIN_BOTTUN_BTN_TYPE_MONSTER) {
        if (m_pDeck != nullptr) SkillManager::getInstance()->ShowSkillList(m_pDeck);
        // The flag is used up here, so the next battle scene opens on its default list again.
        helper->bBackToMonsterList = false;
    } else if (m_nSelMainBtn == MAIN_BOTTUN_BTN_TYPE_TREASURE) {
        if (m_pDeck != nullptr) TreasureManager::getInstance()->ShowTreasureList(m_pDeck);
        helper->bBackToTreasureList = false;
    } else if (m_pDeck != nullptr) {
        StatManager::getInstance()->ShowStatList(m_pDeck);
    }

    MakeTipArea();
    SetBackGround(logic->GetStageType());
    StatManager::getInstance()->ChargeHP();

    const bool runGame = logic->IsRunGame();
    const bool summonGame = logic->IsSummonGame();
    // The summon game has no man or woman, which is why the placing code tests both pointers
    // before using them.
    if (!summonGame) {
        MakeMan();
        MakeWoman();
    }
    if (runGame) {
        m_bRunGameHere = true;
    } else {
        // Both flags start from false, and the summon flag is set again only after its hero
        // exists. Besides the summoner, normal and raid games also get the circle, which the run
        // and summon games lack.
        m_bRunGameHere = false;
        m_bSummonGameHere = false;
        if (summonGame) {
            MakeSummon();
            m_bSummonGameHere = true;
            SkillManager::getInstance()->SetZombieDogGame();
        } else {
            MakeSummon();
            MakeCircle();
        }
    }

    scheduleUpdate();
    if (!runGame && !summonGame) WomanRoutinAni();
    m_nTickCnt = 0;
    if (!runGame && !summonGame) {
        if (logic->IsRaidGame()) {
            MakeZombieBoss();
        } else {
            MakeZombieNormal(false);
        }
        // Despite its name this clock ticks every half second. The run and summon games start
        // neither this clock nor the missile clock.
        schedule([this](float dt) { OneSecRoop(dt); }, 0.5f, "OneSecRoop");
        schedule([this](float dt) { MisileRoop(dt); }, 0.1f, "MisileRoop");
    }
    ChangeStageS(true);
    AdManager::getInstance()->ShowFullAdForAfterGame();
    MakeEventBtn();
    return true;
}

void Game::onEnter() {
    eng::Layer::onEnter();
    setSwallowsTouches(true);
    setTouchEnabled(true);
}

// ---------------------------------------------------------------------------
// Layout helpers

int Game::TreasureBonus(const char* type) {
    return TreasureManager::getInstance()->GetTreasureValByType(type);
}

// Returns true only when the node had to be moved; MoveMan uses that to give up a target off the
// road. The road spans 390 to 513, or from 370 in the run game, and a node exactly on a limit is
// left alone.
bool Game::ClampToRoad(eng::Node* node) const {
    if (node == nullptr) return false;
    const float y = node->getPositionY();
    const float low = m_bRunGameHere ? 370.0f : 390.0f;
    const float bottom = m_bRunGameHere ? kRunRoadBottom : kRoadBottom;
    if (y > 513.0f) {
        node->setPositionY(kRoadTop);
        return true;
    }
    if (y < low) {
        node->setPositionY(bottom);
        return true;
    }
    return false;
}

void Game::SetDepth(eng::Node* node) const {
    // The draw order follows the height on the road, so this has to run after the node's last move
    // in the frame.
    if (node != nullptr) node->setLocalZOrder(Depth(node->getPositionY()));
}

void Game::PlaceShadow(eng::Node* owner, eng::Node* shadow, float shift) const {
    if (owner == nullptr || shadow == nullptr) return;
    const eng::Size& o = owner->getContentSize();
    const eng::Size& s = shadow->getContentSize();
    // Centres the shadow under the owner, both measured from their left edges. An owner at x 100
    // and 60 wide, with a shadow 40 wide and a shift of 4, puts the shadow at 106. Half of its
    // height falls below the owner's feet.
    shadow->setPosition(owner->getPositionX() + o.width / 2 - s.width / 2 - shift,
                        owner->getPositionY() - s.height / 2);
    shadow->setLocalZOrder(Depth(owner->getPositionY()) - kShadowDepth);
}

void Game::PlaceWoman() {
    if (m_pWoman == nullptr) return;
    // In the run game she is tied to the man, 8 units behind him and one lower, so this must
    // follow MoveMan. In other modes her position is left alone and only the depth and the shadow
    // are updated.
    if (m_bRunGameHere && m_pMan != nullptr)
        m_pWoman->setPosition(m_pMan->getPositionX() - m_pWoman->getContentSize().width - 8,
                              m_pMan->getPositionY() - 1);
    SetDepth(m_pWoman);
    PlaceShadow(m_pWoman, m_pWomanShadow, 2);
}

void Game::PlaceSummon() {
    if (m_pSummon == nullptr) return;
    // One height beside her in play and at a stage end, so he and the circle never hop.
    if (!m_bSummonGameHere && m_pWoman != nullptr)
        m_pSummon->setPosition(m_pWoman->getPositionX() - m_pSummon->getContentSize().width - 10,
                               m_pWoman->getPositionY() - 5);
    SetDepth(m_pSummon);
    PlaceShadow(m_pSummon, m_pSummonShadow, 7);
}

// With roam false the monsters are only held on the road and their shadows and auras placed;
// UpdateContacts asks for this after a stage has ended.
void Game::KeepMonstersOnRoad(bool roam) {
    const float speedBonus = static_cast<float>(TreasureBonus("MAN_MONSTER_SPEED"));
    const auto monsters = m_arBattleMonster;  // a move's end may change the list
    for (const auto& monster : monsters) {
        const int slot = monster->getTag();
        MonsterItem* item = MonsterItemInUpdate(slot);
        if (monster->getPositionX() > kMonsterMaxX) {
            // A monster pulled back from the right gets no new move in this frame; it has to wait
            // for a later one.
            monster->setPositionX(kMonsterBackX);
        } else if (roam && item != nullptr && !item->bMoving) {
            // Set before the action starts, so that later frames do not pile further moves onto
            // the same monster.
            item->bMoving = true;
            // A higher grade takes longer, and the treasure bonus shortens the move by up to half
            // at 100. Grade 2 with a bonus of 50 gives 3 times 0.75, or 2.25 seconds.
            const float seconds = (item->nGrade + 1) * (1.0f - 0.5f * speedBonus / 100.0f);
            // The callback holds its own reference, so the item still exists when the move ends
            // even if its slot has been given up meanwhile.
            eng::RefPtr<MonsterItem> keep(item);
            auto move = eng::Sequence::create(eng::MoveTo::create(seconds, GetZombieRandomPosition()),
                                              eng::CallFunc::create([this, keep] { SetMosterMoveDone(keep); }));
            move->setTag(kActionMonsterMove);
            monster->runAction(move);
        }
        ClampToRoad(monster);
        SetDepth(monster);

        const float x = monster->getPositionX();
        const float y = monster->getPositionY();
        const eng::Size& size = monster->getContentSize();
        if (eng::Node* shadow = getChildByTag(slot + kMonsterShadowTagBase)) {
            shadow->setPosition(x, y - shadow->getContentSize().height / 3);
            shadow->setLocalZOrder(Depth(y) - kShadowDepth);
        }
        if (eng::Node* aura = getChildByTag(slot + kMonsterAuraTagBase)) {
            const float auraHeight = aura->getContentSize().height;
            // Scales the aura to twice the monster's height: a monster 60 high and an aura 40 high
            // give 3. The test avoids a division by zero for a picture without height.
            if (auraHeight > 0) aura->setScale(2 * size.height / auraHeight);
            aura->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
            aura->setPosition(x + size.width / 2, y + size.height / 2);
            aura->setLocalZOrder(Depth(y) - kLabelDepth);
        }
    }
}

void Game::PlaceCircle() {
    if (m_pCircle == nullptr || m_pSummon == nullptr) return;
    const eng::Size& s = m_pSummon->getContentSize();
    const eng::Size& c = m_pCircle->getContentSize();
    // The circle is centred on the summoner and then shifted by 15 and 5, so PlaceSummon has to
    // run before this.
    m_pCircle->setPosition(m_pSummon->getPositionX() + s.width / 2 - c.width / 2 + 15,
                           m_pSummon->getPositionY() + s.height / 2 - c.height / 2 + 5);
    SetDepth(m_pCircle);
}

// Gives the walking time for a distance, with a bonus of 100 halving it. For 300 units and a bonus
// of 50 the result is 1.5 seconds in the run game and 2.25 elsewhere.
float Game::ManMoveSeconds(float d) const {
    const float b = static_cast<float>(TreasureBonus("MAN_MONSTER_SPEED"));
    if (m_bRunGameHere) return d / 150.0f - (d / 300.0f) * b / 100.0f;
    return d / 100.0f - (d / 200.0f) * b / 100.0f;
}

void Game::MoveMan() {
    if (m_pMan == nullptr) return;
    // Once he has no health and his fall is over, he is held at the woman's right side. While
    // m_bManDown is set he keeps to the ordinary limits instead.
    if (IsManDieMode() && !m_bManDown) {
        if (m_pWoman != nullptr)
            m_pMan->setPosition(m_pWoman->getPositionX() + m_pWoman->getContentSize().width,
                                m_pWoman->getPositionY());
    } else {
        const float width = m_pMan->getContentSize().width;
        // The half-unit tolerance is needed because a move rarely ends on the exact target. Once
        // he has arrived the target is dropped and he may wander again.
        if (m_bDest && m_pMan->getPosition().fuzzyEquals(m_ptDest, 0.5f)) m_bDest = false;
        const float maxX = eng::Director::getInstance()->getVisibleSize().width - 2 * width;
        if (m_pMan->getPositionX() > maxX) m_pMan->setPositionX(maxX);
        // m_bManSkill lifts this limit for the dash, leaving the screen limit above as the only
        // one on the right.
        if (!m_bManSkill && m_pMan->getPositionX() > kManMaxX) {
            m_pMan->setPositionX(kManBackX);
            // Keeping a target beyond the limit would send him against it again as soon as the
            // walk ended. The road clamp below drops the target for the same reason.
            m_bDest = false;
        }
        if (ClampToRoad(m_pMan)) m_bDest = false;
    }
    SetDepth(m_pMan);
    PlaceShadow(m_pMan, m_pManShadow, 4);

    // A walk or dash already running is left to finish; m_bManMoving is cleared by SetManMoveDone.
    if (m_bManMoving || IsManDashing()) return;
    m_bManMoving = true;
    eng::Vec2 target;
    // A tapped target comes before idle wandering. Without one he picks a point with x from 180 to
    // 250 and y from 391 to 513, which lies on the road.
    if (m_bDest) {
        target = m_ptDest;
    } else if (!m_bRunGameHere) {
        KestuCommon* common = KestuCommon::getInstance();
        // y drawn before x, one by one: a call's arguments come in each compiler's own order.
        const float y = static_cast<float>(common->GetRandom(391, 513));
        const float x = static_cast<float>(common->GetRandom(180, 250));
        target = eng::Vec2(x, y);
    } else {
        return;  // in the run game he waits for a tap
    }
    WalkManTo(target);
}

// ---------------------------------------------------------------------------
// The per-frame update

void Game::update(float dt) {
    // Stands before the pause test, so it also runs in frames where the battle is paused.
    UpdateHeldField();
    if (m_bPause) return;
    // While this is set, the two item lookups below may answer from their per-frame stores.
    // Outside the update they ask the managers directly.
    m_bInUpdate = true;
    UpdateContacts();
    m_bInUpdate = false;
    SpaceTouchGuides();
    // The stores are emptied after use, so no zombie or item found in this frame is held over to
    // the next one, where it may be gone.
    m_zombiesInUpdate.clear();
    m_monstersForZombies.Clear();
    m_monstersForBeans.Clear();
    m_misilesForZombies.Clear();
    m_beansInUpdate.clear();
    m_monsterItemKnown.fill(false);
    m_statItemKnown.fill(false);
}

// Looks a slot up once per update and repeats the answer after that. A slot outside the store's
// range goes to the manager, so the array is never indexed with it.
MonsterItem* Game::MonsterItemInUpdate(int slot) {
    const size_t i = static_cast<size_t>(slot);
    if (!m_bInUpdate || slot < 0 || i >= m_monsterItemBySlot.size())
        return SkillManager::getInstance()->GetMonsterItem(slot);
    // The separate flag lets a null answer be remembered too; testing the pointer alone would ask
    // the manager again for an empty slot.
    if (!m_monsterItemKnown[i]) {
        m_monsterItemBySlot[i] = SkillManager::getInstance()->GetMonsterItem(slot);
        m_monsterItemKnown[i] = true;
    }
    return m_monsterItemBySlot[i];
}

// Works like MonsterItemInUpdate, for the heroes' stats. IsManDieMode goes through it, so several
// checks in one frame cost one lookup.
StatItem* Game::StatItemInUpdate(int type) const {
    const auto stat = static_cast<STAT_TYPE>(type);
    const size_t i = static_cast<size_t>(type);
    if (!m_bInUpdate || type < 0 || i >= m_statItemByType.size()) return StatManager::getInstance()->GetStatItem(stat);
    if (!m_statItemKnown[i]) {
        m_statItemByType[i] = StatManager::getInstance()->GetStatItem(stat);
        m_statItemKnown[i] = true;
    }
    return m_statItemByType[i];
}

void Game::UpdateContacts() {

    if (m_bStageOver) {
        // Between the end of a stage and its banner everyone keeps their place.
        if (!m_bSummonGameHere && m_pMan != nullptr) {
            ClampToRoad(m_pMan);
            SetDepth(m_pMan);
            PlaceShadow(m_pMan, m_pManShadow, 4);
        }
        for (const auto& zombie : m_arZombie) {
            ClampToRoad(zombie->pSprite);
            SetDepth(zombie->pSprite);
        }
        KeepMonstersOnRoad(false);
        PlaceWoman();
        // The run game has no summoner or circle to place.
        if (m_bRunGameHere) return;
        PlaceSummon();
        PlaceCircle();
        return;
    }

    const bool fightsAtCircle = !m_bRunGameHere && !m_bSummonGameHere;
    const auto& zombies = m_zombiesInUpdate.of(m_arZombie);  // contacts may end zombies
    for (const auto& zombie : zombies) {
        // The loop walks a snapshot. If the live list has changed since it was taken, a zombie no
        // longer in it is skipped, so one that an earlier contact removed is not hit again.
        if (!m_zombiesInUpdate.current(m_arZombie) && !m_arZombie.contains(zombie)) continue;
        eng::Sprite* sprite = zombie->pSprite;
        if (sprite == nullptr) continue;
        // Keeps the position of the zombie furthest to the left. The point moves only leftwards
        // here; a tap on the summoner sets it back.
        if (sprite->getPositionX() < m_ptFrontZombie.x) m_ptFrontZombie = sprite->getPosition();
        SetDepth(sprite);
        ClampToRoad(sprite);

        if (m_bSummonGameHere) CheckSummonCatch(zombie);
        CheckMonsterHit(zombie);
        if (!m_bSummonGameHere) {
            CheckMisileHit(zombie);
            CheckManHit(zombie);
        }
        if (fightsAtCircle) CheckCircleHit(zombie);

        // Runs after the hit checks, so a zombie that one of them killed or set walking is not
        // restarted.
        if (!zombie->bDie && !zombie->bWalking && zombie->nType != ZOMBIE_TYPE_FLOWER) ZombieWalkAgain(zombie);
    }

    KeepMonstersOnRoad(true);

    for (const auto& magic : m_arMagic) SetDepth(magic);

    if (fightsAtCircle) {
        for (const auto& bean : m_beansInUpdate.of(m_arBean)) CheckBeanHit(bean);
    }

    // The order of the placing calls matters: the woman may follow the man, the summoner stands
    // beside her, and the circle lies on him. Changing it would leave one of them a frame behind.
    if (!m_bSummonGameHere) MoveMan();

    PlaceWoman();
    if (m_bRunGameHere) return;

    if (m_bSummonGameHere) ClampToRoad(m_pSummon);
    PlaceSummon();
    if (m_bSummonGameHere) return;

    PlaceCircle();
}

// ---------------------------------------------------------------------------
// The missile clock

void Game::MisileRoop(float dt) {
    if (m_bPause || m_bStageOver) return;
    m_nMisileTickCnt = m_nMisileTickCnt >= kMisileTickWrap ? 0 : m_nMisileTickCnt + 1;
    // The bonus is 0..100 by the rules; a stored value outside that must not
    // stop the cadence (or divide by zero).
    const int bonus = std::clamp(TreasureBonus("WOMAN_SPEED"), 0, 100);
    // The clock ticks every 0.1 seconds. With a bonus of 0 she shoots every 10 ticks, or one
    // second; at 50 the period is 8 ticks and at 100 it is 5. The division drops the remainder, so
    // a bonus of 19 still gives 10.
    const int period = 10 - bonus / 20;
    if (m_nMisileTickCnt % period == 0) ShotMagicMisile();
}

// ---------------------------------------------------------------------------
// Pause and resume

template <class F>
void Game::ForEachBattleNode(F&& fn) {
    // Pausing and resuming walk the same set, so what one stops the other starts again. A new kind
    // of moving battle node has to be added here, or its actions would run on through a pause.
    for (eng::Node* hero : {static_cast<eng::Node*>(m_pMan), static_cast<eng::Node*>(m_pWoman),
                            static_cast<eng::Node*>(m_pSummon)}) {
        if (hero != nullptr) fn(hero);
    }
    for (const auto& monster : m_arBattleMonster) fn(monster.get());
    for (const auto& zombie : m_arZombie) {
        if (zombie->pSprite) fn(zombie->pSprite.get());
    }
    for (const auto& bean : m_arBean) fn(bean.get());
    for (const auto& misile : m_arMisile) fn(misile.get());
    for (const auto& magic : m_arMagic) fn(magic.get());
    for (const auto& layer : m_arBackGround) fn(layer.get());
}

void Game::GamePause() {
    // The flag stops the update and the missile clock, while pausing the nodes stops their
    // actions. Either alone would leave half of the battle moving.
    m_bPause = true;
    ForEachBattleNode([](eng::Node* node) { node->pause(); });
}

void Game::GameResume() {
    m_bPause = false;
    ForEachBattleNode([](eng::Node* node) { node->resume(); });
    UpdateHeldField();
}

// ---------------------------------------------------------------------------
// Back key and notice popups

void Game::onKeyReleased(eng::KeyCode key, eng::Event* event) {
    if (key != eng::KeyCode::BACK) return;
    GameHelper* helper = GameHelper::getInstance();
    if (getChildByTag(GameHelper::kTagNotice) != nullptr || getChildByTag(GameHelper::kTagToast) != nullptr) {
        helper->ToastClose(this);
    } else if (getChildByTag(GameHelper::kTagSelect) != nullptr) {
        helper->ClosePopup(this);
    } else if (GameHelper::FindPopup(this, GameHelper::kTagGoogleOrCloud) != nullptr) {
        helper->GoogleGameClose(this);
    } else if (GameHelper::FindPopup(this, GameHelper::kTagSetting) != nullptr) {
        helper->SettingClose(this);
    } else if (eng::Node* pause = GameHelper::FindPopup(this, GameHelper::kTagPause); pause != nullptr && pause->isVisible()) {
        // Only a visible pause popup is answered here. A hidden one counts as absent, and the
        // press goes on to the last branch.
        helper->PauseRight(this);
    } else {
        helper->PausePopup(this, false);
    }
}

// The loops repeat the removal until no popup with that tag is left, since one call may take away
// just one of several.
void Game::ClosePopupG(eng::Ref* sender) {
    while (getChildByTag(GameHelper::kTagSelect) != nullptr) removeChildByTag(GameHelper::kTagSelect);
    while (getChildByTag(GameHelper::kTagNotice) != nullptr) removeChildByTag(GameHelper::kTagNotice);
    GameHelper* helper = GameHelper::getInstance();
    helper->bPopupShown = false;
    helper->bPopupOpen = false;
    // Behind the pause popup the battle waits for its own "Resume".
    helper->ResumeUnlessHeld();
}

// ---------------------------------------------------------------------------
// Restart, state queries and action callbacks

void Game::RestartGameScene(float dt) {
    // The sprites are taken out of the scene before the list is emptied, because the list is the
    // way to reach them.
    for (const auto& zombie : m_arZombie) {
        if (zombie->pSprite) zombie->pSprite->removeFromParent();
    }
    m_arZombie.clear();
    unscheduleUpdate();
    // The modes must be cleared before createScene, as the new scene's init reads them to choose
    // what it builds. After this the restart leads to a normal game.
    GameLogicManager::getInstance()->ClearGameModes();
    eng::Director::getInstance()->replaceScene(Game::createScene());
}

bool Game::IsManDieMode() const {
    const StatItem* hp = StatItemInUpdate(STAT_TYPE_MAN_HP);
    // A missing health item counts as alive, so the man is not held at the woman's side just
    // because the data is absent.
    return hp != nullptr && hp->nNowVal <= 0;
}

void Game::UpdateZombieCnt() {
    if (m_pKillLabel == nullptr) return;
    const StatData* stat = StatManager::getInstance()->GetStatData();
    const double kills = stat != nullptr ? stat->nDestroyZ : 0.0;
    // Up to 9999999 the count is written out in full; from ten million on it takes the short form
    // with a postfix. Missing data shows as 0.
    if (kills <= 9999999.0) {
        m_pKillLabel->setString(std::to_string(static_cast<long long>(kills)));
    } else {
        m_pKillLabel->setString(KestuCommon::TransNumberPostfix(kills));
    }
}

void Game::ObjctMoveFinished(eng::Node* node) {
    if (node != nullptr) node->removeFromParent();
}

void Game::DestroySprite(eng::Node* node) {
    if (node != nullptr) node->removeFromParent();
}

void Game::BeanMoveFinished(eng::Node* node) {
    if (node == nullptr) return;
    node->removeFromParent();  // the list still holds it
    m_arBean.eraseObject(dynamic_cast<eng::Sprite*>(node));
}

// Frees MoveMan to start the next walk, either to a waiting target or to a random point.
void Game::SetManMoveDone(eng::Node* node) {
    m_bManMoving = false;
}

// With his health still at zero, MoveMan places him beside the woman from the next frame on.
void Game::ManDieActionDone(eng::Node* node) {
    m_bManDown = false;
}

// The sprites leave the scene before the list lets them go, and m_bMagic is cleared last. A pause
// that TouchMainBtn put off because of a running magic depends on that flag going down.
void Game::DestroyMagic(float dt) {
    for (const auto& magic : m_arMagic) magic->removeFromParent();
    m_arMagic.clear();
    removeChildByTag(kTagMagicLayer);
    m_bMagic = false;
}

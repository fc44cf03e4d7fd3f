// Summons: the summoner, the monsters he sends into battle, their change of
// looks and their fall.
#include <algorithm>
#include <string>

#include "engine/core/action.h"
#include "game/battle/game.h"
#include "game/common/kestu_common.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/skill_manager.h"
#include "game/persistence/monster_item.h"

namespace {

constexpr int kTagHpBar = 33;
// The shadow and aura are children of the scene, not of the monster, so each is found again by the
// monster's slot plus its base. Slot 3 gives shadow 103 and aura 113; two slots ten apart would
// share a tag.
constexpr int kMonsterShadowTagBase = 100;
constexpr int kMonsterAuraTagBase = 110;
// The walking loop and the calling animation share this tag, so starting one can stop the other.
constexpr int kActionSummonAni = 93;
constexpr int kEffectZ = 3000;
constexpr float kSummonGameOverDelay = 0.3f;

int Random(int low, int high) { return KestuCommon::getInstance()->GetRandom(low, high); }

std::string Speech(const std::string& key) { return KestuCommon::GetStringFromKey(key, "Ua!"); }

std::vector<std::string> WalkFrames(const std::string& stem) {
    return {stem + "1.png", stem + "2.png", stem + "3.png"};
}

}  // namespace

// Asks the logic manager for the mode. Beside the woman he starts 5 below her height and
// PlaceSummon follows; in the summon game, or without a woman, he starts at a fixed point. Only
// the summon game sets him patrolling.
void Game::MakeSummon() {
    // The here flags are settled only after the summoner exists.
    const bool summonGame = GameLogicManager::getInstance()->IsSummonGame();
    const bool besideWoman = !summonGame && m_pWoman != nullptr;
    const eng::Vec2 at = besideWoman ? eng::Vec2(0, m_pWoman->getPositionY() - 5) : eng::Vec2(40.0f, 510.0f);
    m_pSummon = AddHero("Summon_Walk01.png", at, "Shadow_summon.png", 7, &m_pSummonShadow);
    if (besideWoman) PlaceSummon();
    SummonRunAni();
    if (summonGame) RunPatrol(m_pSummon);
}

void Game::SummonRunAni() {
    RunFramesForever(m_pSummon,
                     {"Summon_Walk01.png", "Summon_Walk02.png", "Summon_Walk03.png", "Summon_Walk04.png"}, 0.2f,
                     kActionSummonAni);
}

// Swaps the walking loop for the call frames, and SummonCallAniAfter brings the loop back. A
// second call before the first ends stops it along with its callback, so the walk resumes once,
// after the later call.
void Game::SummonCallAni() {
    if (m_pSummon == nullptr) return;
    m_pSummon->stopAllActionsByTag(kActionSummonAni);
    auto call = eng::Sequence::create(
        eng::Animate::create(eng::Animation::create({"Summon_yab01.png", "Summon_yab02.png"}, 0.2f, 3)),
        eng::CallFuncN::create([this](eng::Node* n) { SummonCallAniAfter(n); }));
    call->setTag(kActionSummonAni);
    m_pSummon->runAction(call);
}

void Game::SummonCallAniAfter(eng::Node* node) { SummonRunAni(); }

void Game::SummonFlower() {
    if (m_pSummon == nullptr) return;
    const eng::Rect box = m_pSummon->getBoundingBox();
    const eng::Vec2 centre(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
    // AddParticle may give nothing, and the drift is then skipped. The move lasts as long as the
    // emission, one second.
    if (eng::ParticleSystem* flower = AddParticle(this, "Flower.plist", centre, kEffectZ)) {
        flower->setDuration(1.0f);
        flower->runAction(eng::MoveBy::create(1.0f, eng::Vec2(80, 0)));
    }
}

// Refits the bar, shadow and aura to the sprite's present size, so it must run after the picture
// is set. The bar is a child of the sprite and uses its local coordinates; the other two are
// looked up in the scene.
void Game::FitMonsterParts(eng::Sprite* sprite) {
    const eng::Size& size = sprite->getContentSize();
    if (eng::Node* bar = sprite->getChildByTag(kTagHpBar)) {
        bar->setPosition(size.width / 2 - bar->getContentSize().width / 2, size.height);
    }
    if (eng::Node* shadow = getChildByTag(sprite->getTag() + kMonsterShadowTagBase)) {
        const float width = shadow->getContentSize().width;
        // The width test avoids a division by zero. A sprite 90 wide over a shadow 60 wide gives a
        // scale of 1.5.
        if (width > 0) shadow->setScaleX(size.width / width);
    }
    if (eng::Node* aura = getChildByTag(sprite->getTag() + kMonsterAuraTagBase)) {
        const float height = aura->getContentSize().height;
        // The aura is drawn twice as high as the monster: for a height of 60 and an aura picture
        // of 40 the scale is 3.
        if (height > 0) aura->setScale(2 * size.height / height);
    }
}

void Game::StartMonsterWalk(eng::Sprite* sprite, const MonsterItem* monster) {
    sprite->runAction(
        eng::RepeatForever::create(eng::Animate::create(eng::Animation::create(WalkFrames(monster->strMonsterImg), 0.2f))));
}

// Sends one monster out from behind the summoner. Nothing happens without a monster or summoner,
// in the run game, or when that monster is already on the field.
void Game::MakeMonsterBattle(MonsterItem* monster) {
    if (monster == nullptr || m_pSummon == nullptr || m_bRunGameHere) return;
    // DieMonster sets bDie in the summon game, so a fallen monster can't be called again there.
    if (m_bSummonGameHere && monster->bDie) return;
    // The id doubles as the sprite's tag, by which MonsterChange and DieMonster find the item
    // again.
    const int slot = monster->nMonster_id;
    for (const auto& fighting : m_arBattleMonster) {
        if (fighting->getTag() == slot) return;  // already out
    }

    auto sprite = KestuCommon::GetSprite(monster->strMonsterImg + "1.png");
    sprite->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    const eng::Size size = sprite->getContentSize();
    const float y = m_pSummon->getPositionY() + static_cast<float>(Random(-20, 20));
    sprite->setPosition(m_pSummon->getPositionX() - size.width, y);
    sprite->setTag(slot);
    addChild(sprite, Depth(y));

    auto shadow = KestuCommon::GetSprite("Shadow_Couple.png");
    shadow->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    shadow->setPosition(sprite->getPositionX(), y - shadow->getContentSize().height / 3);
    addChild(shadow, Depth(y) - kShadowDepth, slot + kMonsterShadowTagBase);

    auto aura = KestuCommon::GetSprite("monster_effect.png");
    aura->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    aura->setPosition(sprite->getPositionX() + size.width / 2, y + size.height / 2);
    aura->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0f, 360)));
    aura->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::TintTo::create(0.15f, 250, 10, 10), eng::DelayTime::create(0.15f), eng::TintTo::create(0.15f, 10, 250, 10),
        eng::DelayTime::create(0.15f), eng::TintTo::create(0.15f, 10, 10, 250), eng::DelayTime::create(0.15f),
        eng::TintTo::create(0.15f, 255, 255, 255), eng::DelayTime::create(0.3f))));
    addChild(aura, Depth(y) - kLabelDepth, slot + kMonsterAuraTagBase);

    const double full = SkillManager::GetMonsterFullHP(monster);
    // With a full HP of zero the bar starts full instead of dividing by zero.
    AddHpBar(sprite.get(), "hp_bg.png", "hp_bar.png", size.height,
             full > 0 ? static_cast<float>(monster->nNowHP / full) : 1.0f);
    // Must follow the creation of all three parts, since it finds them by tag.
    FitMonsterParts(sprite.get());
    StartMonsterWalk(sprite.get(), monster);

    m_arBattleMonster.pushBack(sprite);
    // Starts invisible because the walk begins with a fade in.
    sprite->setOpacity(0);
    monster->bMoving = true;
    const float seconds = SkillManager::GetMonsterMoveSeconds(monster);
    // The callback holds its own reference, so the item outlives the walk even if its other owners
    // let it go.
    eng::RefPtr<MonsterItem> keep(monster);
    // The goal drawn before the way out, one by one: a call's arguments come in each
    // compiler's own order.
    const eng::Vec2 goal = GetZombieRandomPosition();
    const float outY = static_cast<float>(Random(-100, 100));
    auto walkOut = eng::Sequence::create(
        eng::FadeIn::create(0.2f), eng::MoveBy::create(seconds, eng::Vec2(200, outY)),
        eng::MoveTo::create(seconds, goal),
        eng::CallFunc::create([this, keep] { SetMosterMoveDone(keep.get()); }));
    // The tag lets DieMonster stop the walk alone, leaving the frame animation untouched.
    walkOut->setTag(kActionMonsterMove);
    sprite->runAction(walkOut);

    SummonCallAni();
    SummonFlower();
    ShowMent(Speech("summon_call" + std::to_string(Random(1, 3))), TALK_TYPE_SUMMON);
}

// Gives each fighting monster its current picture and sends it to a new goal, keeping its sprite,
// slot and parts.
void Game::MonsterChange() {
    SkillManager* skills = SkillManager::getInstance();
    for (const auto& sprite : m_arBattleMonster) {
        MonsterItem* monster = skills->GetMonsterItem(sprite->getTag());
        // A falling monster finishes its fall in its old looks.
        if (monster == nullptr || !monster->bBattle || monster->nNowHP <= 0) continue;
        sprite->setSpriteFrame(monster->strMonsterImg + "1.png");
        // This also cuts off a fade, a damage animation or a walk together with their callbacks.
        // Opacity and both flags are therefore set by hand below, and the frame loop and walk are
        // started anew.
        sprite->stopAllActions();
        sprite->setOpacity(255);
        monster->bDamageAni = false;
        StartMonsterWalk(sprite.get(), monster);
        monster->bMoving = true;
        eng::RefPtr<MonsterItem> keep(monster);
        auto move = eng::Sequence::create(eng::MoveTo::create(SkillManager::GetMonsterMoveSeconds(monster),
                                                              GetZombieRandomPosition()),
                                          eng::CallFunc::create([this, keep] { SetMosterMoveDone(keep.get()); }));
        move->setTag(kActionMonsterMove);
        sprite->runAction(move);
        FitMonsterParts(sprite.get());
    }
}

// Takes a monster with no HP left off the field and readies its item for later use, then checks
// whether the summon game is lost. A monster with HP left stays.
void Game::DieMonster(eng::Node* node) {
    eng::Sprite* sprite = dynamic_cast<eng::Sprite*>(node);
    if (sprite == nullptr) return;
    SkillManager* skills = SkillManager::getInstance();
    MonsterItem* monster = skills->GetMonsterItem(sprite->getTag());
    if (monster != nullptr && monster->nNowHP <= 0) {
        monster->bDamageAni = false;
        // The walk is stopped below, so SetMosterMoveDone won't run to clear this flag.
        monster->bMoving = false;
        monster->bBattle = false;
        if (m_bSummonGameHere) {
            monster->bDie = true;
        } else {
            monster->nPastTime = 0;
        }
        // Refilled before UpdateMonsterItem is called, so the item handed over has full HP and its
        // flags settled.
        monster->nNowHP = SkillManager::GetMonsterFullHP(monster);
        const int slot = sprite->getTag();
        removeChildByTag(slot + kMonsterShadowTagBase);
        removeChildByTag(slot + kMonsterAuraTagBase);
        sprite->stopAllActionsByTag(kActionMonsterMove);
        eng::RefPtr<eng::Sprite> keep(sprite);  // the list may hold the last reference
        sprite->removeFromParent();
        m_arBattleMonster.eraseObject(sprite);
        skills->UpdateMonsterItem(monster);
    }
    // Two monsters falling together end the game once.
    if (!m_bSummonGameHere || m_bStageOver || !skills->IsGameOverZombieDog()) return;
    // Set before the delayed ending is scheduled, so another fall within that 0.3 seconds returns
    // at the check above.
    m_bStageOver = true;
    unschedule("OneSecRoop");
    KestuCommon::getInstance()->PlayEffect("detroy.mp3");
    scheduleOnce([this](float dt) { GameOverReal(dt); }, kSummonGameOverDelay, "GameOverReal");
    skills->ResetForGame();
}

void Game::SetMosterMoveDone(MonsterItem* monster) {
    if (monster != nullptr) monster->bMoving = false;
}

void Game::SetMonsterDamageAniFalse(MonsterItem* monster) {
    if (monster != nullptr) monster->bDamageAni = false;
}

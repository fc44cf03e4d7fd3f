// Heroes: the man, the woman, her missiles and the magic circle.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "game/battle/game.h"
#include "game/common/kestu_common.h"
#include "game/economy/stat_manager.h"
#include "game/persistence/data_interface.h"

namespace {

constexpr int kTagHpBar = 33;
constexpr int kTagHpFill = 34;

// An HP bar that stays hidden until the first blow: bg (tag 33) holding its fill (tag 34).
void AddHiddenHpBar(eng::Node* owner, const std::string& bgPicture, const std::string& fillPicture, float top,
                    float fill) {
    auto bg = KestuCommon::GetSprite(bgPicture);
    auto bar = KestuCommon::GetSprite(fillPicture);
    if (!bg || !bar) return;
    const eng::Size& o = owner->getContentSize();
    const eng::Size& b = bg->getContentSize();
    bg->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    bg->setPosition(o.width / 2 - b.width / 2, top);
    bg->setOpacity(0);
    bar->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_LEFT);
    bar->setPosition(b.width / 2 - bar->getContentSize().width / 2, b.height / 2);
    bar->setScaleX(std::clamp(fill, 0.0f, 1.0f));
    bar->setOpacity(0);
    bg->addChild(bar, 0, kTagHpFill);
    owner->addChild(bg, 0, kTagHpBar);
}

float PoolFill(STAT_TYPE type) {
    StatManager* stats = StatManager::getInstance();
    const StatItem* item = stats->GetStatItem(type);
    const double full = stats->GetStatVal(type);
    if (item == nullptr || full <= 0) return 1.0f;
    return static_cast<float>(item->nNowVal / full);
}

}  // namespace

void Game::RunPatrol(eng::Node* node) {
    auto patrol = eng::RepeatForever::create(eng::Sequence::create(eng::MoveBy::create(5.0f, eng::Vec2(0, -105)),
                                                                   eng::MoveBy::create(5.0f, eng::Vec2(0, 105))));
    patrol->setTag(kActionHeroMove);
    node->runAction(patrol);
}

eng::Sprite* Game::AddHero(const std::string& picture, const eng::Vec2& at, const std::string& shadowPicture,
                           float shadowShift, eng::Sprite** shadow) {
    auto sprite = KestuCommon::GetSprite(picture);
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    sprite->setPosition(at);
    eng::Sprite* raw = sprite.get();
    addChild(sprite, Depth(at.y));
    if (auto s = KestuCommon::GetSprite(shadowPicture)) {
        s->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
        *shadow = s.get();
        addChild(s);
        PlaceShadow(raw, *shadow, shadowShift);
    }
    return raw;
}

void Game::MakeMan() {
    const StatData* stat = StatManager::getInstance()->GetStatData();
    const int sword = stat != nullptr ? stat->nSelSword : 1;
    const bool runGame = m_bRunGameHere;
    m_pMan = AddHero("F" + std::to_string(sword) + "_man_walk_1.png", eng::Vec2(runGame ? 90.0f : 35.0f, 420.0f),
                     "Shadow_Couple.png", 4, &m_pManShadow);
    if (m_pMan == nullptr) return;
    AddHiddenHpBar(m_pMan, "hp_bg.png", "hp_bar.png", m_pMan->getContentSize().height, PoolFill(STAT_TYPE_MAN_HP));

    ManRunAni();
    m_bManMoving = true;
    KestuCommon* common = KestuCommon::getInstance();
    const eng::Vec2 target(static_cast<float>(runGame ? common->GetRandom(90, 150) : common->GetRandom(180, 250)),
                           static_cast<float>(common->GetRandom(391, 513)));
    const eng::Vec2 from = m_pMan->getPosition();
    const float d = std::max(std::fabs(target.x - from.x), std::fabs(target.y - from.y));
    auto walk = eng::Sequence::create(eng::DelayTime::create(2.0f), eng::MoveTo::create(ManMoveSeconds(d), target),
                                      eng::CallFuncN::create([this](eng::Node* n) { SetManMoveDone(n); }));
    walk->setTag(kActionHeroMove);
    m_pMan->runAction(walk);

    if (!runGame) MakeSkillIconMan(false);
}

void Game::MakeWoman() {
    const StatData* stat = StatManager::getInstance()->GetStatData();
    const int magic = stat != nullptr ? stat->nSelMagic : 1;
    m_pWoman = AddHero("F" + std::to_string(magic) + "_woman_walk_1.png", eng::Vec2(80.0f, 510.0f),
                       "Shadow_Couple.png", 2, &m_pWomanShadow);
    if (m_pWoman == nullptr) return;
    if (!m_bRunGameHere) MakeSkillIconWoman();
    WomanRunAni();
}

void Game::WomanRoutinAni() {
    if (m_pWoman == nullptr) return;
    m_pWoman->stopAllActionsByTag(kActionHeroMove);
    RunPatrol(m_pWoman);
}

void Game::MakeCircle() {
    if (m_pSummon == nullptr) return;
    auto circle = KestuCommon::GetSprite("Magic_circle_01.png");
    if (!circle) return;
    circle->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    m_pCircle = circle.get();
    addChild(circle);
    PlaceCircle();

    std::vector<std::string> frames(5, "Magic_circle_01.png");
    for (int i = 2; i <= 6; ++i) frames.push_back("Magic_circle_0" + std::to_string(i) + ".png");
    m_pCircle->runAction(eng::RepeatForever::create(eng::Animate::create(eng::Animation::create(frames, 0.15f))));

    AddHiddenHpBar(m_pCircle, "circle_hp_bg.png", "circle_hp_bar.png", 0, PoolFill(STAT_TYPE_WOMAN_DEF_HP));
    if (eng::Node* bg = m_pCircle->getChildByTag(kTagHpBar))
        bg->setPositionY(m_pCircle->getContentSize().height - 18 - bg->getContentSize().height);
}

void Game::ShotMagicMisile() {
    if (m_bMagic || m_pWoman == nullptr) return;
    const StatData* stat = StatManager::getInstance()->GetStatData();
    const std::string stem = "misile" + std::to_string(stat != nullptr ? stat->nSelMagic : 1);
    auto misile = KestuCommon::GetSprite(stem + "_1.png");
    if (!misile) return;
    misile->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    misile->setPosition(m_pWoman->getPosition() + eng::Vec2(25, 41));
    misile->setOpacity(0);
    misile->setTag(kTagLive);
    if (auto glow = KestuCommon::GetSprite("misile_up.png")) {
        glow->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
        misile->addChild(glow);
    }
    misile->runAction(eng::RepeatForever::create(
        eng::Animate::create(eng::Animation::create({stem + "_1.png", stem + "_2.png"}, 0.15f, 2))));

    const bool run = m_bRunGameHere;
    const float width = eng::Director::getInstance()->getVisibleSize().width;
    auto flight = eng::EaseExponentialInOut::create(
        eng::JumpBy::create(run ? 1.0f : 2.0f, eng::Vec2(width, -50), 10, 5));
    misile->runAction(eng::Sequence::create(eng::FadeIn::create(run ? 0.01f : 0.2f), flight,
                                            eng::CallFuncN::create([this](eng::Node* n) { MisileMoveFinished(n); })));
    addChild(misile, Depth(misile->getPositionY()));
    m_arMisile.pushBack(misile);
    WomanMagicAni();
}

void Game::MisileMoveFinished(eng::Node* node) {
    if (node == nullptr) return;
    node->removeFromParent();  // the list still holds it
    m_arMisile.eraseObject(dynamic_cast<eng::Sprite*>(node));
}

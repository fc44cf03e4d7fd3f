// Heroes: the man with his strikes and dash, the woman with her missiles and
// magics, the magic circle, the skill-ready icons and the "touch" guides.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "game/battle/battle_parts.h"
#include "game/battle/game.h"
#include "game/common/kestu_common.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/quest_manager.h"
#include "game/economy/stat_manager.h"
#include "game/persistence/data_interface.h"
#include "game/ui/game_helper.h"

namespace {

// The fill is a child of the bar's background, and the background is a child of the figure.
// Reaching the fill takes two steps: kTagHpBar on the owner, then kTagHpFill on what that returns.
constexpr int kTagHpBar = 33;
constexpr int kTagHpFill = 34;
constexpr int kTagManIcon = 60;
constexpr int kTagWomanIcon = 61;
// Worn by the ice magic's snow, which does not go into m_arMagic, so this tag is the handle to it.
constexpr int kTagMagicLayer = 73;
// A hero's picture actions share one tag, so a strike, a cast or a dash replaces the walk pictures
// instead of running beside them. Moves across the field carry other tags and can be stopped
// without touching the pictures.
constexpr int kActionManAni = 91;
constexpr int kActionWomanAni = 92;
constexpr int kEffectZ = 3000;
constexpr int kPraiseZ = 2000;
constexpr int kGuideZ = 2000;
// The guides' rim, and the room kept between two of them.
constexpr int kGuideRim = 2;
// Added around both guides of a pair, in the guide's own units, so two unscaled labels need more
// than 8 between them.
constexpr float kGuideGap = 4.0f;
constexpr int kSlashZ = 1000;
// More kills than these in one dash or one magic earn the praise.
constexpr int kDashPraiseKills = 6;
constexpr int kMagicPraiseKills = 14;

// How full a pool is, as now / full: 30 of 120 gives 0.25. With no item, or a full value of 0 or
// less, it answers 1, which also keeps the division from a zero. The result is not clamped here;
// AddHpBar does that.
float PoolFill(STAT_TYPE type) {
    StatManager* stats = StatManager::getInstance();
    const StatItem* item = stats->GetStatItem(type);
    const double full = stats->GetStatVal(type);
    if (item == nullptr || full <= 0) return 1.0f;
    return static_cast<float>(item->nNowVal / full);
}

// Falls back to 1 without stat data, so the picture names built from it still have a number.
int SelSword() {
    const StatData* stat = StatManager::getInstance()->GetStatData();
    return stat != nullptr ? stat->nSelSword : 1;
}

int SelMagic() {
    const StatData* stat = StatManager::getInstance()->GetStatData();
    return stat != nullptr ? stat->nSelMagic : 1;
}

// Sword 3, "walk" and 2 give "F3_man_walk_2.png". The sword is read at each call, so a loop
// already running keeps the old sword's pictures until it is built again with ManRunAni.
std::string ManFrame(const char* kind, int i) {
    return "F" + std::to_string(SelSword()) + "_man_" + kind + "_" + std::to_string(i) + ".png";
}

std::string WomanFrame(const char* kind, int i) {
    return "F" + std::to_string(SelMagic()) + "_woman_" + kind + "_" + std::to_string(i) + ".png";
}

// Numbered pictures stem + first .. last + ".png".
std::vector<std::string> Frames(const std::string& stem, int first, int last) {
    // Both ends count: 1 to 3 gives three names. A last below first gives an empty list.
    std::vector<std::string> frames;
    for (int i = first; i <= last; ++i) frames.push_back(stem + std::to_string(i) + ".png");
    return frames;
}

// A speech line: the host's text, "Ua!" when it has none.
std::string Speech(const std::string& key) { return KestuCommon::GetStringFromKey(key, "Ua!"); }

// Results have to stay within low..high: ShowPraise uses Random(0, 4) as an index into five words.
int Random(int low, int high) { return KestuCommon::getInstance()->GetRandom(low, high); }

void PlayEffect(const char* file) { KestuCommon::getInstance()->PlayEffect(file); }

// The heroes are anchored at their bottom left corner, so their position is not their middle. A 40
// x 60 figure at (35, 420) has its centre at (55, 450). The result is in the space of the node's
// parent.
eng::Vec2 Centre(const eng::Node* node) {
    const eng::Rect box = node->getBoundingBox();
    return eng::Vec2(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
}

// The eight magics: sound, when the damage lands, when the pictures go.
struct MagicInfo {
    const char* sound;
    // Seconds from MakeMagic to MagicAfter.
    float damageAfter;
    // Seconds from MakeMagic to DestroyMagic. In each row it is longer than damageAfter, so the
    // blow lands before the clearing.
    float clearAfter;
};
// The row is the magic's number less one, and the order must match the cases of MakeMagicPictures.
// The times are tuned to the moves there: the fireball, the dragon and the comets reach their
// targets just as damageAfter runs out.
const MagicInfo kMagics[] = {
    {"fireball.mp3", 1.0f, 2.5f}, {"wind.wav", 1.4f, 2.0f},   {"thunder.wav", 1.1f, 2.0f},
    {"ice.wav", 1.5f, 2.5f},      {"dragon.mp3", 2.0f, 2.5f}, {"fire.wav", 1.5f, 3.0f},
    {"bigsword.mp3", 1.7f, 3.1f}, {"blackhole.wav", 1.9f, 2.5f},
};

// The clamp keeps the index inside the table: 0 gives the first row and 9 the eighth.
const MagicInfo& Magic(int magic) { return kMagics[std::clamp(magic, 1, 8) - 1]; }

}  // namespace

// ---------------------------------------------------------------------------
// Shared pieces of the figures

void Game::AddHpBar(eng::Node* owner, const std::string& bgPicture, const std::string& fillPicture, float top,
                    float fill) {
    // top is where the background's lower edge goes, measured in the owner's own space. MakeMan
    // passes the figure's height, which puts the bar right above his head.
    auto bg = KestuCommon::GetSprite(bgPicture);
    auto bar = KestuCommon::GetSprite(fillPicture);
    const eng::Size& o = owner->getContentSize();
    const eng::Size& b = bg->getContentSize();
    bg->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    bg->setPosition(o.width / 2 - b.width / 2, top);
    // Background and fill both start unseen; whoever wants the bar shown has to raise the opacity
    // of each.
    bg->setOpacity(0);
    bar->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_LEFT);
    // Centres the fill in the background while anchoring it at its left edge, so scaling x empties
    // it from the right. With a background 60 wide and a fill of 56, it starts at x = 2.
    bar->setPosition(b.width / 2 - bar->getContentSize().width / 2, b.height / 2);
    bar->setScaleX(std::clamp(fill, 0.0f, 1.0f));
    bar->setOpacity(0);
    bg->addChild(bar, 0, kTagHpFill);
    owner->addChild(bg, 0, kTagHpBar);
}

// Gives back a plain pointer that the parent keeps alive, or null when the particle can't be made
// or there is no parent. Callers test it before they set scale or duration.
eng::ParticleSystem* Game::AddParticle(eng::Node* parent, const std::string& plist, const eng::Vec2& at, int z) {
    auto particle = eng::ParticleSystem::create(plist);
    if (!particle || parent == nullptr) return nullptr;
    particle->setPosition(at);
    eng::ParticleSystem* raw = particle.get();
    parent->addChild(particle, z);
    return raw;
}

void Game::AddTouchGuide(eng::Node* figure, int tag) {
    if (figure == nullptr) return;
    // A second call for the same figure replaces its guide instead of stacking another on top.
    figure->removeChildByTag(tag);
    // In the field's bold face, as "Critical!" is.
    auto label = KestuCommon::LabelSystemOrTTF(KestuCommon::GetStringFromKey("touch", "Touch"),
                                               KestuCommon::GetFontForNumber(), KestuCommon::GetFontSize(14), eng::Size::ZERO,
                                               eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
    label->setColor(eng::Color3B::WHITE);
    label->enableOutline(eng::Color4B(0, 0, 0, 255), kGuideRim);
    label->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    const eng::Size& size = figure->getContentSize();
    label->setPosition(size.width / 2, size.height / 2);
    label->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::FadeOut::create(0.5f), eng::FadeIn::create(0.5f), eng::DelayTime::create(0.5f))));
    // Which came last, for SpaceTouchGuides.
    static int shown = 0;
    label->setUserData(++shown);
    figure->addChild(label, kGuideZ, tag);
    // Has to follow addChild: the spacing finds guides through their figures and measures them in
    // world space. It also judges the other figures' guides anew, since the new one may cover
    // them.
    SpaceTouchGuides();
}

// Keeps the guides of the summon, the man and the woman from overlapping. The newest is placed
// first, and each older one shows only if it is clear of those already placed. If A is newest and
// touches B, and B touches C but A does not, then A and C show and B is hidden, because a hidden
// guide takes no room.
void Game::SpaceTouchGuides() {
    std::vector<eng::Node*> guides;
    for (const auto& [figure, tag] : {std::pair<eng::Node*, int>{m_pSummon, battle::kTagSummonGuide},
                                      {m_pMan, battle::kTagManGuide}, {m_pWoman, battle::kTagWomanGuide}}) {
        if (eng::Node* guide = figure != nullptr ? figure->getChildByTag(tag) : nullptr) guides.push_back(guide);
    }
    // AddTouchGuide stores a rising number as user data, so the larger number is the newer guide.
    std::sort(guides.begin(), guides.end(), [](eng::Node* a, eng::Node* b) { return a->getUserData() > b->getUserData(); });
    std::vector<eng::Rect> taken;
    for (eng::Node* guide : guides) {
        const eng::Size& size = guide->getContentSize();
        const eng::Vec2 low = guide->convertToWorldSpace(eng::Vec2(-kGuideGap, -kGuideGap));
        const eng::Vec2 high = guide->convertToWorldSpace(eng::Vec2(size.width + kGuideGap, size.height + kGuideGap));
        // A mirrored figure would turn the two corners around. Taking the smaller corner and the
        // absolute size keeps the rectangle valid either way.
        const eng::Rect place(std::min(low.x, high.x), std::min(low.y, high.y), std::fabs(high.x - low.x),
                              std::fabs(high.y - low.y));
        const bool room = std::none_of(taken.begin(), taken.end(), [&place](const eng::Rect& r) {
            return place.intersectsRect(r);
        });
        // Visibility is used and not opacity, since the blink keeps changing the opacity. A hidden
        // guide stays on its figure and can come back at the next call.
        guide->setVisible(room);
        if (room) taken.push_back(place);
    }
}

// Widens the figure's box by 10 on the left and right and by 5 above and below, so a near miss
// still counts. The origin moves by half of what the size gains: 40 x 60 becomes 60 x 70 around
// the same centre.
eng::Rect Game::TouchBox(const eng::Node* figure) {
    eng::Rect box = figure->getBoundingBox();
    box.origin.x -= 10;
    box.origin.y -= 5;
    box.size.width += 20;
    box.size.height += 10;
    return box;
}

void Game::RunFramesForever(eng::Node* node, const std::vector<std::string>& frames, float delay, int tag) {
    if (node == nullptr) return;
    // Without this, two loops under one tag would both keep setting the picture.
    node->stopAllActionsByTag(tag);
    auto loop = eng::RepeatForever::create(eng::Animate::create(eng::Animation::create(frames, delay)));
    loop->setTag(tag);
    node->runAction(loop);
}

// One round takes ten seconds: 105 down, then 105 back up. The moves are relative, so the range
// hangs from where the node stands at the start: from y 510 it walks between 510 and 405. It does
// not stop an earlier move, which is left to the caller.
void Game::RunPatrol(eng::Node* node) {
    auto patrol = eng::RepeatForever::create(eng::Sequence::create(eng::MoveBy::create(5.0f, eng::Vec2(0, -105)),
                                                                   eng::MoveBy::create(5.0f, eng::Vec2(0, 105))));
    patrol->setTag(kActionHeroMove);
    node->runAction(patrol);
}

// Puts the figure and its shadow on the field as two siblings, so the shadow does not follow by
// itself and PlaceShadow has to set it. Both pointers handed out are plain, and the field's child
// list is what keeps the sprites alive. shadow must point to a real variable, for it is written
// without a check.
eng::Sprite* Game::AddHero(const std::string& picture, const eng::Vec2& at, const std::string& shadowPicture,
                           float shadowShift, eng::Sprite** shadow) {
    auto sprite = KestuCommon::GetSprite(picture);
    sprite->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    sprite->setPosition(at);
    eng::Sprite* raw = sprite.get();
    // The position is the figure's lower left corner, so its depth comes from where its feet
    // stand.
    addChild(sprite, Depth(at.y));
    auto s = KestuCommon::GetSprite(shadowPicture);
    s->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    *shadow = s.get();
    addChild(s);
    PlaceShadow(raw, *shadow, shadowShift);
    return raw;
}

// ---------------------------------------------------------------------------
// The man

void Game::MakeMan() {
    // In the run game he starts further right, at x 90 instead of 35, walks to a nearer spot and
    // gets no skill icon.
    const bool runGame = m_bRunGameHere;
    m_pMan = AddHero(ManFrame("walk", 1), eng::Vec2(runGame ? 90.0f : 35.0f, 420.0f), "Shadow_Couple.png", 4,
                     &m_pManShadow);
    AddHpBar(m_pMan, "hp_bg.png", "hp_bar.png", m_pMan->getContentSize().height, PoolFill(STAT_TYPE_MAN_HP));

    ManRunAni();
    // Marks him as under way, which holds through the two seconds he waits before the walk sets
    // off.
    m_bManMoving = true;
    const float x = static_cast<float>(runGame ? Random(90, 150) : Random(180, 250));
    WalkManTo(eng::Vec2(x, static_cast<float>(Random(391, 513))), 2.0f);

    if (!runGame) MakeSkillIconMan(false);
}

// Sends him to target after delay seconds. SetManMoveDone comes only at the end of a finished
// walk. Code that stops the walk by its tag gets no such call and has to put m_bManMoving right
// itself, as ManSkillAniAfter does.
void Game::WalkManTo(const eng::Vec2& target, float delay) {
    if (m_pMan == nullptr) return;
    // Two walks at once would add up to twice his speed.
    m_pMan->stopAllActionsByTag(kActionHeroMove);
    const eng::Vec2 from = m_pMan->getPosition();
    // The longer of the two axes sets the time, not the slanted distance: 150 across and 90 up
    // counts as 150.
    const float d = std::max(std::fabs(target.x - from.x), std::fabs(target.y - from.y));
    auto walk = eng::Sequence::create(eng::DelayTime::create(delay), eng::MoveTo::create(ManMoveSeconds(d), target),
                                      eng::CallFuncN::create([this](eng::Node* n) { SetManMoveDone(n); }));
    walk->setTag(kActionHeroMove);
    m_pMan->runAction(walk);
}

void Game::ManRunAni() {
    // Restarting the walk ends a strike still playing (a sword change, a dash).
    m_bManCrash = false;
    // Pictures 1, 2, 3, 2 swing the legs there and back without a jump; a round takes 0.8 seconds.
    RunFramesForever(m_pMan, {ManFrame("walk", 1), ManFrame("walk", 2), ManFrame("walk", 3), ManFrame("walk", 2)},
                     0.2f, kActionManAni);
}

// Called for each exchange of blows. The strike pictures start only if none are playing, while the
// spark is added at each call, so quick exchanges don't keep throwing the strike back to its first
// picture.
void Game::ManCrashAni() {
    if (m_pMan == nullptr) return;
    if (!m_bManCrash) {
        m_pMan->stopAllActionsByTag(kActionManAni);
        m_bManCrash = true;
        // Swords up to 5 have three strike pictures (0.6 seconds), the later ones two (0.4
        // seconds).
        const int frames = SelSword() <= 5 ? 3 : 2;
        std::vector<std::string> crash;
        for (int i = 1; i <= frames; ++i) crash.push_back(ManFrame("crash", i));
        auto strike = eng::Sequence::create(eng::Animate::create(eng::Animation::create(crash, 0.2f)),
                                            eng::CallFuncN::create([this](eng::Node* n) { ManCrashAniAfter(n); }));
        // The same tag as the walk pictures, so ManRunAni can cut the strike short. The callback
        // is then skipped, which is why ManRunAni clears m_bManCrash as well.
        strike->setTag(kActionManAni);
        m_pMan->runAction(strike);
    }
    // The spark at his front edge, every exchange.
    auto spark = KestuCommon::GetSprite("fireeffact.png");
    const eng::Vec2 at = m_pMan->getPosition();
    const eng::Size& size = m_pMan->getContentSize();
    const float r1 = static_cast<float>(Random(0, 5));
    const float r2 = static_cast<float>(Random(0, 5));
    spark->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    // A man of 40 x 60 at (200, 420) with draws of 2 and 3 gets his spark at (228, 434). The draws
    // shift it a little each time, so repeated sparks don't look like one still picture.
    spark->setPosition(at.x + size.width - 10 - r1, at.y + size.height / 2 - 13 - r2);
    spark->setOpacity(0);
    spark->runAction(eng::Sequence::create(eng::FadeIn::create(0.1f), eng::DelayTime::create(0.05f),
                                           eng::FadeOut::create(0.1f), eng::RemoveSelf::create()));
    // One above his own depth, so the spark is drawn over him and still sorts with the figures
    // around him.
    addChild(spark, Depth(at.y) + 1);
}

void Game::ManCrashAniAfter(eng::Node* node) {
    m_bManCrash = false;
    ManRunAni();
}

// Starts the dash. It does not ask whether the skill is ready, so the caller has to know that. The
// refusal comes before anything is spent: cool time, icon and quest count stay as they are.
void Game::UseManSkill() {
    if (m_pMan == nullptr) return;
    if (IsManDieMode()) {
        // The message shows once; as long as the flag stays set, further taps are refused
        // silently.
        if (m_bNotSkillManShown) return;
        m_bNotSkillManShown = true;
        Toast("not_skill_man", 1.5f);
        return;
    }
    StatManager* stats = StatManager::getInstance();
    // Set back before UpdateManSkill, so that call works from the spent value.
    if (StatData* stat = stats->GetStatData()) stat->nManPastCoolTime = 0;
    stats->UpdateManSkill();
    // He is no longer ready, so both the icon and the guide that invite a tap go.
    m_pMan->removeChildByTag(kTagManIcon);
    m_pMan->removeChildByTag(battle::kTagManGuide);
    ManSkillAni();
    ShowMent(Speech("man_skill" + std::to_string(Random(1, 4))), TALK_TYPE_MAN);
    QuestManager::getInstance()->IncreaseQuestData(MISSION_TYPE_MAN_SKILL);
}

void Game::ManSkillAni() {
    if (m_pMan == nullptr) return;
    // Ends the walk, the strike and whatever else he was doing, without their closing callbacks.
    // ManSkillAniAfter makes up for that: it resets m_bManMoving, and ManRunAni clears
    // m_bManCrash.
    m_pMan->stopAllActions();
    PlayEffect("long_atk.mp3");

    const eng::Size& size = m_pMan->getContentSize();
    const eng::Vec2 at = m_pMan->getPosition();
    if (eng::ParticleSystem* dust = AddParticle(this, "GroundBoiling.plist",
                                                at + eng::Vec2(size.width / 2, size.height / 2 - 10),
                                                Depth(at.y) - 5)) {
        dust->setScale(0.8f);
        dust->setDuration(1.0f);
        dust->runAction(eng::MoveBy::create(1.0f, eng::Vec2(80, 0)));
    }

    // Starts from zero so that only kills made until ManSkillAniAfter count towards the praise.
    m_nSkillKillCnt = 0;
    m_bManSkill = true;

    const int sword = SelSword();
    const int dashFrames = (sword == 3 || sword == 7 || sword == 8) ? 4 : 3;
    std::vector<std::string> dash;
    for (int i = 1; i <= dashFrames; ++i) dash.push_back(ManFrame("skill", i));
    // The pictures play three times over: 0.9 seconds with three of them, 1.2 with four. The run
    // below takes 1.0 second whatever the sword, so either one may end first.
    auto charge = eng::Sequence::create(eng::Animate::create(eng::Animation::create(dash, 0.1f, 3)),
                                        eng::CallFuncN::create([this](eng::Node* n) { ManSkillAniAfter(n); }));
    charge->setTag(kActionManAni);
    m_pMan->runAction(charge);
    auto run = eng::MoveBy::create(1.0f, eng::Vec2(100, 0));
    run->setTag(kActionManDash);
    m_pMan->runAction(run);

    // Swords 1 and 2 have three slash pictures, 3 to 7 have two, and 8 has five. Played four times
    // at 0.1 seconds each, that makes 1.2, 0.8 or 2.0 seconds.
    const int slashFrames = sword <= 2 ? 3 : (sword <= 7 ? 2 : 5);
    auto slash = KestuCommon::GetSprite("F" + std::to_string(sword) + "_skillEffect_1.png");
    slash->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    slash->setPosition(size.width / 2, size.height / 2);
    slash->runAction(eng::Sequence::create(
        eng::Animate::create(eng::Animation::create(
            Frames("F" + std::to_string(sword) + "_skillEffect_", 1, slashFrames), 0.1f, 4)),
        eng::RemoveSelf::create()));
    // A child of the man, so it travels with him through the dash. Its actions are its own: it
    // removes itself in its own time, even if that is after the dash.
    m_pMan->addChild(slash, kSlashZ);
}

bool Game::IsManDashing() const {
    return m_bManSkill || (m_pMan != nullptr && m_pMan->getActionByTag(kActionManDash) != nullptr);
}

// Closes the dash when its pictures are through. The kills are judged before the count is cleared,
// and it takes at least seven to earn the praise.
void Game::ManSkillAniAfter(eng::Node* node) {
    if (m_nSkillKillCnt > kDashPraiseKills) ShowPraise(false);
    m_nSkillKillCnt = 0;
    m_bManSkill = false;
    // The frame sends him on again from where the dash left him.
    if (m_pMan != nullptr) m_pMan->stopAllActionsByTag(kActionHeroMove);
    m_bManMoving = false;
    // A tint under way when ManSkillAni stopped his actions would have stayed half done; this
    // brings back his own colours.
    if (m_pMan != nullptr) m_pMan->runAction(eng::TintTo::create(0.1f, 255, 255, 255));
    ManRunAni();
}

// The caller does the counting; this only shows the word and lets the summon speak. A magic's
// praise is larger and stands at a fixed place, a dash's appears at the man, or at a fixed spot if
// he is gone.
void Game::ShowPraise(bool magic) {
    ShowMent(Speech("summon_wow" + std::to_string(Random(1, 2))), TALK_TYPE_SUMMON);
    static const char* const kWords[] = {"Wow!", "Wonderful!", "Amazing!", "Awesome!", "Greate!"};
    const std::string word = kWords[Random(0, 4)];
    const eng::Size box = magic ? eng::Size(244, 93) : eng::Size(150, 53);
    auto label = KestuCommon::LabelSystemOrTTF(word, KestuCommon::GetFont(), KestuCommon::GetFontSize(magic ? 40 : 30),
                                               box, eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
    label->setColor(eng::Color3B::WHITE);
    if (magic) {
        label->enableOutline(eng::Color4B(255, 0, 0, 255), 4);
        label->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
        label->setPosition(140, 400);
    } else {
        label->enableOutline(eng::Color4B(0, 0, 255, 255), 3);
        label->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
        label->setPosition(m_pMan != nullptr ? Centre(m_pMan) : eng::Vec2(197, 450));
    }
    label->setOpacity(0);
    label->setName("praise");
    // Fades in while rising, fades out and removes itself, one second in all. That is why the
    // label starts at opacity 0.
    label->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::FadeIn::create(0.5f), eng::MoveBy::create(0.5f, eng::Vec2(0, magic ? 80.0f : 50.0f))),
        eng::FadeOut::create(0.5f), eng::RemoveSelf::create()));
    addChild(label, kPraiseZ);
}

void Game::MakeSkillIcon(eng::Sprite* hero, const std::string& picture, int tag) {
    // No icons in the run game, the summon game or outside an active battle, where the call does
    // nothing.
    if (hero == nullptr || m_bRunGameHere || m_bSummonGameHere || !GameHelper::getInstance()->bBattleActive) return;
    hero->removeChildByTag(tag);
    const eng::Size& size = hero->getContentSize();
    auto icon = KestuCommon::GetSprite(picture);
    icon->setScale(0.5f);
    icon->setOpacity(0);
    icon->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    icon->setPosition(size.width / 2, size.height / 2 + 50);
    const float half = size.height / 2;
    // Both halves of the spawn last 2.5 seconds, so the bob and the fade stay in step from round
    // to round. The last step drops the opacity to 0 at once, so the next round can fade in again.
    // Change one half's length and the other has to follow.
    icon->runAction(eng::RepeatForever::create(eng::Spawn::create(
        eng::Sequence::create(eng::MoveBy::create(0.5f, eng::Vec2(0, -half)), eng::MoveBy::create(0.5f, eng::Vec2(0, half)),
                              eng::DelayTime::create(1.5f)),
        eng::Sequence::create(eng::FadeIn::create(1.0f), eng::DelayTime::create(1.5f), eng::FadeTo::create(0.0f, 0)))));
    hero->addChild(icon, battle::kSkillIconZ, tag);
}

// Does nothing until the skill is ready. A repeated call is harmless to the picture count, as
// MakeSkillIcon takes the old icon off first.
void Game::MakeSkillIconMan(bool unused) {
    if (!StatManager::getInstance()->IsManSkillOk()) return;
    MakeSkillIcon(m_pMan, "F" + std::to_string(SelSword()) + ".png", kTagManIcon);
}

void Game::MakeSkillIconWoman() {
    if (!StatManager::getInstance()->IsWomanSkillOk()) return;
    MakeSkillIcon(m_pWoman, "Magic_wand" + std::to_string(SelMagic()) + ".png", kTagWomanIcon);
}

void Game::TouchManFirstGuide() { AddTouchGuide(m_pMan, battle::kTagManGuide); }

void Game::TouchWomanFirstGuide() { AddTouchGuide(m_pWoman, battle::kTagWomanGuide); }

// ---------------------------------------------------------------------------
// The woman

void Game::MakeWoman() {
    // She gets no HP bar of her own; her defence pool is shown on the magic circle by MakeCircle.
    // Only her walk pictures start here, while the patrol up and down comes from WomanRoutinAni.
    m_pWoman = AddHero(WomanFrame("walk", 1), eng::Vec2(80.0f, 510.0f), "Shadow_Couple.png", 2, &m_pWomanShadow);
    if (!m_bRunGameHere) MakeSkillIconWoman();
    WomanRunAni();
}

void Game::WomanRoutinAni() {
    if (m_pWoman == nullptr) return;
    // The patrol is made of relative moves, so a second one running beside the first would add to
    // it.
    m_pWoman->stopAllActionsByTag(kActionHeroMove);
    RunPatrol(m_pWoman);
}

void Game::WomanRunAni() {
    RunFramesForever(m_pWoman,
                     {WomanFrame("walk", 1), WomanFrame("walk", 2), WomanFrame("walk", 3), WomanFrame("walk", 2)},
                     0.2f, kActionWomanAni);
}

// Plays the two casting pictures once, 0.4 seconds, in place of the walk, which WomanMagicAniAfter
// brings back. A call during a cast starts it over. Missiles and magics both use it.
void Game::WomanMagicAni() {
    if (m_pWoman == nullptr) return;
    m_pWoman->stopAllActionsByTag(kActionWomanAni);
    auto cast = eng::Sequence::create(
        eng::Animate::create(eng::Animation::create({WomanFrame("heal", 1), WomanFrame("heal", 2)}, 0.2f)),
        eng::CallFuncN::create([this](eng::Node* n) { WomanMagicAniAfter(n); }));
    cast->setTag(kActionWomanAni);
    m_pWoman->runAction(cast);
}

void Game::WomanMagicAniAfter(eng::Node* node) { WomanRunAni(); }

void Game::ShotMagicMisile() {
    // She fires no missiles while a magic is running.
    if (m_bMagic || m_pWoman == nullptr) return;
    const std::string stem = "misile" + std::to_string(SelMagic());
    auto misile = KestuCommon::GetSprite(stem + "_1.png");
    misile->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    misile->setPosition(m_pWoman->getPosition() + eng::Vec2(25, 41));
    misile->setOpacity(0);
    misile->setTag(kTagLive);
    auto glow = KestuCommon::GetSprite("misile_up.png");
    glow->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    misile->addChild(glow);
    // This loop has no end of its own; it stops when the missile leaves the field. The flight
    // below runs beside it, since one changes the picture and the other the position.
    misile->runAction(eng::RepeatForever::create(
        eng::Animate::create(eng::Animation::create({stem + "_1.png", stem + "_2.png"}, 0.15f, 2))));

    const bool run = m_bRunGameHere;
    const float width = eng::Director::getInstance()->getVisibleSize().width;
    // Five small hops of height 10 across a full screen width, ending 50 lower. The run game
    // halves the time to one second.
    auto flight = eng::EaseExponentialInOut::create(eng::JumpBy::create(run ? 1.0f : 2.0f, eng::Vec2(width, -50), 10, 5));
    misile->runAction(eng::Sequence::create(eng::FadeIn::create(run ? 0.01f : 0.2f), flight,
                                            eng::CallFuncN::create([this](eng::Node* n) { MisileMoveFinished(n); })));
    addChild(misile, Depth(misile->getPositionY()));
    // The field and this list both hold the missile, so taking it away means removing it from
    // both, as MisileMoveFinished does.
    m_arMisile.pushBack(misile);
    WomanMagicAni();
}

void Game::MisileMoveFinished(eng::Node* node) {
    if (node == nullptr) return;
    node->removeFromParent();  // the list still holds it
    // This may let go of the last hold on the missile, so node must not be used after it.
    m_arMisile.eraseObject(dynamic_cast<eng::Sprite*>(node));
}

void Game::UseWomanSkill() {
    if (m_pWoman == nullptr) return;
    // Zombies already dying can still be in the list, so a list that isn't empty is not enough.
    // With none alive the magic is refused before its cool time is spent.
    const bool anyAlive =
        std::any_of(m_arZombie.begin(), m_arZombie.end(), [](const auto& zombie) { return !zombie->bDie; });
    if (!anyAlive) {
        Toast("not_magic", 1.5f);
        return;
    }
    StatManager* stats = StatManager::getInstance();
    if (StatData* stat = stats->GetStatData()) stat->nWomanPastCoolTime = 0;
    stats->UpdateWoManSkill();
    m_pWoman->removeChildByTag(kTagWomanIcon);
    m_pWoman->removeChildByTag(battle::kTagWomanGuide);
    ShowMent(Speech("woman_skill" + std::to_string(SelMagic())), TALK_TYPE_WOMAN);
    MakeMagic();
    QuestManager::getInstance()->IncreaseQuestData(MISSION_TYPE_WOMAN_SKILL);
}

// ---------------------------------------------------------------------------
// The magics

void Game::MakeMagic() {
    // Starts a magic in three strands: the pictures now, the blow through MagicAfter and the
    // clearing through DestroyMagic. It leaves cool time and quests to UseWomanSkill.
    if (m_pWoman == nullptr) return;
    WomanMagicAni();
    // Holds back ShotMagicMisile from here on.
    m_bMagic = true;
    AddParticle(this, "Flower.plist", Centre(m_pWoman), kEffectZ);

    // Clamped once and used for both the table row and the pictures, so an odd number can't pair
    // one magic's timing with another's look.
    const int magic = std::clamp(SelMagic(), 1, 8);
    const MagicInfo& info = Magic(magic);
    PlayEffect(info.sound);
    // The blow runs on a timer, not at the end of a picture's action. Changing a move's length in
    // MakeMagicPictures therefore means changing the table's times as well.
    scheduleOnce([this](float dt) { MagicAfter(dt); }, info.damageAfter, "MagicAfter");
    scheduleOnce([this](float dt) { DestroyMagic(dt); }, info.clearAfter, "DestroyMagic");
    MakeMagicPictures(magic);
}

// Makes one picture of a magic and lists it in m_arMagic, whether it hangs on the field, on a
// zombie or on the dragon. With a parent, at is in that parent's space.
eng::Sprite* Game::AddMagicSprite(const std::string& picture, const eng::Vec2& anchor, const eng::Vec2& at,
                                  eng::Node* parent) {
    auto sprite = KestuCommon::GetSprite(picture);
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(at);
    eng::Sprite* raw = sprite.get();
    m_arMagic.pushBack(sprite);
    (parent != nullptr ? parent : this)->addChild(sprite, Depth(at.y));
    return raw;
}

// Stops the walk of each living zombie that has a sprite and asks makeReaction what it does
// instead. The walk is stopped first, so a position read inside makeReaction is where the zombie
// stands. An empty result leaves it standing still. The list is walked directly, so makeReaction
// must not add or remove zombies.
template <class F>
void Game::HoldLivingZombies(F&& makeReaction) {
    for (const auto& zombie : m_arZombie) {
        if (zombie->bDie || !zombie->pSprite) continue;
        eng::Sprite* sprite = zombie->pSprite.get();
        sprite->stopAllActionsByTag(kActionZombieWalk);
        // The reaction stands in for its walk: the blow that follows stops it.
        if (eng::RefPtr<eng::FiniteTimeAction> reaction = makeReaction(zombie.get(), sprite)) {
            reaction->setTag(kActionZombieWalk);
            sprite->runAction(reaction);
        }
    }
}

// Only pictures and the zombies' reactions; the damage is MagicAfter's. m_pWoman must exist, as
// her centre is read at once; MakeMagic has checked it.
void Game::MakeMagicPictures(int magic) {
    using eng::Vec2;
    const float width = eng::Director::getInstance()->getVisibleSize().width;
    const Vec2 from = Centre(m_pWoman);
    const auto animate = [](const std::vector<std::string>& frames, float delay) {
        return eng::RepeatForever::create(eng::Animate::create(eng::Animation::create(frames, delay)));
    };

    switch (magic) {
        case 1: {  // fireball
            eng::Sprite* ball = AddMagicSprite("FireBall1.png", Vec2::ANCHOR_BOTTOM_LEFT, Vec2(-100, 700));
            ball->runAction(animate({"FireBall1.png", "FireBall2.png"}, 0.1f));
            // Speeds up as it falls and arrives after 1.0 second, when the table lets the blow
            // land, then fades.
            ball->runAction(eng::Sequence::create(
                eng::EaseIn::create(eng::MoveTo::create(1.0f, Vec2(182, 350)), 2.0f), eng::FadeOut::create(0.5f)));
            const Vec2 middle(ball->getContentSize().width / 2, ball->getContentSize().height / 2);
            if (eng::ParticleSystem* fire = AddParticle(ball, "GroundBoiling.plist", middle, 1)) fire->setDuration(1.1f);
            if (eng::ParticleSystem* sun = AddParticle(ball, "SmallSun.plist", middle, 2)) {
                sun->setScale(3.0f);
                sun->setDuration(1.1f);
            }
            break;
        }
        case 2:  // wind
            HoldLivingZombies([&](ZombieItem*, eng::Sprite* sprite) {
                eng::Sprite* whirl = AddMagicSprite("wind1.png", Vec2::ANCHOR_MIDDLE, from);
                whirl->setScale(0.2f);
                whirl->runAction(animate({"wind1.png", "wind2.png", "wind3.png"}, 0.1f));
                // Grows from a fifth to full size on the way from the woman to the zombie, arrives
                // at 1.0 second and then leaves to the right while fading.
                whirl->runAction(eng::Sequence::create(
                    eng::Spawn::create(eng::ScaleTo::create(1.0f, 1.0f), eng::MoveTo::create(1.0f, Centre(sprite))),
                    eng::Spawn::create(eng::MoveBy::create(0.5f, Vec2(300, 0)), eng::FadeOut::create(0.5f))));
                // y drawn before x, one by one: a call's arguments come in each compiler's own order.
                const float flungY = static_cast<float>(Random(-50, 50));
                const float flungX = static_cast<float>(Random(50, 100));
                // Waits 0.5 seconds, shakes for 0.5 and is flung from 1.0 on, just as its whirl
                // arrives. The five shakes add up to 50 left, so a fling of 50 to 100 right ends 0
                // to 50 right of the start.
                return eng::RefPtr<eng::FiniteTimeAction>(eng::Sequence::create(
                    eng::DelayTime::create(0.5f), eng::MoveBy::create(0.1f, Vec2(-50, 0)),
                    eng::MoveBy::create(0.1f, Vec2(50, 0)), eng::MoveBy::create(0.1f, Vec2(-50, 0)),
                    eng::MoveBy::create(0.1f, Vec2(50, 0)), eng::MoveBy::create(0.1f, Vec2(-50, 0)),
                    eng::MoveBy::create(0.5f, Vec2(flungX, flungY))));
            });
            break;
        case 3: {  // thunder
            eng::Sprite* bolt = AddMagicSprite("thunder1.png", Vec2::ANCHOR_BOTTOM_LEFT, Vec2(125, 358));
            // Four pictures of 0.15 seconds and the fade make 1.1 seconds, the moment of the blow.
            bolt->runAction(eng::Sequence::create(
                eng::Animate::create(eng::Animation::create(
                    {"thunder1.png", "thunder2.png", "thunder3.png", "thunder2.png"}, 0.15f)),
                eng::FadeOut::create(0.5f)));
            HoldLivingZombies([&](ZombieItem*, eng::Sprite* sprite) {
                eng::Sprite* small = AddMagicSprite("s_thunder1.png", Vec2::ANCHOR_MIDDLE, from);
                small->runAction(animate({"s_thunder1.png", "s_thunder2.png", "s_thunder3.png"}, 0.1f));
                small->runAction(eng::JumpTo::create(0.3f, Centre(sprite), 30, 1));
                // Shakes from 0.2 to 1.2 seconds. Each pair of moves cancels out, so the zombie is
                // not shifted by it.
                return eng::RefPtr<eng::FiniteTimeAction>(eng::Sequence::create(
                    eng::DelayTime::create(0.2f),
                    eng::Repeat::create(eng::Sequence::create(eng::MoveBy::create(0.1f, Vec2(20, 0)),
                                                              eng::MoveBy::create(0.1f, Vec2(-20, 0))),
                                        5)));
            });
            break;
        }
        case 4: {  // ice
            const float rowX[] = {130, 125};
            const float rowY[] = {440, 350};
            for (int row = 0; row < 2; ++row) {
                eng::Sprite* spikes = AddMagicSprite("ice_1.png", Vec2::ANCHOR_BOTTOM_LEFT, Vec2(rowX[row], rowY[row]));
                spikes->setOpacity(0);
                // The second row comes up a quarter second after the first. A fade of no length
                // makes the spikes appear at once.
                spikes->runAction(eng::Sequence::create(
                    eng::DelayTime::create(0.25f * row), eng::FadeIn::create(0.0f),
                    eng::Animate::create(eng::Animation::create({"ice_1.png", "ice_2.png", "ice_3.png"}, 0.1f))));
            }
            HoldLivingZombies([&](ZombieItem*, eng::Sprite* sprite) {
                const eng::Size& size = sprite->getContentSize();
                // Hangs on the zombie itself, so it is placed in the zombie's own space and stays
                // on it.
                eng::Sprite* cover =
                    AddMagicSprite("ice.png", Vec2::ANCHOR_MIDDLE, Vec2(size.width / 2, size.height / 2), sprite);
                const eng::Size& ice = cover->getContentSize();
                // Stretches the ice to the zombie's size on each axis: a zombie of 40 x 60 under
                // ice of 80 x 80 gives 0.5 and 0.75. The test avoids dividing by an empty
                // picture's size.
                if (ice.width > 0 && ice.height > 0) cover->setScale(size.width / ice.width, size.height / ice.height);
                cover->setOpacity(0);
                cover->runAction(eng::Sequence::create(eng::FadeIn::create(0.5f), eng::DelayTime::create(1.0f)));
                // No reaction: with the walk stopped and nothing in its place, the zombie stands
                // frozen.
                return eng::RefPtr<eng::FiniteTimeAction>();
            });
            auto snow = eng::ParticleSnow::create();
            snow->setTexture("snow.png");
            addChild(snow, kEffectZ, kTagMagicLayer);
            break;
        }
        case 5: {  // dragon
            eng::Sprite* dragon = AddMagicSprite("dragon_01.png", Vec2::ANCHOR_BOTTOM_LEFT, Vec2(-140, 500));
            dragon->runAction(animate({"dragon_01.png", "dragon_02.png"}, 0.2f));
            // Reaches the middle after 2.0 seconds, as the blow lands, and is away by 2.5, when
            // the clearing is due.
            dragon->runAction(eng::Sequence::create(eng::MoveTo::create(2.0f, Vec2(width / 2 - 70, 420)),
                                                    eng::MoveBy::create(0.5f, Vec2(width, 0))));
            const eng::Size& size = dragon->getContentSize();
            eng::Sprite* breath =
                AddMagicSprite("dragon_fire1.png", Vec2::ANCHOR_MIDDLE_LEFT, Vec2(size.width - 10, size.height / 3), dragon);
            breath->runAction(animate({"dragon_fire1.png", "dragon_fire2.png"}, 0.1f));
            // The breath stops shortly before the blow. It is hidden, not removed, and stays with
            // the dragon.
            breath->runAction(eng::Sequence::create(eng::DelayTime::create(1.8f), eng::Hide::create()));
            // Pushed back 60 between 0.5 and 2.0 seconds, so the push ends together with the
            // breath's work.
            HoldLivingZombies([](ZombieItem*, eng::Sprite*) {
                return eng::RefPtr<eng::FiniteTimeAction>(
                    eng::Sequence::create(eng::DelayTime::create(0.5f), eng::MoveBy::create(1.5f, Vec2(60, 0))));
            });
            break;
        }
        case 6: {  // comets
            // Each comet starts off the left edge at a random height and strikes after 1.5
            // seconds, the time of the blow. The target is fixed when the comet is made.
            const auto comet = [&](const Vec2& target, bool glow) {
                eng::Sprite* c = AddMagicSprite("comet1.png", Vec2::ANCHOR_MIDDLE,
                                                Vec2(-30, static_cast<float>(Random(600, 700))));
                c->runAction(animate({"comet1.png", "comet2.png", "comet3.png"}, 0.1f));
                c->runAction(eng::Sequence::create(eng::MoveTo::create(1.5f, target), eng::FadeOut::create(0.2f)));
                if (glow) {
                    AddParticle(c, "SmallSun.plist", Vec2(c->getContentSize().width / 2, c->getContentSize().height / 2),
                                1);
                }
            };
            HoldLivingZombies([&](ZombieItem*, eng::Sprite* sprite) {
                comet(Centre(sprite), false);
                // Knocked left in growing steps of 5, 10 and 20, so 35 in all by 1.3 seconds.
                return eng::RefPtr<eng::FiniteTimeAction>(eng::Sequence::create(
                    eng::DelayTime::create(1.0f), eng::MoveBy::create(0.1f, Vec2(-5, 0)),
                    eng::MoveBy::create(0.1f, Vec2(-10, 0)), eng::MoveBy::create(0.1f, Vec2(-20, 0))));
            });
            // Six more fall on random spots of the road however few zombies there are, so the
            // magic looks full. Only these carry the glow.
            for (int i = 0; i < 6; ++i) {
                const float x = static_cast<float>(Random(197, 370));
                const float y = static_cast<float>(Random(391, 513));
                comet(Vec2(x, y), true);
            }
            break;
        }
        case 7: {  // great sword
            eng::Sprite* sword = AddMagicSprite("Big_sword.png", Vec2::ANCHOR_BOTTOM_LEFT, Vec2(0, 370));
            sword->setOpacity(0);
            // Appears for 0.7 seconds and sweeps across for 2.0. The blow at 1.7 falls halfway
            // through the sweep, and the trail's 2.7 seconds cover both parts. Zombies are not
            // held here and walk on.
            sword->runAction(eng::Sequence::create(
                eng::FadeIn::create(0.7f), eng::EaseInOut::create(eng::MoveBy::create(2.0f, Vec2(width, 0)), 2.0f)));
            if (eng::ParticleSystem* trail =
                    AddParticle(sword, "GroundBoiling.plist", Vec2(sword->getContentSize().width / 2, 0), -1)) {
                trail->setDuration(2.7f);
            }
            break;
        }
        // Magic 8, since MakeMagic clamps the number to 1..8.
        default: {  // black hole
            eng::Sprite* hole = AddMagicSprite("blackholl1.png", Vec2::ANCHOR_BOTTOM_LEFT, Vec2(127, 340));
            hole->setOpacity(0);
            hole->runAction(animate({"blackholl1.png", "blackholl2.png"}, 0.2f));
            hole->runAction(eng::Sequence::create(eng::FadeIn::create(0.7f), eng::DelayTime::create(0.5f),
                                                  eng::FadeOut::create(1.5f)));
            HoldLivingZombies([](ZombieItem*, eng::Sprite*) {
                return eng::RefPtr<eng::FiniteTimeAction>(
                    eng::Sequence::create(eng::DelayTime::create(0.5f), eng::MoveBy::create(1.5f, Vec2(30, 0))));
            });
            break;
        }
    }
}

// Strikes each living zombie once, with a critical drawn for each. An attack of 100 against a
// defence of 20 does 80, or 130 when critical. A defence above the attack gives 0, not a healing
// blow.
void Game::MagicAfter(float dt) {
    const double attack = StatManager::getInstance()->GetStatVal(STAT_TYPE_WOMAN_MA_ATK);
    const float womanX = m_pWoman != nullptr ? m_pWoman->getPositionX() : 0.0f;
    int kills = 0;
    const auto zombies = m_arZombie;  // a blow may end a zombie
    for (const auto& zombie : zombies) {
        if (zombie->bDie) continue;
        // In the run game, zombies she has already passed are spared.
        if (m_bRunGameHere && zombie->pSprite && zombie->pSprite->getPositionX() < womanX) continue;
        const bool critical = GameLogicManager::getInstance()->IsCriticalAtk();
        const double damage = std::max(0.0, attack * (critical ? 1.5 : 1.0) - zombie->nDef);
        ZombieDamageDo(zombie.get(), damage, critical, 2);
        // Counts on ZombieDamageDo having set bDie by the time it returns. The copied list still
        // holds the zombie, so it can be read even if the blow took it off the field.
        if (zombie->bDie) ++kills;
    }
    if (kills > kMagicPraiseKills) ShowPraise(true);
}

// ---------------------------------------------------------------------------
// The magic circle

void Game::MakeCircle() {
    // The circle needs the summon, so MakeCircle has to be called after it is made; otherwise it
    // does nothing.
    if (m_pSummon == nullptr) return;
    auto circle = KestuCommon::GetSprite("Magic_circle_01.png");
    circle->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    m_pCircle = circle.get();
    addChild(circle);
    PlaceCircle();

    // The first picture five times, then 2 to 6: ten frames of 0.15 seconds. The circle rests for
    // 0.75 seconds and turns through the others in the same time.
    std::vector<std::string> frames(5, "Magic_circle_01.png");
    for (int i = 2; i <= 6; ++i) frames.push_back("Magic_circle_0" + std::to_string(i) + ".png");
    m_pCircle->runAction(eng::RepeatForever::create(eng::Animate::create(eng::Animation::create(frames, 0.15f))));

    AddHpBar(m_pCircle, "circle_hp_bg.png", "circle_hp_bar.png", 0, PoolFill(STAT_TYPE_WOMAN_DEF_HP));
    // The 0 passed above only stands in until the bar exists and its height can be read. With a
    // circle 100 high and a bar 10 high, it ends at y = 72.
    if (eng::Node* bg = m_pCircle->getChildByTag(kTagHpBar))
        bg->setPositionY(m_pCircle->getContentSize().height - 18 - bg->getContentSize().height);
}

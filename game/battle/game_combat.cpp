// Combat: the contacts of the per-frame update, damage, deaths, the loss of
// the magic circle and the gold a death pays.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/particle_system.h"
#include "game/battle/battle_parts.h"
#include "game/battle/game.h"
#include "game/common/capped.h"
#include "game/common/kestu_common.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/quest_manager.h"
#include "game/economy/skill_manager.h"
#include "game/economy/stat_manager.h"
#include "game/online/ad_manager.h"
#include "game/persistence/data_interface.h"
#include "game/persistence/monster_item.h"
#include "game/ui/game_helper.h"

using namespace battle;

namespace {

// The factor multiplies the attack before the zombie's defence is taken off. An attack of 100
// against a defence of 30 deals 120 on a critical, where scaling the difference would give 105.
constexpr float kCriticalFactor = 1.5f;

bool IsCritical() { return GameLogicManager::getInstance()->IsCriticalAtk(); }
bool Meets(const eng::Rect& a, const eng::Rect& b) { return a.intersectsRect(b); }

// The items of a contact list that may meet a box, in list order. After a contact
// every later item is visited: the blow may have moved what tests against them.
class ContactWalk {
public:
    // The walk keeps a reference to the list and a pointer to the near indices, so both must
    // outlive it. A null near means that the whole list is walked.
    ContactWalk(const std::vector<eng::RefPtr<eng::Sprite>>& items, const std::vector<uint32_t>* near)
        : items_(items), near_(near) {}
    // Both modes leave next_ one past the item just returned, which is what Index relies on. With
    // near holding 2 and 5, the first call returns item 2 and leaves next_ at 3. A null return
    // ends the walk.
    eng::Sprite* Next() {
        if (near_ != nullptr) {
            if (k_ >= near_->size()) return nullptr;
            next_ = (*near_)[k_++];
        }
        return next_ < items_.size() ? items_[next_++].get() : nullptr;
    }
    // Dropping the near list leaves next_ alone, so the walk goes on right behind the last item.
    // After item 2 it visits 3, 4, 5 and so on, and meets no item twice.
    void Everyone() { near_ = nullptr; }
    // Where the last item stood in the list.
    size_t Index() const { return next_ - 1; }

private:
    const std::vector<eng::RefPtr<eng::Sprite>>& items_;
    const std::vector<uint32_t>* near_;
    size_t k_ = 0;
    size_t next_ = 0;
};
// Opacity must be exactly 255, so a sprite that is still fading in or already fading out makes no
// contact.
bool FullyShown(const eng::Node* node) { return node->getOpacity() == 255; }

// Contact rectangles, from a node's position and content size.
eng::Rect StrikeBox(const eng::Node* n) {  // the man's strike, the summoner's catch
    // The node's position serves as the lower left corner, whatever its anchor. A 60 by 80 node at
    // (100, 50) gives a box from (100, 55), 50 wide and 40 high, so just the lower half of the
    // body strikes.
    const eng::Size& s = n->getContentSize();
    return eng::Rect(n->getPositionX(), n->getPositionY() + 5, s.width - 10, s.height / 2);
}
eng::Rect BodyBox(const eng::Node* n) {  // the man against beans, or fallen at the circle
    // Nearly the full height counts here, unlike in StrikeBox: an 80-point figure is 70 high for
    // this test and 40 for a strike.
    const eng::Size& s = n->getContentSize();
    return eng::Rect(n->getPositionX(), n->getPositionY() + 5, s.width - 10, s.height - 10);
}
eng::Rect MonsterBox(const eng::Node* n) {
    const eng::Size& s = n->getContentSize();
    return eng::Rect(n->getPositionX(), n->getPositionY() + 5, s.width - 20, s.height / 2);
}
eng::Rect MonsterBeanBox(const eng::Node* n) {
    // The same width as MonsterBox but almost the full height, so a bean that flies over the lower
    // half still hits. The grid for beans must be built with this box and not with MonsterBox.
    const eng::Size& s = n->getContentSize();
    return eng::Rect(n->getPositionX(), n->getPositionY() + 5, s.width - 20, s.height - 5);
}
eng::Rect MisileBox(const eng::Node* n) {
    // The bounding box already accounts for scale and anchor, and 2 points are trimmed from each
    // side: a 20 by 10 missile touches with 16 by 6.
    const eng::Rect b = n->getBoundingBox();
    return eng::Rect(b.origin.x + 2, b.origin.y + 2, b.size.width - 4, b.size.height - 4);
}
eng::Rect CircleBox(const eng::Node* n) {
    // The left inset is 60 and the right one 20, because the width shrinks by 80 in all. A circle
    // 200 wide is touched between 60 and 180 points from its position.
    const eng::Size& s = n->getContentSize();
    return eng::Rect(n->getPositionX() + 60, n->getPositionY() + 30, s.width - 80, s.height - 30);
}

// Each call builds a new action of 0.3 seconds that ends on white, the untinted colour. It carries
// no tag, so stopping a walk by tag leaves it running. stopAllActions would cut it off and could
// leave the sprite red, so the flash has to be started after such a call.
eng::RefPtr<eng::FiniteTimeAction> TintFlash() {
    return eng::Sequence::create(eng::TintTo::create(0.1f, 250, 100, 100), eng::DelayTime::create(0.1f),
                                 eng::TintTo::create(0.1f, 255, 255, 255));
}

// An explosion burst at the node's centre (its child).
void Burst(eng::Node* on, const char* plist, float size) {
    // A particle file that fails to load costs just the effect. A size of 0 keeps the sizes from
    // the file, and any positive size multiplies both the start and the end size. The burst
    // removes itself when finished, so callers keep no handle.
    auto burst = eng::ParticleSystem::create(plist);
    if (!burst) return;
    burst->setAutoRemoveOnFinish(true);
    if (size > 0) {
        burst->setStartSize(burst->getStartSize() * size);
        burst->setEndSize(burst->getEndSize() * size);
    }
    burst->setPosition(on->getContentSize().width / 2, on->getContentSize().height / 2);
    on->addChild(burst, 3000);
}

// An HP bar (tag 33 with its fill, tag 34) shown or hidden, the fill sliding to its share.
void UpdateHpBar(eng::Node* owner, double share, bool show, bool hide) {
    // The show and hide flags are independent: with neither set just the fill slides, and with
    // both set hide wins because it comes last. The share is clamped to 0 through 1, so 30 of 120
    // points scales the fill to 0.25. Callers guard against a full value of 0 before dividing.
    eng::Node* bar = owner != nullptr ? owner->getChildByTag(kTagHpBar) : nullptr;
    if (bar == nullptr) return;
    eng::Node* fill = bar->getChildByTag(kTagHpFill);
    if (show) {
        bar->setOpacity(255);
        if (fill != nullptr) fill->setOpacity(255);
    }
    if (hide) {
        bar->setOpacity(0);
        if (fill != nullptr) fill->setOpacity(0);
    }
    if (fill != nullptr) {
        const float scale = static_cast<float>(std::clamp(share, 0.0, 1.0));
        fill->runAction(eng::ScaleTo::create(0.1f, scale, 1.0f));
    }
}

}  // namespace

double Game::StatValue(int type) { return StatManager::getInstance()->GetStatVal(static_cast<STAT_TYPE>(type)); }

void Game::Toast(const std::string& key, float seconds) {
    GameHelper::getInstance()->ToastPopup(this, Text(key), seconds);
}

// ---------------------------------------------------------------------------
// Shown effects

void Game::FloatNumber(eng::Node* owner, const std::string& text, float size, const eng::Color3B& color,
                       const eng::Color4B& outline, const eng::Vec2& at, const eng::Vec2& jump, float height) {
    // The label is a child of the owner, so it moves with it and its coordinates are the owner's
    // own. Its anchor is at the lower left, hence half the width is taken off to centre the text
    // on at.x. RemoveSelf ends the sequence, so nobody else has to clean up.
    auto label = KestuCommon::LabelSystemOrTTF(text, KestuCommon::GetFontForNumber(), KestuCommon::GetFontSize(size),
                                               eng::Size::ZERO, eng::TextHAlignment::CENTER,
                                               eng::TextVAlignment::CENTER);
    label->setTextColor(eng::Color4B(color));
    label->enableOutline(outline, 1);
    label->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    label->setPosition(at.x - label->getContentSize().width / 2, at.y);
    label->runAction(eng::Sequence::create(eng::EaseOut::create(eng::JumpBy::create(0.4f, jump, height, 1), 2.0f),
                                           eng::RemoveSelf::create()));
    owner->addChild(label, Depth(owner->getPositionY()));
}

void Game::ShowZombieHit(ZombieItem* zombie, double damage, bool critical) {
    eng::Sprite* sprite = zombie->pSprite;
    const eng::Size& size = sprite->getContentSize();
    // A fully absorbed blow shows no number and leaves the bar alone, but a critical one still
    // gets its word below.
    if (damage > 0) {
        const bool boss = zombie->nType == ZOMBIE_TYPE_BOSS;
        const float fontSize = critical ? (boss ? 18.0f : 15.0f) : (boss ? 14.0f : 11.0f);
        // Draws are taken one by one, the last argument's first: the order of a
        // call's arguments is each compiler's own, and seeded games must not depend on it.
        const float height = RandomF(1, 20) + 30;
        const float dx = RandomF(1, 20) + 20;
        FloatNumber(sprite, KestuCommon::TransNumberPostfix(damage), fontSize,
                    critical ? eng::Color3B(255, 0, 0) : eng::Color3B(200, 255, 200),
                    critical ? eng::Color4B::WHITE : eng::Color4B::BLACK, eng::Vec2(size.width / 2, size.height / 2 + 7),
                    eng::Vec2(dx, -size.height / 2), height);
    }
    if (critical) {
        auto label = KestuCommon::LabelSystemOrTTF(KestuCommon::GetStringFromKey("critical", "Critical!"), KestuCommon::GetFontForNumber(),
                                                   KestuCommon::GetFontSize(15), eng::Size(150, 53),
                                                   eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
        label->setTextColor(eng::Color4B(255, 255, 0, 255));
        label->enableOutline(eng::Color4B(255, 0, 0, 255), 2);
        label->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
        // Unlike the number, this label is added to the scene and not to the sprite. It is
        // therefore placed by the bounding box, which is in parent coordinates, and it does not
        // follow the zombie's recoil.
        const eng::Rect box = sprite->getBoundingBox();
        label->setPosition(box.getMidX(), box.getMidY());
        label->setOpacity(0);
        label->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::FadeIn::create(0.3f), eng::MoveBy::create(0.3f, eng::Vec2(0, 10))),
            eng::FadeOut::create(0.2f), eng::RemoveSelf::create()));
        addChild(label, 2000);
    }
    // The caller must have lowered nHP already, since the share is read from it here.
    // ZombieDamageDo and CheckMisileHit both do so before they call this method.
    if (damage > 0) UpdateHpBar(sprite, zombie->nMaxHP > 0 ? zombie->nHP / zombie->nMaxHP : 0.0, true, false);
}

void Game::PlayMsgMonsterHit(ZombieItem* zombie, float frameSeconds) {
    eng::Sprite* sprite = zombie->pSprite;
    // The idle loop is stopped by its tag first, or two animations would set the sprite's picture
    // in turn. The two hit frames last twice frameSeconds, after which MsgMonsterAni starts the
    // loop again.
    sprite->stopAllActionsByTag(kActionBossFrames);
    const std::string& prefix = zombie->strPicPrefix;
    // The callback runs later, so it holds a counted reference that keeps the item alive until
    // then. The other delayed callbacks on zombies and monsters do the same.
    eng::RefPtr<ZombieItem> keep(zombie);
    sprite->runAction(eng::Sequence::create(
        eng::Animate::create(eng::Animation::create({prefix + "1.png", prefix + "2.png"}, frameSeconds)),
        eng::CallFunc::create([this, keep] { MsgMonsterAni(keep); })));
}

void Game::MsgMonsterAni(ZombieItem* zombie) {
    if (zombie == nullptr || !zombie->pSprite) return;
    const std::string& prefix = zombie->strPicPrefix;
    auto loop = eng::RepeatForever::create(
        eng::Animate::create(eng::Animation::create({prefix + "2.png", prefix + "3.png"}, 0.1f)));
    loop->setTag(kActionBossFrames);
    zombie->pSprite->runAction(loop);
}

void Game::SetZombieDamageAniFalse(ZombieItem* zombie) {
    // This ends the time in which man, monsters and circle ignore the zombie. The recoil sequences
    // call it right after their first jump, so the zombie can be struck again while it is still on
    // its way back.
    if (zombie != nullptr) zombie->bKnockBack = false;
}

// ---------------------------------------------------------------------------
// Zombies hurt

void Game::RunZombieDeath(ZombieItem* zombie) {
    // The caller must have set bDie and stopped the sprite's other actions. The sequence jumps for
    // 0.4 seconds, then fades for 0.2 while the gold is paid, then hands the item to DieZombie.
    // Stopping it early would lose both the gold and the removal, so later code should stop zombie
    // actions by tag and not all at once.
    eng::Sprite* sprite = zombie->pSprite;
    const bool boss = zombie->nType == ZOMBIE_TYPE_BOSS;
    eng::RefPtr<ZombieItem> keep(zombie);
    sprite->runAction(eng::Sequence::create(
        eng::JumpBy::create(0.4f, eng::Vec2(boss ? RandomF(1, 10) : RandomF(30, 50), 0), 2, 1),
        eng::Spawn::create(eng::FadeOut::create(0.2f), eng::CallFuncN::create([this](eng::Node* n) { IncreaseGold(n); })),
        eng::CallFunc::create([this, keep] { DieZombie(keep); })));
    PlayEffect(boss ? "detroy.mp3" : "hit1.mp3");
    Burst(sprite, "ExplodingRing.plist", 0);
}

void Game::ZombieDamageDo(ZombieItem* zombie, double damage, bool critical, int by) {
    // The damage arrives with defence already taken off. The value of by credits a kill: 1 for the
    // man, 2 for the woman, 3 for the summoned monsters. The item or its sprite may be null, and
    // then nothing happens.
    if (zombie == nullptr || !zombie->pSprite) return;
    eng::Sprite* sprite = zombie->pSprite;
    zombie->nHP -= damage;
    // HP stops at 0, and bDie is set before anything else runs. The contact checks read bDie, so a
    // zombie whose death sequence is playing takes no more blows.
    if (zombie->nHP <= 0) {
        zombie->nHP = 0;
        zombie->bDie = true;
    }
    if (m_bMsgGame) PlayMsgMonsterHit(zombie, 0.1f);
    ShowZombieHit(zombie, damage, critical);

    sprite->stopAllActionsByTag(kActionZombieWalk);
    zombie->bKnockBack = true;
    // The frame stamp is for CheckMisileHit. It refuses a second blow in the same frame but,
    // unlike the other checks, lets a missile hit a zombie that has been in recoil since an
    // earlier frame.
    zombie->nHitFrame = eng::Director::getInstance()->getFrameCount();

    eng::RefPtr<ZombieItem> keep(zombie);
    if (zombie->bDie) {
        // Everything is stopped, including a hit animation just started above, so that no leftover
        // movement runs beside the death sequence. It must come before RunZombieDeath, which
        // starts new actions on the same sprite.
        sprite->stopAllActions();
        if (!m_bMsgGame) {
            QuestManager* quests = QuestManager::getInstance();
            if (by == 1) {
                quests->IncreaseQuestData(MISSION_TYPE_MAN_KILL);
                // Kills made during the man's skill are also counted apart, on top of the normal
                // quest count.
                if (m_bManSkill) ++m_nSkillKillCnt;
                quests->IncreaseManZ();
            } else if (by == 2) {
                quests->IncreaseQuestData(MISSION_TYPE_WOMAN_KILL);
                quests->IncreaseWomanZ();
            } else if (by == 3) {
                quests->IncreaseQuestData(MISSION_TYPE_SUMMON_KILL);
                quests->IncreaseSummonZ();
            }
        }
        RunZombieDeath(zombie);
    } else {
        PlayEffect("hit1.mp3");
        auto cleared = eng::CallFunc::create([this, keep] { SetZombieDamageAniFalse(keep); });
        auto jump = [](float seconds, float dx) { return eng::JumpBy::create(seconds, eng::Vec2(dx, 0), 2, 1); };
        const float w = VisibleWidth();
        const eng::Vec2 summoner = SummonerPoint();
        eng::RefPtr<eng::FiniteTimeAction> recoil;
        if (zombie->nType == ZOMBIE_TYPE_FLOWER) {
            recoil = eng::Sequence::create(jump(0.4f, 0), cleared);
        } else if (m_bRunGameHere || m_bSummonGameHere) {
            // In the run game the zombie heads for the man's height and ends one sprite width
            // beyond the left edge. Without a man it keeps its own height.
            const float manY = m_pMan != nullptr ? m_pMan->getPositionY() : sprite->getPositionY();
            auto away = m_bSummonGameHere
                            ? eng::RefPtr<eng::FiniteTimeAction>(
                                  eng::MoveBy::create(4.0f, eng::Vec2(-200 - w, RandomF(-30, 30))))
                            : eng::RefPtr<eng::FiniteTimeAction>(
                                  eng::MoveTo::create(4.0f, eng::Vec2(-sprite->getContentSize().width, manY)));
            // The named variables fix the order of the draws: back first, then knock. Swapping
            // these lines would change the course of a seeded game. The zombie is thrown 30 to 50
            // points right and hops 10 to 12 back, a net gain of 18 to 40.
            const float back = RandomF(10, 12);
            const float knock = RandomF(30, 50);
            recoil = eng::Sequence::create(jump(0.4f, knock), cleared, jump(0.2f, -back), away);
        } else if (zombie->nType == ZOMBIE_TYPE_BOSS && m_bMsgGame) {
            // The boss of a message game practically stays where it is: it hops 0.1 points out and
            // back, then takes 6 seconds to reach the summoner.
            recoil = eng::Sequence::create(jump(0.4f, 0.1f), cleared, jump(0.4f, -0.1f),
                                           eng::MoveTo::create(6.0f, summoner));
        } else if (zombie->nType == ZOMBIE_TYPE_BOSS) {
            const bool raid = GameLogicManager::getInstance()->IsRaidGame();
            // Ordinary bosses hold their ground: a knock of 5 to 10 followed by a hop of 10 to 12
            // back leaves them 0 to 7 points nearer to the summoner than before the blow.
            const float back = RandomF(10, 12);
            const float knock = RandomF(5, 10);
            recoil = eng::Sequence::create(jump(0.4f, knock), cleared, jump(0.4f, -back),
                                           eng::MoveTo::create(raid ? 6.0f : 2.0f, summoner));
        } else {
            const float back = RandomF(10, 12);
            const float knock = RandomF(30, 50);
            // The duration is fixed, not the speed, so a zombie knocked far away comes back faster
            // than one standing close.
            recoil = eng::Sequence::create(jump(0.4f, knock), cleared, jump(0.2f, -back),
                                           eng::MoveTo::create(1.0f, summoner));
        }
        // A flower stays rooted, so its recoil has no walk at the end and is run directly. It
        // still gets the walk tag, so that the next blow finds and stops it like any other recoil.
        if (zombie->nType == ZOMBIE_TYPE_FLOWER) {
            recoil->setTag(kActionZombieWalk);
            sprite->runAction(recoil);
        } else {
            RunZombieWalk(zombie, recoil);
        }
    }
    // The flash comes last because the deadly branch calls stopAllActions, which would have ended
    // it at once.
    sprite->runAction(TintFlash());
}

// ---------------------------------------------------------------------------
// Contacts of the per-frame update

void Game::CheckSummonCatch(ZombieItem* zombie) {
    eng::Sprite* sprite = zombie->pSprite;
    // A zombie in recoil, dying or still fading is not caught. Since a catch sets bDie below, the
    // same zombie cannot be caught twice.
    if (m_pSummon == nullptr || zombie->bKnockBack || zombie->bDie || !FullyShown(sprite)) return;
    if (!Meets(StrikeBox(m_pSummon), sprite->getBoundingBox())) return;

    PlayEffect("change_direct.mp3");
    zombie->bDie = true;  // caught: no kill, no gold
    sprite->stopAllActions();
    const std::string stem = "Dog0" + std::to_string(Random(1, 2)) + "_";
    std::vector<std::string> frames;
    // Ten frames of 0.1 seconds make a loop of one second: up to 7, held there for two frames,
    // then back down to 5 before it starts again at 1.
    for (int k : {1, 2, 3, 4, 5, 6, 7, 7, 6, 5}) frames.push_back(stem + std::to_string(k) + ".png");
    sprite->runAction(eng::RepeatForever::create(eng::Animate::create(eng::Animation::create(frames, 0.1f))));
    const float w = VisibleWidth();
    const float awayY = RandomF(-30, 30);
    const float back = RandomF(10, 12);
    const float knock = RandomF(10, 20);
    // The distance is the visible width plus 200 points, so the sprite ends beyond the left edge
    // wherever it stood on the screen. On a field 500 wide it moves 700 points in 3 seconds.
    RunZombieWalk(zombie, eng::Sequence::create(eng::JumpBy::create(0.4f, eng::Vec2(knock, 0), 2, 1),
                                                eng::JumpBy::create(0.2f, eng::Vec2(-back, 0), 2, 1),
                                                eng::MoveBy::create(3.0f, eng::Vec2(-200 - w, awayY))));
}

// Lists with fewer items than this are scanned whole: 15 items are walked directly, 16 go through
// the grid.
size_t Game::s_nContactGridFrom = 16;

// Returns the list's snapshot and sets near to the indices whose boxes may meet the given box, or
// to null when all items have to be tested. The result is just a preselection, so callers repeat
// the exact test. boxOf must be the rectangle used in that test, or real contacts would be missed.
// near points into contacts, so the next query on the same ContactList overwrites it.
template <class MayTouch>
const std::vector<eng::RefPtr<eng::Sprite>>& Game::NearContacts(ContactList& contacts,
                                                                 const eng::Vector<eng::Sprite>& list,
                                                                 eng::Rect (*boxOf)(const eng::Node*),
                                                                 MayTouch mayTouch, const eng::Rect& box,
                                                                 const std::vector<uint32_t>*& near) {
    // Grid entries are positions in the list. Once the list has changed they would name other
    // items, so the grid is marked for rebuilding before the snapshot is fetched.
    if (!contacts.snapshot.current(list)) contacts.gridCurrent = false;
    const auto& items = contacts.snapshot.of(list);
    near = nullptr;
    // Outside the update nothing promises that positions hold still between two calls, so the grid
    // is left unused there and every item is offered.
    if (!m_bInUpdate || items.size() < s_nContactGridFrom) return items;
    // Nothing a list holds moves during the checks of one update (moves are actions).
    if (!contacts.gridCurrent) {
        contacts.grid.clear();
        for (size_t i = 0; i < items.size(); ++i) {
            // The index in the full list is stored even when earlier items are left out, so that
            // results can be used on items directly. If items 0 and 2 pass the filter, their
            // entries are 0 and 2. The filter runs once per build, so it may reject only what
            // cannot be touched for the rest of the update.
            if (mayTouch(items[i].get())) contacts.grid.add(static_cast<uint32_t>(i), boxOf(items[i].get()));
        }
        contacts.grid.build();
        contacts.gridCurrent = true;
    }
    contacts.grid.query(box, contacts.near);
    near = &contacts.near;
    return items;
}

bool Game::MonsterMayTouch(const eng::Sprite* monster) {
    // The sprite's tag is the key to its item. The conditions match those in the contact loops,
    // except that the loop against zombies also tests the opacity.
    const MonsterItem* item = MonsterItemInUpdate(monster->getTag());
    return item != nullptr && item->bBattle && !item->bDamageAni;
}

void Game::CheckMonsterHit(ZombieItem* zombie) {
    if (zombie->bKnockBack || zombie->bDie) return;
    const std::vector<uint32_t>* near = nullptr;
    const auto& monsters = NearContacts(m_monstersForZombies, m_arBattleMonster, MonsterBox,
                                        [this](const eng::Sprite* m) { return MonsterMayTouch(m); },
                                        zombie->pSprite->getBoundingBox(), near);
    ContactWalk walk(monsters, near);
    while (eng::Sprite* monster = walk.Next()) {
        eng::Sprite* sprite = zombie->pSprite;
        // ZombieDamageDo sets bKnockBack, so this test ends the walk on the step after a hit. One
        // call therefore lets at most one monster strike this zombie.
        if (zombie->bKnockBack || zombie->bDie) return;
        MonsterItem* item = MonsterItemInUpdate(monster->getTag());
        // The state is tested again although the grid was filtered by it. A monster struck after
        // the grid was built, for instance by a bean, may still be listed but must not fight while
        // in recoil.
        if (item == nullptr || !item->bBattle || item->bDamageAni) continue;
        if (!FullyShown(monster) || !FullyShown(sprite)) continue;
        if (!Meets(MonsterBox(monster), sprite->getBoundingBox())) continue;
        walk.Everyone();

        const bool critical = IsCritical();
        // The monster's attack is used in full, without subtracting the zombie's defence as the
        // man's blows and the missiles do.
        const double damage = std::max(0.0, SkillManager::GetMonsterAtk(item) * (critical ? kCriticalFactor : 1.0f));
        ZombieDamageDo(zombie, damage, critical, 3);
        // The blow is mutual: the monster takes the zombie's attack even if its own hit has just
        // killed the zombie.
        MonsgterDamageDo(item, monster, zombie->nAtk);
        m_monstersForZombies.grid.remove(static_cast<uint32_t>(walk.Index()));  // in its recoil now
        SummonCallAni();
    }
}

void Game::CheckMisileHit(ZombieItem* zombie) {
    // The frame number separates two cases of knockback: a zombie struck in this very frame is
    // left alone, one still in recoil from an earlier frame can be hit again.
    const unsigned long long frame = eng::Director::getInstance()->getFrameCount();
    const std::vector<uint32_t>* near = nullptr;
    // A spent missile never comes back to life within an update.
    auto live = [](const eng::Sprite* misile) { return misile->getTag() == kTagLive; };
    const auto& misiles =
        NearContacts(m_misilesForZombies, m_arMisile, MisileBox, live, zombie->pSprite->getBoundingBox(), near);
    ContactWalk walk(misiles, near);
    while (eng::Sprite* misile = walk.Next()) {
        eng::Sprite* sprite = zombie->pSprite;
        // A zombie struck earlier in this frame takes no second blow now.
        if (zombie->bDie || (zombie->bKnockBack && zombie->nHitFrame == frame)) return;
        if (misile->getTag() != kTagLive || !FullyShown(sprite)) continue;
        if (!Meets(MisileBox(misile), sprite->getBoundingBox())) continue;
        walk.Everyone();

        if (m_bMsgGame) PlayMsgMonsterHit(zombie, 0.05f);
        // The tag changes at once, while the sprite stays visible for another 0.1 seconds.
        // Otherwise the same missile could hit further zombies during its fade.
        misile->setTag(kTagSpent);
        misile->runAction(eng::Sequence::create(eng::FadeOut::create(0.1f),
                                                eng::CallFuncN::create([this](eng::Node* n) { MisileMoveFinished(n); })));

        const bool critical = IsCritical();
        // Defence comes off after the critical factor, and the result stops at 0. An attack of 20
        // against a defence of 30 deals nothing even on a critical, since 20 times 1.5 is just 30.
        // The zombie is knocked back all the same.
        const double damage =
            std::max(0.0, StatValue(STAT_TYPE_WOMAN_ST_ATK) * (critical ? kCriticalFactor : 1.0f) - zombie->nDef);
        // The blow is worked out here and not through ZombieDamageDo, which would stop the walk. A
        // surviving zombie keeps walking and gets a short hop on top.
        zombie->nHP -= damage;
        if (zombie->nHP <= 0) {
            zombie->nHP = 0;
            zombie->bDie = true;
            sprite->stopAllActionsByTag(kActionZombieWalk);
        }
        ShowZombieHit(zombie, damage, critical);
        zombie->bKnockBack = true;
        zombie->nHitFrame = frame;

        if (zombie->bDie) {
            QuestManager::getInstance()->IncreaseQuestData(MISSION_TYPE_WOMAN_KILL);
            QuestManager::getInstance()->IncreaseWomanZ();
            sprite->stopAllActions();
            RunZombieDeath(zombie);
            sprite->runAction(TintFlash());
            return;
        }
        sprite->runAction(TintFlash());
        PlayEffect("hit1.mp3");
        eng::RefPtr<ZombieItem> keep(zombie);
        auto cleared = eng::CallFunc::create([this, keep] { SetZombieDamageAniFalse(keep); });
        if (m_bRunGameHere) {
            // The walk goes on beside the recoil; whichever ends first takes it away.
            const float manY = m_pMan != nullptr ? m_pMan->getPositionY() : sprite->getPositionY();
            // The crossing takes 5 to 6 seconds and ends left of the screen, where ZombieMoveDone
            // takes over. The man's height is the target, so struck zombies converge on his line.
            const float seconds = RandomF(5, 6);
            const float knock = RandomF(15, 20);
            auto run = eng::Sequence::create(
                eng::JumpBy::create(0.2f, eng::Vec2(knock, 0), 2, 1), cleared,
                eng::MoveTo::create(seconds, eng::Vec2(-sprite->getContentSize().width, manY)),
                eng::CallFunc::create([this, keep] { ZombieMoveDone(keep); }));
            run->setTag(kActionZombieWalk);
            sprite->runAction(run);
        } else {
            // The heavier the kind, the smaller the hop: none for flowers, 0.1 for the message
            // boss, 5 to 10 for other bosses and 15 to 20 for the rest. Flowers and the message
            // boss draw no random number here.
            float dx;
            if (zombie->nType == ZOMBIE_TYPE_FLOWER) dx = 0;
            else if (zombie->nType == ZOMBIE_TYPE_BOSS && m_bMsgGame) dx = 0.1f;
            else if (zombie->nType == ZOMBIE_TYPE_BOSS) dx = RandomF(5, 10);
            else dx = RandomF(15, 20);
            auto recoil = eng::Sequence::create(eng::JumpBy::create(0.2f, eng::Vec2(dx, 0), 2, 1), cleared);
            // Sharing the walk's tag lets a later melee blow stop both the walk and this hop with
            // one call. That blow then brings its own callback to clear bKnockBack.
            recoil->setTag(kActionZombieWalk);
            sprite->runAction(recoil);
        }
    }
}

void Game::CheckManHit(ZombieItem* zombie) {
    eng::Sprite* sprite = zombie->pSprite;
    // A man who is down or fallen does not strike here. CheckCircleHit deals with the fallen man.
    if (m_pMan == nullptr || IsManDieMode() || m_bManDown) return;
    if (zombie->bKnockBack || zombie->bDie || !FullyShown(sprite)) return;
    if (!Meets(StrikeBox(m_pMan), sprite->getBoundingBox())) return;

    const bool critical = IsCritical();
    // The skill doubles the attack before the critical factor and the defence: 100 becomes 200, a
    // critical makes it 300, and a defence of 30 leaves 270.
    const double damage = std::max(
        0.0, StatValue(STAT_TYPE_MAN_ATK) * (m_bManSkill ? 2 : 1) * (critical ? kCriticalFactor : 1.0f) - zombie->nDef);
    ZombieDamageDo(zombie, damage, critical, 1);
    // The man pays for each blow with the zombie's attack, even when he kills it. During his skill
    // he takes nothing.
    if (!m_bManSkill) ManDamageDo(zombie->nAtk);
}

void Game::CheckCircleHit(ZombieItem* zombie) {
    eng::Sprite* sprite = zombie->pSprite;
    if (m_pCircle == nullptr || IsCircleLost()) return;
    if (zombie->bDie || zombie->bKnockBack || zombie->nType == ZOMBIE_TYPE_FLOWER) return;
    if (!Meets(CircleBox(m_pCircle), sprite->getBoundingBox())) return;

    // The zombie must touch both the circle and the fallen man. While he is still moving to his
    // place, m_bManDown is set and he does not strike yet.
    if (m_pMan != nullptr && IsManDieMode() && !m_bManDown && Meets(BodyBox(m_pMan), sprite->getBoundingBox())) {
        // The fallen man still strikes what reaches the circle.
        const bool critical = IsCritical();
        const double damage =
            std::max(0.0, StatValue(STAT_TYPE_MAN_ATK) * (critical ? kCriticalFactor : 1.0f) - zombie->nDef);
        ZombieDamageDo(zombie, damage, critical, 1);
        ManCrashAni();
        CircleDamageDo(zombie->nAtk);
        return;
    }
    // Without the fallen man the zombie takes no damage. It bounces 20 to 50 points off, can be
    // hit again after 0.2 seconds, and returns within 2 seconds for another blow.
    sprite->stopAllActionsByTag(kActionZombieWalk);
    zombie->bKnockBack = true;
    zombie->nHitFrame = eng::Director::getInstance()->getFrameCount();
    eng::RefPtr<ZombieItem> keep(zombie);
    RunZombieWalk(zombie, eng::Sequence::create(eng::JumpBy::create(0.2f, eng::Vec2(RandomF(20, 50), 0), 2, 1),
                                                eng::CallFunc::create([this, keep] { SetZombieDamageAniFalse(keep); }),
                                                eng::MoveTo::create(2.0f, SummonerPoint())));
    // The circle is hurt last on purpose. If it falls, LoseCircle stops each walk and sends the
    // zombies away, and a walk started after that would bring this one back to the summoner.
    CircleDamageDo(zombie->nAtk);
}

void Game::CheckBeanHit(eng::Sprite* bean) {
    // A bean hits one target, tried in a fixed order: monsters, then the man, then the circle.
    // Monsters and man thereby shield the circle.
    if (bean == nullptr || bean->getTag() != kTagLive) return;
    const eng::Rect box = bean->getBoundingBox();
    const GameLogicData* data = LogicData();
    // A bean's damage equals the stage number, so stage 12 deals 12. Without logic data it counts
    // as 1.
    const double damage = data != nullptr ? data->nStage : 1;
    // The tag makes the bean harmless at once, and BeanMoveFinished follows when the fade is over.
    // Each branch calls this before dealing damage.
    auto spend = [this, bean] {
        bean->setTag(kTagSpent);
        bean->runAction(eng::Sequence::create(eng::FadeOut::create(0.1f),
                                              eng::CallFuncN::create([this](eng::Node* n) { BeanMoveFinished(n); })));
    };

    const std::vector<uint32_t>* near = nullptr;
    const auto& monsters = NearContacts(m_monstersForBeans, m_arBattleMonster, MonsterBeanBox,
                                        [this](const eng::Sprite* m) { return MonsterMayTouch(m); }, box, near);
    ContactWalk walk(monsters, near);
    while (eng::Sprite* monster = walk.Next()) {
        MonsterItem* item = MonsterItemInUpdate(monster->getTag());
        if (item == nullptr || !item->bBattle || item->bDamageAni) continue;
        if (!Meets(MonsterBeanBox(monster), box)) continue;
        spend();
        PlayEffect("hit1.mp3");
        MonsgterDamageDo(item, monster, damage);
        m_monstersForBeans.grid.remove(static_cast<uint32_t>(walk.Index()));  // in its recoil now
        return;
    }
    if (m_pMan != nullptr && !IsManDieMode() && !m_bManDown && Meets(BodyBox(m_pMan), box)) {
        spend();
        // During his skill the man uses up the bean unharmed, so it still does not reach the
        // circle.
        if (!m_bManSkill) {
            PlayEffect("hit1.mp3");
            ManDamageDo(damage);
        }
        return;
    }
    if (m_pCircle != nullptr && Meets(CircleBox(m_pCircle), box)) {
        spend();
        CircleDamageDo(damage);
    }
}

// ---------------------------------------------------------------------------
// The heroes, the circle and the monsters hurt

void Game::ManDamageDo(double damage) {
    // The damage comes in raw and his defence is taken off further down. The recoil runs even for
    // a blow that is fully absorbed.
    if (m_pMan == nullptr) return;
    StatManager* stats = StatManager::getInstance();
    StatItem* hp = stats->GetStatItem(STAT_TYPE_MAN_HP);
    KestuCommon* common = KestuCommon::getInstance();

    m_pMan->runAction(TintFlash());
    m_pMan->stopAllActionsByTag(kActionHeroMove);
    m_bManMoving = true;

    // Blows from a crowd add up: the last ones find him at the left edge of the field.
    const float jumpBack = std::min(m_pMan->getPositionX(), m_bMsgGame ? RandomF(40, 60) : RandomF(20, 30));
    // This is where he will stand after the hop back and the 50 points forward. The time for the
    // last walk is measured from here, not from where he was struck: at x 100 with a hop of 25 he
    // sets off from 125.
    const eng::Vec2 landed = m_pMan->getPosition() + eng::Vec2(50 - jumpBack, 0);
    auto done = eng::CallFuncN::create([this](eng::Node* n) { SetManMoveDone(n); });
    // The longer of the two axes counts as the distance. A target 300 across and 40 up counts as
    // 300, which takes 3 seconds at the 100 points per second used below.
    auto axis = [&landed](const eng::Vec2& to) { return std::max(std::fabs(to.x - landed.x), std::fabs(to.y - landed.y)); };
    eng::RefPtr<eng::FiniteTimeAction> recoil;
    // A destination already set survives the blow: he recoils and then goes on to it. Otherwise he
    // picks a new random zombie position.
    if (m_bDest) {
        recoil = eng::Sequence::create(eng::JumpBy::create(0.4f, eng::Vec2(-jumpBack, 0), 2, 1),
                                       eng::MoveBy::create(0.5f, eng::Vec2(50, 0)),
                                       eng::MoveTo::create(ManMoveSeconds(axis(m_ptDest)), m_ptDest), done);
    } else if (m_bRunGameHere) {
        // He keeps his place until the next tap.
        recoil = eng::Sequence::create(eng::JumpBy::create(0.2f, eng::Vec2(-2, 0), 2, 1),
                                       eng::MoveBy::create(0.5f, eng::Vec2(2, 0)));
    } else {
        const eng::Vec2 target = GetZombieRandomPosition();
        recoil = eng::Sequence::create(eng::JumpBy::create(0.4f, eng::Vec2(-jumpBack, 0), 2, 1),
                                       eng::MoveBy::create(0.5f, eng::Vec2(50, 0)),
                                       eng::MoveTo::create(axis(target) / 100.0f, target), done);
    }
    // The tag lets the next blow, his fall or the end of the stage stop this movement without
    // touching the flash.
    recoil->setTag(kActionHeroMove);
    m_pMan->runAction(recoil);
    ManCrashAni();

    const double taken = std::max(0.0, damage - StatValue(STAT_TYPE_MAN_DEF));
    const eng::Size& size = m_pMan->getContentSize();
    if (taken > 0) {
        const float height = RandomF(1, 20) + 30;
        const float dx = RandomF(1, 20) + 20;
        FloatNumber(m_pMan, KestuCommon::TransNumberPostfix(taken), 14, eng::Color3B(255, 200, 200), eng::Color4B::BLACK,
                    eng::Vec2(size.width / 2, size.height / 2), eng::Vec2(-dx, -size.height / 2), height);
    }

    // Damage equal to the remaining HP is deadly too. The value is not lowered in this branch;
    // each outcome below decides what becomes of it.
    if (hp != nullptr && taken >= hp->nNowVal) {
        // The bonus works as a percentage, compared as tenths of a percent with a draw from 1 to
        // 1000. A bonus of 7 succeeds on draws up to 70, and 0 never succeeds.
        const int reborn = static_cast<int>(std::floor(static_cast<double>(TreasureBonus("REBORN_MAN"))));
        if (reborn * 10 >= common->GetRandom(1, 1000)) {
            Burst(m_pMan, "Flower.plist", 0.5f);
            hp->nNowVal = StatValue(STAT_TYPE_MAN_HP);
            Toast("reborn_success", 2.0f);
        } else if (m_bRunGameHere) {
            if (!m_bStageOver) {
                // The run is over.
                m_bStageOver = true;
                unschedule("RunGameMeter");
                unschedule("OneSecRoop");
                PlayEffect("detroy.mp3");
                Burst(m_pMan, "ExplodingRing.plist", 0);
                m_pMan->stopAllActionsByTag(kActionHeroMove);
                if (m_pWoman != nullptr) m_pWoman->stopAllActionsByTag(kActionHeroMove);
                scheduleOnce([this](float dt) { GameOverReal(dt); }, 0.3f, "GameOverReal");
                ShowMent(KestuCommon::GetStringFromKey("woman_die", "Magic!"), TALK_TYPE_WOMAN);
            }
        } else if (!m_bManDown) {
            // The flag is set before he starts to move, so blows that land on the way neither kill
            // him again nor restart the fall.
            m_bManDown = true;
            hp->nNowVal = 0;
            Burst(m_pMan, "Flower.plist", 0.3f);
            // The recoil started above must go first. Otherwise it would pull against the fall and
            // its callback would report an ordinary move as done.
            m_pMan->stopAllActionsByTag(kActionHeroMove);
            // He falls to the woman's right side, one sprite width from her position. Without her
            // he falls where he stands.
            const eng::Vec2 side = m_pWoman != nullptr ? eng::Vec2(m_pWoman->getPositionX() + m_pWoman->getContentSize().width,
                                                                  m_pWoman->getPositionY())
                                                       : m_pMan->getPosition();
            auto fall = eng::Sequence::create(eng::MoveTo::create(0.3f, side),
                                              eng::CallFuncN::create([this](eng::Node* n) { ManDieActionDone(n); }));
            fall->setTag(kActionHeroMove);
            m_pMan->runAction(fall);
            ShowMent(KestuCommon::GetStringFromKey("man_die" + std::to_string(common->GetRandom(1, 2)), "!!"),
                     TALK_TYPE_MAN);
        }
    } else if (hp != nullptr) {
        // The branch above took the case of damage reaching the HP, so the value stays above 0
        // here.
        hp->nNowVal -= taken;
    }

    // HP is read again after all outcomes: a revived man shows a full bar, a man at 0 has his bar
    // hidden.
    const double now = hp != nullptr ? hp->nNowVal : 0.0;
    const double full = StatValue(STAT_TYPE_MAN_HP);
    UpdateHpBar(m_pMan, full > 0 ? now / full : 0.0, taken > 0, now <= 0);
}

bool Game::IsCircleLost() const {
    // Both conditions are needed, because the stage can also end while the circle still has HP.
    const StatItem* hp = StatItemInUpdate(STAT_TYPE_WOMAN_DEF_HP);
    return m_bStageOver && hp != nullptr && hp->nNowVal <= 0;
}

void Game::CircleDamageDo(double damage) {
    // A lost circle has left the field: blows landing in the same frame or after miss it.
    if (m_pCircle == nullptr || IsCircleLost()) return;
    StatItem* hp = StatManager::getInstance()->GetStatItem(STAT_TYPE_WOMAN_DEF_HP);
    PlayEffect("safe_puck.mp3");
    m_pCircle->runAction(TintFlash());
    const eng::Size& size = m_pCircle->getContentSize();
    if (damage > 0) {
        const float height = RandomF(1, 20) + 40;
        const float dx = RandomF(1, 40) + 40;
        FloatNumber(m_pCircle, KestuCommon::TransNumberPostfix(damage), 15, eng::Color3B(255, 200, 200),
                    eng::Color4B::BLACK, eng::Vec2(size.width / 2, size.height - 20), eng::Vec2(-dx, -size.height / 2),
                    height);
    }
    if (hp != nullptr) hp->nNowVal = std::max(0.0, hp->nNowVal - damage);
    // This is worked out before LoseCircle sets m_bStageOver, and that flag in turn keeps the loss
    // from running twice.
    const bool lost = hp != nullptr && hp->nNowVal <= 0 && !m_bStageOver;
    if (lost) LoseCircle();
    if (damage > 0 && !lost) {  // a lost circle's bar stays hidden
        const double full = StatValue(STAT_TYPE_WOMAN_DEF_HP);
        UpdateHpBar(m_pCircle, hp != nullptr && full > 0 ? hp->nNowVal / full : 0.0, true, false);
    }
}

void Game::LoseCircle() {
    GameLogicData* data = LogicData();
    GameHelper* helper = GameHelper::getInstance();
    // IsCircleLost needs an HP of 0 together with m_bStageOver, so both are set here, whatever the
    // HP was on entry.
    if (StatItem* hp = StatManager::getInstance()->GetStatItem(STAT_TYPE_WOMAN_DEF_HP)) hp->nNowVal = 0;
    PlayEffect("detroy.mp3");
    if (m_pCircle != nullptr) Burst(m_pCircle, "ExplodingRing.plist", 0);
    m_bStageOver = true;

    // A raid ends after 0.3 seconds with no stage lost, and nobody walks off the field.
    if (GameLogicManager::getInstance()->IsRaidGame()) {
        unschedule("OneSecRoop");
        scheduleOnce([this](float dt) { GameOverReal(dt); }, 0.3f, "GameOverReal");
        SkillManager::getInstance()->ResetForGame();
        return;
    }
    const int stage = data != nullptr ? data->nStage : 1;
    if (!m_bMsgGame) {
        // The ad is requested only when a loss comes on a stage higher than any lost on before,
        // and then on even stages above 6, such as 8 or 10. Losing again on the same stage asks
        // for nothing.
        if (stage > m_nBestStageSeen) {
            m_nBestStageSeen = stage;
            if (stage > 6 && stage % 2 == 0) {
                AdManager::getInstance()->SetFullAdForGame(true);
                AdManager::getInstance()->RefreshAd(0);
            }
        }
        GameHelperData* helperData = helper->GetGameHelperData();
        // The hint is shown once. If another popup is open the flag stays unset, so a later loss
        // can still show it.
        if (stage > 6 && helperData != nullptr && !helperData->bFirstStage3 && !helper->bPopupOpen) {
            helperData->bFirstStage3 = true;
            ShowTuto(Text("tuto_last"), TALK_TYPE_GOD, true);
        }
    }
    if (m_bMsgGame) {
        Toast("fail_monster", 2.0f);
    } else if (stage < 2) {
        Toast("stage_fail1", 2.0f);
    } else {
        // Stage 7 falls back to 6. The branch above catches stages below 2, so the number cannot
        // drop under 1 here.
        if (data != nullptr) data->nStage = stage - 1;  // the best stage stays
        Toast("stage_fail_other", 2.0f);
    }

    // Everyone leaves the field.
    if (m_pCircle != nullptr) {
        m_pCircle->runAction(eng::FadeOut::create(0.2f));
        UpdateHpBar(m_pCircle, 1.0, false, true);
    }
    for (const auto& zombie : m_arZombie) {
        if (zombie->nType == ZOMBIE_TYPE_FLOWER || !zombie->pSprite) continue;
        zombie->pSprite->setFlippedX(true);
        // Just the walk is stopped, not all actions. A zombie in its death sequence thus still
        // pays its gold and is removed.
        zombie->pSprite->stopAllActionsByTag(kActionZombieWalk);
        auto away = eng::MoveBy::create(4.0f, eng::Vec2(400, 0));
        away->setTag(kActionZombieWalk);
        zombie->pSprite->runAction(away);
    }
    FadeOutBattleMonsters();
    for (const auto& bean : m_arBean) bean->stopAllActions();
    if (m_pMan != nullptr) m_pMan->stopAllActionsByTag(kActionHeroMove);
    if (m_pWoman != nullptr) m_pWoman->stopAllActionsByTag(kActionHeroMove);
    // The 2.1 seconds leave time for the fades and for part of the zombies' 4-second retreat to be
    // seen before the game-over step.
    scheduleOnce([this](float dt) { GameOverReal(dt); }, 2.1f, "GameOverReal");
    if (m_pMan != nullptr) m_pMan->removeChildByTag(kTagBalloon);
    if (m_pSummon != nullptr) m_pSummon->removeChildByTag(kTagBalloon);
    ShowMent(KestuCommon::GetStringFromKey("woman_die", "Magic!"), TALK_TYPE_WOMAN);
}

void Game::FadeOutBattleMonsters() {
    for (const auto& monster : m_arBattleMonster) {
        const int slot = monster->getTag();
        // Shadow and aura are separate nodes of the scene, found by adding a base to the monster's
        // slot number. Either may be absent.
        for (eng::Node* node : {static_cast<eng::Node*>(monster.get()), getChildByTag(slot + kMonsterShadowTagBase),
                                getChildByTag(slot + kMonsterAuraTagBase)}) {
            if (node == nullptr) continue;
            node->stopAllActions();
            node->runAction(eng::FadeOut::create(0.5f));
        }
        // The bar and its fill get fades of their own, just as UpdateHpBar sets their opacities
        // one by one.
        if (eng::Node* bar = monster->getChildByTag(kTagHpBar)) {
            bar->runAction(eng::FadeOut::create(0.5f));
            if (eng::Node* fill = bar->getChildByTag(kTagHpFill)) fill->runAction(eng::FadeOut::create(0.5f));
        }
    }
}

void Game::MonsgterDamageDo(MonsterItem* monster, eng::Sprite* sprite, double damage) {
    if (monster == nullptr || sprite == nullptr) return;
    KestuCommon* common = KestuCommon::getInstance();
    monster->nNowHP = std::max(0.0, monster->nNowHP - damage);
    // The grade divides the recoil distances below, so a grade of 0 has to be raised to 1.
    const int grade = std::max(1, monster->nGrade);
    const eng::Size& size = sprite->getContentSize();
    if (damage > 0) {
        const float height = RandomF(1, 20) + 30;
        const float dx = RandomF(1, 20) + 20;
        FloatNumber(sprite, KestuCommon::TransNumberPostfix(damage), grade == 4 ? 12.0f : grade == 5 ? 14.0f : 11.0f,
                    eng::Color3B(200, 200, 255), eng::Color4B::BLACK, eng::Vec2(size.width / 2, size.height / 2 + 7),
                    eng::Vec2(dx, -size.height / 2), height);
    }
    const double full = SkillManager::GetMonsterFullHP(monster);
    UpdateHpBar(sprite, full > 0 ? monster->nNowHP / full : 0.0, damage > 0, false);
    sprite->stopAllActionsByTag(kActionMonsterMove);
    // From here on the contact checks pass this monster over. A survivor is released when its hop
    // ends; a dead one stays excluded.
    monster->bDamageAni = true;

    auto flash = KestuCommon::GetSprite("fireeffact_m.png");
    flash->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    const float flashDy = RandomF(0, 5);
    const float flashDx = RandomF(0, 5);
    flash->setPosition(sprite->getPositionX() + size.width - 15 - flashDx,
                       sprite->getPositionY() + size.height / 2 - 13 - flashDy);
    flash->setOpacity(0);
    flash->runAction(eng::Sequence::create(eng::FadeIn::create(0.1f), eng::DelayTime::create(0.05f),
                                           eng::FadeOut::create(0.1f), eng::RemoveSelf::create()));
    // The depth falls as the height rises, so a flash lower on the field is drawn in front: 850 at
    // a height of 200, 950 at 100.
    addChild(flash, 1050 - static_cast<int>(sprite->getPositionY()));

    // Higher grades are pushed back less: grade 1 by 30 to 50 points, grade 3 by 10 to 17, since
    // floor turns -16.7 into -17.
    const int back = Random(static_cast<int>(std::floor(-50.0 / grade)), static_cast<int>(std::floor(-30.0 / grade)));
    eng::RefPtr<MonsterItem> keep(monster);
    if (monster->nNowHP <= 0) {
        if (m_bSummonGameHere) {
            PlayEffect("detroy.mp3");
            Burst(sprite, "ExplodingRing.plist", 0);
        }
        auto balloon = KestuCommon::GetSprite("Word_Short.png");
        balloon->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_BOTTOM);
        balloon->setPosition(size.width / 2, size.height);
        balloon->setOpacity(0);
        auto words = KestuCommon::LabelSystemOrTTF(
            KestuCommon::GetStringFromKey("undead_die" + std::to_string(common->GetRandom(1, 2)), "!!"),
            KestuCommon::GetFont(), KestuCommon::GetFontSize(9), eng::Size::ZERO, eng::TextHAlignment::CENTER,
            eng::TextVAlignment::CENTER);
        words->setTextColor(eng::Color4B::BLACK);
        words->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
        words->setPosition(balloon->getContentSize().width / 2, balloon->getContentSize().height / 2);
        words->setOpacity(0);
        // Balloon and words are faded separately, 0.5 seconds each in all. This matches the delay
        // after which the balloon removes itself and takes the words along.
        for (eng::Node* node : {static_cast<eng::Node*>(balloon.get()), static_cast<eng::Node*>(words.get())})
            node->runAction(eng::Sequence::create(eng::FadeIn::create(0.1f), eng::DelayTime::create(0.3f),
                                                  eng::FadeOut::create(0.1f)));
        balloon->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::RemoveSelf::create()));
        balloon->addChild(words);
        sprite->addChild(balloon, 0, kTagBalloon);

        // The reference keeps the sprite alive until DieMonster has run. The gold is paid during
        // the fade, through the same path as for a zombie.
        eng::RefPtr<eng::Sprite> body(sprite);
        sprite->runAction(eng::Sequence::create(
            eng::JumpBy::create(0.4f, eng::Vec2(static_cast<float>(back), 0), 2, 1),
            eng::Spawn::create(eng::FadeOut::create(0.2f), eng::CallFuncN::create([this](eng::Node* n) { IncreaseGold(n); })),
            eng::CallFunc::create([this, body] { DieMonster(body); })));
    } else {
        monster->bMoving = true;
        // This scales a duration, so smaller means faster. A bonus of 40 gives 0.8, and a grade 2
        // monster then needs 3 times 0.8, or 2.4 seconds, for its walk.
        const float speed = 1.0f - 0.5f * static_cast<float>(TreasureBonus("MAN_MONSTER_SPEED")) / 100.0f;
        auto cleared = eng::CallFunc::create([this, keep] { SetMonsterDamageAniFalse(keep); });
        auto moved = eng::CallFunc::create([this, keep] { SetMosterMoveDone(keep); });
        eng::RefPtr<eng::Sequence> recoil;
        if (m_bSummonGameHere) {
            recoil = eng::Sequence::create(eng::DelayTime::create(0.1f), cleared,
                                           eng::MoveTo::create(speed, GetZombieRandomPosition()), moved);
        } else {
            // A message game pushes monsters back twice as far, 30 to 50 points at grade 2. The
            // step forward that follows is 25 points for that grade.
            const int far = m_bMsgGame ? Random(static_cast<int>(std::floor(-100.0 / grade)),
                                                static_cast<int>(std::floor(-60.0 / grade)))
                                       : back;
            recoil = eng::Sequence::create(
                eng::JumpBy::create(0.2f, eng::Vec2(static_cast<float>(far), 0), 2, 1), cleared,
                eng::MoveBy::create(0.5f, eng::Vec2(std::floor(50.0f / grade), 0)),
                eng::MoveTo::create((grade + 1) * speed, GetZombieRandomPosition()), moved);
        }
        recoil->setTag(kActionMonsterMove);
        sprite->runAction(recoil);
    }
    sprite->runAction(TintFlash());
}

// ---------------------------------------------------------------------------
// Gold

void Game::FlyCoin(eng::Node* from, float delay, bool quick) {
    GameLogicData* data = LogicData();
    StatData* stat = StatManager::getInstance()->GetStatData();
    const int goldPer = data != nullptr ? data->nGoldPer : 1;
    // The gold is booked at once and the coin is just for show. Stopping the animation loses no
    // money, it merely leaves out the refresh by UpdateGold.
    if (stat != nullptr) stat->nGold = AddCapped(stat->nGold, goldPer);

    auto coin = KestuCommon::GetSprite(StatManager::GetCoinPicture(goldPer));
    coin->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    const eng::Size& size = from->getContentSize();
    // The coin belongs to the scene and not to the dying sprite, so it outlives it. The sprite's
    // centre therefore goes through world coordinates into the scene's own.
    coin->setPosition(convertToNodeSpace(from->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2))));
    coin->setOpacity(0);
    // Without a delay the first entry is null instead of a wait. The shown total is refreshed when
    // the coin arrives: after 1.0 second normally, after 0.7 plus the delay when quick.
    coin->runAction(eng::Sequence::create(
        delay > 0 ? eng::RefPtr<eng::FiniteTimeAction>(eng::DelayTime::create(delay)) : nullptr,
        eng::FadeIn::create(quick ? 0.2f : 0.3f), eng::JumpBy::create(quick ? 0.3f : 0.4f, eng::Vec2(0, 5), 30, 2),
        eng::EaseOut::create(eng::MoveTo::create(quick ? 0.2f : 0.3f, eng::Vec2(113, 333)), 2.0f),
        eng::CallFunc::create([this] { UpdateGold(); }), eng::FadeOut::create(quick ? 0.15f : 0.2f),
        eng::RemoveSelf::create()));
    addChild(coin, 6000);
}

void Game::IncreaseGold(eng::Node* from) {
    // The death sequences of both zombies and monsters call this. The node just marks where the
    // coin starts; the amount does not depend on it.
    if (from == nullptr) return;
    const GameHelperData* helperData = GameHelper::getInstance()->GetGameHelperData();
    if (helperData != nullptr && helperData->bSR) {
        // The share reward: every death pays twice.
        FlyCoin(from, 0.2f, true);
        FlyCoin(from, 0, true);
    } else {
        FlyCoin(from, 0, false);
    }
}

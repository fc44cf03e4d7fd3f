// Zombies: the five kinds of wave, their strength, walks, deaths and the
// stage's progress marker.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "game/battle/battle_parts.h"
#include "game/battle/game.h"
#include "game/common/capped.h"
#include "game/common/kestu_common.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/quest_manager.h"
#include "game/economy/stat_manager.h"
#include "game/economy/treasure_manager.h"
#include "game/online/game_service_ids.h"
#include "game/persistence/data_interface.h"
#include "game/ui/game_helper.h"

using namespace battle;

namespace {

// Base height of the run game's column: FirstWalkNormal adds 60 for each place in the wave, so a
// column of three stands at 371, 431 and 491.
constexpr float kRunRoadLow = 371.0f;
constexpr int kReviewNudgeKills = 800;
// Tested with >= together with bFirstRank, so a total that passes 1000 outside the normal game
// still brings the guide at the next kill in it.
constexpr int kRankTutorialKills = 1000;


// A zombie's usual entry: just right of the screen, somewhere on the road.
// Every pair of draws in this file is taken one by one, y before x: the order of
// a call's arguments is each compiler's own, and seeded games must not depend on it.
eng::Vec2 StartPosition() {
    const int w = static_cast<int>(VisibleWidth());
    const float y = RandomF(391, 513);
    const float x = RandomF(w, w + 100);
    return eng::Vec2(x, y);
}

eng::RefPtr<eng::Label> LevelLabel(const std::string& text, float size, const eng::Color3B& color,
                                   const eng::Color4B& outline) {
    auto label = KestuCommon::LabelSystemOrTTF(text, KestuCommon::GetFontForNumber(), KestuCommon::GetFontSize(size),
                                               eng::Size::ZERO, eng::TextHAlignment::CENTER,
                                               eng::TextVAlignment::CENTER);
    label->setTextColor(eng::Color4B(color));
    label->enableOutline(outline, 1);
    return label;
}

// A label over the zombie's HP bar (the bar is the sprite's child with tag 33).
void PutAboveHpBar(eng::Node* sprite, eng::RefPtr<eng::Label> label) {
    // The label becomes a child of the sprite, so it moves with the zombie and its place is in the
    // sprite's own coordinates. The bar must already hang on the sprite, which AddZombie sees to;
    // without one the label sits on the sprite's top edge.
    const eng::Node* bar = sprite->getChildByTag(kTagHpBar);
    const float top = bar != nullptr ? bar->getPositionY() + bar->getContentSize().height : sprite->getContentSize().height;
    label->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_BOTTOM);
    label->setPosition(sprite->getContentSize().width / 2, top + 1);
    sprite->addChild(label);
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared pieces

bool Game::IsNormalPlay() const {
    // Narrower than IsNormalGame: the message game is ruled out too. Boss rank labels and the
    // progress marker depend on this test, while StageValue asks the manager alone.
    return !m_bMsgGame && GameLogicManager::getInstance()->IsNormalGame();
}

// The number that strengths outside the raid and the run game are mostly built on: the saved stage
// in the normal game (1 when there is no data), the mode's level otherwise. At 30 a plain dog gets
// 90 attack, 30 defence and 90 HP.
int Game::StageValue() const {
    if (GameLogicManager::getInstance()->IsNormalGame()) {
        const GameLogicData* data = LogicData();
        return data != nullptr ? data->nStage : 1;
    }
    return m_nModeLevel;
}

// With no summoner in the scene this gives a point left of the screen, so zombies sent to the
// summoner walk out past the left edge.
eng::Vec2 Game::SummonerPoint() const {
    if (m_pSummon != nullptr) return m_pSummon->getPosition();
    return eng::Vec2(-100.0f, 450.0f);
}

// Gives the still picture a zombie starts with. The names must agree with the prefixes in
// AddZombie, or the sprite would change its look as soon as its frames run. The bottom left anchor
// makes a zombie's position the corner at its feet.
eng::RefPtr<eng::Sprite> Game::MakeZombieSprite(int number, ZOMBIE_TYPE kind) {
    const std::string n = std::to_string(number);
    std::string picture;
    switch (kind) {
        case ZOMBIE_TYPE_DOG: picture = "Jombie_Dog0" + n + "_1.png"; break;
        case ZOMBIE_TYPE_FLOWER: picture = "Flower_jombie0" + n + "_01.png"; break;
        case ZOMBIE_TYPE_BOSS:
            if (GameLogicManager::getInstance()->IsRaidGame()) {
                picture = "Raid" + n + "_1_go.png";
            } else if (m_bMsgGame) {
                // Starts on picture 2 because this boss's loop in StartZombieFrames runs over 2
                // and 3.
                picture = "Monster_Big_0" + n + "_2.png";
            } else {
                picture = "zombie" + n + "B_01.png";
            }
            break;
        default: picture = "zombie" + n + "_01.png"; break;
    }
    auto sprite = KestuCommon::GetSprite(picture);
    sprite->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    return sprite;
}

// Builds a zombie at full HP with its sprite and HP bar, puts the sprite in the scene and the item
// in m_arZombie. The plain pointer it returns stays valid because the list holds a reference. It
// starts neither frames nor a walk: the wave methods do that next.
ZombieItem* Game::AddZombie(ZOMBIE_TYPE kind, int picture, double atk, double def, double hp, const eng::Vec2& at) {
    auto zombie = ZombieItem::create();
    zombie->nPicNum = picture;
    zombie->nType = kind;
    zombie->nAtk = atk;
    zombie->nDef = def;
    zombie->nMaxHP = hp;
    zombie->nHP = hp;

    // A frame's file name is this prefix, the frame's number and a suffix: "zombie7_0", 1 and
    // ".png" give zombie7_01.png, while a raid boss's "Raid4_", 1 and "_go.png" give
    // Raid4_1_go.png.
    const std::string n = std::to_string(picture);
    const bool raid = GameLogicManager::getInstance()->IsRaidGame();
    switch (kind) {
        case ZOMBIE_TYPE_DOG: zombie->strPicPrefix = "Jombie_Dog0" + n + "_"; break;
        case ZOMBIE_TYPE_FLOWER: zombie->strPicPrefix = "Flower_jombie0" + n + "_0"; break;
        case ZOMBIE_TYPE_BOSS:
            zombie->strPicPrefix = raid ? "Raid" + n + "_" : m_bMsgGame ? "Monster_Big_0" + n + "_" : "zombie" + n + "B_0";
            break;
        default: zombie->strPicPrefix = "zombie" + n + "_0"; break;
    }

    zombie->pSprite = MakeZombieSprite(picture, kind);
    eng::Sprite* sprite = zombie->pSprite;
    // A flower grows from nothing to full size, and scaling works around the anchor: from the
    // middle of its foot it rises out of the ground in place.
    if (kind == ZOMBIE_TYPE_FLOWER) sprite->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_BOTTOM);
    sprite->setPosition(at);

    auto bg = KestuCommon::GetSprite("zombie_hp_bg.png");
    auto fill = KestuCommon::GetSprite("zombie_hp_bar.png");
    const eng::Size& size = sprite->getContentSize();
    const eng::Size& b = bg->getContentSize();
    float barY = size.height;                                      // on its head
    if (kind == ZOMBIE_TYPE_BOSS && raid) barY = size.height - b.height;  // inside its top
    if (kind == ZOMBIE_TYPE_BOSS && m_bMsgGame) barY = -b.height;          // below its feet
    bg->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    bg->setPosition(size.width / 2 - b.width / 2, barY);
    bg->setOpacity(0);
    // The left end is the anchor, so scaling the fill sideways would leave that end where it is.
    // The x centres it in its frame: a fill of 36 in a frame of 40 starts at 20 - 18 = 2.
    fill->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_LEFT);
    fill->setPosition(b.width / 2 - fill->getContentSize().width / 2, b.height / 2);
    fill->setOpacity(0);
    bg->addChild(fill, 0, kTagHpFill);
    sprite->addChild(bg, 0, kTagHpBar);

    // The depth comes from the height given here. Whoever moves the sprite afterwards must call
    // SetDepth again, as the flower and boss waves do.
    addChild(zombie->pSprite, Depth(at.y));
    m_arZombie.pushBack(zombie);
    return zombie.get();
}

// Runs the zombie's picture loop without end, beside its walk. The loop does not carry the walk's
// tag, so stopping a walk by tag leaves the pictures moving.
void Game::StartZombieFrames(ZombieItem* zombie) {
    const std::string& prefix = zombie->strPicPrefix;
    std::vector<std::string> frames;
    float seconds = 0.1f;
    auto add = [&](int from, int to, const char* suffix) {
        for (int k = from; k <= to; ++k) frames.push_back(prefix + std::to_string(k) + suffix);
    };
    switch (zombie->nType) {
        // Dogs 1 and 2 have two frames, the other dogs three.
        case ZOMBIE_TYPE_DOG: add(1, zombie->nPicNum <= 2 ? 2 : 3, ".png"); break;
        case ZOMBIE_TYPE_FLOWER:
            add(1, 2, ".png");
            seconds = 0.3f;
            break;
        case ZOMBIE_TYPE_BOSS:
            if (GameLogicManager::getInstance()->IsRaidGame()) {
                add(1, 3, "_go.png");
            } else if (m_bMsgGame) {
                add(2, 3, ".png");
            } else {
                add(1, 3, ".png");
            }
            break;
        default: add(1, 3, ".png"); break;
    }
    auto loop = eng::RepeatForever::create(eng::Animate::create(eng::Animation::create(frames, seconds)));
    // A boss's loop gets a tag of its own, so it can be found apart from the walk.
    if (zombie->nType == ZOMBIE_TYPE_BOSS) loop->setTag(kActionBossFrames);
    zombie->pSprite->runAction(loop);
}

// Starts a walk that ends in ZombieMoveDone. The callback holds a reference, so the item outlives
// its removal from the list while the action exists. A walk that is stopped halfway does not reach
// the callback, so bWalking stays true. A walk already running is not stopped here.
void Game::RunZombieWalk(ZombieItem* zombie, eng::RefPtr<eng::FiniteTimeAction> walk) {
    eng::RefPtr<ZombieItem> keep(zombie);
    auto seq = eng::Sequence::create(walk, eng::CallFunc::create([this, keep] { ZombieMoveDone(keep); }));
    seq->setTag(kActionZombieWalk);
    zombie->bWalking = true;
    zombie->pSprite->runAction(seq);
}

// ---------------------------------------------------------------------------
// Waves

void Game::FirstWalkNormal(ZombieItem* zombie, bool elite, bool column, int index) {
    // With the anchor at the bottom left, an end at x = -width puts the whole sprite just past the
    // left edge: a zombie 60 wide ends between -60 and 0.
    eng::Sprite* sprite = zombie->pSprite;
    const float width = sprite->getContentSize().width;
    if (!m_bRunGameHere) {
        const eng::Vec2 summoner = SummonerPoint();
        eng::Vec2 target = summoner;
        // A third of the zombies each go for the summoner, for the man, or straight along their
        // own row to the summoner's x. With no man, the second kind goes for the summoner too. The
        // targets are fixed now; the walk does not follow a figure that moves later.
        switch (Random(1, 3)) {
            case 2:
                if (m_pMan != nullptr) target = m_pMan->getPosition();
                break;
            case 3: target = eng::Vec2(summoner.x, sprite->getPositionY()); break;
            default: break;
        }
        // Elites get 2 to 3 seconds for the same way, so they are faster than the usual 3 to 4.
        const float seconds = elite ? RandomF(2, 3) : RandomF(3, 4);
        RunZombieWalk(zombie, eng::MoveTo::create(seconds, target));
        return;
    }

    const float manY = m_pMan != nullptr ? m_pMan->getPositionY() : 450.0f;
    if (column) {
        // A wall of zombies that charges the man.
        sprite->setPosition(VisibleWidth(), kRunRoadLow + 60.0f * static_cast<float>(index));
        // Read after the column's place is set, so that the charge stays level on the zombie's new
        // row.
        const float y = sprite->getPositionY();
        // The wall first creeps 70 to the left in one second, then crosses the rest of the screen
        // in another, starting slowly and gaining speed.
        RunZombieWalk(zombie, eng::Sequence::create(eng::MoveBy::create(1.0f, eng::Vec2(-70, 0)),
                                                    eng::EaseIn::create(eng::MoveTo::create(1.0f, eng::Vec2(-width, y)), 2.0f)));
        return;
    }
    // Four ways across: 1 jumps, 2 slants to a random height, 3 keeps its row, 4 heads for the
    // height the man has now.
    const int run = Random(1, 4);
    // Replaces the height from StartPosition. The jumper starts at 450 or lower, as its arc adds
    // up to 65: it stays below 515, near the road's upper end.
    sprite->setPositionY(run == 1 ? RandomF(371, 450) : RandomF(371, 512));
    const float seconds = RandomF(5, 6);
    const float y = sprite->getPositionY();
    eng::RefPtr<eng::FiniteTimeAction> walk;
    switch (run) {
        case 1: {
            const float landY = RandomF(160, 405);
            walk = eng::JumpTo::create(seconds, eng::Vec2(-100, landY), RandomF(41, 65), 1);
            break;
        }
        case 2: walk = eng::MoveTo::create(seconds, eng::Vec2(-width, RandomF(371, 512))); break;
        case 3: walk = eng::MoveTo::create(seconds, eng::Vec2(-width, y)); break;
        default: walk = eng::MoveTo::create(seconds, eng::Vec2(-width, manY)); break;
    }
    RunZombieWalk(zombie, walk);
}

void Game::MakeZombieNormal(bool elite) {
    GameLogicManager* logic = GameLogicManager::getInstance();
    GameLogicData* data = LogicData();
    // Drawn on each call, though only elites use it: one picture for the whole wave. Drawing it
    // only for elites would shift the later draws of a seeded game.
    const int eliteNumber = Random(1, 18);
    const int s = StageValue();
    const int level = m_nModeLevel;

    int size;
    if (m_bRunGameHere) {
        // Each fifth level is a column of three; the other waves grow with the level. Level 55
        // sends 3, level 56 sends 2 or 3.
        if (level % 5 == 0) size = 3;
        else if (level <= 50) size = Random(1, 2);
        else if (level <= 100) size = Random(2, 3);
        else if (level <= 150) size = Random(3, 4);
        else if (level <= 200) size = Random(4, 5);
        else size = Random(4, 6);
    } else if (s <= 10) {
        size = Random(2, 3);
    } else if (s <= 30) {
        size = Random(3, 4);
    } else if (s <= 60) {
        size = Random(3, 5);
    } else if (s <= 90) {
        size = Random(4, 5);
    } else {
        size = Random(4, 6);
    }

    if (!elite) {
        // Progress here counts zombies sent out, not killed, and stops at the goal: 48 of 50 plus
        // a wave of 4 gives 50. It must be raised before PathUpdate, which reads it. Elites add
        // nothing.
        if (data != nullptr)
            data->nStageZombieNum = std::min(data->nStageZombieNum + size, logic->GetGoalStageZombieNum());
        PathUpdate();
    } else {
        PlayZombieSound();
        // Stage 26 would send 3 or 4 zombies, so its elites come 6 or 8 strong.
        size *= 2;
    }
    const bool raid = logic->IsRaidGame();
    // The raid draws its own size, whatever was worked out above.
    if (raid) size = Random(4, 5);

    // The run game's stronger zombie: its level and place in the wave.
    int special = 0;
    int specialLevel = 1;
    if (m_bRunGameHere) {
        // At most half the stage value: 25 allows levels 1 to 12. The inner max turns 1 into 2 so
        // that the half is still 1 and the range is not empty.
        specialLevel = Random(1, std::max(1, std::max(s, 2) / 2));
        // A place from 1 to 3. A column has three zombies, so one of them is sure to be the
        // special one; a smaller wave may have no such place and then goes without.
        special = Random(1, 3);
    }
    // Column and multiplied waves exclude each other: level 10 is a column, level 12 is
    // multiplied, level 13 is neither.
    const bool column = m_bRunGameHere && level % 5 == 0;
    const bool multiplied = m_bRunGameHere && level % 2 == 0 && level % 5 != 0;

    for (int i = 1; i <= size; ++i) {
        int picture;
        if (elite) picture = eliteNumber;
        else if (m_bRunGameHere || raid) picture = Random(1, 18);
        else picture = logic->StageZombiePick();

        // Stage strength first, replaced below for the raid and the run game. Stage 30 gives 60
        // attack, 60 defence and 120 HP.
        double atk = 2.0 * s, def = 2.0 * s, hp = 4.0 * s;
        int shownLevel = level;
        bool loud = false;
        if (raid) {
            atk = def = 30.0 * level;
            hp = 60.0 * level;
        } else if (m_bRunGameHere) {
            atk = def = 2.0 * level;
            hp = 5.0 * level;
            if (i == special && column) {
                // In a column the special zombie has its own lower level, which makes it the gap
                // in the wall; its label shows that level.
                atk = def = 2.0 * specialLevel;
                hp = 5.0 * specialLevel;
                shownLevel = specialLevel;
                loud = true;
            } else if (i == special && multiplied) {
                // One factor for all three values and the label: at level 4 a factor of 15 makes
                // 8, 8 and 20 into 120, 120 and 300, shown as Lv.60.
                const int m = Random(10, 20);
                atk *= m;
                def *= m;
                hp *= m;
                shownLevel = level * m;
                loud = true;
            }
        }

        ZombieItem* zombie = AddZombie(ZOMBIE_TYPE_NORMAL, picture, atk, def, hp, StartPosition());
        if (m_bRunGameHere) {
            if (loud) PlayZombieSound();
            // Green while two blows still leave the man standing.
            const double hurt = std::max(0.0, atk - StatValue(STAT_TYPE_MAN_DEF));
            const StatItem* manHp = StatManager::getInstance()->GetStatItem(STAT_TYPE_MAN_HP);
            // The test is strict: a blow of 20 is green with 41 HP but red with 40. If the man's
            // HP cannot be read, the label is red.
            const bool safe = manHp != nullptr && 2 * hurt < manHp->nNowVal;
            PutAboveHpBar(zombie->pSprite,
                          LevelLabel("Lv." + std::to_string(shownLevel), 12,
                                     safe ? eng::Color3B(230, 250, 230) : eng::Color3B(250, 200, 200),
                                     safe ? eng::Color4B::BLACK : eng::Color4B(255, 0, 0, 255)));
        }
        StartZombieFrames(zombie);
        FirstWalkNormal(zombie, elite, column, i - 1);
        // Has to follow FirstWalkNormal, which gives run game zombies a new height.
        SetDepth(zombie->pSprite);
    }
    // The run game climbs one level per wave. Raised only here, so the whole wave above was built
    // on one level.
    if (m_bRunGameHere) m_nModeLevel = AddCapped(m_nModeLevel, 1);
}

void Game::MakeZombieDog() {
    PlayDogSound();
    const bool raid = GameLogicManager::getInstance()->IsRaidGame();
    const int s = StageValue();
    const int level = m_nModeLevel;
    const int size = m_bSummonGameHere ? Random(10, 15) : Random(10, 12);
    const float w = VisibleWidth();

    for (int i = 1; i <= size; ++i) {
        const int picture = Random(1, 4);
        // The raid and the summon game change this below: raid level 2 gives 90 attack, 30 defence
        // and 90 HP, and the summon game only raises HP from three to four times the value.
        double atk = 3.0 * s, def = s, hp = 3.0 * s;
        if (raid) {
            def = 15.0 * level;
            atk = hp = 45.0 * level;
        } else if (m_bSummonGameHere) {
            hp = 4.0 * s;
        }
        ZombieItem* zombie = AddZombie(ZOMBIE_TYPE_DOG, picture, atk, def, hp, StartPosition());
        eng::Sprite* sprite = zombie->pSprite;
        // Labels the first dog and the eleventh: a wave of 10 shows the level once, one of 11 to
        // 15 twice.
        if (m_bSummonGameHere && i % 10 == 1)
            PutAboveHpBar(sprite, LevelLabel("Lv." + std::to_string(level), 11, eng::Color3B(230, 250, 230),
                                             eng::Color4B::BLACK));
        StartZombieFrames(zombie);

        const float y = sprite->getPositionY();
        // Each dog bursts in and slows down two of its widths short of the right edge, then begins
        // its real run.
        auto dash = eng::EaseOut::create(
            eng::MoveTo::create(RandomF(1, 2), eng::Vec2(w - 2 * sprite->getContentSize().width, y)), 2.0f);
        eng::RefPtr<eng::FiniteTimeAction> run;
        if (m_bSummonGameHere) {
            // A move by distance from where the dash ended: from w minus two widths it ends beyond
            // -200, off the screen, where ZombieMoveDone takes the dog away. The small sideways
            // drift spreads the pack.
            run = eng::MoveBy::create(4.0f, eng::Vec2(-w - 200, RandomF(-30, 30)));
        } else {
            const eng::Vec2 summoner = SummonerPoint();
            eng::Vec2 target = summoner;
            // These dogs all run to the summoner's x; only the row differs: the summoner's, the
            // man's or their own.
            switch (Random(1, 3)) {
                case 2:
                    if (m_pMan != nullptr) target.y = m_pMan->getPositionY();
                    break;
                case 3: target.y = y; break;
                default: break;
            }
            run = eng::MoveTo::create(1.5f, target);
        }
        RunZombieWalk(zombie, eng::Sequence::create(dash, run));
    }
    // The level rises after the wave is built, so the next wave is the first to use it.
    if (m_bSummonGameHere) m_nModeLevel = AddCapped(m_nModeLevel, 1);
}

void Game::MakeZombieFlower() {
    const bool raid = GameLogicManager::getInstance()->IsRaidGame();
    const int s = StageValue();
    // The raid keeps its flowers at all levels; elsewhere a stage such as 21 (21 % 5 = 1) takes
    // this way out before a flower is made.
    if (!raid && s % 5 == 1) {
        // S mod 20 is 1, 6, 11 or 16: elites instead.
        MakeZombieNormal(true);
        return;
    }
    const int level = m_nModeLevel;
    const int size = Random(5, 7);
    const int w = static_cast<int>(VisibleWidth());
    for (int i = 0; i < size; ++i) {
        const int picture = Random(1, 2);
        double atk = s, def = 2.0 * s, hp = 5.0 * s;
        if (raid) {
            atk = 15.0 * level;
            def = 30.0 * level;
            hp = 75.0 * level;
        }
        // Added at zero because the place depends on the sprite's width, known only once it
        // exists. The depth taken from that zero is put right by SetDepth below.
        ZombieItem* zombie = AddZombie(ZOMBIE_TYPE_FLOWER, picture, atk, def, hp, eng::Vec2::ZERO);
        eng::Sprite* flower = zombie->pSprite;
        const int width = static_cast<int>(flower->getContentSize().width);
        const float y = RandomF(391, 513);
        // The flower is placed by its middle: on a screen of 480 a flower 60 wide stands between
        // 220 and 415.
        const float x = RandomF(220, w - width - 5);
        flower->setPosition(x, y);
        SetDepth(flower);
        // Flowers get frames but no walk: they stay where they come up.
        StartZombieFrames(zombie);
        flower->setOpacity(0);
        flower->setScale(0.0f);

        // It rises out of a puff of sand.
        auto sand = KestuCommon::GetSprite("Sand_1.png");
        sand->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
        // The sand is placed by its left corner and the flower by its middle, hence the half width
        // taken off.
        sand->setPosition(flower->getPositionX() - flower->getContentSize().width / 2 - 2.7f,
                          flower->getPositionY() - 9);
        sand->setOpacity(0);
        sand->runAction(eng::RepeatForever::create(
            eng::Animate::create(eng::Animation::create({"Sand_1.png", "Sand_2.png"}, 0.1f))));
        // One draw shared by both: sand and flower wait equally long, then appear in the same
        // tenth of a second. The sand is gone 0.4 seconds after the wait, and removing it also
        // ends its endless frame loop.
        const float delay = RandomF(0, 2);
        sand->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::FadeIn::create(0.1f),
                                              eng::DelayTime::create(0.1f), eng::FadeOut::create(0.2f),
                                              eng::RemoveSelf::create()));
        // Twenty below the flower's own depth, so the puff is drawn behind it.
        addChild(sand, Depth(flower->getPositionY()) - 20);
        flower->runAction(eng::Sequence::create(
            eng::DelayTime::create(delay),
            eng::Spawn::create(eng::FadeIn::create(0.1f), eng::ScaleTo::create(0.1f, 1.0f))));
    }
}

void Game::MakeZombieBoss() {
    PlayZombieSound();
    const bool raid = GameLogicManager::getInstance()->IsRaidGame();
    const int s = StageValue();
    const int level = m_nModeLevel;
    // One more boss is possible for each ten stages, up to five: stage 9 sends 1, stage 35 sends 1
    // to 3, stage 70 sends 1 to 5.
    const int count = (raid || m_bMsgGame) ? 1 : Random(1, std::clamp(s / 10, 1, 5));
    for (int i = 0; i < count; ++i) {
        int picture;
        double atk, def, hp;
        if (raid) {
            // Goes round ten pictures: level 9 shows 10, level 10 shows 1.
            picture = level % 10 + 1;
            atk = 100.0 * level;
            def = 40.0 * level;
            hp = 600.0 * level;
        } else if (m_bMsgGame) {
            picture = m_nMsgNum;
            // Strength grows with the square of the number: 3 gives 90 attack, 360 defence and
            // 18000 HP. The cast comes first, so the product is formed as a double.
            const double m2 = static_cast<double>(m_nMsgNum) * m_nMsgNum;
            atk = 10 * m2;
            def = 40 * m2;
            hp = 2000 * m2;
        } else {
            // The first boss belongs to the stage, going round twelve pictures (stage 24 shows 1);
            // those that come with it are random.
            picture = i == 0 ? s % 12 + 1 : Random(1, 12);
            atk = 10.0 * s;
            def = 4.0 * s;
            hp = 20.0 * s;
        }
        ZombieItem* zombie = AddZombie(ZOMBIE_TYPE_BOSS, picture, atk, def, hp, eng::Vec2::ZERO);
        eng::Sprite* sprite = zombie->pSprite;
        if (raid) {
            const int w = static_cast<int>(VisibleWidth());
            const float y = RandomF(391, 420);
            const float x = RandomF(w, w + static_cast<int>(sprite->getContentSize().width));
            sprite->setPosition(x, y);
        } else {
            sprite->setPosition(StartPosition());
        }
        SetDepth(sprite);

        if (IsNormalPlay()) {
            // The rank counts down as stages go up: stage 1 is 1000, stage 1000 is 1. From 1001 it
            // counts up instead, starting at Z_Lv.1.
            const std::string rank = s >= 1001 ? "Z_Lv." + std::to_string(s - 1000)
                                               : KestuCommon::FormatText(Text("zrank"), std::to_string(1001 - s));
            auto label = KestuCommon::LabelSystemOrTTF(rank, KestuCommon::GetFont(), KestuCommon::GetFontSize(13),
                                                       eng::Size::ZERO, eng::TextHAlignment::CENTER,
                                                       eng::TextVAlignment::CENTER);
            label->setTextColor(eng::Color4B(230, 250, 230, 255));
            label->enableOutline(eng::Color4B::BLACK, 1);
            PutAboveHpBar(sprite, label);
        }
        StartZombieFrames(zombie);

        const eng::Vec2 summoner = SummonerPoint();
        if (raid) {
            // A raid boss takes about twice as long to arrive as the others.
            RunZombieWalk(zombie, eng::MoveTo::create(RandomF(12, 14), summoner));
        } else if (m_bMsgGame) {
            const float first = RandomF(2, 4);
            // The message boss first comes to a fixed spot on the road, then turns to the
            // summoner.
            RunZombieWalk(zombie, eng::Sequence::create(eng::MoveTo::create(first, eng::Vec2(235, 380)),
                                                        eng::MoveTo::create(RandomF(5, 7), summoner)));
        } else {
            RunZombieWalk(zombie, eng::MoveTo::create(RandomF(5, 7), summoner));
        }
    }
}

// ---------------------------------------------------------------------------
// Walking, leaving, dying

void Game::ZombieWalkAgain(ZombieItem* zombie) {
    // Sends a zombie on its next walk. The time is fixed whatever the distance, so one close to
    // its goal moves slowly. Bosses are tested first and go for the summoner in each mode.
    if (zombie == nullptr || !zombie->pSprite) return;
    eng::RefPtr<eng::FiniteTimeAction> walk;
    if (zombie->nType == ZOMBIE_TYPE_BOSS) {
        walk = eng::MoveTo::create(4.0f, SummonerPoint());
    } else if (m_bSummonGameHere) {
        // Measured from where the zombie stands: from any place on the screen it ends at -200 or
        // further left, so the walk leaves the field.
        walk = eng::MoveBy::create(4.0f, eng::Vec2(-200 - VisibleWidth(), 0));
    } else {
        walk = eng::MoveTo::create(2.0f, SummonerPoint());
    }
    RunZombieWalk(zombie, walk);
}

void Game::ZombieMoveDone(ZombieItem* zombie) {
    if (zombie == nullptr) return;
    // Elsewhere the end of a walk is an arrival: the zombie stays in the list and is only marked
    // as standing.
    if (!m_bRunGameHere && !m_bSummonGameHere) {
        zombie->bWalking = false;
        return;
    }
    // It has left the field: gone, and no kill.
    eng::RefPtr<ZombieItem> keep(zombie);
    if (zombie->pSprite) {
        zombie->pSprite->stopAllActionsByTag(kActionZombieWalk);
        zombie->pSprite->removeFromParent();
    }
    m_arZombie.eraseObject(zombie);
}

// Books a kill and takes the zombie out. bDie must be set beforehand and is not cleared here, so
// the callers must see that one death calls this once; KillFieldZombies does it by skipping those
// already marked.
void Game::DieZombie(ZombieItem* zombie) {
    if (zombie == nullptr || !zombie->bDie) return;
    eng::RefPtr<ZombieItem> keep(zombie);
    GameLogicManager* logic = GameLogicManager::getInstance();
    GameHelper* helper = GameHelper::getInstance();
    StatManager* stats = StatManager::getInstance();
    StatData* stat = stats->GetStatData();
    if (stat != nullptr) {
        stat->nDestroyZ = AddCapped(stat->nDestroyZ, 1.0);
        stats->CheckOpenMonster();
        const long long kills = static_cast<long long>(stat->nDestroyZ);
        if (kills % 100 == 0) helper->RecordScore(std::to_string(kills), GameServiceIds::Get().leaderboardKills);
        GameHelperData* helperData = helper->GetGameHelperData();
        if (kills >= kRankTutorialKills && logic->IsNormalGame() && helperData != nullptr && !helperData->bFirstRank) {
            // Set before the window opens, so the guide comes once.
            helperData->bFirstRank = true;
            ShowTuto(Text("tuto_rank"), TALK_TYPE_TREASURE, true);
        }
        if (kills >= kReviewNudgeKills) helper->ReviewNudgePopup(this);
    }
    UpdateZombieCnt();
    if (zombie->pSprite) {
        zombie->pSprite->stopAllActionsByTag(kActionZombieWalk);
        zombie->pSprite->removeFromParent();
    }
    m_arZombie.eraseObject(zombie);

    // A raid already lost (its end is under way) climbs no more.
    if (zombie->nType == ZOMBIE_TYPE_BOSS && logic->IsRaidGame() && !m_bStageOver) {
        // The raid climbs a level: the next boss comes at once.
        unschedule("OneSecRoop");
        // Has to come before MakeZombieBoss, which takes picture and strength from the level:
        // going from 3 to 4 brings picture 5 with 2400 HP.
        m_nModeLevel = AddCapped(m_nModeLevel, 1);
        const std::string now = KestuCommon::FormatText(Text("raid_game_now"), std::to_string(m_nModeLevel));
        if (m_pScoreLabel != nullptr) m_pScoreLabel->setString(now);
        if (m_pStageLabel != nullptr) m_pStageLabel->setString(Text("best_score") + "\n" + now);
        // The others die through DieZombie later, but not being bosses they cannot raise the level
        // again.
        KillFieldZombies();
        TreasureManager::getInstance()->OpenTreasureForRaid();
        QuestManager::getInstance()->IncreaseQuestData(MISSION_TYPE_RAID_BOSS);
        MakeZombieBoss();
        helper->ToastPopup(this, KestuCommon::FormatText(Text("raid_game_level"), std::to_string(m_nModeLevel)), 1.5f);
        // The tick starts afresh once the new boss stands, so it does not run in the middle of the
        // change.
        schedule([this](float dt) { OneSecRoop(dt); }, 0.5f, "OneSecRoop");
        m_bStageOver = false;
    }
    if (m_bSummonGameHere) {
        m_nModeScore = AddCapped(m_nModeScore, 1);
        QuestManager::getInstance()->IncreaseQuestData(MISSION_TYPE_SUMMON_GAME_KILL);
        if (m_pScoreLabel != nullptr) m_pScoreLabel->setString(std::to_string(m_nModeScore));
        const GameLogicData* data = logic->GetGameLogicData();
        // Only for show: the higher of the saved best and the running score. The saved value is
        // not written here.
        const int best = std::max(data != nullptr ? data->nBestRun2 : 0, m_nModeScore);
        if (m_pStageLabel != nullptr) m_pStageLabel->setString(Text("best_score") + "\n" + std::to_string(best));
    }
}

void Game::KillFieldZombies() {
    // Works on a copy, so the loop does not depend on the live list, from which DieZombie erases.
    const auto zombies = m_arZombie;
    for (const auto& zombie : zombies) {
        // Those already dying finish their own death (and pay only once).
        if (zombie->nType == ZOMBIE_TYPE_BOSS || zombie->bDie || !zombie->pSprite) continue;
        eng::Sprite* sprite = zombie->pSprite;
        // Ends the walk too, so ZombieMoveDone cannot take the zombie away before its death is
        // counted.
        sprite->stopAllActions();
        // DieZombie refuses a zombie without this mark, and another sweep skips one that has it.
        zombie->bDie = true;
        zombie->nHP = 0;
        eng::RefPtr<ZombieItem> keep(zombie);
        // A hop of 0.4 seconds, then a fade of 0.5 with the gold paid as it begins, then the kill.
        // Until then the zombie is still in the list, marked as dying.
        sprite->runAction(eng::Sequence::create(
            eng::JumpBy::create(0.4f, eng::Vec2(RandomF(20, 50), 0), 2, 1),
            eng::Spawn::create(eng::FadeOut::create(0.5f), eng::CallFuncN::create([this](eng::Node* n) { IncreaseGold(n); })),
            eng::CallFunc::create([this, keep] { DieZombie(keep); })));
    }
}

void Game::PathUpdate() {
    if (!IsNormalPlay() || m_pPathSpot == nullptr) return;
    GameLogicManager* logic = GameLogicManager::getInstance();
    const GameLogicData* data = logic->GetGameLogicData();
    const int goal = logic->GetGoalStageZombieNum();
    // A goal of zero or missing data counts as no progress, which also avoids dividing by zero.
    const double done = data != nullptr && goal > 0 ? static_cast<double>(data->nStageZombieNum) / goal : 0.0;
    // The marker runs from -7 to 115: 25 of 50 gives 122 * 0.5 - 7 = 54. Progress above the goal
    // stays at the end.
    const float x = static_cast<float>(122.0 * std::min(1.0, done) - 7.0);
    m_pPathSpot->runAction(eng::MoveTo::create(0.5f, eng::Vec2(x, m_pPathSpot->getPositionY())));
}

eng::Vec2 Game::GetZombieRandomPosition() {
    // The spare point is drawn even when a zombie's place is used in the end, so each call takes
    // the same number of draws.
    const float y = RandomF(391, 513);
    const float x = RandomF(197, 370);
    eng::Vec2 point(x, y);
    const int index = Random(0, static_cast<int>(m_arZombie.size()) - 1);
    const ZombieItem* zombie = m_arZombie.at(static_cast<size_t>(index));
    if (zombie == nullptr || zombie->bDie || !zombie->pSprite) return point;

    const float visibleWidth = VisibleWidth();
    point = zombie->pSprite->getPosition();
    if (m_bSummonGameHere) {
        // Aims 120 ahead of the zombie, as these run to the left. For one on the screen the point
        // stops at 197, the left end of the random range: a zombie at 250 gives 130, raised to
        // 197.
        point.x -= 120.0f;
        if (zombie->pSprite->getPositionX() <= visibleWidth) point.x = std::max(point.x, 197.0f);
    } else if (point.x > visibleWidth) {
        // One still outside is met on its way in: on a screen of 480, 520 becomes 400. One on the
        // screen is taken where it stands.
        point.x -= 120.0f;
    }
    return point;
}

void Game::PlayZombieSound() {
    KestuCommon* common = KestuCommon::getInstance();
    // Drawn by GetRandom, not by the Random of the waves: a Random here would put one more draw
    // among theirs.
    common->PlayEffect("zombie" + std::to_string(common->GetRandom(1, 4)) + ".mp3");
}

void Game::PlayDogSound() {
    KestuCommon* common = KestuCommon::getInstance();
    common->PlayEffect("dog" + std::to_string(common->GetRandom(1, 2)) + ".mp3");
}

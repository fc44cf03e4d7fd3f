// Touch input on the battle field: calling zombies, the heroes' skills and
// the man's walk.
#include <string>

#include "engine/core/action.h"
#include "game/battle/battle_parts.h"
#include "game/battle/game.h"
#include "game/common/kestu_common.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/stat_manager.h"
#include "game/persistence/game_helper_data.h"
#include "game/persistence/game_logic_data.h"
#include "game/ui/game_helper.h"

namespace {

// Taps above this line leave no mark (it would cover the top board).
constexpr float kTapMarkTop = 528.5f;
constexpr float kSummonGuideDelay = 3.0f;

int Random(int low, int high) { return KestuCommon::getInstance()->GetRandom(low, high); }

}  // namespace

// A touch that starts on the field ends a pause first, so when the finger lifts, onTouchEnded
// already acts on a running battle.
bool Game::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    if (touch != nullptr && touch->getLocation().y >= kFieldBottom && m_bPause) GameResume();
    return true;
}

void Game::onTouchMoved(eng::Touch* touch, eng::Event* event) {}

void Game::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    if (touch == nullptr) return;
    const eng::Vec2 point = touch->getLocation();
    // The area at and below kFieldBottom is left to the deck and its lists, and an open popup
    // blocks the field as well.
    if (GameHelper::getInstance()->bPopupOpen || point.y <= kFieldBottom) return;

    const bool onSummoner = m_pSummon != nullptr && TouchBox(m_pSummon).containsPoint(point);
    // The line is drawn when the lambda is called, so a tap that calls no zombie costs no random
    // number. "Ua!" stands in when the key has no text.
    const auto summonerLine = [] {
        return KestuCommon::GetStringFromKey("touch_summon" + std::to_string(Random(1, 2)), "Ua!");
    };
    if (m_bSummonGameHere) {
        // The man is not built in the summon game, so a tap beside the summoner has nothing to do.
        if (!onSummoner) return;
        MakeZombieDog();
        ShowMent(summonerLine(), TALK_TYPE_SUMMON);
        SummonFlower();
        return;
    }

    GameLogicManager* logic = GameLogicManager::getInstance();
    const bool normalGame = !m_bRunGameHere && !logic->IsRaidGame() && !m_bMsgGame;
    if (normalGame && onSummoner) {
        const GameLogicData* stage = logic->GetGameLogicData();
        // Once the stage's goal number is reached the tap is used up without a new zombie, and the
        // man does not walk to it either.
        if (stage != nullptr && stage->nStageZombieNum >= logic->GetGoalStageZombieNum()) return;
        MakeZombieNormal(false);
        // The front point is put back near the right side at a random height. UpdateContacts then
        // moves it to a zombie standing further left.
        m_ptFrontZombie = eng::Vec2(370.0f, static_cast<float>(Random(391, 513)));
        m_pSummon->removeChildByTag(battle::kTagSummonGuide);
        ShowMent(summonerLine(), TALK_TYPE_SUMMON);
        PlayZombieSound();
        SummonFlower();
        GameHelperData* guides = GameHelper::getInstance()->GetGameHelperData();
        if (guides != nullptr && guides->nSummonGuide == 1) {
            // Moving from 1 to 2 here makes the follow-up guide run once; later taps fail the test
            // above.
            guides->nSummonGuide = 2;
            scheduleOnce([this](float dt) { GuideSummon(dt); }, kSummonGuideDelay, "GuideSummon");
        }
        return;
    }

    if (!m_bRunGameHere) {
        // Both checks run: a tap where the heroes overlap can fire both skills.
        StatManager* stats = StatManager::getInstance();
        if (m_pMan != nullptr && TouchBox(m_pMan).containsPoint(point) && stats->IsManSkillOk()) UseManSkill();
        if (m_pWoman != nullptr && TouchBox(m_pWoman).containsPoint(point) && stats->IsWomanSkillOk()) UseWomanSkill();
    }

    // The skills above are tried before this check, so being down stops the walk but not a skill
    // tap.
    if (IsManDieMode() || m_bManDown) return;
    MoveManTo(point);
    if (point.y <= kTapMarkTop) TouchAni(point);
}

void Game::MoveManTo(const eng::Vec2& point) {
    if (m_pMan == nullptr) return;
    // The target is stored before the dash test, so MoveMan can still pick it up afterwards.
    m_ptDest = point;
    m_bDest = true;
    // A dash carries him its whole length; he walks to the tap once it is over.
    if (IsManDashing()) return;
    // Marks the walk as running so that MoveMan does not start a second one in the next frame.
    m_bManMoving = true;
    WalkManTo(point);
}

void Game::TouchAni(const eng::Vec2& point) {
    auto mark = KestuCommon::GetSprite("pick_01.png");
    mark->setPosition(point);
    mark->setOpacity(0);
    // The three pictures take 0.3 seconds and the fade sequence 0.35, so the mark plays through
    // before it removes itself.
    mark->runAction(eng::Animate::create(eng::Animation::create({"pick_01.png", "pick_02.png", "pick_03.png"}, 0.1f)));
    mark->runAction(eng::Sequence::create(eng::FadeIn::create(0.1f), eng::DelayTime::create(0.15f),
                                          eng::FadeOut::create(0.1f), eng::RemoveSelf::create()));
    mark->setName("tap_mark");
    addChild(mark, 1);
}

// The half-second tick: waves, quarter marks, the boss, the stage win, the
// message game's countdown, flower shots, guides and chatter.
#include <algorithm>
#include <string>

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "game/battle/battle_parts.h"
#include "game/battle/game.h"
#include "game/common/capped.h"
#include "game/common/kestu_common.h"
#include "game/common/whole_game.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/quest_manager.h"
#include "game/online/ad_manager.h"
#include "game/online/game_service_ids.h"
#include "game/persistence/data_interface.h"
#include "game/ui/game_helper.h"

using namespace battle;

namespace {

// The counter goes back to 0 here, well before an int would overflow.
constexpr int kTickWrap = 99999998;


enum class SpecialWave { Flowers, Dogs, Elite };

}  // namespace

// The special wave of quarter mark k (1..3) for stage s and pattern t (1..30).
static SpecialWave QuarterMarkWave(int s, int t, int k) {
    if (s % 3 == 0) {
        // Nine is tested before six, so stage 18 gets flowers although it divides by both. Stage
        // 12 gets elites and stage 15 dogs.
        if (s % 9 == 0) return SpecialWave::Flowers;
        return s % 6 == 0 ? SpecialWave::Elite : SpecialWave::Dogs;
    }
    using W = SpecialWave;
    static constexpr W kTable[6][3] = {
        {W::Flowers, W::Dogs, W::Elite},  // t 1..4
        {W::Dogs, W::Flowers, W::Elite},  // 5..9
        {W::Flowers, W::Elite, W::Dogs},  // 10..14
        {W::Dogs, W::Elite, W::Flowers},  // 15..19
        {W::Elite, W::Dogs, W::Flowers},  // 20..24
        {W::Elite, W::Flowers, W::Dogs},  // 25..30
    };
    // Integer division makes groups of five after the first four: t 9 gives 4 / 5 + 1 = row 1, and
    // t 25 gives row 5. At t 30 the sum is 6, which the minimum brings back to the last row.
    const int row = t <= 4 ? 0 : std::min((t - 5) / 5 + 1, 5);
    return kTable[row][std::clamp(k, 1, 3) - 1];
}

// Sends at most one special wave per call. nPointZombie holds the last mark sent, and each mark
// needs the one before it.
void Game::SendQuarterMarkWave() {
    GameLogicManager* logic = GameLogicManager::getInstance();
    GameLogicData* data = logic->GetGameLogicData();
    const int goal = logic->GetGoalStageZombieNum();
    if (data == nullptr || goal <= 0) return;
    // With a goal of 40 the marks fall at 10, 20 and 30 zombies. If the count jumps from 9 to 30,
    // mark 1 goes out now and marks 2 and 3 on the next two calls.
    const double q = static_cast<double>(data->nStageZombieNum) / goal;
    int mark = 0;
    if (q >= 0.25 && data->nPointZombie == 0) mark = 1;
    else if (q >= 0.5 && data->nPointZombie == 1) mark = 2;
    else if (q >= 0.75 && data->nPointZombie == 2) mark = 3;
    if (mark == 0) return;
    data->nPointZombie = mark;
    switch (QuarterMarkWave(data->nStage, data->nStagePointType, mark)) {
        case SpecialWave::Flowers: MakeZombieFlower(); break;
        case SpecialWave::Dogs: MakeZombieDog(); break;
        case SpecialWave::Elite: MakeZombieNormal(true); break;
    }
}

// Shows the guides that are due by tick, stage and the player's saved progress. Ticks are half
// seconds, so tick 20 is ten seconds in.
void Game::PlayTickGuides() {
    GameHelper* helper = GameHelper::getInstance();
    GameHelperData* h = helper->GetGameHelperData();
    const GameLogicData* data = GameLogicManager::getInstance()->GetGameLogicData();
    if (h == nullptr || data == nullptr) return;
    const int tick = m_nTickCnt;
    const int stage = data->nStage;
    // Returns false while a popup is open. Callers advance their saved step only on true, so a
    // blocked guide is tried again on a later tick.
    auto tuto = [this, helper](const char* key, TALK_TYPE talker) {
        if (helper->bPopupOpen) return false;
        ShowTuto(Text(key), talker, true);
        return true;
    };

    if (tick > 8 && !h->bFirstStart2 && !helper->bPopupOpen) {
        h->bFirstStart2 = true;
        tuto("tuto_touch", TALK_TYPE_MAN);
    }
    const bool listsUnseen = !h->bFirstup || !h->bFirstsu || !h->bFirstmi || !h->bFirsttr || !h->bFirstsh;
    // The call to tuto stands last so that short-circuiting shows the guide only when every other
    // condition holds.
    if (tick > 39 && listsUnseen && h->bFirstSkillMan && h->bFirstSkillWoman && !h->bCheckBtn &&
        tuto("tuto_btn", TALK_TYPE_SUMMON))
        h->bCheckBtn = true;
    if (tick > 19) {
        if (stage > 1 && h->nSummonGuide == 0 && !helper->bPopupOpen) {
            h->nSummonGuide = 1;
            AddTouchGuide(m_pSummon, kTagSummonGuide);
            tuto("tuto_summon", TALK_TYPE_SUMMON);
        }
        // The else keeps steps 4 and 5 on separate calls, so one tick can't skip through both
        // guides.
        if (stage > 5) {
            if (h->nSummonGuide == 4 && tuto("tuto_summon_m", TALK_TYPE_SUMMON)) h->nSummonGuide = 5;
            else if (h->nSummonGuide == 5 && tuto("tuto_summon4", TALK_TYPE_SUMMON)) h->nSummonGuide = 6;
        }
    }
    if (tick > 29 && stage > 1) {
        if (h->nSummonGuide == 2 && tuto("tuto_summon2", TALK_TYPE_SUMMON)) h->nSummonGuide = 3;
        else if (h->nSummonGuide == 3 && tuto("tuto_summon3", TALK_TYPE_SUMMON)) h->nSummonGuide = 4;
    }
}

// Ends a won stage or message game: progress and rewards first, then the field is stilled and
// GameClearReal is scheduled. The field part runs for either mode.
void Game::WinStage() {
    // Set first, because OneSecRoop returns on this flag and so can't win the same stage twice.
    m_bStageOver = true;
    GameLogicData* data = GameLogicManager::getInstance()->GetGameLogicData();
    GameHelper* helper = GameHelper::getInstance();
    QuestManager* quests = QuestManager::getInstance();
    if (!m_bMsgGame && data != nullptr) {
        // Must be read before nBestStage is raised, or the first-time test below could never pass.
        const int oldBest = data->nBestStage;
        data->nStage = AddCapped(data->nStage, 1);
        data->nBestStage = std::max(data->nBestStage, data->nStage);
        helper->CheckDay();
        // nStage is already the next stage here. Clearing 10 with a best of 10 gives 11 and
        // enters; replaying 4 with that best gives 5 and does not.
        if (data->nStage > oldBest) {
            // A stage reached for the first time.
            WholeGame::Live()->SaveDataAll();
            if (data->nStage % 3 == 0) eng::Director::getInstance()->purgeCachedData();
            switch (data->nStage) {
                case 5: ShowTuto(Text("tuto_stage"), TALK_TYPE_GOD, true); break;
                case 11: ShowTuto(Text("run_guide"), TALK_TYPE_WOMAN, true); break;
                case 21: ShowTuto(Text("sg_guide"), TALK_TYPE_WOMAN, true); break;
                case 51: ShowTuto(Text("raid_guide"), TALK_TYPE_GOD, true); break;
                default: break;
            }
            quests->IncreaseQuestData(MISSION_TYPE_NEW_STAGE);
            static constexpr int kAchiStages[] = {10, 50, 100, 300, 600, 1000};
            for (int i = 0; i < 6; ++i) {
                // The stage table must keep the order of the achievement constants: a best of 100
                // is index 2, hence ACHI_TYPE_STAGE_10 + 2.
                if (data->nBestStage == kAchiStages[i]) quests->ClearAchieveDo(ACHI_TYPE_STAGE_10 + i);
            }
            helper->RecordScore(std::to_string(data->nBestStage), GameServiceIds::Get().leaderboardStage);
        }
        Toast("stage_clear", 2.0f);
    } else if (m_bMsgGame && !m_bMsgCleared) {
        // Guards the reward, so the flag, the mission count and the message come once per game.
        m_bMsgCleared = true;
        if (QuestData* q = quests->GetQuestData()) {
            bool* won[] = {&q->bMsg1, &q->bMsg2, &q->bMsg3, &q->bMsg4, &q->bMsg5,
                           &q->bMsg6, &q->bMsg7, &q->bMsg8, &q->bMsg9, &q->bMsg10};
            // The message number counts from 1 and the array from 0; a number outside 1 to 10 sets
            // no flag.
            if (m_nMsgNum >= 1 && m_nMsgNum <= 10) *won[m_nMsgNum - 1] = true;
            // The floor of 1 comes before the step, so a stored 0 becomes 2 and a stored 3 becomes
            // 4.
            q->nNowMsg = AddCapped(std::max(q->nNowMsg, 1), 1);
        }
        quests->IncreaseQuestData(MISSION_TYPE_MSG_GAME);
        ShowMessage(m_nMsgNum);
    }

    KillFieldZombies();
    FadeOutBattleMonsters();
    // Stopping the actions also drops the callback that would report each bean's arrival.
    for (const auto& bean : m_arBean) bean->stopAllActions();
    if (m_pMan != nullptr) m_pMan->stopAllActionsByTag(kActionHeroMove);
    if (m_pWoman != nullptr) m_pWoman->stopAllActionsByTag(kActionHeroMove);
    if (m_pMan != nullptr) m_pMan->removeChildByTag(kTagBalloon);
    if (m_pSummon != nullptr) m_pSummon->removeChildByTag(kTagBalloon);
    ShowMent(KestuCommon::GetStringFromKey("woman_success", "Magic!"), TALK_TYPE_WOMAN);
    scheduleOnce([this](float dt) { GameClearReal(dt); }, 2.1f, "GameClearReal");
}

// Every living flower that is fully visible shoots one bean to the left.
void Game::ShootBeans() {
    const float width = eng::Director::getInstance()->getVisibleSize().width;
    // Walks over a copy, so a change to m_arZombie during the loop can't upset the iteration.
    const auto zombies = m_arZombie;
    for (const auto& zombie : zombies) {
        eng::Sprite* flower = zombie->pSprite;
        // An opacity other than 255 means the flower is still fading, and it doesn't shoot.
        if (zombie->nType != ZOMBIE_TYPE_FLOWER || zombie->bDie || flower == nullptr || flower->getOpacity() != 255)
            continue;
        auto bean = KestuCommon::GetSprite(Random(1, 10) < 6 ? "Bean2.png" : "Bean.png");
        bean->setTag(kTagLive);
        bean->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
        bean->setScale(0.7f);
        bean->setOpacity(0);
        // The offset from the flower's position depends on its picture: a flower at (300, 400)
        // showing picture 1 puts the bean at (284, 445).
        const eng::Vec2 mouth = zombie->nPicNum == 1 ? eng::Vec2(-16, 45) : eng::Vec2(-12, 51);
        bean->setPosition(flower->getPosition() + mouth);
        bean->runAction(eng::RepeatForever::create(eng::RotateBy::create(0.5f, 360)));
        // The bean travels one full screen width, so it leaves the left edge from any visible
        // start. BeanMoveFinished then takes over.
        bean->runAction(eng::Sequence::create(eng::FadeIn::create(0.2f), eng::MoveBy::create(2.5f, eng::Vec2(-width, 0)),
                                              eng::CallFuncN::create([this](eng::Node* n) { BeanMoveFinished(n); })));
        addChild(bean, flower->getLocalZOrder() + 1);
        m_arBean.pushBack(bean);
    }
}

// Runs every half second. The run and summon games return early with their own waves; stages,
// raids and message games go on to the shared chatter, and on even ticks to countdown, boss and
// beans.
void Game::OneSecRoop(float dt) {
    if (m_bPause || m_bStageOver) return;
    // A requested pause waits until the magic has ended, then takes effect before the counter
    // moves.
    if (m_bPendingPause && !m_bMagic) {
        GamePause();
        m_bPendingPause = false;
        return;  // a wave or a bean sent now would move on the paused field
    }
    m_nTickCnt = m_nTickCnt >= kTickWrap ? 0 : m_nTickCnt + 1;
    const int tick = m_nTickCnt;

    GameLogicManager* logic = GameLogicManager::getInstance();
    GameLogicData* data = logic->GetGameLogicData();
    GameHelper* helper = GameHelper::getInstance();
    GameHelperData* helperData = helper->GetGameHelperData();
    const AdData* ad = AdManager::getInstance()->GetAdData();
    if (data == nullptr || helperData == nullptr) return;

    if (data->nStage > 6 && !m_bMsgGame && ad != nullptr && ad->Ad_Show_Ok && helperData->nSummonGuide == 7 &&
        !helper->bPopupOpen) {
        // The step advances in any language, though only Korean players see the guide.
        helperData->nSummonGuide = 8;
        if (KestuCommon::IsKoreanLanguage()) ShowTuto(Text("tuto_ad_fail2"), TALK_TYPE_WOMAN, true);
    }

    if (IsNormalPlay()) {
        const GameServiceIds& ids = GameServiceIds::Get();
        // Equality with a tick sends each score once per pass of the counter, a second and a half
        // apart.
        if (tick == 3 && data->nBestStage > 20) helper->RecordScore(std::to_string(data->nBestRun2), ids.leaderboardSummon);
        if (tick == 6 && data->nBestStage > 50) {
            data->nBestRun3 = std::max(data->nBestRun3, 1);
            helper->RecordScore(std::to_string(data->nBestRun3), ids.leaderboardRaid);
        }
    }

    const bool everySecond = tick % 2 == 0;
    if (m_bRunGameHere) {
        if (tick > 5 && !helper->bPopupOpen) {
            static const char* kGuides[] = {"game_guide1", "game_guide2", "game_guide3"};
            static const TALK_TYPE kTalkers[] = {TALK_TYPE_WOMAN, TALK_TYPE_MAN, TALK_TYPE_WOMAN};
            const int step = helperData->nRunGameGuide;
            // The saved step indexes both tables, so it must be 0 to 2; after the third guide it
            // stays at 3 and this is skipped.
            if (step >= 0 && step <= 2) {
                ShowTuto(Text(kGuides[step]), kTalkers[step], true);
                ++helperData->nRunGameGuide;
            }
        }
        if (everySecond) MakeZombieNormal(false);
        if (tick % 30 == 0)
            ShowMent(KestuCommon::GetStringFromKey("man_game" + std::to_string(Random(1, 2)), "Ua!"), TALK_TYPE_MAN);
        if (tick % 40 == 0)
            ShowMent(KestuCommon::GetStringFromKey("woman_game" + std::to_string(Random(1, 2)), "Ua!"),
                     TALK_TYPE_WOMAN);
        return;
    }
    if (m_bSummonGameHere) {
        const int step = helperData->nRunGameGuide2;
        if (tick > 5 && !helper->bPopupOpen && step >= 0 && step <= 2) {
            ShowTuto(Text("s_game_guide" + std::to_string(step + 1)), TALK_TYPE_SUMMON, true);
            ++helperData->nRunGameGuide2;
        }
        // Every fourth tick is one dog wave every two seconds.
        if (tick % 4 == 0) MakeZombieDog();
        return;
    }

    if (!m_bMsgGame) PlayTickGuides();
    // The four intervals of 20, 27, 34 and 41 ticks keep the speakers apart; the first tick shared
    // by two of them is 340.
    if (tick % 20 == 0) ShowMonsterMent();
    if (tick % 27 == 0)
        ShowMent(KestuCommon::GetStringFromKey("summon_normal" + std::to_string(Random(1, 7)), "Ua!"),
                 TALK_TYPE_SUMMON);
    if (tick % 34 == 0)
        ShowMent(KestuCommon::GetStringFromKey("woman_normal" + std::to_string(Random(1, 4)), "Ua!"), TALK_TYPE_WOMAN);
    if (tick % 41 == 0)
        ShowMent(KestuCommon::GetStringFromKey("man_normal" + std::to_string(Random(1, 4)), "Ua!"), TALK_TYPE_MAN);

    const bool raid = logic->IsRaidGame();
    if (raid) {
        if (tick % 5 == 0) {
            // The level's remainder by 3 picks the wave: levels 1 and 4 bring normal zombies, 2
            // and 5 dogs, 3 and 6 flowers.
            switch (m_nModeLevel % 3) {
                case 1: MakeZombieNormal(false); break;
                case 2: MakeZombieDog(); break;
                default: MakeZombieFlower(); break;
            }
        }
    } else if (!m_bMsgGame) {
        // Stages 1 and 2 get a wave every two seconds, later ones every one and a half.
        if (tick % (data->nStage > 2 ? 3 : 4) == 0) {
            MakeZombieNormal(false);
            m_ptFrontZombie = eng::Vec2(370.0f, static_cast<float>(Random(391, 513)));
        }
        SendQuarterMarkWave();
    }

    // Odd ticks stop here, so the rest runs once a second.
    if (!everySecond) return;
    if (m_bMsgGame) {
        m_nCountDown = std::max(0, m_nCountDown - 1);
        if (m_pCountDownLabel != nullptr) m_pCountDownLabel->setString(std::to_string(m_nCountDown));
        if (m_nCountDown < 1) {
            LoseCircle();  // time is up: the message game is lost
            // Returning here means that a countdown reaching zero outranks a boss beaten on the
            // same tick.
            return;
        }
    }
    // The raid's bosses come from its start and from each boss's death alone.
    if (!raid) {
        // m_bBossOut lets the boss come once, although the count stays at the goal afterwards.
        if (data->nStageZombieNum >= logic->GetGoalStageZombieNum() && !m_bBossOut) {
            MakeZombieBoss();
            Toast("boss_apear", 1.5f);
            m_bBossOut = true;
        }
        // The search follows the boss's creation, so MakeZombieBoss must have put it in m_arZombie
        // by now; otherwise the stage would be won at once.
        const bool bossAlive = std::any_of(m_arZombie.begin(), m_arZombie.end(), [](const eng::RefPtr<ZombieItem>& z) {
            return z->nType == ZOMBIE_TYPE_BOSS && !z->bDie;
        });
        if (m_bBossOut && !bossAlive && !m_bStageOver) WinStage();
    }
    ShootBeans();
}

// Stage progression: the stage banner, clearing the field between stages,
// the ends of a stage and of the special games, the message game and the run
// game's meter.
#include <algorithm>
#include <string>

#include "engine/core/action.h"
#include "engine/core/particle_system.h"
#include "game/battle/battle_parts.h"
#include "game/battle/game.h"
#include "game/common/capped.h"
#include "game/common/kestu_common.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/quest_manager.h"
#include "game/economy/shop_manager.h"
#include "game/economy/skill_manager.h"
#include "game/economy/stat_manager.h"
#include "game/online/ad_manager.h"
#include "game/online/game_service_ids.h"
#include "game/persistence/data_interface.h"
#include "game/persistence/monster_item.h"
#include "game/ui/game_helper.h"

using namespace battle;

namespace {

// Carries the battle from one stage to the next and settles the score when a game ends.
// ChangeStageS covers the field with a black banner; in a stage change DestroyAllUnit then empties
// the field under it after one second, and RestartStage releases the flags after two. GameOverReal
// stores records and either starts that change or, for the run, summon and raid games, shows the
// result and hands over to RestartGameScene. The message game borrows the same path: StartMsgGame
// sets m_bMsgGame before the change, and LeaveMsgGame clears it before the next one.
// m_bStageChange, m_bStageOver and m_bMsgCleared keep a message game from starting while another
// ending is under way.
constexpr int kTagBanner = 80;
constexpr int kMsgGameSeconds = 60;

std::string Num(int n) { return std::to_string(n); }

void SetOpacity(eng::Node* node, uint8_t opacity) {
    if (node != nullptr) node->setOpacity(opacity);
}

// A hero's or the circle's HP bar hidden again with its fill at full length.
void ResetHpBar(eng::Node* owner) {
    eng::Node* bar = owner != nullptr ? owner->getChildByTag(kTagHpBar) : nullptr;
    if (bar == nullptr) return;
    bar->setOpacity(0);
    if (eng::Node* fill = bar->getChildByTag(kTagHpFill)) {
        // An action still scaling the fill would overwrite the full length set below, so it is
        // stopped first.
        fill->stopAllActions();
        fill->setOpacity(0);
        fill->setScaleX(1.0f);
    }
}

// The banner's pieces: shown at once on a new scene, else faded in over the black ground.
void BannerTiming(eng::Node* node, bool first, bool removeAfter) {
    eng::RefPtr<eng::FiniteTimeAction> fadeIn;
    if (!first) {
        node->setOpacity(0);
        fadeIn = eng::FadeIn::create(1.0f);
    }
    // With the fade-in a piece lasts 1 + 1 + 1 = 3 seconds. It is fully opaque from second 1 to
    // second 2, which is the window DestroyAllUnit and RestartStage are timed against.
    node->runAction(eng::Sequence::create(fadeIn, eng::DelayTime::create(1.0f), eng::FadeOut::create(1.0f),
                                          removeAfter ? eng::RefPtr<eng::FiniteTimeAction>(eng::RemoveSelf::create())
                                                      : nullptr));
}

}  // namespace

// Shows the banner and queues the steps of the change. With first true the scene is new, so there
// is nothing to freeze or clear and only the banner and the clocks are set up.
void Game::ChangeStageS(bool first) {
    m_bStageChange = true;
    GameLogicManager* logic = GameLogicManager::getInstance();
    if (!first) {
        logic->ResetStage();
        for (const auto& zombie : m_arZombie) {
            // The zombies are only frozen here. They stay on screen and in m_arZombie until
            // DestroyAllUnit, so the field does not empty before the ground covers it.
            if (zombie->pSprite) zombie->pSprite->stopAllActions();
        }
        FadeOutBattleMonsters();
        for (const auto& bean : m_arBean) bean->stopAllActions();
    }

    removeChildByTag(kTagBanner);  // a banner still fading gives way
    auto ground = KestuCommon::GetSprite("Black_Bg.png");
    ground->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    ground->setPosition(eng::Vec2::ZERO);
    const eng::Size& bs = ground->getContentSize();
    // The pieces become children of the ground, so they are placed in its coordinates, measured
    // from its middle.
    const float midX = bs.width / 2;
    const float midY = bs.height / 2;

    auto phoenix = eng::ParticleSystem::create("Phoenix.plist");
    if (phoenix) {
        phoenix->setScale(1.5f);
        phoenix->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
        const eng::Size& ps = phoenix->getContentSize();
        // The anchor is the bottom left corner and the scale is 1.5, so half of the drawn width is
        // 0.75 of the plain width: 100 units are drawn as 150 and shifted 75 to the left. The
        // height works the same way, raised by 190.
        phoenix->setPosition(midX - 0.75f * ps.width, midY - 0.75f * ps.height + 190);
        phoenix->setAutoRemoveOnFinish(true);
        ground->addChild(phoenix, 1);
    }
    // Returns a bare pointer that outlives the local reference, because the ground holds the
    // sprite as its child.
    auto centred = [&ground, midX, midY](const std::string& picture, float above, int z) {
        auto sprite = KestuCommon::GetSprite(picture);
        sprite->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
        sprite->setPosition(midX, midY + above);
        ground->addChild(sprite, z);
        return sprite.get();
    };
    eng::Sprite* watch = centred("Stopwatch.png", 190, 1000);
    eng::Sprite* god = centred("God_Up01.png", 80, 1000);
    god->runAction(eng::RepeatForever::create(eng::Animate::create(
        eng::Animation::create({"God_Up01.png", "God_Up02.png", "God_Up01.png", "God_Up02.png"}, 0.2f))));
    eng::Sprite* cloud = centred("Bg_Sky_Godcloud.png", 50, 2000);

    const GameLogicData* data = LogicData();
    std::string text;
    // The first mode that holds decides the text, so a message game wins over the title of the
    // stage it interrupts. Without game data a record reads 0 and the stage reads 1.
    if (m_bMsgGame) {
        text = Text("message") + "\n" + Num(m_nMsgNum);
    } else if (m_bRunGameHere) {
        text = Text("best_score") + "\n" + Num(data != nullptr ? data->nBestRun : 0) + "m";
    } else if (m_bSummonGameHere) {
        text = Text("best_score") + "\n" + Num(data != nullptr ? data->nBestRun2 : 0);
    } else if (logic->IsRaidGame()) {
        text = Text("best_score") + "\n" + KestuCommon::FormatText(Text("raid_game_now"), Num(m_nModeLevel));
    } else {
        text = StageTitle(data != nullptr ? data->nStage : 1);
    }
    auto label = KestuCommon::LabelSystemOrTTF(text, KestuCommon::GetFont(), KestuCommon::GetFontSize(14),
                                               eng::Size(65, 50), eng::TextHAlignment::CENTER,
                                               eng::TextVAlignment::BOTTOM);
    label->setTextColor(eng::Color4B::WHITE);
    label->enableOutline(eng::Color4B::BLACK, 2);
    label->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    label->setPosition(watch->getPosition() - eng::Vec2(0, 5));
    ground->addChild(label, 1001);

    // Each piece fades on its own beside the ground. Only the ground removes itself, and its
    // children go with it.
    for (eng::Node* piece : {static_cast<eng::Node*>(watch), static_cast<eng::Node*>(god),
                             static_cast<eng::Node*>(cloud), static_cast<eng::Node*>(label.get())})
        BannerTiming(piece, first, false);
    BannerTiming(ground, first, true);
    addChild(ground, 3000, kTagBanner);

    // The field is cleared while the black ground hides it.
    if (!first) scheduleOnce([this](float dt) { DestroyAllUnit(dt); }, 1.0f, "DestroyAllUnit");
    // Ten ticks a second, and RunGameMeter adds 1 on each, so the runner covers 10 metres a
    // second.
    if (m_bRunGameHere) schedule([this](float dt) { RunGameMeter(dt); }, 0.1f, "RunGameMeter");
    if (m_bRunGameHere || m_bSummonGameHere) {
        schedule([this](float dt) { OneSecRoop(dt); }, 0.5f, "OneSecRoop");
    } else {
        // Must stay later than the one second of DestroyAllUnit, or the flags would be released
        // while the old units are still on the field.
        scheduleOnce([this](float dt) { RestartStage(dt); }, 2.0f, "RestartStage");
    }
    MakeEventBtn();
}

// Empties the field and brings the circle and the man back to full strength for the next stage.
// The sprites leave the scene first and the lists are cleared afterwards, so a list is never
// changed while it is being walked.
void Game::DestroyAllUnit(float dt) {
    if (m_pWoman != nullptr) {
        m_pWoman->setPosition(80, 510);
        // A move left running would keep pulling her away from the new position.
        m_pWoman->stopAllActionsByTag(kActionHeroMove);
        RunPatrol(m_pWoman);
    }
    for (const auto& zombie : m_arZombie) {
        if (zombie->pSprite) zombie->pSprite->removeFromParent();
    }
    m_arZombie.clear();

    SkillManager* skills = SkillManager::getInstance();
    for (const auto& monster : m_arBattleMonster) {
        const int slot = monster->getTag();
        // The shadow and the aura are children of the scene and not of the monster, so removing
        // the monster alone would leave them behind.
        removeChildByTag(slot + kMonsterShadowTagBase);
        removeChildByTag(slot + kMonsterAuraTagBase);
        // The item outlives its sprite, so the battle state is put back here. Otherwise the
        // monster would still count as fighting, with the HP left from the old stage.
        if (MonsterItem* item = skills->GetMonsterItem(slot)) {
            item->bBattle = false;
            item->nPastTime = 0;  // its summon cool-time starts again
            item->bDamageAni = false;
            item->nNowHP = SkillManager::GetMonsterFullHP(item);
        }
        monster->removeFromParent();
    }
    skills->UpdateAllMonsterItem();
    m_arBattleMonster.clear();

    for (const auto& bean : m_arBean) bean->removeFromParent();
    m_arBean.clear();

    GameLogicManager::getInstance()->ResetStage();
    PathUpdate();

    StatManager* stats = StatManager::getInstance();
    // Value and bar are reset as a pair, for the circle and then for the man. Resetting only one
    // would leave a bar that disagrees with the HP behind it.
    if (StatItem* circle = stats->GetStatItem(STAT_TYPE_WOMAN_DEF_HP)) circle->nNowVal = StatValue(STAT_TYPE_WOMAN_DEF_HP);
    ResetHpBar(m_pCircle);
    if (StatItem* man = stats->GetStatItem(STAT_TYPE_MAN_HP)) man->nNowVal = StatValue(STAT_TYPE_MAN_HP);
    ResetHpBar(m_pMan);
    if (m_pMan != nullptr) m_pMan->setPosition(35, 420);

    SetBackGround(GameLogicManager::getInstance()->GetStageType());
    const GameLogicData* data = LogicData();
    // This writes the ordinary title even in a message game; RestartStage puts the message number
    // back a second later.
    if (m_pStageLabel != nullptr) m_pStageLabel->setString(StageTitle(data != nullptr ? data->nStage : 1));
}

// Opens the stage once the field is empty. Until the change, cleared and over flags are released
// here, StartMsgGame answers with a toast only.
void Game::RestartStage(float dt) {
    m_bStageChange = false;
    m_bMsgCleared = false;
    m_bStageOver = false;
    m_bManMoving = false;
    m_bManDown = false;
    m_bManCrash = false;
    m_bBossOut = false;
    if (m_pCircle != nullptr) m_pCircle->runAction(eng::FadeIn::create(0.2f));

    GameHelper* helper = GameHelper::getInstance();
    GameHelperData* helperData = helper->GetGameHelperData();
    const GameLogicData* data = LogicData();
    if (!m_bMsgGame && helperData != nullptr) {
        // The flag is set only when the talk is really shown, so a popup in the way postpones it
        // to a later stage and does not lose it.
        if (!helperData->bFirstStart && !helper->bPopupOpen) {
            helperData->bFirstStart = true;
            ShowTuto(Text("tuto_first"), TALK_TYPE_TREASURE, true);
        }
        // Shown from stage 7 on, under the same rule.
        if (data != nullptr && data->nStage > 6 && !helperData->bFirstStage3 && !helper->bPopupOpen) {
            helperData->bFirstStage3 = true;
            ShowTuto(Text("tuto_last"), TALK_TYPE_GOD, true);
        }
    }
    if (IsNormalPlay() && m_pRankLabel != nullptr) {
        const int rank = KestuCommon::StringToInt(KestuCommon::GetMyRank(GameServiceIds::Get().leaderboardStage));
        // A rank of 0 or less still updates the text but does not make a hidden label visible.
        if (rank > 0) m_pRankLabel->setOpacity(255);
        m_pRankLabel->setString(KestuCommon::FormatText(Text("my_stage_rank"), Num(rank)));
    }
    if (m_bMsgGame) {
        MakeZombieBoss();
        // Has to come after the reset of this flag above, which would otherwise wipe it.
        m_bBossOut = true;
        if (m_pStageLabel != nullptr) m_pStageLabel->setString(Text("message") + "\n" + Num(m_nMsgNum));
        Toast("monster_guide", 2.0f);
        if (m_bPause) GameResume();
    }
}

// Undoes what StartMsgGame hid. The countdown label is only made transparent, since the next
// message game uses it again.
void Game::LeaveMsgGame() {
    m_bMsgGame = false;
    SetOpacity(m_pPath, 255);
    SetOpacity(m_pPathSpot, 255);
    SetOpacity(m_pRankLabel, 255);
    SetOpacity(m_pCountDownLabel, 0);
    QuestManager::getInstance()->RefreshForMsgGame();
}

void Game::GameClearReal(float dt) {
    // Comes before ChangeStageS, which picks its banner text by m_bMsgGame.
    if (m_bMsgGame) LeaveMsgGame();
    ChangeStageS(false);
}

// The result talk opens at once and the scene restarts one second later, without the banner of
// ChangeStageS.
void Game::EndSpecialGame(const std::string& text, TALK_TYPE talker) {
    ShowTuto(text, talker, true);
    scheduleOnce([this](float dt) { RestartGameScene(dt); }, 1.0f, "RestartGameScene");
}

// Settles a lost or finished game by mode. The run, summon and raid games leave through
// EndSpecialGame; the message game and the ordinary stage go on through ChangeStageS.
void Game::GameOverReal(float dt) {
    GameLogicManager* logic = GameLogicManager::getInstance();
    GameLogicData* data = logic->GetGameLogicData();
    GameHelper* helper = GameHelper::getInstance();
    const GameServiceIds& ids = GameServiceIds::Get();
    AdData* ad = AdManager::getInstance()->GetAdData();
    const ShopData* shop = ShopManager::getInstance()->GetShopData();
    const bool adFree = shop != nullptr && shop->bVideoNo;
    // A new record earns one ad skip, unless the ads are already gone.
    auto recordKey = [ad, adFree](const std::string& key) {
        if (adFree) return key + "_no";
        if (ad != nullptr) ad->nAdSkipCnt = AddCapped(ad->nAdSkipCnt, 1);
        return key;
    };
    auto recordText = [](const std::string& key, const std::string& fallback, int value) {
        return KestuCommon::FormatText(KestuCommon::GetStringFromKey(key, fallback), Num(value));
    };

    if (m_bRunGameHere || m_bSummonGameHere) {
        const bool run = m_bRunGameHere;
        int best = data != nullptr ? (run ? data->nBestRun : data->nBestRun2) : 0;
        // With a best of 120, a score of 150 is stored, sent and shown as the record. A score of
        // 100 is shown as the result while 120 is sent again, and an equal score is no record.
        const bool record = m_nModeScore > best;
        if (record) best = m_nModeScore;
        if (data != nullptr) (run ? data->nBestRun : data->nBestRun2) = best;
        helper->RecordScore(Num(best), run ? ids.leaderboardRun : ids.leaderboardSummon);
        const std::string stem = run ? "game_result" : "s_game_result";
        const std::string text = record ? recordText(recordKey(stem + "_best"), stem + "_best", best)
                                        : recordText(stem, stem, m_nModeScore);
        if (!run) helper->bBackToMonsterList = true;
        EndSpecialGame(text, run ? TALK_TYPE_MAN : TALK_TYPE_SUMMON);
        return;
    }
    if (logic->IsRaidGame()) {
        const bool record = data != nullptr && m_nModeLevel > data->nBestRun3;
        if (record) data->nBestRun3 = m_nModeLevel;
        // At least 1 is sent, even when no raid level has been stored yet.
        helper->RecordScore(Num(std::max(1, data != nullptr ? data->nBestRun3 : 1)), ids.leaderboardRaid);
        helper->bBackToTreasureList = true;
        EndSpecialGame(Text(record ? recordKey("raid_game_result_best") : "raid_game_result"), TALK_TYPE_GOD);
        return;
    }
    if (m_bMsgGame) {
        LeaveMsgGame();
        ChangeStageS(false);
        AdManager::getInstance()->ShowFullAdForAfterGame();
        return;
    }
    ChangeStageS(false);
    AdManager* ads = AdManager::getInstance();
    if (ad != nullptr && ad->Ad_Show_Ok && ads->IsShowFullAdForGame()) {
        GameHelperData* helperData = helper->GetGameHelperData();
        // Moving from 6 to 7 keeps the hint from repeating at the next defeat. With a popup open
        // the step stays at 6 and the hint waits.
        if (helperData != nullptr && helperData->nSummonGuide == 6 && !helper->bPopupOpen) {
            helperData->nSummonGuide = 7;
            ShowTuto(Text("tuto_ad_fail"), TALK_TYPE_MAN, true);
        }
        ads->ShowFullAdForAfterGame();
    }
}

// Breaks off the running stage for message game n. A paused game is resumed even when the call is
// then refused, and a call during a message game changes nothing more.
void Game::StartMsgGame(int n) {
    if (m_bPause) GameResume();
    // A stage whose end is pending would cancel the message game with that end.
    if (m_bMsgCleared || m_bStageChange || m_bStageOver) {
        Toast("waiting", 2.0f);
        return;
    }
    if (m_bMsgGame) return;
    m_nMsgNum = n;
    // Set before ChangeStageS so that the banner, and later RestartStage, take the message game's
    // branch.
    m_bMsgGame = true;
    QuestManager::getInstance()->RefreshForMsgGame();
    m_bStageOver = true;  // the running stage ends here
    if (m_pStageLabel != nullptr) m_pStageLabel->setString(Text("message") + "\n" + Num(n));
    SetOpacity(m_pPath, 0);
    SetOpacity(m_pPathSpot, 0);
    SetOpacity(m_pRankLabel, 0);
    m_nCountDown = kMsgGameSeconds;
    if (m_pTopBoard != nullptr) {
        // Built once and then reused; the board owns the label and the member only points to it.
        if (m_pCountDownLabel == nullptr) {
            auto label = KestuCommon::LabelSystemOrTTF(Num(m_nCountDown), KestuCommon::GetFont(),
                                                       KestuCommon::GetFontSize(28), eng::Size(200, 50),
                                                       eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
            label->setTextColor(eng::Color4B::WHITE);
            label->enableOutline(eng::Color4B::BLACK, 2);
            label->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
            const eng::Size& board = m_pTopBoard->getContentSize();
            label->setPosition(board.width / 2, board.height / 2);
            m_pTopBoard->addChild(label, 1000);
            m_pCountDownLabel = label.get();
        }
        m_pCountDownLabel->setString(Num(m_nCountDown));
        m_pCountDownLabel->setOpacity(255);
        // Both members now name one label, so text written through m_pScoreLabel replaces the
        // countdown.
        m_pScoreLabel = m_pCountDownLabel;
    }
    ChangeStageS(false);
}

void Game::RunGameMeter(float dt) {
    // A paused scene's clocks stand still.
    if (m_bStageOver || m_bPause) return;
    MisileRoop(dt);
    m_nModeScore = AddCapped(m_nModeScore, 1);
    QuestManager::getInstance()->IncreaseQuestData(MISSION_TYPE_RUN_METER);
    const GameLogicData* data = LogicData();
    // The shown best climbs with the score: with 500 stored, a score of 501 shows 501m on both
    // labels. The stored record is not touched here, so GameOverReal can still tell that it was
    // beaten.
    const int best = std::max(data != nullptr ? data->nBestRun : 0, m_nModeScore);
    if (m_pScoreLabel != nullptr) m_pScoreLabel->setString(Num(m_nModeScore) + "m");
    if (m_pStageLabel != nullptr) m_pStageLabel->setString(Text("best_score") + "\n" + Num(best) + "m");
}

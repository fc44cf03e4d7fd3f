/*
 * Passes ad requests to the host and turns a finished rewarded video into game rewards. Plain ads
 * go out only while the record's Ad_Show_Ok switch is set. A rewarded video runs in two halves
 * joined by bVideoShowing on GameHelper: ShowVideoAd sets it and pauses the battle, and
 * CheckVideoReward polls the host while it is set, then pays the pending flags and resumes.
 * InitData has to run first, since without a record the switch reads as off.
 */
#include "game/online/ad_manager.h"

#include <string>

#include "game/common/battle_scene.h"
#include "game/common/kestu_common.h"
#include "game/economy/shop_manager.h"
#include "game/economy/skill_manager.h"
#include "game/economy/stat_manager.h"
#include "game/economy/treasure_manager.h"
#include "game/persistence/ad_data.h"
#include "game/persistence/shop_data.h"
#include "game/ui/game_helper.h"
#include "host/host_activity.h"

namespace {

// No answer from the host counts as "0", so it reads as no video ready, nothing earned and not
// finished.
bool IsYes(const host::Answer& answer) { return answer.value_or("0") == "1"; }

}  // namespace

AdManager* AdManager::getInstance() {
    static AdManager* instance = new AdManager();
    return instance;
}

AdManager::AdManager() = default;
AdManager::~AdManager() = default;

void AdManager::InitData() {
    m_pAdData = std::make_unique<AdData>();
    m_pAdData->LoadData();
    m_bFullAdForGame = false;
    m_bPickMonsterReward = false;
    m_bChangeManReward = false;
    m_bChangeWomanReward = false;
    m_bShopReward = false;
    m_bStatRunGameReward = false;
    m_bSkillRunGameReward = false;
    m_bTreasureRunGameReward = false;
    m_bRewardEarned = false;
    m_bVideoFinished = false;
    m_nVideoCnt = 0;
    m_nAdType = 1;
    m_strPendingTitle = "nothing_data";
    m_strPendingText = "nothing_data";
}

// Also false without a record, which spares the plain ad calls a null check.
bool AdManager::IsAdShowOk() const { return m_pAdData && m_pAdData->Ad_Show_Ok; }

void AdManager::ShowMiddleAd() {
    if (IsAdShowOk()) host::current().ShowMiddleAd();
}

void AdManager::HideMiddleAd() {
    if (IsAdShowOk()) host::current().HideMiddleAd();
}

void AdManager::RefreshAd(int n) {
    if (IsAdShowOk()) host::current().RefreshAd(std::to_string(n));
}

void AdManager::ShowFullAd(int n) {
    if (IsAdShowOk()) host::current().ShowFullAd(std::to_string(n));
}

void AdManager::ShowFullAdForAfterGame() {
    if (!m_bFullAdForGame || !m_pAdData) return;
    int& count = m_pAdData->nAdcnt;
    // Restarting at 1 from the maximum or a negative value keeps the increment from overflowing.
    // From 0 the count goes to 1 and picks placement 1, then to 2 and picks placement 2.
    count = count >= kMaxAdCount || count < 0 ? 1 : count + 1;
    ShowFullAd(count % 2 == 1 ? 1 : 2);
    // Cleared even if the switch held the ad back, so each due flag gives one attempt.
    m_bFullAdForGame = false;
}

void AdManager::TurnOffAds() {
    // Hidden while the switch still allows the host call.
    HideMiddleAd();
    m_bFullAdForGame = false;
    if (!m_pAdData) return;
    m_pAdData->Ad_Show_Ok = false;
    m_pAdData->SaveData();
}

bool AdManager::HasVideoAd() { return IsYes(host::current().HasVideoAd()); }

void AdManager::ShowVideoAd(int withoutAds) {
    // Leaves before any state changes, so a refused video does not pause the battle.
    if (withoutAds == 0 && !IsAdShowOk()) return;
    ++m_nVideoCnt;
    m_bVideoFinished = false;
    GameHelper* helper = GameHelper::getInstance();
    helper->bVideoShowing = true;
    helper->pGame->GamePause();
    m_bRewardEarned = false;
    host::current().ShowVideoAd(std::to_string(m_nAdType));
}

void AdManager::UseAdSkip() {
    if (!m_pAdData) return;
    const ShopData* shop = ShopManager::getInstance()->GetShopData();
    // A missing shop record counts as no package, and the skip is spent.
    if (shop != nullptr && shop->bVideoNo) return;
    if (m_pAdData->nAdSkipCnt > 0) m_pAdData->nAdSkipCnt -= 1;
}

void AdManager::CheckVideoReward() {
    GameHelper* helper = GameHelper::getInstance();
    if (!helper->bVideoShowing) return;
    m_bRewardEarned = IsYes(host::current().GetVideoRewardStatus());
    m_bVideoFinished = IsYes(host::current().FinishRewardVideo());
    // An earned reward waits for a later poll until the host also reports the video finished.
    if (!m_bVideoFinished) return;

    if (m_bRewardEarned) PayPendingRewards();

    helper->bVideoShowing = false;
    // The battle resumes only if one is active; the music resumes either way.
    if (helper->bBattleActive) helper->pGame->GameResume();
    KestuCommon::getInstance()->ResumeBackGround();
    m_bRewardEarned = false;
    m_bVideoFinished = false;
}

void AdManager::PayPendingRewards() {
    struct Reward {
        bool AdManager::*pending;
        void (*pay)();
    };
    // Row order is pay order, and a new reward needs both its flag and a row here. One earned
    // video pays every flag set: with the shop and stat run flags both waiting, the shop is paid
    // first, then the run starts.
    static const Reward kRewards[] = {
        {&AdManager::m_bPickMonsterReward, [] { SkillManager::getInstance()->PickMonsterAfterVideo(); }},
        {&AdManager::m_bChangeManReward, [] { StatManager::getInstance()->ChangeMan(); }},
        {&AdManager::m_bChangeWomanReward, [] { StatManager::getInstance()->ChangeWoman(); }},
        {&AdManager::m_bShopReward, [] { ShopManager::getInstance()->RefreshRewardVideo(); }},
        {&AdManager::m_bStatRunGameReward, [] { StatManager::getInstance()->StartRunGame(); }},
        {&AdManager::m_bSkillRunGameReward, [] { SkillManager::getInstance()->StartRunGame(); }},
        {&AdManager::m_bTreasureRunGameReward, [] { TreasureManager::getInstance()->StartRunGame(); }},
    };
    for (const Reward& reward : kRewards) {
        if (!(this->*reward.pending)) continue;
        // Cleared first: a payer may ask for the next video.
        this->*reward.pending = false;
        reward.pay();
    }
}

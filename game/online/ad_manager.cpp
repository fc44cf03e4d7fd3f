#include "game/online/ad_manager.h"

#include "game/persistence/ad_data.h"
#include "host/host_activity.h"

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

void AdManager::ShowMiddleAd() {
    if (m_pAdData && m_pAdData->Ad_Show_Ok) host::current().ShowMiddleAd();
}

void AdManager::HideMiddleAd() {
    if (m_pAdData && m_pAdData->Ad_Show_Ok) host::current().HideMiddleAd();
}

void AdManager::ShowFullAdForAfterGame() {
    // Not built yet: the full-screen ad after a game.
}

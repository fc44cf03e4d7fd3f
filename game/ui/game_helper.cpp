#include "game/ui/game_helper.h"

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "game/app/main_scene.h"
#include "game/battle/game.h"
#include "game/online/ad_manager.h"
#include "game/persistence/game_helper_data.h"
#include "host/host_activity.h"

GameHelper* GameHelper::getInstance() {
    static GameHelper* instance = new GameHelper();
    return instance;
}

GameHelper::GameHelper() = default;
GameHelper::~GameHelper() = default;

void GameHelper::InitData() {
    m_pGameHelperData = std::make_unique<GameHelperData>();
    m_pGameHelperData->LoadData();

    bPopupOpen = false;
    bPopupShown = false;
    bPausePopup = false;
    bBattleActive = false;
    bTitleActive = false;
    bGoogleScreen = false;
    bVideoShowing = false;
    bBackToMonsterList = false;
    bBackToTreasureList = false;
    bDirectGame = false;
    bServerReached = true;
    bCloudLoadPending = false;
    bSignInPending = false;
    bReopenAfterSignIn = false;
    pGame = nullptr;
    pTopLayer = nullptr;
    pMain = nullptr;
    pPopupParent = nullptr;
    pSoundBtn = nullptr;
    pPushBtn = nullptr;
}

void GameHelper::MakeUserId() {
    if (!m_pGameHelperData) return;
    const GameHelperData& d = *m_pGameHelperData;
    host::current().SetUserId(d.bIdFix ? d.strUserId : d.strTempUserId);
}

void GameHelper::CheckDay() {
    // Not built yet: the day rollover.
}

void GameHelper::PausePopup(eng::Node* node, bool finish) {
    // Not built yet: the pause / exit popup.
}

void GameHelper::PauseRight(eng::Ref* sender) {
    AdManager::getInstance()->HideMiddleAd();
    bPausePopup = false;
    eng::Director::getInstance()->resume();
    if (bBattleActive && pGame != nullptr) pGame->removeChildByTag(kTagPause);
    if (bTitleActive && pMain != nullptr) pMain->removeChildByTag(kTagPause);
}

void GameHelper::ClosePopup(eng::Ref* sender) {
    eng::Director::getInstance()->resume();
    eng::Node* host = PopupHost();
    if (host != nullptr) host->removeChildByTag(kTagSelect);
    bPopupOpen = false;
}

void GameHelper::SettingClose(eng::Ref* sender) {
    AdManager::getInstance()->HideMiddleAd();
    if (bTitleActive && pMain != nullptr) pMain->removeChildByTag(kTagSetting);
    bPopupOpen = false;
}

void GameHelper::GoogleGameClose(eng::Ref* sender) {
    if (bBattleActive && pGame != nullptr) pGame->removeChildByTag(kTagGoogleOrCloud);
    if (bTitleActive && pMain != nullptr) pMain->removeChildByTag(kTagGoogleOrCloud);
    bPopupOpen = false;
}

void GameHelper::ToastClose(eng::Node* sender) {
    if (bBattleActive && pGame != nullptr) pGame->removeChildByTag(kTagToast);
}

bool GameHelper::CheckTagShowing(const eng::Node* node, int tag) {
    return node != nullptr && node->getChildByTag(tag) != nullptr;
}

void GameHelper::RecordScore(const std::string& score, const std::string& leaderboardId) {
    host::current().RecordScore(score, leaderboardId);
}

eng::Node* GameHelper::PopupHost() const {
    if (bBattleActive && pGame != nullptr) return pGame;
    if (bTitleActive && pMain != nullptr) return pMain;
    return nullptr;
}

/*
 * Creates the one shared GameHelper, resets its record and interface state through InitData, and
 * passes leaderboard scores straight to the host.
 */
#include "game/ui/game_helper.h"

#include "game/persistence/game_helper_data.h"
#include "host/host_activity.h"

GameHelper* GameHelper::getInstance() {
    static GameHelper* instance = new GameHelper();
    return instance;
}

// Defaulted here, where GameHelperData is a complete type, because the header only
// forward-declares it and unique_ptr must see the whole type to delete it.
GameHelper::GameHelper() = default;
GameHelper::~GameHelper() = default;

void GameHelper::InitData() {
    // Assigning the new record destroys the previous one, so a pointer taken earlier from
    // GetGameHelperData dangles after a second InitData.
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
    pGame.Set(nullptr);
    // These raw pointers are only forgotten; nothing is deleted here.
    pTopLayer = nullptr;
    pMain = nullptr;
    pPopupParent = nullptr;
    pSoundBtn = nullptr;
    pPushBtn = nullptr;
}

void GameHelper::RecordScore(const std::string& score, const std::string& leaderboardId) {
    host::current().RecordScore(score, leaderboardId);
}

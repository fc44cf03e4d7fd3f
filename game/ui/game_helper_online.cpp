// GameHelper's side of the games service: sign-in, leaderboards and
// achievements through the host, and the cloud save around the bundle of
// WholeGame's DataForClude / LoadDataByCloud.
#include <string>

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/services/log.h"
#include "engine/services/message_box.h"
#include "game/common/battle_scene.h"
#include "game/common/kestu_common.h"
#include "game/common/whole_game.h"
#include "game/persistence/game_helper_data.h"
#include "game/ui/game_helper.h"
#include "host/host_activity.h"

namespace {

bool IsYes(const host::Answer& answer) { return answer.value_or("0") == "1"; }

void PlayButton() { KestuCommon::getInstance()->PlayEffect("btn1.wav"); }

// The popup parent while it is still one of the running scenes' layers. It is a
// plain pointer kept across frames, so after a scene change it may point at a
// layer that is gone.
eng::Node* LiveParent(const GameHelper& helper) {
    eng::Node* parent = helper.pPopupParent;
    if (parent == nullptr) return nullptr;
    if (parent == helper.pGame->GetLayer() || parent == helper.pMain) {
        return parent;
    }
    return nullptr;
}

}  // namespace

// ---- host calls ----

bool GameHelper::isSignInGooglePlus() { return IsYes(host::current().isSignInGooglePlus()); }

bool GameHelper::isLoginCallDone() { return IsYes(host::current().isLoginCallDone()); }

void GameHelper::GooglePlusLogIn() { host::current().GooglePlusLogIn(); }

void GameHelper::GooglePlusLogOut() { host::current().GooglePlusLogOut(); }

void GameHelper::ShowLeaderboard() { host::current().ShowLeaderboard(); }

void GameHelper::ShowAchievements() { host::current().ShowAchievements(); }

void GameHelper::AchievementsClear(const std::string& achievementId) {
    host::current().AchievementsClear(achievementId);
}

void GameHelper::ShowScreenForGoogle() { bGoogleScreen = true; }

void GameHelper::HideScreenForGoogle() { bGoogleScreen = false; }

// ---- sign-in ----

namespace {

// Steps 1 and 2 of every sign-in request: remember where to come back to and
// take the panel that asked away.
void BeginSignInRequest(GameHelper& helper, eng::Node* node, bool reopen) {
    helper.pPopupParent = node;
    helper.bPopupShown = true;
    helper.bReopenAfterSignIn = reopen;
    if (node != nullptr) {
        GameHelper::RemovePopup(node, GameHelper::kTagGoogleOrCloud);
        helper.bPopupOpen = false;
    }
}

void StartSignIn(GameHelper& helper) {
    helper.ShowScreenForGoogle();
    helper.bSignInPending = true;
    helper.GooglePlusLogIn();
}

}  // namespace

void GameHelper::GoogleLogIn(eng::Node* node, bool reopen) {
    BeginSignInRequest(*this, node, reopen);
    if (isSignInGooglePlus()) return;
    StartSignIn(*this);
}

void GameHelper::GoogleLogInOutControll(eng::Node* node, bool reopen) {
    BeginSignInRequest(*this, node, reopen);
    if (isSignInGooglePlus()) {
        GooglePlusLogOut();
        return;
    }
    StartSignIn(*this);
}

void GameHelper::CheckGoogleLoginDoingStatus() {
    if (!bSignInPending || !isLoginCallDone()) return;
    HideScreenForGoogle();
    bSignInPending = false;
    if (!bReopenAfterSignIn) return;
    // Reopened with the caption the sign-in left: "logout" or, after a failure, "login".
    if (eng::Node* parent = LiveParent(*this)) GoogleGamePopup(parent);
}

void GameHelper::GoGoogleLogInOut(eng::Ref*) {
    PlayButton();
    GoogleLogInOutControll(pPopupParent, true);
}

void GameHelper::GoRank(eng::Ref* sender) {
    PlayButton();
    ShowLeaderboard();
    if (bPopupShown) GoogleGameClose(sender);
}

void GameHelper::GoAchieve(eng::Ref*) {
    PlayButton();
    ShowAchievements();
    if (!bPopupShown) return;
    if (eng::Node* parent = LiveParent(*this)) RemovePopup(parent, kTagGoogleOrCloud);
    bPopupOpen = false;
}

// ---- cloud save ----

namespace {

void CloseCloudPopup(GameHelper& helper) {
    if (eng::Node* parent = LiveParent(helper)) GameHelper::RemovePopup(parent, GameHelper::kTagGoogleOrCloud);
    helper.bPopupOpen = false;
}

}  // namespace

void GameHelper::SaveDataForCloud() {
    WholeGame::Live()->SaveDataAll();
    const std::string bundle = WholeGame::Live()->DataForClude();
    if (bundle.empty()) return;
    // The bundle carries the player's ids: its size is enough for the log.
    eng::log("CLOUD_SAVE save go : %zu bytes", bundle.size());
    host::current().SaveDataForCloud(bundle);
}

void GameHelper::GoSaveCloud(eng::Ref*) {
    PlayButton();
    SaveDataForCloud();
    CloseCloudPopup(*this);
}

void GameHelper::LoadDataForCloud() {
    bCloudLoadPending = true;
    host::current().LoadDataForCloud();
}

void GameHelper::GoLoadCloud(eng::Ref*) {
    PlayButton();
    LoadDataForCloud();
    CloseCloudPopup(*this);
}

void GameHelper::CheckLoadDataForCloud() {
    if (!bCloudLoadPending) return;
    const std::string answer = host::current().CheckLoadDataForCloud().value_or("0");
    eng::log("CheckLoadDataForCloud %s", answer.c_str());
    if (answer != "1") return;
    bCloudLoadPending = false;
    LoadDataSuccess();
    KestuCommon::HideSystemLoadingUI();
}

void GameHelper::LoadDataSuccess() {
    const std::string bundle = host::current().LoadDataSuccess().value_or("0");
    if (bundle == "nothing_data") return;
    if (!WholeGame::Live()->LoadDataByCloud(bundle)) {
        eng::messageBox(KestuCommon::GetStringFromKey("cloud_load_fail",
                                                      "The saved game in the cloud cannot be used. Nothing was changed."),
                        KestuCommon::GetStringFromKey("notify", "Notify"));
        return;
    }
    WholeGame::Live()->InitSetting();
    WholeGame::Live()->ReplaceWithIntro();
}

void GameHelper::SetDataOk() {
    const GameHelperData* data = m_pGameHelperData.get();
    host::current().Data_OK(data != nullptr && data->bData_Ok ? "1" : "0");
}

#pragma once
// GameHelper: the interface state shared by every scene, popup and manager:
// the popup flags, the running battle scene and top bar, the flags that tell a
// new scene what to open, and the games-service, cloud and identity calls.
// Owns the "H_D" record.
#include <memory>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/types.h"
#include "game/common/battle_scene.h"
#include "game/common/live_ref.h"

class TopLayer;
class GameHelperData;
namespace eng {
class Layer;
class Node;
class Ref;
class MenuItem;
class Sprite;
}  // namespace eng

class GameHelper {
public:
    // Tags of the popups on the running scene's layer.
    static constexpr int kTagGoogleOrCloud = 3;  // games-service or cloud popup
    static constexpr int kTagSetting = 4;
    static constexpr int kTagPause = 5;
    static constexpr int kTagSelect = 6;         // select popup, speech window
    static constexpr int kTagToast = 7;
    static constexpr int kTagNotice = 10;        // a notice of the battle scene
    static constexpr int kTagOffMark = 9;        // the "off" mark on a settings switch

    static GameHelper* getInstance();

    // A fresh record bound to "H_D", loaded from the store, and the transient
    // state of a fresh launch (every flag and pointer cleared, the server
    // taken as reachable).
    void InitData();
    // Null before the first InitData.
    GameHelperData* GetGameHelperData() const { return m_pGameHelperData.get(); }

    // ---- identity and day (game_helper_identity.cpp) ----
    // Hands the player's id to the host ("strUserId" once fixed, else "strTempUserId").
    void MakeUserId();
    // Once per calendar day: counts the day and pays what is due that day. The
    // caller saves the records.
    void CheckDay();
    // The id in use, generated first when it is empty.
    std::string GetUserId();
    // At every intro: a first-time player ("strTempUserId" "1" or empty) gets
    // "br2ne_" + a random 40..50 + the clock + a random 1..10. Not saved here.
    void SetTempID();
    // Adopts the games-service player id when the host has one; returns "strUserId".
    std::string GetUserIdFromOS();
    void AndroidPermission();
    // "", "1" (the stored default) and " " are no id at all.
    static bool IsEmptyId(const std::string& id);

    // ---- popups (game_helper_popups.cpp) ----
    // Each popup takes the node it goes on; a null node shows nothing. Modal
    // popups (settings, select, games service, cloud) are refused while the
    // popup-open flag is set.
    // The pause popup (finish false) or the exit popup (finish true).
    void PausePopup(eng::Node* node, bool finish);
    void SettingPopup(eng::Node* node);
    // A question with the caller's button (first) and either the caller's second
    // button or, when second is null, a cancel button. The caller's buttons close
    // the popup themselves.
    void SelectPopup(eng::Node* node, const std::string& text, bool pause, eng::RefPtr<eng::MenuItem> first,
                     eng::RefPtr<eng::MenuItem> second);
    // A message on node that fades in, stays `seconds` and fades out by itself.
    void ToastPopup(eng::Node* node, const std::string& text, float seconds);
    // Asks once for a store review.
    void ReviewNudgePopup(eng::Node* node);
    // The two games-service panels.
    void GoogleGamePopup(eng::Node* node);
    void CloudPopup(eng::Node* node);

    void PauseLeft(eng::Ref* sender);
    void PauseRight(eng::Ref* sender);
    void ClosePopup(eng::Ref* sender);
    void SettingClose(eng::Ref* sender);
    void SoundOnOff(eng::Ref* sender);
    void PushOnOff(eng::Ref* sender);
    void GoReview(eng::Ref* sender);
    void GoReviewFromNudge(eng::Ref* sender);
    void GoCrossGame(eng::Ref* sender);
    void GoogleGameClose(eng::Ref* sender);
    void ToastClose(eng::Node* sender);
    // Asks the host to close the app.
    void GoFinishClose();
    // The node is not null and has a child with the tag.
    static bool CheckTagShowing(const eng::Node* node, int tag);
    // The battle monsters carry their slots 1..5 as tags on the same scene as
    // the popups of tags 3..5, so popups are also marked by name and found by both.
    static constexpr const char* kPopupName = "popup";
    static eng::Node* FindPopup(const eng::Node* parent, int tag);
    static void RemovePopup(eng::Node* parent, int tag);

    // Windows of tag 6 (select popups, tutorial and story windows) can stack on
    // a scene; the newest is drawn on top. One that stopped the game says so
    // with MarkPausing.
    static void MarkPausing(eng::Node* window);
    static eng::Node* TopWindow(const eng::Node* parent);
    // Takes off the window that holds sender (else the top one) from parent;
    // the popup-open flag goes with the last window, and the game resumes
    // unless something still holds it (HoldsGame).
    void CloseWindow(eng::Node* parent, eng::Ref* sender);
    // The pause popup, or a window that stopped the game, is still up.
    bool HoldsGame() const;
    void ResumeUnlessHeld() const;
    // The pause popup is on the running scene (the flag alone may be stale).
    bool PausePopupShown() const;

    // ---- battle backgrounds (game/battle/game_backgrounds.cpp) ----
    // One endlessly scrolling layer of the picture on parent at z: two copies
    // side by side, each moving by the picture's width in `seconds`, appended to list.
    static void MakeBgMove(eng::Node* parent, const std::string& picture, float seconds,
                           eng::Vector<eng::Sprite>& list, int z);

    // ---- games service, sign-in and cloud save (game_helper_online.cpp) ----
    // The host's answers; false when it cannot answer.
    bool isSignInGooglePlus();
    bool isLoginCallDone();
    void GooglePlusLogIn();
    void GooglePlusLogOut();
    void ShowLeaderboard();
    void ShowAchievements();
    void AchievementsClear(const std::string& achievementId);
    void RecordScore(const std::string& score, const std::string& leaderboardId);
    // The games-service screen flag: set while the host's own screens are up,
    // so coming back from them opens no pause popup.
    void ShowScreenForGoogle();
    void HideScreenForGoogle();
    // Starts a sign-in unless signed in. node (may be null) loses its tag-3
    // panel; reopen brings the games-service popup back on it when the sign-in ends.
    void GoogleLogIn(eng::Node* node, bool reopen);
    // Signs out when signed in, else starts a sign-in as GoogleLogIn.
    void GoogleLogInOutControll(eng::Node* node, bool reopen);
    // Once a second (top bar): ends a pending sign-in the host reports done.
    void CheckGoogleLoginDoingStatus();
    // Buttons of the games-service and cloud popups.
    void GoGoogleLogInOut(eng::Ref* sender);
    void GoRank(eng::Ref* sender);
    void GoAchieve(eng::Ref* sender);
    void GoSaveCloud(eng::Ref* sender);
    void GoLoadCloud(eng::Ref* sender);
    // Saves every record, then hands the bundle of all eleven to the host's slot.
    void SaveDataForCloud();
    // Asks the host to fetch the slot; CheckLoadDataForCloud waits for it.
    void LoadDataForCloud();
    // Once a second (top bar): applies the slot once the host has fetched it.
    void CheckLoadDataForCloud();
    // Applies the fetched bundle over every record, reloads them all and
    // restarts from the intro; an empty slot or a bundle that cannot be
    // applied leaves the game as it is.
    void LoadDataSuccess();
    // The data-use consent to the host: "Data_OK" with "1" or "0" ("bData_Ok").
    void SetDataOk();
    // ---- end of games service, sign-in and cloud save ----

    // ---- state ----
    bool bPopupOpen = false;         // a modal popup or speech box is up
    bool bPopupShown = false;        // some popup or toast was shown since launch
    bool bPausePopup = false;        // the pause / exit popup is up
    bool bBattleActive = false;      // the battle scene is the running scene
    bool bTitleActive = false;       // the title scene is the running scene
    bool bGoogleScreen = false;      // the host's games-service screen is up
    bool bVideoShowing = false;      // a rewarded video is on screen
    bool bBackToMonsterList = false; // the next battle scene opens the monster list
    bool bBackToTreasureList = false;// the next battle scene opens the treasure list
    bool bDirectGame = false;        // the title scene passes straight on to a battle
    bool bServerReached = true;      // the game server answered; user data may be uploaded
    bool bCloudLoadPending = false;
    bool bSignInPending = false;
    bool bReopenAfterSignIn = false;

    LiveRef<BattleScene> pGame;      // the running battle scene, set while it lives
    TopLayer* pTopLayer = nullptr;   // its top bar
    eng::Layer* pMain = nullptr;     // the title scene's layer
    eng::Node* pPopupParent = nullptr;
    eng::MenuItem* pSoundBtn = nullptr;
    eng::MenuItem* pPushBtn = nullptr;
    eng::Rect rcScrollArea;          // visible area of the open deck list

private:
    GameHelper();
    ~GameHelper();
    // The layer the back-key popups live on: the battle scene when it is
    // active, else the title scene.
    eng::Node* PopupHost() const;

    std::unique_ptr<GameHelperData> m_pGameHelperData;
};

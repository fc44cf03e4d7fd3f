#pragma once
// GameHelper: the interface state shared by every scene, popup and manager:
// the popup flags, the running battle scene and top bar, the flags that tell a
// new scene what to open, and the games-service, cloud and identity calls.
// Owns the "H_D" record.
#include <memory>
#include <string>

#include "engine/core/types.h"

class Game;
class Main;
class TopLayer;
class GameHelperData;
namespace eng {
class Node;
class Ref;
class MenuItem;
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

    static GameHelper* getInstance();

    // A fresh record bound to "H_D", loaded from the store, and the transient
    // state of a fresh launch (every flag and pointer cleared, the server
    // taken as reachable).
    void InitData();
    // Null before the first InitData.
    GameHelperData* GetGameHelperData() const { return m_pGameHelperData.get(); }

    // ---- identity and day ----
    // Hands the player's id to the host ("strUserId" once fixed, else "strTempUserId").
    void MakeUserId();
    void CheckDay();

    // ---- popups ----
    void PausePopup(eng::Node* node, bool finish);
    void PauseRight(eng::Ref* sender);
    void ClosePopup(eng::Ref* sender);
    void SettingClose(eng::Ref* sender);
    void GoogleGameClose(eng::Ref* sender);
    void ToastClose(eng::Node* sender);
    // The node is not null and has a child with the tag.
    static bool CheckTagShowing(const eng::Node* node, int tag);

    // ---- games service ----
    void RecordScore(const std::string& score, const std::string& leaderboardId);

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

    Game* pGame = nullptr;           // the running battle scene's layer
    TopLayer* pTopLayer = nullptr;   // its top bar
    Main* pMain = nullptr;           // the title scene's layer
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

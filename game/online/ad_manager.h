#pragma once
// AdManager: the game's side of advertising: the middle ad under the pause
// and settings popups, full-screen ads between games, and rewarded videos with
// the reward each one pays. The ad networks live in the host. Owns the "A_D"
// record.
#include <memory>
#include <string>

class AdData;

class AdManager {
public:
    static AdManager* getInstance();

    // A fresh record bound to "A_D", loaded from the store; every ad-state flag
    // and counter cleared, the ad type 1, the pending texts "nothing_data".
    void InitData();
    // Null before the first InitData.
    AdData* GetAdData() const { return m_pAdData.get(); }

    // The host's middle ad; only while "Ad_Show_Ok" is set.
    void ShowMiddleAd();
    void HideMiddleAd();

    void SetFullAdForGame(bool due) { m_bFullAdForGame = due; }
    bool IsShowFullAdForGame() const { return m_bFullAdForGame; }
    // The full-screen ad due at the end of a game, if any.
    void ShowFullAdForAfterGame();

    int GetAdType() const { return m_nAdType; }
    void SetAdType(int type) { m_nAdType = type; }
    int GetVideoCount() const { return m_nVideoCnt; }

    // Pending rewards of a rewarded video, paid in this order when an earned
    // video finishes.
    bool m_bPickMonsterReward = false;
    bool m_bChangeManReward = false;
    bool m_bChangeWomanReward = false;
    bool m_bShopReward = false;
    bool m_bStatRunGameReward = false;
    bool m_bSkillRunGameReward = false;
    bool m_bTreasureRunGameReward = false;

    // Filled from the host while a video is on.
    bool m_bRewardEarned = false;
    bool m_bVideoFinished = false;

    // Texts waiting to be shown after a video; "nothing_data" when none.
    std::string m_strPendingTitle = "nothing_data";
    std::string m_strPendingText = "nothing_data";

private:
    AdManager();
    ~AdManager();

    std::unique_ptr<AdData> m_pAdData;
    bool m_bFullAdForGame = false;
    int m_nVideoCnt = 0;
    int m_nAdType = 1;
};

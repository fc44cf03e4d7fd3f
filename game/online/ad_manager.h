#pragma once
// AdManager: the game's side of advertising: the middle ad under the pause
// and settings popups, full-screen ads between games, and rewarded videos with
// the reward each one pays. The ad networks live in the host, which is polled
// once a second (CheckVideoReward, from the top bar's clock). Owns the "A_D"
// record.
#include <memory>
#include <string>

class AdData;

class AdManager {
public:
    // The full-screen ad count wraps back to 1 after this.
    static constexpr int kMaxAdCount = 8999999;

    static AdManager* getInstance();

    // A fresh record bound to "A_D", loaded from the store; every ad-state flag
    // and counter cleared, the ad type 1, the pending texts "nothing_data".
    void InitData();
    // Null before the first InitData.
    AdData* GetAdData() const { return m_pAdData.get(); }

    // ---- non-rewarded ads: only while "Ad_Show_Ok" is set ----
    void ShowMiddleAd();
    void HideMiddleAd();
    // Has the host load a full-screen ad for placement n.
    void RefreshAd(int n);
    // Shows the full-screen ad of placement n.
    void ShowFullAd(int n);

    void SetFullAdForGame(bool due) { m_bFullAdForGame = due; }
    bool IsShowFullAdForGame() const { return m_bFullAdForGame; }
    // The full-screen ad due at the end of a game, if any: placements 1 and 2
    // take turns by "nAdcnt".
    void ShowFullAdForAfterGame();

    // Run before every package grant: the middle ad hidden, no full-screen ad
    // due, "Ad_Show_Ok" cleared and the record saved.
    void TurnOffAds();

    // ---- rewarded videos ----
    // The host has a rewarded video ready.
    bool HasVideoAd();
    // Starts a rewarded video and pauses the battle. withoutAds 0 shows nothing
    // while advertising is off; every reward passes 1, so rewarded videos play
    // regardless. The caller sets its pending-reward flag first.
    void ShowVideoAd(int withoutAds);
    // One ad skip spent ("nAdSkipCnt" - 1), unless the ad-skip package was
    // taken ("bVideoNo"); never below 0.
    void UseAdSkip();
    // The once-a-second poll while a video is on: once the host reports it
    // closed, pays the waiting rewards if it was watched to the end, then
    // resumes the battle and the music.
    void CheckVideoReward();

    int GetAdType() const { return m_nAdType; }
    void SetAdType(int type) { m_nAdType = type; }
    int GetVideoCount() const { return m_nVideoCnt; }

    // Pending rewards of a rewarded video, paid in this order when an earned
    // video finishes. A video closed early leaves its flag set, so the reward
    // comes with the next earned video.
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
    bool IsAdShowOk() const;
    void PayPendingRewards();

    std::unique_ptr<AdData> m_pAdData;
    bool m_bFullAdForGame = false;
    int m_nVideoCnt = 0;
    int m_nAdType = 1;
};

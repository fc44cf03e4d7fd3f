#pragma once
// The host of the desktop builds: texts from <assets>/strings/<lang>.json, a
// base64 record encoder, the date from the game clock, and the phone's services
// simulated in game time (moved by update(dt)) and kept in the data folder:
//   notifications.json  scheduled local notifications
//   cloud_slot.txt      the cloud save slot
//   games_service.json  sign-in state, this install's player id (made once,
//                       at random, on the first sign-in), unlocked
//                       achievements, best scores
// Leaderboards, achievements, shares and the cloud slot answer with a short
// notice the desktop player shows on top of the game; links are only logged.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/host_activity.h"

namespace host {

// Failures the simulated services can be told to show, so that the game's
// failure branches can be played: a sign-in that fails, no video to show, a
// video the player closes half-way, a cloud slot that refuses saves and loads.
struct HostFaults {
    bool signInFails = false;
    bool noVideo = false;
    bool videoClosedEarly = false;
    bool cloudRefused = false;
};

// "sign-in,no-video,video-closed,cloud" in any order and number; false with a
// reason in *error for a name it does not know.
bool ParseHostFaults(const std::string& list, HostFaults* faults, std::string* error);

class DesktopHost : public HostActivity {
public:
    // Game-time delays of the simulated services, in seconds.
    static constexpr double kSignInSeconds = 1.0;
    static constexpr double kCloudLoadSeconds = 1.0;
    static constexpr double kVideoSeconds = 3.0;
    static constexpr double kNoticeSeconds = 3.0;
    // New best scores (one every 100 kills) are written at most this often.
    static constexpr double kScoreSaveSeconds = 5.0;

    // What a simulated service answers the player, shown for kNoticeSeconds.
    struct Notice {
        std::string title;
        std::vector<std::string> lines;
        int serial = 0;  // a new number for every notice, even an equal one
    };

    DesktopHost(std::string assetRoot, std::string dataDir);

    void setLanguage(const std::string& language);
    // The file of that language's texts under the asset folder ("ko-KR" finds
    // ko.json), or "" when the game has none.
    static std::string TextsFile(const std::string& assetRoot, const std::string& language);
    void setCountry(const std::string& country);
    void setFaults(const HostFaults& faults) { faults_ = faults; }
    // A new install's player id comes from this seed instead of the system's randomness.
    void setPlayerIdSeed(uint32_t seed) { idSeed_ = seed; }

    // A missing key answers the default text; a language without texts plays
    // in English (en.json). "ko-KR" falls back to "ko.json" when there is no
    // "ko-KR.json". A catalogue that cannot be read (missing, not JSON, not an
    // object of texts) is said once on standard error, and the other language's
    // (English, or Korean for English) stands in; failing both, the defaults.
    Answer getStringFromKey(const std::string& key, const std::string& defaultText) override;
    Answer GetPreferredLanguage() override { return language_; }
    Answer GetISOCountry() override { return country_; }
    Answer Encode_data(const std::string& text) override;
    // Nothing for a text that is not base64.
    Answer Decode_data(const std::string& text) override;
    // Today as local "MMdd" by the game clock.
    Answer getDayMMdd() override;
    // "1" once a score was recorded on that leaderboard (the only local player), else "0".
    Answer GetMyRank(const std::string& leaderboardId) override;

    void OpenURL(const std::string& link) override;
    void ShareSNS(const std::string& text, const std::string& picturePath) override;
    void hideLoading() override { ++hideLoadingCount_; }

    void showLocalNotification(const std::string& text, int delaySeconds, int id) override;
    void cancelLocalNotification(int id) override;

    void SaveDataForCloud(const std::string& bundle) override;
    void LoadDataForCloud() override;
    // "1" once the requested load finished, else "0".
    Answer CheckLoadDataForCloud() override;
    // The loaded slot, or "nothing_data" when it was empty (or nothing was loaded).
    Answer LoadDataSuccess() override;

    void Data_OK(const std::string& agreed) override { dataOk_ = agreed; }
    void SetUserId(const std::string& id) override { userId_ = id; }
    // This install's player id while signed in, else "nothing_data".
    Answer GetGoogleIdFromJava() override;
    void AndroidPermission() override { ++permissionRequests_; }
    void GoFinishClose() override { quitRequested_ = true; }

    void GooglePlusLogIn() override;
    void GooglePlusLogOut() override;
    Answer isSignInGooglePlus() override { return std::string(signedIn_ ? "1" : "0"); }
    Answer isLoginCallDone() override { return std::string(signInLeft_ > 0 ? "0" : "1"); }
    void AchievementsClear(const std::string& achievementId) override;
    // Keeps the best score per leaderboard; a text that is not a number is ignored.
    void RecordScore(const std::string& score, const std::string& leaderboardId) override;
    void ShowLeaderboard() override;
    void ShowAchievements() override;

    void ShowMiddleAd() override { middleAd_ = true; }
    void HideMiddleAd() override { middleAd_ = false; }
    void RefreshAd(const std::string& placement) override;
    void ShowFullAd(const std::string& placement) override;
    // Starts a rewarded video of kVideoSeconds; ignored while one is showing.
    void ShowVideoAd(const std::string& adType) override;
    Answer HasVideoAd() override { return std::string(faults_.noVideo ? "0" : "1"); }
    Answer GetVideoRewardStatus() override { return std::string(videoEarned_ ? "1" : "0"); }
    Answer FinishRewardVideo() override { return std::string(videoFinished_ ? "1" : "0"); }

    void update(double dt) override;
    // Writes best scores still waiting for their save (before going away).
    void flush();

    // For the desktop player and tests.
    // The notice showing now, or null.
    const Notice* notice() const { return noticeLeft_ > 0 ? &notice_ : nullptr; }
    bool videoShowing() const { return videoLeft_ > 0; }
    // The player closed the video early: finished, nothing earned.
    void closeVideo();
    bool middleAdShowing() const { return middleAd_; }
    int fullAdsShown() const { return fullAds_; }
    bool quitRequested() const { return quitRequested_; }
    const std::string& dataOk() const { return dataOk_; }
    const std::string& userId() const { return userId_; }
    int permissionRequests() const { return permissionRequests_; }
    int hideLoadingCount() const { return hideLoadingCount_; }
    bool signedIn() const { return signedIn_; }
    const std::set<std::string>& achievements() const { return achievements_; }
    const std::map<std::string, double>& bestScores() const { return bestScores_; }
    std::string dataPath(const std::string& fileName) const;

private:
    const std::map<std::string, std::string>& texts();
    void loadGamesService();
    void saveGamesService();
    void showNotice(std::string title, std::vector<std::string> lines);

    std::string assetRoot_;
    std::string dataDir_;
    HostFaults faults_;
    std::string language_ = "en";
    std::string country_ = "US";
    bool textsLoaded_ = false;
    std::map<std::string, std::string> texts_;
    std::set<std::string> reportedTexts_;  // catalogues said to be unreadable, once each

    double signInLeft_ = 0;
    bool signedIn_ = false;
    std::string playerId_;
    std::optional<uint32_t> idSeed_;
    // A notice's text in the player's language.
    std::string say(const std::string& key, const std::string& defaultText);
    std::string serviceName(const std::string& id);
    std::set<std::string> achievements_;
    std::map<std::string, double> bestScores_;

    double cloudLoadLeft_ = 0;
    bool cloudLoadDone_ = false;
    std::string cloudLoaded_;

    Notice notice_;
    double noticeLeft_ = 0;
    double scoreSaveLeft_ = 0;  // > 0: a best score waits to be written

    double videoLeft_ = 0;
    bool videoFinished_ = false;
    bool videoEarned_ = false;
    bool middleAd_ = false;
    int fullAds_ = 0;

    std::string dataOk_;
    std::string userId_;
    int permissionRequests_ = 0;
    int hideLoadingCount_ = 0;
    bool quitRequested_ = false;
};

}  // namespace host

#pragma once
// The host activity: every service of the phone that the game reaches. One
// virtual per host method, under the host's own name; texts in and out.
// A method the host cannot answer returns std::nullopt (or does nothing) and the
// caller keeps its own default.
#include <optional>
#include <string>

namespace host {

using Answer = std::optional<std::string>;

class HostActivity {
public:
    virtual ~HostActivity() = default;

    // Texts and locale.
    virtual Answer getStringFromKey(const std::string& key, const std::string& defaultText) { (void)key; (void)defaultText; return std::nullopt; }
    virtual Answer GetPreferredLanguage() { return std::nullopt; }
    virtual Answer GetISOCountry() { return std::nullopt; }

    // Stored-record encoder: Decode_data(Encode_data(t)) == t.
    virtual Answer Encode_data(const std::string& text) { (void)text; return std::nullopt; }
    virtual Answer Decode_data(const std::string& text) { (void)text; return std::nullopt; }

    virtual Answer getDayMMdd() { return std::nullopt; }
    virtual Answer GetMyRank(const std::string& leaderboardId) { (void)leaderboardId; return std::nullopt; }

    virtual void OpenURL(const std::string& link) { (void)link; }
    virtual void ShareSNS(const std::string& text, const std::string& picturePath) { (void)text; (void)picturePath; }
    virtual void hideLoading() {}

    // Local notifications (static on the host side).
    virtual void showLocalNotification(const std::string& text, int delaySeconds, int id) { (void)text; (void)delaySeconds; (void)id; }
    virtual void cancelLocalNotification(int id) { (void)id; }

    // Cloud slot.
    virtual void SaveDataForCloud(const std::string& bundle) { (void)bundle; }
    virtual void LoadDataForCloud() {}
    virtual Answer CheckLoadDataForCloud() { return std::nullopt; }
    virtual Answer LoadDataSuccess() { return std::nullopt; }

    // Consent, identity, permissions, exit.
    virtual void Data_OK(const std::string& agreed) { (void)agreed; }
    virtual void SetUserId(const std::string& id) { (void)id; }
    virtual Answer GetGoogleIdFromJava() { return std::nullopt; }
    virtual void AndroidPermission() {}
    virtual void GoFinishClose() {}

    // Games service.
    virtual void GooglePlusLogIn() {}
    virtual void GooglePlusLogOut() {}
    virtual Answer isSignInGooglePlus() { return std::nullopt; }
    virtual Answer isLoginCallDone() { return std::nullopt; }
    virtual void AchievementsClear(const std::string& achievementId) { (void)achievementId; }
    virtual void RecordScore(const std::string& score, const std::string& leaderboardId) { (void)score; (void)leaderboardId; }
    virtual void ShowLeaderboard() {}
    virtual void ShowAchievements() {}

    // Advertising.
    virtual void ShowMiddleAd() {}
    virtual void HideMiddleAd() {}
    virtual void RefreshAd(const std::string& placement) { (void)placement; }
    virtual void ShowFullAd(const std::string& placement) { (void)placement; }
    virtual void ShowVideoAd(const std::string& adType) { (void)adType; }
    virtual Answer HasVideoAd() { return std::nullopt; }
    virtual Answer GetVideoRewardStatus() { return std::nullopt; }
    virtual Answer FinishRewardVideo() { return std::nullopt; }

    // Called once per frame by the program that owns the host, so simulated
    // services (sign-in, videos) can move on with game time.
    virtual void update(double dt) { (void)dt; }
};

// The host the game talks to. Never null: without an installed host every call
// answers nothing (a build without the host).
HostActivity& current();
// Installs a host (not owned; must outlive its use). Null restores the stub.
void install(HostActivity* activity);

}  // namespace host

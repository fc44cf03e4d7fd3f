#pragma once
// A host for tests: records every call with its arguments and answers from a
// script. Unscripted, every method answers nothing (the caller keeps its
// default), except getStringFromKey, which answers the default text, and
// Encode_data/Decode_data, which are base64, so stored records round-trip.
// update() is not recorded (it runs every frame).
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/host_activity.h"

namespace host {

struct HostCall {
    std::string method;
    std::vector<std::string> args;  // numbers as decimal text
};

class TestHost : public HostActivity {
public:
    // Script: a queued answer is used first, then the fixed answer.
    void answer(const std::string& method, const std::string& text);
    void answerQueue(const std::string& method, std::vector<Answer> answers);
    // Back to the unscripted answer (see above); cannotAnswer forces nothing.
    void unscript(const std::string& method);
    void cannotAnswer(const std::string& method);

    const std::vector<HostCall>& calls() const { return calls_; }
    std::vector<HostCall> calls(const std::string& method) const;
    std::optional<HostCall> lastCall(const std::string& method) const;
    size_t count(const std::string& method) const;
    // Forgets the calls; the script stays.
    void clear() { calls_.clear(); }

    Answer getStringFromKey(const std::string& key, const std::string& defaultText) override;
    Answer GetPreferredLanguage() override;
    Answer GetISOCountry() override;
    Answer Encode_data(const std::string& text) override;
    Answer Decode_data(const std::string& text) override;
    Answer getDayMMdd() override;
    Answer GetMyRank(const std::string& leaderboardId) override;
    void OpenURL(const std::string& link) override;
    void ShareSNS(const std::string& text, const std::string& picturePath) override;
    void hideLoading() override;
    void showLocalNotification(const std::string& text, int delaySeconds, int id) override;
    void cancelLocalNotification(int id) override;
    void SaveDataForCloud(const std::string& bundle) override;
    void LoadDataForCloud() override;
    Answer CheckLoadDataForCloud() override;
    Answer LoadDataSuccess() override;
    void Data_OK(const std::string& agreed) override;
    void SetUserId(const std::string& id) override;
    Answer GetGoogleIdFromJava() override;
    void AndroidPermission() override;
    void GoFinishClose() override;
    void GooglePlusLogIn() override;
    void GooglePlusLogOut() override;
    Answer isSignInGooglePlus() override;
    Answer isLoginCallDone() override;
    void AchievementsClear(const std::string& achievementId) override;
    void RecordScore(const std::string& score, const std::string& leaderboardId) override;
    void ShowLeaderboard() override;
    void ShowAchievements() override;
    void ShowMiddleAd() override;
    void HideMiddleAd() override;
    void RefreshAd(const std::string& placement) override;
    void ShowFullAd(const std::string& placement) override;
    void ShowVideoAd(const std::string& adType) override;
    Answer HasVideoAd() override;
    Answer GetVideoRewardStatus() override;
    Answer FinishRewardVideo() override;

private:
    struct Script {
        bool scripted = false;  // false: the unscripted answer
        Answer fixed;
        std::deque<Answer> queue;
    };

    void record(const std::string& method, std::vector<std::string> args = {});
    // Records the call, then answers from the script or with the fallback.
    Answer reply(const std::string& method, std::vector<std::string> args, const Answer& fallback = std::nullopt);

    std::vector<HostCall> calls_;
    std::map<std::string, Script> script_;
};

}  // namespace host

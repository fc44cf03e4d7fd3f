#pragma once
// The host activity of the phone: each host method is a Java method of the
// activity class, reached over JNI. The class's static "Get_Activity" (no
// arguments, returning the class's own type) gives the activity object whose
// instance methods are called; the two notification methods are static.
// Texts pass as real UTF-8 both ways.
//
// Every method is looked up once, when the host is made. A method the class
// lacks is never called: its callers keep their defaults. A call that throws
// has its exception cleared (the first one per method is logged) and answers
// nothing; a later call tries again. No call leaves an exception pending or a
// local reference behind, on any path. Any thread may call: one the VM does not
// know is attached for the call and detached after it.
#include <jni.h>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "host/host_activity.h"

namespace host {

class JniHost : public HostActivity {
public:
    // The activity class of this build, '/'-separated; the managed side may
    // name another when it starts the game.
    static constexpr const char* kDefaultActivityClass = "com/kestu/zombiedefence/AppActivity";

    // Resolves the class and every method. Must run on a thread that sees the
    // app's classes (one called from Java, such as the one that loaded the
    // library): FindClass on other threads sees only the system's classes.
    // A class that cannot be found leaves every method missing (logged).
    JniHost(JavaVM* vm, const std::string& activityClass);
    ~JniHost() override;
    JniHost(const JniHost&) = delete;
    JniHost& operator=(const JniHost&) = delete;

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

    enum Method : int;

private:
    // One argument of a call: a text, or a number when text is null. Implicit,
    // so a call lists its arguments as they come.
    struct Arg {
        Arg(const std::string& t) : text(&t) {}
        Arg(int n) : number(n) {}
        const std::string* text = nullptr;
        int number = 0;
    };

    Answer call(Method method, std::initializer_list<Arg> args);
    // Runs inside the call's own local frame.
    Answer invoke(JNIEnv* env, Method method, std::initializer_list<Arg> args);
    // Clears a pending exception; true when there was one. The first per method is logged.
    bool cleared(JNIEnv* env, Method method);

    JavaVM* vm_;
    jclass activityClass_ = nullptr;              // a global reference
    std::vector<jmethodID> ids_;                  // one per Method, null when missing
    std::unique_ptr<std::atomic<bool>[]> logged_;  // one per Method: a problem was logged
};

}  // namespace host

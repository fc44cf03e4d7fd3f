/*
 * Turns each host method into a JNI call on the app's activity class. The constructor finds the
 * class and fills ids_ from kSpecs. Each public method then hands its enum value and arguments to
 * call(), which checks the ids, gets an environment and opens a local frame; invoke() converts the
 * arguments, fetches the activity, makes the Java call and turns the result into an Answer. After
 * construction only the atomic logged_ flags change, so calls from several threads share the
 * object without a lock.
 */
#include "host/jni/jni_host.h"

#include <algorithm>

#include "engine/services/log.h"
#include "host/jni/jni_env.h"

// A macro rather than a constant, because adjacent literals are joined at compile time: "("
// ZD_TEXT ")V" becomes "(Ljava/lang/String;)V", one text in and nothing back.
#define ZD_TEXT "Ljava/lang/String;"

namespace host {

// The values index kSpecs, ids_ and logged_, so a new method goes at the same position here and in
// kSpecs. kMethodCount stays last, since it sizes all three.
enum JniHost::Method : int {
    kGetActivity,
    kGetStringFromKey,
    kGetPreferredLanguage,
    kGetISOCountry,
    kEncodeData,
    kDecodeData,
    kGetDayMMdd,
    kGetMyRank,
    kOpenURL,
    kShareSNS,
    kHideLoading,
    kShowLocalNotification,
    kCancelLocalNotification,
    kSaveDataForCloud,
    kLoadDataForCloud,
    kCheckLoadDataForCloud,
    kLoadDataSuccess,
    kDataOK,
    kSetUserId,
    kGetGoogleIdFromJava,
    kAndroidPermission,
    kGoFinishClose,
    kGooglePlusLogIn,
    kGooglePlusLogOut,
    kIsSignInGooglePlus,
    kIsLoginCallDone,
    kAchievementsClear,
    kRecordScore,
    kShowLeaderboard,
    kShowAchievements,
    kShowMiddleAd,
    kHideMiddleAd,
    kRefreshAd,
    kShowFullAd,
    kShowVideoAd,
    kHasVideoAd,
    kGetVideoRewardStatus,
    kFinishRewardVideo,
    kMethodCount
};

namespace {

// How one Java method is found and called. isStatic picks the lookup and the call family; answers
// picks an object call over a void one and must agree with the signature, because invoke() casts
// the result to a jstring. Get_Activity has answers false although it returns an object: invoke()
// fetches it with a call of its own.
struct Spec {
    const char* name;
    const char* signature;  // null: built from the class name
    bool isStatic;
    bool answers;  // returns a text
};

// In the order of JniHost::Method.
constexpr Spec kSpecs[] = {
    {"Get_Activity", nullptr, true, false},
    {"getStringFromKey", "(" ZD_TEXT ZD_TEXT ")" ZD_TEXT, false, true},
    {"GetPreferredLanguage", "()" ZD_TEXT, false, true},
    {"GetISOCountry", "()" ZD_TEXT, false, true},
    {"Encode_data", "(" ZD_TEXT ")" ZD_TEXT, false, true},
    {"Decode_data", "(" ZD_TEXT ")" ZD_TEXT, false, true},
    {"getDayMMdd", "()" ZD_TEXT, false, true},
    {"GetMyRank", "(" ZD_TEXT ")" ZD_TEXT, false, true},
    {"OpenURL", "(" ZD_TEXT ")V", false, false},
    {"ShareSNS", "(" ZD_TEXT ZD_TEXT ")V", false, false},
    {"hideLoading", "()V", false, false},
    {"showLocalNotification", "(" ZD_TEXT "II)V", true, false},
    {"cancelLocalNotification", "(I)V", true, false},
    {"SaveDataForCloud", "(" ZD_TEXT ")V", false, false},
    {"LoadDataForCloud", "()V", false, false},
    {"CheckLoadDataForCloud", "()" ZD_TEXT, false, true},
    {"LoadDataSuccess", "()" ZD_TEXT, false, true},
    {"Data_OK", "(" ZD_TEXT ")V", false, false},
    {"SetUserId", "(" ZD_TEXT ")V", false, false},
    {"GetGoogleIdFromJava", "()" ZD_TEXT, false, true},
    {"AndroidPermission", "()V", false, false},
    {"GoFinishClose", "()V", false, false},
    {"GooglePlusLogIn", "()V", false, false},
    {"GooglePlusLogOut", "()V", false, false},
    {"isSignInGooglePlus", "()" ZD_TEXT, false, true},
    {"isLoginCallDone", "()" ZD_TEXT, false, true},
    {"AchievementsClear", "(" ZD_TEXT ")V", false, false},
    {"RecordScore", "(" ZD_TEXT ZD_TEXT ")V", false, false},
    {"ShowLeaderboard", "()V", false, false},
    {"ShowAchievements", "()V", false, false},
    {"ShowMiddleAd", "()V", false, false},
    {"HideMiddleAd", "()V", false, false},
    {"RefreshAd", "(" ZD_TEXT ")V", false, false},
    {"ShowFullAd", "(" ZD_TEXT ")V", false, false},
    {"ShowVideoAd", "(" ZD_TEXT ")V", false, false},
    {"HasVideoAd", "()" ZD_TEXT, false, true},
    {"GetVideoRewardStatus", "()" ZD_TEXT, false, true},
    {"FinishRewardVideo", "()" ZD_TEXT, false, true},
};
// Catches a missing or extra row but not two rows in the wrong order, which would send one
// method's call to another's Java name.
static_assert(sizeof kSpecs / sizeof kSpecs[0] == JniHost::kMethodCount, "one spec per method");

// Room for the arguments, the activity and the answer of one call.
constexpr jint kCallFrameRefs = 8;
// The widest call, showLocalNotification, passes three. Three texts, the activity and the answer
// would make five local references, within the eight of the frame.
constexpr size_t kMaxArgs = 3;

}  // namespace

// Each early return leaves ids_ all null, so later calls end at the first test in call() without
// reaching the VM.
JniHost::JniHost(JavaVM* vm, const std::string& activityClass)
    : vm_(vm), ids_(kMethodCount, nullptr), logged_(new std::atomic<bool>[kMethodCount]) {
    // Before C++20 a default-constructed atomic holds no defined value, so each flag is set by
    // hand.
    for (int m = 0; m < kMethodCount; ++m) logged_[m] = false;
    // FindClass wants slashes, so "com.a.App" becomes "com/a/App"; an empty name picks the default
    // class.
    std::string path = activityClass.empty() ? kDefaultActivityClass : activityClass;
    std::replace(path.begin(), path.end(), '.', '/');

    ScopedEnv scope(vm_);
    JNIEnv* env = scope.get();
    if (env == nullptr) {
        eng::log("JNI host: no Java VM; every host call keeps its default");
        return;
    }
    jclass local = env->FindClass(path.c_str());
    if (local == nullptr) {
        // A failed FindClass leaves an exception pending, and most JNI calls are forbidden until
        // it is cleared.
        TakeException(env);
        eng::log("JNI host: activity class %s not found; every host call keeps its default", path.c_str());
        return;
    }
    // A local reference is valid only on this thread and for a limited time. The global one works
    // on every thread and keeps the class loaded, which the method ids depend on.
    activityClass_ = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (activityClass_ == nullptr) {
        TakeException(env);
        eng::log("JNI host: cannot keep the activity class %s; every host call keeps its default", path.c_str());
        return;
    }

    // Get_Activity returns the class's own type, so its signature can only be built here: path
    // "a/App" gives "()La/App;".
    const std::string activitySignature = "()L" + path + ";";
    std::string missing;
    for (int m = 0; m < kMethodCount; ++m) {
        const Spec& spec = kSpecs[m];
        const char* signature = spec.signature != nullptr ? spec.signature : activitySignature.c_str();
        ids_[m] = spec.isStatic ? env->GetStaticMethodID(activityClass_, spec.name, signature)
                                : env->GetMethodID(activityClass_, spec.name, signature);
        // A failed lookup throws, so the exception must go before the next lookup. The names are
        // gathered so that one log line lists them all, and the remaining methods still resolve.
        if (ids_[m] == nullptr) {
            TakeException(env);
            missing += std::string(" ") + spec.name;
        }
    }
    if (!missing.empty())
        eng::log("JNI host: %s lacks%s; their callers keep their defaults", path.c_str(), missing.c_str());
}

// Without a global reference there is nothing to release and no need to attach the thread.
// Otherwise the VM must still be alive here.
JniHost::~JniHost() {
    if (activityClass_ == nullptr) return;
    ScopedEnv scope(vm_);
    if (JNIEnv* env = scope.get()) env->DeleteGlobalRef(activityClass_);
}

// Gives nullopt for every failure and also for a void method that succeeded, so the result means
// something only for methods whose spec has answers set.
Answer JniHost::call(Method method, std::initializer_list<Arg> args) {
    // Tested before the thread is attached, so a missing method costs almost nothing.
    if (ids_[method] == nullptr) return std::nullopt;
    // An instance method needs Get_Activity to find its object; the static notification methods
    // work without it.
    if (!kSpecs[method].isStatic && ids_[kGetActivity] == nullptr) return std::nullopt;
    ScopedEnv scope(vm_);
    JNIEnv* env = scope.get();
    if (env == nullptr) return std::nullopt;
    // Every local reference of the call lives in this frame and goes with it.
    if (env->PushLocalFrame(kCallFrameRefs) != JNI_OK) {
        // A failed push leaves an out-of-memory error pending and no frame to pop, hence the
        // return before PopLocalFrame.
        cleared(env, method);
        return std::nullopt;
    }
    // invoke() may return early from many places; with the push and pop out here, the frame is
    // popped for each of them. The answer's text is already a C++ string by then, so it outlives
    // the Java references.
    Answer answer = invoke(env, method, args);
    env->PopLocalFrame(nullptr);
    return answer;
}

Answer JniHost::invoke(JNIEnv* env, Method method, std::initializer_list<Arg> args) {
    const Spec& spec = kSpecs[method];
    jvalue values[kMaxArgs] = {};
    size_t count = 0;
    for (const Arg& arg : args) {
        // Stops before writing past the end of values; the Java method is then not called at all.
        if (count == kMaxArgs) return std::nullopt;
        // Java reads each slot by the signature, so a text must land in l and a number in i, in
        // the order the signature lists them.
        if (arg.text != nullptr) {
            values[count].l = NewJavaString(env, *arg.text);
            if (values[count].l == nullptr) return std::nullopt;
        } else {
            values[count].i = arg.number;
        }
        ++count;
    }

    jobject activity = nullptr;
    if (!spec.isStatic) {
        // Asked for on each call and not stored, so the object is whatever Get_Activity returns at
        // that moment.
        activity = env->CallStaticObjectMethod(activityClass_, ids_[kGetActivity]);
        // Reported under kGetActivity, not under the method being called, so a failing
        // Get_Activity is logged once and not once per method.
        if (cleared(env, kGetActivity)) return std::nullopt;
        if (activity == nullptr) {
            // exchange returns the old value, so of several threads only the first one logs. The
            // flag is shared with cleared(): after a logged throw, a null activity is not logged
            // again.
            if (!logged_[kGetActivity].exchange(true))
                eng::log("JNI host: Get_Activity gave no activity; instance methods keep their defaults");
            return std::nullopt;
        }
    }

    const jmethodID id = ids_[method];
    jobject answer = nullptr;
    // The "A" variants take the arguments as an array, so one call site serves any argument count.
    if (spec.answers) {
        answer = spec.isStatic ? env->CallStaticObjectMethodA(activityClass_, id, values)
                               : env->CallObjectMethodA(activity, id, values);
    } else if (spec.isStatic) {
        env->CallStaticVoidMethodA(activityClass_, id, values);
    } else {
        env->CallVoidMethodA(activity, id, values);
    }
    // The exception is tested first because the result of a call that threw must not be used. A
    // void call ends here too, as its answer stays null.
    if (cleared(env, method) || answer == nullptr) return std::nullopt;
    return JavaStringText(env, static_cast<jstring>(answer));
}

bool JniHost::cleared(JNIEnv* env, Method method) {
    if (!env->ExceptionCheck()) return false;
    // Taken outside the log test, because the exception has to be cleared every time, not just the
    // first.
    const std::string what = TakeException(env);
    if (!logged_[method].exchange(true))
        eng::log("JNI host: %s threw %s; its callers keep their defaults", kSpecs[method].name, what.c_str());
    return true;
}

// Both strings turn into Arg values that only point at them; that is enough because call()
// finishes before the references expire.
Answer JniHost::getStringFromKey(const std::string& key, const std::string& defaultText) {
    return call(kGetStringFromKey, {key, defaultText});
}
Answer JniHost::GetPreferredLanguage() { return call(kGetPreferredLanguage, {}); }
Answer JniHost::GetISOCountry() { return call(kGetISOCountry, {}); }
Answer JniHost::Encode_data(const std::string& text) { return call(kEncodeData, {text}); }
Answer JniHost::Decode_data(const std::string& text) { return call(kDecodeData, {text}); }
Answer JniHost::getDayMMdd() { return call(kGetDayMMdd, {}); }
Answer JniHost::GetMyRank(const std::string& leaderboardId) { return call(kGetMyRank, {leaderboardId}); }
// The void methods drop the result, so their callers cannot tell a completed call from a missing
// method or an exception.
void JniHost::OpenURL(const std::string& link) { call(kOpenURL, {link}); }
void JniHost::ShareSNS(const std::string& text, const std::string& picturePath) { call(kShareSNS, {text, picturePath}); }
void JniHost::hideLoading() { call(kHideLoading, {}); }
// The order follows the signature: text, delay, id. Two swapped ints would pass both the compiler
// and JNI unnoticed.
void JniHost::showLocalNotification(const std::string& text, int delaySeconds, int id) {
    call(kShowLocalNotification, {text, delaySeconds, id});
}
void JniHost::cancelLocalNotification(int id) { call(kCancelLocalNotification, {id}); }
void JniHost::SaveDataForCloud(const std::string& bundle) { call(kSaveDataForCloud, {bundle}); }
void JniHost::LoadDataForCloud() { call(kLoadDataForCloud, {}); }
// An empty Java text comes back as an Answer holding "", which differs from nullopt, the sign that
// no answer was had.
Answer JniHost::CheckLoadDataForCloud() { return call(kCheckLoadDataForCloud, {}); }
Answer JniHost::LoadDataSuccess() { return call(kLoadDataSuccess, {}); }
void JniHost::Data_OK(const std::string& agreed) { call(kDataOK, {agreed}); }
void JniHost::SetUserId(const std::string& id) { call(kSetUserId, {id}); }
Answer JniHost::GetGoogleIdFromJava() { return call(kGetGoogleIdFromJava, {}); }
void JniHost::AndroidPermission() { call(kAndroidPermission, {}); }
void JniHost::GoFinishClose() { call(kGoFinishClose, {}); }
void JniHost::GooglePlusLogIn() { call(kGooglePlusLogIn, {}); }
void JniHost::GooglePlusLogOut() { call(kGooglePlusLogOut, {}); }
Answer JniHost::isSignInGooglePlus() { return call(kIsSignInGooglePlus, {}); }
Answer JniHost::isLoginCallDone() { return call(kIsLoginCallDone, {}); }
void JniHost::AchievementsClear(const std::string& achievementId) { call(kAchievementsClear, {achievementId}); }
// The score crosses as text because the signature has two strings; a number would fill i where
// Java expects a reference.
void JniHost::RecordScore(const std::string& score, const std::string& leaderboardId) {
    call(kRecordScore, {score, leaderboardId});
}
void JniHost::ShowLeaderboard() { call(kShowLeaderboard, {}); }
void JniHost::ShowAchievements() { call(kShowAchievements, {}); }
void JniHost::ShowMiddleAd() { call(kShowMiddleAd, {}); }
void JniHost::HideMiddleAd() { call(kHideMiddleAd, {}); }
void JniHost::RefreshAd(const std::string& placement) { call(kRefreshAd, {placement}); }
void JniHost::ShowFullAd(const std::string& placement) { call(kShowFullAd, {placement}); }
void JniHost::ShowVideoAd(const std::string& adType) { call(kShowVideoAd, {adType}); }
Answer JniHost::HasVideoAd() { return call(kHasVideoAd, {}); }
Answer JniHost::GetVideoRewardStatus() { return call(kGetVideoRewardStatus, {}); }
Answer JniHost::FinishRewardVideo() { return call(kFinishRewardVideo, {}); }

}  // namespace host

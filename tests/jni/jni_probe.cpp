// Native helpers of the JVM tests (JniProbe.java): each drives a JNI host of
// its own, made for the activity class the test names.
#include <jni.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/jni/jni_env.h"
#include "host/jni/jni_host.h"

namespace {

// A JNIEnv serves only the thread it was handed to, while the JavaVM is shared by the whole
// process. Hosts are therefore built from the VM, which lets callFromNewThread use one off the
// Java thread.
JavaVM* VmOf(JNIEnv* env) {
    JavaVM* vm = nullptr;
    env->GetJavaVM(&vm);
    return vm;
}

using HostCall = std::function<void(host::HostActivity&)>;

// One call of every host method, with texts outside plain ASCII.
std::vector<HostCall> EveryMethod() {
    // The Hangul takes three UTF-8 bytes a letter and the emoji four, which in UTF-16 is a
    // surrogate pair, so the text exercises more than single-byte copying. The lambdas that use it
    // capture by copy because they outlive this local.
    const std::string text = "좀비 🧟 text";
    return {
        [=](host::HostActivity& h) { h.getStringFromKey("loop_key", text); },
        [](host::HostActivity& h) { h.GetPreferredLanguage(); },
        [](host::HostActivity& h) { h.GetISOCountry(); },
        [=](host::HostActivity& h) { h.Encode_data(text); },
        [](host::HostActivity& h) { h.Decode_data("7KKA67mE"); },
        [](host::HostActivity& h) { h.getDayMMdd(); },
        [](host::HostActivity& h) { h.GetMyRank("board"); },
        [](host::HostActivity& h) { h.OpenURL("https://example.com/"); },
        [=](host::HostActivity& h) { h.ShareSNS(text, "/tmp/shot.png"); },
        [](host::HostActivity& h) { h.hideLoading(); },
        [=](host::HostActivity& h) { h.showLocalNotification(text, 60, 1); },
        [](host::HostActivity& h) { h.cancelLocalNotification(1); },
        [=](host::HostActivity& h) { h.SaveDataForCloud(text); },
        [](host::HostActivity& h) { h.LoadDataForCloud(); },
        [](host::HostActivity& h) { h.CheckLoadDataForCloud(); },
        [](host::HostActivity& h) { h.LoadDataSuccess(); },
        [](host::HostActivity& h) { h.Data_OK("1"); },
        [](host::HostActivity& h) { h.SetUserId("42"); },
        [](host::HostActivity& h) { h.GetGoogleIdFromJava(); },
        [](host::HostActivity& h) { h.AndroidPermission(); },
        [](host::HostActivity& h) { h.GoFinishClose(); },
        [](host::HostActivity& h) { h.GooglePlusLogIn(); },
        [](host::HostActivity& h) { h.GooglePlusLogOut(); },
        [](host::HostActivity& h) { h.isSignInGooglePlus(); },
        [](host::HostActivity& h) { h.isLoginCallDone(); },
        [](host::HostActivity& h) { h.AchievementsClear("achievement"); },
        [](host::HostActivity& h) { h.RecordScore("100", "board"); },
        [](host::HostActivity& h) { h.ShowLeaderboard(); },
        [](host::HostActivity& h) { h.ShowAchievements(); },
        [](host::HostActivity& h) { h.ShowMiddleAd(); },
        [](host::HostActivity& h) { h.HideMiddleAd(); },
        [](host::HostActivity& h) { h.RefreshAd("1"); },
        [](host::HostActivity& h) { h.ShowFullAd("1"); },
        [](host::HostActivity& h) { h.ShowVideoAd("2"); },
        [](host::HostActivity& h) { h.HasVideoAd(); },
        [](host::HostActivity& h) { h.GetVideoRewardStatus(); },
        [](host::HostActivity& h) { h.FinishRewardVideo(); },
    };
}

}  // namespace

extern "C" {

// Goes round the list of EveryMethod in order and drops each answer. All calls run inside one
// native frame, so a local reference that a call leaves behind stays alive until this function
// returns, and a large count makes such leftovers add up.
JNIEXPORT void JNICALL Java_com_kestu_zombiedefence_test_JniProbe_hostCallLoop(JNIEnv* env, jclass, jstring activityClass,
                                                                             jint calls) {
    host::JniHost activity(VmOf(env), host::JavaStringText(env, activityClass));
    const std::vector<HostCall> methods = EveryMethod();
    // The list has 37 entries, so call 37 starts again at the first, and 40 calls run the first
    // three twice. Zero or negative calls run nothing.
    for (jint i = 0; i < calls; ++i) methods[static_cast<size_t>(i) % methods.size()](activity);
}

// Hands the converted text back as raw bytes, so the Java side can compare the exact encoding,
// zero bytes included, without a second conversion hiding a difference.
JNIEXPORT jbyteArray JNICALL Java_com_kestu_zombiedefence_test_JniProbe_nativeUtf8(JNIEnv* env, jclass, jstring text) {
    const std::string bytes = host::JavaStringText(env, text);
    jbyteArray out = env->NewByteArray(static_cast<jsize>(bytes.size()));
    // NewByteArray gives null with an OutOfMemoryError pending. Nothing may be written then, and
    // returning null lets the exception surface in Java.
    if (out != nullptr)
        env->SetByteArrayRegion(out, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
    return out;
}

JNIEXPORT jstring JNICALL Java_com_kestu_zombiedefence_test_JniProbe_echo(JNIEnv* env, jclass, jstring activityClass,
                                                                        jstring key, jstring text) {
    host::JniHost activity(VmOf(env), host::JavaStringText(env, activityClass));
    const host::Answer answer =
        activity.getStringFromKey(host::JavaStringText(env, key), host::JavaStringText(env, text));
    // An answer that tests false reaches Java as null, and is not dereferenced.
    return answer ? host::NewJavaString(env, *answer) : nullptr;
}

// Makes the host on the calling Java thread but runs the call on a plain std::thread, which the
// JVM has not attached by itself.
JNIEXPORT jstring JNICALL Java_com_kestu_zombiedefence_test_JniProbe_callFromNewThread(JNIEnv* env, jclass,
                                                                                     jstring activityClass, jstring key) {
    host::JniHost activity(VmOf(env), host::JavaStringText(env, activityClass));
    // The key is a local reference, valid only on this thread, so it becomes a std::string before
    // the worker starts.
    const std::string keyText = host::JavaStringText(env, key);
    host::Answer answer;
    std::thread worker([&] { answer = activity.getStringFromKey(keyText, ""); });
    // The worker writes answer by reference. Joining first makes that write visible here and keeps
    // the captured locals alive while it runs.
    worker.join();
    return answer ? host::NewJavaString(env, *answer) : nullptr;
}

// Each NewStringUTF adds a local reference that is not deleted, so a count of 1000 holds 1000 at
// once. The JVM frees them when this method returns to Java.
JNIEXPORT void JNICALL Java_com_kestu_zombiedefence_test_JniProbe_leakLocalRefs(JNIEnv* env, jclass, jint count) {
    for (jint i = 0; i < count; ++i) env->NewStringUTF("kept");
}

}  // extern "C"

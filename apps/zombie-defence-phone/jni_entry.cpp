// The native side of com.kestu.zombiedefence.GameNative: the managed side's
// entry points into the game, each a thin call into PhoneGame.
#include <jni.h>

#include <memory>
#include <string>

#include "apps/zombie-defence-phone/phone_game.h"
#include "engine/services/log.h"
#include "host/jni/jni_env.h"
#include "host/jni/jni_host.h"

namespace {

// Set when the library loads and handed to the JniHost that start builds.
JavaVM* loadedVm = nullptr;

}  // namespace

extern "C" {

// The VM calls this while loading the library, before any of the entry points below can run. The
// load fails if the VM does not support the version returned.
JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    loadedVm = vm;
    return JNI_VERSION_1_6;
}

// The VM finds these functions by name, built from package, class and method, so renaming any of
// those on the Java side means renaming here too. The jclass parameter goes with static native
// methods.
JNIEXPORT jboolean JNICALL Java_com_kestu_zombiedefence_GameNative_start(JNIEnv* env, jclass, jstring activityClass,
                                                                       jstring dataDir, jstring assetDir,
                                                                       jstring language, jint screenWidth,
                                                                       jint screenHeight) {
    PhoneGame::Setup setup;
    setup.dataDir = host::JavaStringText(env, dataDir);
    setup.assetDir = host::JavaStringText(env, assetDir);
    setup.language = host::JavaStringText(env, language);
    setup.screenWidth = screenWidth;
    setup.screenHeight = screenHeight;
    // Resolved here, on a thread called from Java, where the app's classes are found.
    auto activity = std::make_unique<host::JniHost>(loadedVm, host::JavaStringText(env, activityClass));
    std::string error;
    // The host is given away whatever the outcome: when start refuses, it is destroyed with the
    // parameter.
    if (PhoneGame::instance().start(std::move(activity), setup, &error)) return JNI_TRUE;
    // Java only learns that the start failed; the reason goes to the log.
    eng::log("GameNative.start: %s", error.c_str());
    return JNI_FALSE;
}

// Acts at once on the calling thread, without the queue that the input calls below go through.
JNIEXPORT void JNICALL Java_com_kestu_zombiedefence_GameNative_fixClock(JNIEnv*, jclass, jlong epochSeconds) {
    PhoneGame::instance().fixClock(static_cast<int64_t>(epochSeconds));
}

// The bits are kept and read as unsigned: a seed of -1 becomes 4294967295.
JNIEXPORT void JNICALL Java_com_kestu_zombiedefence_GameNative_seedRandom(JNIEnv*, jclass, jint seed) {
    PhoneGame::instance().seedRandom(static_cast<uint32_t>(seed));
}

// JNI_FALSE means that no frame was made, because the game is not started or the caller is not on
// its thread.
JNIEXPORT jboolean JNICALL Java_com_kestu_zombiedefence_GameNative_step(JNIEnv*, jclass, jdouble seconds) {
    return PhoneGame::instance().step(seconds) ? JNI_TRUE : JNI_FALSE;
}

// From another thread this returns before the game has heard of it; the next step delivers it.
JNIEXPORT void JNICALL Java_com_kestu_zombiedefence_GameNative_background(JNIEnv*, jclass) {
    PhoneGame::instance().background();
}

JNIEXPORT void JNICALL Java_com_kestu_zombiedefence_GameNative_foreground(JNIEnv*, jclass) {
    PhoneGame::instance().foreground();
}

JNIEXPORT void JNICALL Java_com_kestu_zombiedefence_GameNative_backKey(JNIEnv*, jclass) {
    PhoneGame::instance().backKey();
}

// The coordinates go to the scene unscaled, so the caller must already have turned screen pixels
// into design points.
JNIEXPORT void JNICALL Java_com_kestu_zombiedefence_GameNative_touchBegan(JNIEnv*, jclass, jfloat x, jfloat y) {
    PhoneGame::instance().touchBegan(x, y);
}

JNIEXPORT void JNICALL Java_com_kestu_zombiedefence_GameNative_touchMoved(JNIEnv*, jclass, jfloat x, jfloat y) {
    PhoneGame::instance().touchMoved(x, y);
}

JNIEXPORT void JNICALL Java_com_kestu_zombiedefence_GameNative_touchEnded(JNIEnv*, jclass, jfloat x, jfloat y) {
    PhoneGame::instance().touchEnded(x, y);
}

JNIEXPORT void JNICALL Java_com_kestu_zombiedefence_GameNative_touchCancelled(JNIEnv*, jclass) {
    PhoneGame::instance().touchCancelled();
}

JNIEXPORT void JNICALL Java_com_kestu_zombiedefence_GameNative_signInDone(JNIEnv*, jclass) {
    PhoneGame::instance().signInDone();
}

// Carries no result, like its neighbours: it only prompts the game to check for itself.
JNIEXPORT void JNICALL Java_com_kestu_zombiedefence_GameNative_videoFinished(JNIEnv*, jclass) {
    PhoneGame::instance().videoFinished();
}

JNIEXPORT void JNICALL Java_com_kestu_zombiedefence_GameNative_cloudDataLoaded(JNIEnv*, jclass) {
    PhoneGame::instance().cloudDataLoaded();
}

}  // extern "C"

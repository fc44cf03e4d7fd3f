#pragma once
// The small pieces every JNI call of the game needs: an environment for the
// calling thread, and texts as real UTF-8.
#include <jni.h>

#include <string>

namespace host {

// The JNIEnv of the calling thread. A thread the VM does not know (the HTTP
// worker, any thread of our own) is attached for the scope's life and detached
// at its end; a thread that was already attached stays as it was.
class ScopedEnv {
public:
    // The name attached threads carry on the Java side.
    static constexpr const char* kThreadName = "zombiedefence-native";

    explicit ScopedEnv(JavaVM* vm);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Null when there is no VM or the thread could not be attached.
    JNIEnv* get() const { return env_; }

private:
    JavaVM* vm_ = nullptr;
    JNIEnv* env_ = nullptr;
    bool attached_ = false;
};

// A new local Java string with the text (through UTF-16, so characters outside
// the Basic Multilingual Plane survive). Null with the exception cleared when
// the VM is out of memory.
jstring NewJavaString(JNIEnv* env, const std::string& text);
// The string's text as UTF-8; "" for null.
std::string JavaStringText(JNIEnv* env, jstring text);

// Clears a pending exception. Returns its description ("" when none was
// pending); never leaves one pending, even when describing it throws.
std::string TakeException(JNIEnv* env);

}  // namespace host

/*
 * Lets native code work with Java from its current thread: it finds or attaches a JNIEnv, converts
 * texts and turns a pending Java exception into a description. Texts cross as UTF-16 units,
 * avoiding JNI's modified UTF-8. The string helpers clear their own failures through
 * TakeException, which in turn uses JavaStringText to read the message.
 */
#include "host/jni/jni_env.h"

#include "host/jni/utf16.h"

namespace host {

ScopedEnv::ScopedEnv(JavaVM* vm) : vm_(vm) {
    if (vm_ == nullptr) return;
    void* env = nullptr;
    const jint state = vm_->GetEnv(&env, JNI_VERSION_1_6);
    if (state == JNI_OK) {
        env_ = static_cast<JNIEnv*>(env);
        // The thread was attached already, so attached_ is not set and the destructor leaves the
        // attachment to its owner.
        return;
    }
    if (state != JNI_EDETACHED) return;
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>(kThreadName), nullptr};
    // The NDK's jni.h takes a JNIEnv**, the JDK's a void**.
#if defined(__ANDROID__)
    JNIEnv* attachedEnv = nullptr;
#else
    void* attachedEnv = nullptr;
#endif
    if (vm_->AttachCurrentThread(&attachedEnv, &args) != JNI_OK) return;
    env_ = static_cast<JNIEnv*>(attachedEnv);
    attached_ = true;
}

ScopedEnv::~ScopedEnv() {
    if (attached_) vm_->DetachCurrentThread();
}

jstring NewJavaString(JNIEnv* env, const std::string& text) {
    // A character above U+FFFF takes two units: U+1F600 becomes D83D DE00, so the length passed on
    // is 2.
    const std::u16string units = Utf8ToUtf16(text);
    static_assert(sizeof(jchar) == sizeof(char16_t), "jchar is a UTF-16 unit");
    jstring result = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (result == nullptr) TakeException(env);
    return result;
}

std::string JavaStringText(JNIEnv* env, jstring text) {
    if (text == nullptr) return "";
    const jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<size_t>(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    if (env->ExceptionCheck()) {
        TakeException(env);
        return "";
    }
    return Utf16ToUtf8(units);
}

std::string TakeException(JNIEnv* env) {
    jthrowable thrown = env->ExceptionOccurred();
    if (thrown == nullptr) return "";
    // Must come before the lookups below, since most JNI calls are not allowed while an exception
    // is pending.
    env->ExceptionClear();
    std::string description = "an exception";
    if (env->PushLocalFrame(4) != JNI_OK) {
        env->ExceptionClear();
        env->DeleteLocalRef(thrown);
        return description;
    }
    jclass throwable = env->FindClass("java/lang/Throwable");
    jmethodID toString = throwable ? env->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
    jstring text = toString ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
    // toString may throw as well; that second exception is dropped and the default description
    // stays.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    } else if (text != nullptr) {
        description = JavaStringText(env, text);
    }
    // Frees the class and string references made inside the frame. The thrown reference predates
    // the frame and needs its own delete.
    env->PopLocalFrame(nullptr);
    env->DeleteLocalRef(thrown);
    return description;
}

}  // namespace host

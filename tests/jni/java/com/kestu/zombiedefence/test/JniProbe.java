package com.kestu.zombiedefence.test;

/** Native helpers of the tests: they drive a JNI host of their own from C++. */
final class JniProbe {
    private JniProbe() {}

    /** Makes that many host calls in one native frame, through every method in turn. */
    static native void hostCallLoop(String activityClass, int calls);

    /** The text as the native side reads it, in UTF-8 bytes. */
    static native byte[] nativeUtf8(String text);

    /** getStringFromKey(key, text) through a JNI host: the text goes to Java and back. */
    static native String echo(String activityClass, String key, String text);

    /** One getStringFromKey(key, "") from a new native thread; its answer. */
    static native String callFromNewThread(String activityClass, String key);

    /** Creates local references and keeps them: shows that the checks see a leak. */
    static native void leakLocalRefs(int count);
}

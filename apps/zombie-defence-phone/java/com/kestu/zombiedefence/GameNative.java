package com.kestu.zombiedefence;

/**
 * The native game's entry points. Load the library first
 * (System.loadLibrary("zombiedefence")). The thread that calls start owns the
 * game and must make every step (on a phone: the renderer's thread); any other
 * call made on another thread waits for the owner's next step.
 */
public final class GameNative {
    private GameNative() {}

    /**
     * Starts the game: the host activity class ('/'- or '.'-separated; null or
     * empty for the build's own), the app's private folder, the game's asset
     * folder, the platform's language code and the screen in pixels (it picks
     * how the 394 x 700 design area fits; 0 keeps 394 x 700). False when it
     * cannot start (the reason is in the log) or already runs.
     */
    public static native boolean start(String activityClass, String dataDir, String assetDir, String language,
                                       int screenWidth, int screenHeight);

    /** Before start, for tests and replays: a fixed wall clock that moves with the steps. */
    public static native void fixClock(long epochSeconds);

    /** Before start: seeds the game's random draws. */
    public static native void seedRandom(int seed);

    /** One frame of the given seconds; false when not run (not started, or not the owner's thread). */
    public static native boolean step(double seconds);

    public static native void background();
    public static native void foreground();
    public static native void backKey();

    /** Touches in design points: 394 x 700, origin bottom left. */
    public static native void touchBegan(float x, float y);
    public static native void touchMoved(float x, float y);
    public static native void touchEnded(float x, float y);
    public static native void touchCancelled();

    /** The host finished something the game waits for; the game checks at once. */
    public static native void signInDone();
    public static native void videoFinished();
    public static native void cloudDataLoaded();
}

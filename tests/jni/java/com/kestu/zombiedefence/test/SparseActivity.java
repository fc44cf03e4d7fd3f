package com.kestu.zombiedefence.test;

import java.util.ArrayList;
import java.util.List;

/**
 * A host activity that lacks some methods (getStringFromKey, the language and
 * country, cancelLocalNotification), has one with the wrong signature
 * (HasVideoAd answers an int) and one that always throws (GetGoogleIdFromJava).
 * The rest record their calls.
 */
public final class SparseActivity {
    private static final SparseActivity current = new SparseActivity();
    private static final List<HostCall> calls = new ArrayList<>();

    public static SparseActivity Get_Activity() {
        return current;
    }

    static synchronized List<HostCall> calls() {
        return new ArrayList<>(calls);
    }

    private static synchronized void record(String method, Object... args) {
        calls.add(new HostCall(method, args));
    }

    public String Encode_data(String text) {
        record("Encode_data", text);
        return RecordingActivity.encode(text);
    }

    public String Decode_data(String text) {
        record("Decode_data", text);
        return RecordingActivity.decode(text);
    }

    public String GetGoogleIdFromJava() {
        record("GetGoogleIdFromJava");
        throw new IllegalStateException("not signed in");
    }

    public int HasVideoAd() {
        record("HasVideoAd");
        return 1;
    }

    public static void showLocalNotification(String text, int delaySeconds, int id) {
        record("showLocalNotification", text, delaySeconds, id);
    }

    public void SetUserId(String id) { record("SetUserId", id); }
    public void hideLoading() { record("hideLoading"); }
    public String isLoginCallDone() { return "1"; }
}

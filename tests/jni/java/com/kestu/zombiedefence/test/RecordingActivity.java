package com.kestu.zombiedefence.test;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Base64;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * A host activity with every method the game calls. It records each call and
 * answers from a script: a scripted answer per method, a scripted text per key
 * for getStringFromKey (else the default it was given), and a base64 encoder.
 */
public final class RecordingActivity {
    private static RecordingActivity current = new RecordingActivity();
    private static final List<HostCall> calls = new ArrayList<>();
    static final Map<String, String> answers = new HashMap<>();
    static final Map<String, String> texts = new HashMap<>();

    public static RecordingActivity Get_Activity() {
        return current;
    }

    /** Null: Get_Activity gives no activity (as while the app has none). */
    static void setCurrent(RecordingActivity activity) {
        current = activity;
    }

    static synchronized List<HostCall> calls() {
        return new ArrayList<>(calls);
    }

    static synchronized void clear() {
        calls.clear();
    }

    private static synchronized void record(String method, Object... args) {
        calls.add(new HostCall(method, args));
    }

    private static String answer(String method, String fallback) {
        return answers.getOrDefault(method, fallback);
    }

    private static String answered(String method, String fallback, Object... args) {
        record(method, args);
        return answer(method, fallback);
    }

    public String getStringFromKey(String key, String defaultText) {
        record("getStringFromKey", key, defaultText);
        return texts.getOrDefault(key, defaultText);
    }

    public String GetPreferredLanguage() { return answered("GetPreferredLanguage", "ko"); }
    public String GetISOCountry() { return answered("GetISOCountry", "KR"); }

    static String encode(String text) {
        return Base64.getEncoder().encodeToString(text.getBytes(StandardCharsets.UTF_8));
    }

    static String decode(String text) {
        try {
            return new String(Base64.getDecoder().decode(text), StandardCharsets.UTF_8);
        } catch (IllegalArgumentException notBase64) {
            return "";
        }
    }

    public String Encode_data(String text) {
        record("Encode_data", text);
        return encode(text);
    }

    public String Decode_data(String text) {
        record("Decode_data", text);
        return decode(text);
    }

    public String getDayMMdd() { return answered("getDayMMdd", "1225"); }
    public String GetMyRank(String leaderboardId) { return answered("GetMyRank", "0", leaderboardId); }
    public void OpenURL(String link) { record("OpenURL", link); }
    public void ShareSNS(String text, String picturePath) { record("ShareSNS", text, picturePath); }
    public void hideLoading() { record("hideLoading"); }

    public static void showLocalNotification(String text, int delaySeconds, int id) {
        record("showLocalNotification", text, delaySeconds, id);
    }

    public static void cancelLocalNotification(int id) { record("cancelLocalNotification", id); }

    public void SaveDataForCloud(String bundle) { record("SaveDataForCloud", bundle); }
    public void LoadDataForCloud() { record("LoadDataForCloud"); }
    public String CheckLoadDataForCloud() { return answered("CheckLoadDataForCloud", "0"); }
    public String LoadDataSuccess() { return answered("LoadDataSuccess", "nothing_data"); }
    public void Data_OK(String agreed) { record("Data_OK", agreed); }
    public void SetUserId(String id) { record("SetUserId", id); }
    public String GetGoogleIdFromJava() { return answered("GetGoogleIdFromJava", "nothing_data"); }
    public void AndroidPermission() { record("AndroidPermission"); }
    public void GoFinishClose() { record("GoFinishClose"); }
    public void GooglePlusLogIn() { record("GooglePlusLogIn"); }
    public void GooglePlusLogOut() { record("GooglePlusLogOut"); }
    public String isSignInGooglePlus() { return answered("isSignInGooglePlus", "0"); }
    public String isLoginCallDone() { return answered("isLoginCallDone", "0"); }
    public void AchievementsClear(String achievementId) { record("AchievementsClear", achievementId); }
    public void RecordScore(String score, String leaderboardId) { record("RecordScore", score, leaderboardId); }
    public void ShowLeaderboard() { record("ShowLeaderboard"); }
    public void ShowAchievements() { record("ShowAchievements"); }
    public void ShowMiddleAd() { record("ShowMiddleAd"); }
    public void HideMiddleAd() { record("HideMiddleAd"); }
    public void RefreshAd(String placement) { record("RefreshAd", placement); }
    public void ShowFullAd(String placement) { record("ShowFullAd", placement); }
    public void ShowVideoAd(String adType) { record("ShowVideoAd", adType); }
    public String HasVideoAd() { return answered("HasVideoAd", "1"); }
    public String GetVideoRewardStatus() { return answered("GetVideoRewardStatus", "0"); }
    public String FinishRewardVideo() { return answered("FinishRewardVideo", "0"); }
}

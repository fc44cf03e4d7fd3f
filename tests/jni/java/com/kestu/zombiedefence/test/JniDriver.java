package com.kestu.zombiedefence.test;

import com.kestu.zombiedefence.GameNative;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.function.Predicate;
import java.util.stream.Collectors;
import java.util.stream.Stream;

/**
 * Runs one case against libzombiedefence.so on this JVM (run it with
 * -Xcheck:jni, so every reference leak and forgotten exception is reported):
 *   java -Dzd.library=... -Dzd.probe=... -Dzd.assets=... JniDriver CASE
 * Exits non-zero with the reason when a check fails.
 */
public final class JniDriver {
    static final String RECORDING = "com/kestu/zombiedefence/test/RecordingActivity";
    static final String SPARSE = "com/kestu/zombiedefence/test/SparseActivity";
    static final double FRAME = 1.0 / 60;
    // A fixed wall clock (2025-12-25 00:00 UTC) and seed keep each run the same.
    static final long CLOCK = 1766620800L;
    static final int SEED = 7;
    // A 9:16 phone: the design area is stretched to fill it.
    static final int SCREEN_WIDTH = 1080;
    static final int SCREEN_HEIGHT = 1920;
    static final String REMINDER = "좀비가 기다려요 🧟‍♂️ 어서 와요!";

    public static void main(String[] args) throws Exception {
        System.load(System.getProperty("zd.library"));
        System.load(System.getProperty("zd.probe"));
        String which = args.length > 0 ? args[0] : "";
        switch (which) {
            case "launch": launch(); break;
            case "later_answers": laterAnswers(); break;
            case "missing_method": missingMethod(); break;
            case "throwing_method": throwingMethod(); break;
            case "emoji_round_trip": emojiRoundTrip(); break;
            case "local_refs": localRefs(); break;
            case "worker_thread": workerThread(); break;
            case "leak_check_works": JniProbe.leakLocalRefs(100); break;
            default: throw new IllegalArgumentException("unknown case '" + which + "'");
        }
        System.out.println("PASS " + which);
    }

    static void check(boolean ok, String what) {
        if (!ok) throw new AssertionError(what);
    }

    static void checkEquals(Object expected, Object actual, String what) {
        check(expected.equals(actual), what + ": expected <" + expected + "> but was <" + actual + ">");
    }

    // ---- the game through its entry points ----

    /** Starts the game on this thread with the activity, in a fresh data folder. */
    static void startGame(String activityClass) throws IOException {
        startGame(activityClass, "ko");
    }

    static void startGame(String activityClass, String language) throws IOException {
        Path data = Files.createTempDirectory("zd-jni");
        Runtime.getRuntime().addShutdownHook(new Thread(() -> deleteTree(data)));
        GameNative.fixClock(CLOCK);
        GameNative.seedRandom(SEED);
        check(GameNative.start(activityClass, data.toString(), System.getProperty("zd.assets"), language,
                SCREEN_WIDTH, SCREEN_HEIGHT),
                "the game starts");
    }

    /** Steps frames; a Java exception left pending by the game would surface here. */
    static void runSeconds(double seconds) {
        int frames = (int) Math.round(seconds / FRAME);
        for (int i = 0; i < frames; ++i) {
            try {
                check(GameNative.step(FRAME), "frame " + i + " is stepped");
            } catch (AssertionError failed) {
                throw failed;
            } catch (Throwable pending) {
                throw new AssertionError("an exception was left pending: " + pending, pending);
            }
        }
    }

    static void onOtherThread(Runnable work) throws InterruptedException {
        Thread other = new Thread(work, "ui-thread");
        other.start();
        other.join();
    }

    /** A launch, five seconds of frames, a background and a foreground, as a phone runs them. */
    static void launch() throws Exception {
        RecordingActivity.texts.put("push_ment2", REMINDER);
        startGame(RECORDING);
        check(!GameNative.start(RECORDING, "/nonexistent", "", "ko", 0, 0), "a second start is refused");
        int launched = RecordingActivity.calls().size();
        runSeconds(5);

        // Entry points called on another thread wait for the game's own thread.
        onOtherThread(() -> check(!GameNative.step(FRAME), "a step off the game's thread is refused"));
        int beforeBackground = RecordingActivity.calls().size();
        onOtherThread(GameNative::background);
        checkEquals(beforeBackground, RecordingActivity.calls().size(), "calls before the next step");
        runSeconds(FRAME);
        List<HostCall> away = RecordingActivity.calls().subList(beforeBackground, RecordingActivity.calls().size());
        runSeconds(1);
        int beforeForeground = RecordingActivity.calls().size();
        GameNative.foreground();
        runSeconds(2);
        List<HostCall> all = RecordingActivity.calls();

        // Launch: every record gets its defaults stored before the player's id goes to the host.
        List<HostCall> start = all.subList(0, launched);
        int userId = indexOf(start, "SetUserId");
        check(userId >= 0, "SetUserId at launch: " + start);
        checkEquals(11L, start.subList(0, userId).stream().filter(c -> c.method.equals("Encode_data")).count(),
                "records stored before SetUserId");
        check(start.subList(0, userId).stream().filter(c -> c.method.equals("Encode_data"))
                .allMatch(c -> c.args.get(0).startsWith("{") && c.args.get(0).endsWith("}")),
                "records cross as whole JSON texts");

        // Background: every record saved, then the reminder replaced, with its text intact.
        List<String> awayMethods = away.stream().map(c -> c.method).collect(Collectors.toList());
        int cancel = awayMethods.indexOf("cancelLocalNotification");
        check(cancel >= 11 && awayMethods.subList(0, 11).stream().allMatch("Encode_data"::equals),
                "save-all before the reminder: " + awayMethods);
        checkEquals(Arrays.asList("90"), away.get(cancel).args, "reminder cancelled");
        HostCall reminder = away.get(cancel + 1);
        checkEquals("showLocalNotification", reminder.method, "the reminder follows the cancel");
        checkEquals(Arrays.asList(REMINDER, "87000", "90"), reminder.args, "the reminder");

        // Foreground: nothing is scheduled; every call came on the game's thread.
        check(all.subList(beforeForeground, all.size()).stream().noneMatch(c -> c.method.endsWith("LocalNotification")),
                "no notification on foreground");
        check(all.stream().allMatch(c -> c.thread.equals("main")), "every call on the game's thread");
    }

    static void tap(float x, float y) {
        GameNative.touchBegan(x, y);
        GameNative.touchEnded(x, y);
    }

    /** The methods called while the work ran (no frame is stepped in between). */
    static List<String> callsDuring(Runnable work) {
        int before = RecordingActivity.calls().size();
        work.run();
        List<HostCall> all = RecordingActivity.calls();
        return all.subList(before, all.size()).stream().map(c -> c.method).collect(Collectors.toList());
    }

    /**
     * Through the title's cloud panel: a cloud load and a sign-in started by
     * taps, the back key closing the panel, and the host's later answers taken
     * at once, not at the next poll.
     */
    static void laterAnswers() throws Exception {
        // A region without the consent panel, so the story comes first.
        RecordingActivity.answers.put("GetISOCountry", "US");
        RecordingActivity.answers.put("GetPreferredLanguage", "en");
        startGame(RECORDING, "en");
        runSeconds(15);
        tap(197, 95);  // the story's start button on a first launch
        runSeconds(1);
        tap(355, 622);  // the title's cloud button
        runSeconds(0.5);

        checkEquals(Arrays.asList("LoadDataForCloud"), callsDuring(() -> tap(243.5f, 331)), "the Load button");
        RecordingActivity.answers.put("CheckLoadDataForCloud", "1");
        checkEquals(Arrays.asList("CheckLoadDataForCloud", "LoadDataSuccess", "hideLoading"),
                callsDuring(GameNative::cloudDataLoaded), "cloud data loaded");
        runSeconds(1.5);
        check(callsDuring(GameNative::cloudDataLoaded).isEmpty(), "a second notice finds nothing to load");

        // The back key closes the panel: its Load button is gone.
        tap(355, 622);
        runSeconds(0.5);
        GameNative.backKey();
        runSeconds(0.5);
        check(!callsDuring(() -> tap(243.5f, 331)).contains("LoadDataForCloud"), "the back key closes the panel");

        tap(355, 622);
        runSeconds(0.5);
        check(callsDuring(() -> tap(197, 419)).contains("GooglePlusLogIn"), "the Sign In button");
        RecordingActivity.answers.put("isLoginCallDone", "1");
        RecordingActivity.answers.put("isSignInGooglePlus", "1");
        check(callsDuring(GameNative::signInDone).contains("isLoginCallDone"), "sign-in done is asked at once");
        runSeconds(1.5);
        check(callsDuring(GameNative::signInDone).isEmpty(), "a second notice finds no sign-in waiting");

        // No video is showing: the notice asks the host nothing.
        check(callsDuring(GameNative::videoFinished).isEmpty(), "video finished without a video");
        runSeconds(1);
    }

    static int indexOf(List<HostCall> calls, String method) {
        for (int i = 0; i < calls.size(); ++i)
            if (calls.get(i).method.equals(method)) return i;
        return -1;
    }

    static List<HostCall> sparseRun() throws Exception {
        startGame(SPARSE);
        runSeconds(5);
        GameNative.background();
        runSeconds(1);
        GameNative.foreground();
        runSeconds(2);
        return SparseActivity.calls();
    }

    static long count(List<HostCall> calls, Predicate<HostCall> which) {
        return calls.stream().filter(which).count();
    }

    /** Missing methods are never called and their callers' defaults stand. */
    static void missingMethod() throws Exception {
        List<HostCall> calls = sparseRun();
        // No text from the host: the reminder goes out with the game's empty default,
        // and without the (missing) cancel before it.
        List<HostCall> reminders = calls.stream().filter(c -> c.method.equals("showLocalNotification"))
                .collect(Collectors.toList());
        checkEquals(1, reminders.size(), "reminders");
        checkEquals(Arrays.asList("", "87000", "90"), reminders.get(0).args, "the reminder");
        check(count(calls, c -> c.method.equals("SetUserId")) == 1, "the methods that exist are called");
        checkEquals(0L, count(calls, c -> c.method.equals("HasVideoAd")), "calls of a method with the wrong signature");

        // Without an activity object only the static methods are reached.
        RecordingActivity.setCurrent(null);
        check(JniProbe.echo(RECORDING, "key", "text") == null, "no answer without an activity");
        JniProbe.hostCallLoop(RECORDING, 37);
        checkEquals(Arrays.asList("showLocalNotification", "cancelLocalNotification"),
                RecordingActivity.calls().stream().map(c -> c.method).collect(Collectors.toList()),
                "calls without an activity");
    }

    /** A throwing method has its exception cleared each time; the game runs on. */
    static void throwingMethod() throws Exception {
        List<HostCall> calls = sparseRun();
        long throwing = count(calls, c -> c.method.equals("GetGoogleIdFromJava"));
        check(throwing >= 2, "the throwing method is asked again on later uses, not dropped: " + throwing);
        int lastThrow = -1;
        for (int i = 0; i < calls.size(); ++i)
            if (calls.get(i).method.equals("GetGoogleIdFromJava")) lastThrow = i;
        check(lastThrow < calls.size() - 1, "host calls go on after a throw: " + calls);
        runSeconds(1);
    }

    // ---- the host on its own, driven from C++ ----

    /** Texts cross both ways as the same characters, outside the BMP included. */
    static void emojiRoundTrip() {
        String[][] cases = {
            {"좀비 디펜스", "좀비 디펜스"},
            {"🧟", "🧟"},
            {"🧟‍♀️🧙", "🧟‍♀️🧙"},
            {"Gold 100 골드 💰!", "Gold 100 골드 💰!"},
            {"", ""},
            {"a\u0000b", "a\u0000b"},
            {"\uD83D", "\uFFFD"},        // a lone surrogate cannot be UTF-8
            {"x\uDC00y", "x\uFFFDy"},
        };
        for (String[] c : cases) {
            String input = c[0];
            String expected = c[1];
            checkEquals(bytesOf(expected), bytesOf(JniProbe.nativeUtf8(input)), "native UTF-8 of " + escape(input));
            RecordingActivity.clear();
            checkEquals(expected, JniProbe.echo(RECORDING, "no_such_key", input), "round trip of " + escape(input));
            checkEquals(Arrays.asList("no_such_key", expected), RecordingActivity.calls().get(0).args,
                    "what Java received for " + escape(input));
        }
    }

    static String bytesOf(String text) {
        return bytesOf(text.getBytes(StandardCharsets.UTF_8));
    }

    static String bytesOf(byte[] bytes) {
        StringBuilder out = new StringBuilder();
        for (byte b : bytes) out.append(String.format("%02x ", b & 0xff));
        return out.toString().trim();
    }

    static String escape(String text) {
        StringBuilder out = new StringBuilder();
        for (char ch : text.toCharArray()) out.append(ch < 128 && ch >= 32 ? String.valueOf(ch) : String.format("\\u%04x", (int) ch));
        return "\"" + out + "\"";
    }

    /** 10,000 host calls in one native frame each way; -Xcheck:jni reports any reference left behind. */
    static void localRefs() {
        JniProbe.hostCallLoop(RECORDING, 10_000);
        checkEquals(10_000, RecordingActivity.calls().size(), "calls the activity saw");
        JniProbe.hostCallLoop(SPARSE, 10_000);
        RecordingActivity.setCurrent(null);
        JniProbe.hostCallLoop(RECORDING, 10_000);
    }

    /** A native thread the VM does not know is attached for its call and detached after it. */
    static void workerThread() {
        RecordingActivity.texts.put("worker_key", "일꾼 🧵");
        for (int round = 0; round < 2; ++round) {
            RecordingActivity.clear();
            checkEquals("일꾼 🧵", JniProbe.callFromNewThread(RECORDING, "worker_key"), "the worker's answer");
            checkEquals("zombiedefence-native", RecordingActivity.calls().get(0).thread, "the calling thread");
            check(Thread.getAllStackTraces().keySet().stream().noneMatch(t -> t.getName().equals("zombiedefence-native")),
                    "the worker is detached");
        }
    }

    static void deleteTree(Path root) {
        try (Stream<Path> paths = Files.walk(root)) {
            List<Path> all = paths.sorted(Comparator.reverseOrder()).collect(Collectors.toList());
            for (Path p : all) Files.deleteIfExists(p);
        } catch (IOException ignored) {
            // A temporary folder left behind is harmless.
        }
    }
}

#include "host/desktop_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/services/clock.h"
#include "engine/services/files.h"
#include "game/online/game_service_ids.h"
#include "tests/engine_services/log_capture.h"
#include "tests/engine_services/temp_dir.h"

namespace {

using host::Answer;
using host::DesktopHost;

// GoogleTest builds a new fixture for every test, so no test sees another's data folder. Hosts are
// locals of the test bodies and are gone before the folder is removed.
class DesktopHostTest : public testing::Test {
protected:
    // The number under "count" and the broken xx file are deliberate: the language test needs a
    // value that is not a text and a catalogue that cannot be parsed.
    void SetUp() override {
        write("strings/en.json", R"({"notify":"Notify","logout":"Log Out","count":3})");
        write("strings/ko.json", R"({"notify":"알림"})");
        write("strings/xx.json", "{not json");
    }
    // The clock is shared by the whole process, so a time set by one test would otherwise carry
    // over into the next.
    void TearDown() override { eng::Clock::useSystem(); }

    // Only the temporary root exists beforehand, so this relies on writeFileAtomic to create the
    // folders below it. A failed ASSERT leaves just this helper; a test body that called it would
    // run on, though marked as failed.
    void write(const std::string& relative, const std::string& text) {
        ASSERT_TRUE(eng::writeFileAtomic(dir.path("assets/" + relative), text));
    }
    // Each call gives a separate host on the same two folders, and several may be alive at once.
    DesktopHost makeHost() { return DesktopHost(dir.path("assets"), dir.path("data")); }

    // Steps the host in 1/60 s frames.
    static void play(DesktopHost& h, double seconds) {
        // Adding 0.5 rounds to the nearest frame: 0.1 s gives 6.5, cut to 6 frames. Plain
        // truncation could lose a frame when the product falls just under a whole number.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) h.update(1.0 / 60.0);
    }

    zdtest::TempDir dir;
};

// One host is switched through all the languages, so each row also checks that nothing of the
// previous language lingers.
TEST_F(DesktopHostTest, TextsComeFromTheLanguageFileElseEnglishElseTheDefault) {
    struct Case {
        std::string language, key, defaultText, expected;
    };
    // Two fallbacks are kept apart here: a language whose file is unusable reads English, while a
    // good file that merely lacks the key gives the caller's default.
    const std::vector<Case> cases = {
        {"en", "notify", "Default", "Notify"},
        {"en", "missing_key", "Get %s Gems!", "Get %s Gems!"},
        {"en", "count", "3 as text", "3 as text"},  // not a text: the default
        {"ko", "notify", "Notify", "알림"},
        {"ko", "logout", "Log Out", "Log Out"},     // no fallback to English
        {"ko-KR", "notify", "Notify", "알림"},      // region falls back to the language
        {"fr", "logout", "d", "Log Out"},          // no file: English
        {"fr-CA", "notify", "d", "Notify"},
        {"xx", "notify", "d", "Notify"},            // broken file: English
        {"../assets/strings/en", "notify", "d", "Notify"},  // no such file name: English
    };
    DesktopHost h = makeHost();
    EXPECT_EQ(h.GetPreferredLanguage(), Answer("en"));
    EXPECT_EQ(h.GetISOCountry(), Answer("US"));
    for (const Case& c : cases) {
        h.setLanguage(c.language);
        EXPECT_EQ(h.getStringFromKey(c.key, c.defaultText), Answer(c.expected)) << c.language << " " << c.key;
    }
    h.setCountry("KR");
    // The language is reported just as it was set, even when the texts came from English. The
    // value is that of the last row above, so a row added after it changes this line.
    EXPECT_EQ(h.GetPreferredLanguage(), Answer("../assets/strings/en"));
    EXPECT_EQ(h.GetISOCountry(), Answer("KR"));
}

// A shipped catalogue that cannot be read is said once, and the other language's
// texts stand in for it; with both gone, the callers' defaults.
TEST_F(DesktopHostTest, ADamagedCatalogueIsSaidOnceAndTheOtherLanguageStandsIn) {
    const std::string english = R"({"notify":"Notify","logout":"Log Out"})";
    const std::string korean = R"({"notify":"알림"})";
    struct Case {
        const char* name;
        std::string language, en, ko;  // "" for a file that is not there
        const char* expected;           // what "notify" reads, its default being the key
        const char* why;                // "" when nothing is said
    };
    // The first cut leaves the "notify" pair complete but the object open, which shows that
    // nothing is salvaged from a partial file. The "en empty" row holds a space because an empty
    // string here means that no file is written.
    const Case cases[] = {
        {"en cut short", "en", english.substr(0, 20), korean, "알림", "it is not JSON"},
        {"en missing", "en", "", korean, "알림", "it is missing"},
        {"en an array", "en", R"(["Notify"])", korean, "알림", "it is not an object of texts"},
        {"en an object of numbers", "en", R"({"notify":1})", korean, "알림", "it holds no texts"},
        {"en empty", "en", " ", korean, "알림", "it is not JSON"},
        {"ko cut short", "ko-KR", english, korean.substr(0, 8), "Notify", "it is not JSON"},
        {"ko missing", "ko", english, "", "Notify", "it is missing"},
        {"fr, en damaged", "fr", "{", korean, "알림", "it is not JSON"},
        {"both damaged", "en", "{", "[]", "notify", "it is not JSON"},
        {"both whole", "en", english, korean, "Notify", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears both the files from SetUp and those of the previous case, so a row's missing file
        // is really missing.
        std::filesystem::remove_all(dir.path("assets/strings"));
        if (!c.en.empty()) write("strings/en.json", c.en);
        if (!c.ko.empty()) write("strings/ko.json", c.ko);
        // Capturing starts before the host is built, so a complaint made during construction
        // counts too.
        zdtest::LogCapture log;
        DesktopHost h = makeHost();
        h.setLanguage(c.language);
        EXPECT_EQ(h.getStringFromKey("notify", "notify"), Answer(c.expected));
        EXPECT_EQ(h.getStringFromKey("notify", "notify"), Answer(c.expected));
        // Away and back: still said once.
        h.setLanguage(c.language == "en" ? "ko" : "en");
        h.getStringFromKey("notify", "notify");
        h.setLanguage(c.language);
        EXPECT_EQ(h.getStringFromKey("notify", "notify"), Answer(c.expected));
        size_t said = 0;
        for (const std::string& line : log.lines) {
            // The first two letters pick the file: "ko-KR" looks for ko.json, and "fr" for
            // en.json, which it falls back to. With both files damaged, only the message about
            // en.json is counted.
            if (line.find(c.language.substr(0, 2) == "ko" ? "ko.json cannot be used" : "en.json cannot be used") !=
                std::string::npos) {
                ++said;
                EXPECT_NE(line.find(c.why), std::string::npos) << line;
            }
        }
        // An empty reason has the terminating zero as its first character, so that row expects no
        // message at all.
        EXPECT_EQ(said, *c.why ? 1u : 0u) << testing::PrintToString(log.lines);
    }
}

TEST_F(DesktopHostTest, EncoderRoundTripsArbitraryBytes) {
    DesktopHost h = makeHost();
    std::vector<std::string> texts = {"", "a", "ab", "abc", "NODATA", "{\"nGold\":2.345679e+09}", "키 🧟"};
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    // Every byte value goes in once, zero included, so neither side may treat the data as a C
    // string.
    texts.push_back(all);
    // The fixed seed gives the same blobs on every run, so a failure can be repeated. Lengths run
    // from 0 to 63.
    std::mt19937 random(7);
    for (int n = 0; n < 64; ++n) {
        std::string blob(static_cast<size_t>(n), '\0');
        for (char& c : blob) c = static_cast<char>(random() & 0xFF);
        texts.push_back(blob);
    }
    for (const std::string& text : texts) {
        Answer encoded = h.Encode_data(text);
        ASSERT_TRUE(encoded.has_value());
        // The explicit length 4 makes the zero byte one of the characters searched for; without it
        // the set would end before it.
        EXPECT_EQ(encoded->find_first_of("\n\r \0", 0, 4), std::string::npos);
        EXPECT_EQ(h.Decode_data(*encoded), Answer(text)) << text.size() << " bytes";
    }
    zdtest::LogCapture log;
    // Too few characters, padding in the wrong number or place, a stray sign and plain JSON are
    // all refused. The answer is nullopt and not an empty text, because an empty text is a valid
    // result of decoding.
    for (const std::string bad : {"A", "AB=", "A===", "QUJD!", "QU=D", "{\"plain\":1}"}) {
        EXPECT_EQ(h.Decode_data(bad), std::nullopt) << bad;
    }
}

TEST_F(DesktopHostTest, DayComesFromTheGameClockAsLocalMonthAndDay) {
    // The answer is in local time, so the zone is pinned; tzset makes the C library take up the
    // change.
    setenv("TZ", "UTC", 1);
    tzset();
    DesktopHost h = makeHost();
    eng::Clock::set(1700000000);  // 2023-11-14 22:13:20 UTC
    EXPECT_EQ(h.getDayMMdd(), Answer("1114"));
    // 22:13:20 plus two hours is 00:13:20 on the next day, so the date must move from 1114 to
    // 1115.
    eng::Clock::advance(2 * 3600);
    EXPECT_EQ(h.getDayMMdd(), Answer("1115"));
    eng::Clock::set(1704067199);  // 2023-12-31 23:59:59
    EXPECT_EQ(h.getDayMMdd(), Answer("1231"));
    // One second takes the clock over midnight and the year's end together.
    eng::Clock::advance(1);
    EXPECT_EQ(h.getDayMMdd(), Answer("0101"));
}

TEST_F(DesktopHostTest, CloudSlotCrossesHostsOnTheSameFolder) {
    const std::string bundle = R"({"A_D":{"nAdcnt":1}, "M_D":{"TIME_FLAG":1700000000}})";
    {
        // The saver is destroyed before the loader exists, so the bundle can reach it only through
        // the folder.
        DesktopHost saver = makeHost();
        saver.SaveDataForCloud(bundle);
    }
    DesktopHost loader = makeHost();
    EXPECT_EQ(loader.LoadDataSuccess(), Answer("nothing_data"));  // nothing loaded yet
    loader.LoadDataForCloud();
    EXPECT_EQ(loader.CheckLoadDataForCloud(), Answer("0"));
    // Half the delay must not be enough; the load is done only after the second half.
    play(loader, DesktopHost::kCloudLoadSeconds / 2);
    EXPECT_EQ(loader.CheckLoadDataForCloud(), Answer("0"));
    play(loader, DesktopHost::kCloudLoadSeconds / 2);
    EXPECT_EQ(loader.CheckLoadDataForCloud(), Answer("1"));
    EXPECT_EQ(loader.LoadDataSuccess(), Answer(bundle));
}

TEST_F(DesktopHostTest, EmptyCloudSlotLoadsAsNothingData) {
    DesktopHost h = makeHost();
    h.LoadDataForCloud();
    play(h, DesktopHost::kCloudLoadSeconds);
    // "1" says that the load has ended, not that it found anything. A caller has to look at
    // LoadDataSuccess to tell an empty slot from a full one.
    EXPECT_EQ(h.CheckLoadDataForCloud(), Answer("1"));
    EXPECT_EQ(h.LoadDataSuccess(), Answer("nothing_data"));
}

TEST_F(DesktopHostTest, SignInCompletesInGameTimeAndIsRemembered) {
    std::string playerId;
    {
        DesktopHost h = makeHost();
        EXPECT_EQ(h.isSignInGooglePlus(), Answer("0"));
        EXPECT_EQ(h.GetGoogleIdFromJava(), Answer("nothing_data"));
        h.GooglePlusLogIn();
        EXPECT_EQ(h.isLoginCallDone(), Answer("0"));
        // Stops a tenth of a second, or six frames, short of completion, to show that the sign-in
        // is not done early.
        play(h, DesktopHost::kSignInSeconds - 0.1);
        EXPECT_EQ(h.isLoginCallDone(), Answer("0"));
        EXPECT_EQ(h.isSignInGooglePlus(), Answer("0"));
        play(h, 0.1);
        EXPECT_EQ(h.isLoginCallDone(), Answer("1"));
        EXPECT_EQ(h.isSignInGooglePlus(), Answer("1"));
        EXPECT_NE(h.GetGoogleIdFromJava(), Answer("nothing_data"));
        playerId = h.GetGoogleIdFromJava().value_or("");
        // Cleared twice on purpose: the restarted host below must hold it once.
        h.AchievementsClear("ach_first_boss");
        h.AchievementsClear("ach_first_boss");
        h.RecordScore("120", "board_stage");
        h.RecordScore("90", "board_stage");  // lower: the best stays
        // A score that is not a number is dropped, so this board keeps no entry and its rank below
        // is "0".
        h.RecordScore("abc", "board_run");
        EXPECT_EQ(h.GetMyRank("board_stage"), Answer("1"));
        EXPECT_EQ(h.GetMyRank("board_run"), Answer("0"));
        // Lets the delayed write of the scores happen before this host goes away.
        play(h, DesktopHost::kScoreSaveSeconds);
    }
    DesktopHost again = makeHost();
    EXPECT_TRUE(again.signedIn());
    EXPECT_EQ(again.GetGoogleIdFromJava(), Answer(playerId)) << "the install keeps its id";
    EXPECT_EQ(again.achievements(), std::set<std::string>{"ach_first_boss"});
    EXPECT_EQ(again.bestScores().at("board_stage"), 120);
    EXPECT_EQ(again.GetMyRank("board_stage"), Answer("1"));
    again.GooglePlusLogOut();
    // The host that signed out is still alive here, so the sign-out must already be on disk.
    EXPECT_FALSE(makeHost().signedIn());
}

TEST_F(DesktopHostTest, EachInstallHasItsOwnPlayerId) {
    std::vector<std::string> ids;
    for (const char* folder : {"a", "b"}) {
        DesktopHost h(dir.path("assets"), dir.path(folder));
        h.GooglePlusLogIn();
        play(h, DesktopHost::kSignInSeconds);
        ids.push_back(h.GetGoogleIdFromJava().value_or(""));
        // rfind with position 0 matches only at the start, so this tests the prefix. The 18
        // characters below are "g_" and 16 more.
        EXPECT_EQ(ids.back().rfind("g_", 0), 0u) << ids.back();
        EXPECT_EQ(ids.back().size(), 18u);
    }
    EXPECT_NE(ids[0], ids[1]);
}

TEST_F(DesktopHostTest, NoticesSpeakThePlayersLanguage) {
    // Uses the real catalogues of the source tree, since the fixture's small files lack the texts
    // of the notices. The data folder is still the temporary one.
    DesktopHost h(std::string(ZD_SOURCE_DIR) + "/assets", dir.path("data"));
    h.setLanguage("ko");
    h.ShowLeaderboard();
    ASSERT_NE(h.notice(), nullptr);
    EXPECT_EQ(h.notice()->title, "순위표");
    EXPECT_EQ(h.notice()->lines, std::vector<std::string>{"아직 기록된 점수가 없습니다"});
}

// Best scores come every hundred kills: they are written a few seconds later in
// one go, or at once when the game goes away, never lost between.
TEST_F(DesktopHostTest, BestScoresAreWrittenSoonAfterOrWhenTheGameGoesAway) {
    // Asks a new host each time, so it sees what is on disk and not what the running host still
    // holds in memory.
    auto stored = [this] { return makeHost().bestScores(); };
    {
        DesktopHost h = makeHost();
        h.RecordScore("100", "kills");
        play(h, DesktopHost::kScoreSaveSeconds / 2);
        h.RecordScore("200", "kills");
        EXPECT_TRUE(stored().empty());
        // The delay counts from the first waiting score: the second, recorded halfway, does not
        // restart it, and the one write carries the newer value, 200.
        play(h, DesktopHost::kScoreSaveSeconds / 2);
        EXPECT_EQ(stored().at("kills"), 200);
        h.RecordScore("300", "kills");
        h.flush();
        EXPECT_EQ(stored().at("kills"), 300);
    }
    // An achievement's write takes the waiting score with it.
    DesktopHost h = makeHost();
    h.RecordScore("400", "kills");
    h.AchievementsClear("first");
    EXPECT_EQ(stored().at("kills"), 400);
}

// The panels name boards and achievements as the player knows them, not by the
// service's codes; an id without a name still shows as itself.
TEST_F(DesktopHostTest, BoardsAndAchievementsShowTheirNames) {
    for (const char* language : {"en", "ko"}) {
        // Scores and achievements of the previous language would otherwise be loaded again.
        std::filesystem::remove_all(dir.path("data"));
        DesktopHost h(std::string(ZD_SOURCE_DIR) + "/assets", dir.path("data"));
        h.setLanguage(language);
        const GameServiceIds& ids = GameServiceIds::Get();
        h.RecordScore("56", ids.leaderboardStage);
        h.RecordScore("3", "unnamed_board");
        h.ShowLeaderboard();
        ASSERT_NE(h.notice(), nullptr);
        std::string all;
        for (const std::string& line : h.notice()->lines) all += line + "\n";
        EXPECT_EQ(all.find(ids.leaderboardStage), std::string::npos) << all;
        EXPECT_NE(all.find(std::string(language) == "en" ? "Best stage: rank 1, best 56" : "최고 스테이지"), std::string::npos) << all;
        EXPECT_NE(all.find("unnamed_board: "), std::string::npos) << all;

        // The ids are the prefix with a number from 1 to 21, and the count in the first line below
        // must match.
        for (int type = 1; type <= 21; ++type) h.AchievementsClear(ids.achievementPrefix + std::to_string(type));
        h.ShowAchievements();
        all.clear();
        for (const std::string& line : h.notice()->lines) all += line + "\n";
        EXPECT_EQ(all.find(ids.achievementPrefix), std::string::npos) << all;
        EXPECT_EQ(all.rfind(std::string(language) == "en" ? "21 unlocked\n" : "21개 달성\n", 0), 0u) << all;
        if (std::string(language) == "en") {
            // A long notice is cut, so only its head can be checked: the count, then the first two
            // names in order.
            EXPECT_NE(all.find("unlocked\nSwordsman: 100 zombies destroyed\nSwordsman: 1,000 zombies destroyed\n"), std::string::npos) << all;
        }
    }
}

TEST_F(DesktopHostTest, ASeededInstallGetsTheSameIdEachTime) {
    std::vector<std::string> ids;
    for (const char* folder : {"c", "c", "d"}) {
        // Without this the second "c" would read the stored id back, and the test would not show
        // that the seed reproduces it.
        std::filesystem::remove_all(dir.path(folder));
        DesktopHost h(dir.path("assets"), dir.path(folder));
        // Has to come before signing in, as the player has no id until then.
        h.setPlayerIdSeed(3);
        h.GooglePlusLogIn();
        play(h, DesktopHost::kSignInSeconds);
        ids.push_back(h.GetGoogleIdFromJava().value_or(""));
    }
    EXPECT_EQ(ids[0], ids[1]) << "a seeded fresh install repeats";
    EXPECT_NE(ids[0], ids[2]) << "another folder is another player";
    EXPECT_EQ(ids[0].size(), 18u);
}

TEST_F(DesktopHostTest, RewardedVideoPlaysForAFewSecondsThenPays) {
    DesktopHost h = makeHost();
    EXPECT_EQ(h.HasVideoAd(), Answer("1"));
    h.ShowVideoAd("1");
    EXPECT_TRUE(h.videoShowing());
    EXPECT_EQ(h.FinishRewardVideo(), Answer("0"));
    play(h, DesktopHost::kVideoSeconds - 0.5);
    // With half a second left, a restart would keep the video on past the next step and fail the
    // checks below.
    h.ShowVideoAd("1");  // already on: does not restart
    play(h, 0.5);
    EXPECT_FALSE(h.videoShowing());
    EXPECT_EQ(h.FinishRewardVideo(), Answer("1"));
    EXPECT_EQ(h.GetVideoRewardStatus(), Answer("1"));

    h.ShowVideoAd("2");
    EXPECT_EQ(h.FinishRewardVideo(), Answer("0"));
    // The reward earned by the first video must not carry over to the second.
    EXPECT_EQ(h.GetVideoRewardStatus(), Answer("0"));
    h.closeVideo();
    EXPECT_FALSE(h.videoShowing());
    // Closing early also counts as finished, but pays nothing. Callers need both answers: this one
    // to stop waiting, the reward status to decide on payment.
    EXPECT_EQ(h.FinishRewardVideo(), Answer("1"));
    EXPECT_EQ(h.GetVideoRewardStatus(), Answer("0"));
}

TEST_F(DesktopHostTest, NotificationsAreKeptAtomicallyInTheDataFolder) {
    eng::Clock::set(1000);
    DesktopHost h = makeHost();
    h.showLocalNotification("Come back!", 3600, 1);
    h.showLocalNotification("Second", 60, 2);
    // The same id takes the place of the first notification. Its due time is the clock's 1000 plus
    // the delay of 120, which gives 1120.
    h.showLocalNotification("Replaced", 120, 1);
    h.cancelLocalNotification(2);
    // Cancelling an unknown id must change nothing.
    h.cancelLocalNotification(99);
    std::string text;
    ASSERT_TRUE(eng::readFile(h.dataPath("notifications.json"), &text));
    EXPECT_EQ(text, R"({"1":{"text":"Replaced","delay":120,"due":1120}})");
    for (const auto& e : std::filesystem::directory_iterator(dir.path("data"))) {
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
}

TEST_F(DesktopHostTest, LinksAreOnlyLoggedAndExitIsRecorded) {
    zdtest::LogCapture log;
    DesktopHost h = makeHost();
    // If any of the texts below reached a shell, its touch command would create this file.
    const std::string marker = dir.path("opened");
    h.OpenURL("https://example.invalid/?q=1; touch " + marker);
    h.ShareSNS("`touch " + marker + "`", "$(touch " + marker + ")");
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_TRUE(log.contains("OpenURL https://example.invalid/?q=1; touch"));
    h.Data_OK("1");
    h.SetUserId("C_brane4017000000003");
    h.AndroidPermission();
    EXPECT_FALSE(h.quitRequested());
    h.GoFinishClose();
    EXPECT_TRUE(h.quitRequested());
    EXPECT_EQ(h.dataOk(), "1");
    EXPECT_EQ(h.userId(), "C_brane4017000000003");
    EXPECT_EQ(h.permissionRequests(), 1);
}

}  // namespace

namespace {

// Every simulated service the player can call answers with a notice on screen
// that says what happened, and it goes away by itself.
TEST_F(DesktopHostTest, ServicesAnswerWithANoticeThatGoesAway) {
    // The calls are plain function pointers, so the lambdas may capture nothing; play can be used
    // in them because it is static.
    struct Case {
        const char* title;
        const char* line;  // a part of some line
        void (*call)(DesktopHost&);
    };
    const Case cases[] = {
        {"Leaderboards", "No score recorded yet", [](DesktopHost& h) { h.ShowLeaderboard(); }},
        {"Leaderboards", "kills: rank 1, best 42",
         [](DesktopHost& h) {
             h.RecordScore("42", "kills");
             h.ShowLeaderboard();
         }},
        {"Achievements", "2 unlocked",
         [](DesktopHost& h) {
             h.AchievementsClear("first");
             h.AchievementsClear("second");
             h.ShowAchievements();
         }},
        {"Shared", "Come and play", [](DesktopHost& h) { h.ShareSNS("Come and play", "shot.png"); }},
        {"Cloud save", "Saved to the cloud slot (4 bytes)", [](DesktopHost& h) { h.SaveDataForCloud("data"); }},
        {"Cloud load", "The cloud slot is empty",
         [](DesktopHost& h) {
             h.LoadDataForCloud();
             play(h, DesktopHost::kCloudLoadSeconds);
         }},
    };
    for (const Case& c : cases) {
        // Starts each case from nothing. A score left by an earlier row, for instance, would spoil
        // a case that expects none.
        std::filesystem::remove_all(dir.path("data"));
        DesktopHost h = makeHost();
        EXPECT_EQ(h.notice(), nullptr);
        c.call(h);
        const DesktopHost::Notice* notice = h.notice();
        ASSERT_NE(notice, nullptr) << c.title;
        EXPECT_EQ(notice->title, c.title);
        std::string all;
        for (const std::string& line : notice->lines) all += line + "\n";
        EXPECT_NE(all.find(c.line), std::string::npos) << all;
        play(h, DesktopHost::kNoticeSeconds);
        EXPECT_EQ(h.notice(), nullptr) << c.title;
    }
}

TEST_F(DesktopHostTest, ALongNoticeIsCutAndAnEqualOneIsStillNew) {
    DesktopHost h = makeHost();
    // Nine achievements need more room than a notice has: one line for the count, three names, and
    // a last line for the other six make five.
    for (int i = 0; i < 9; ++i) h.AchievementsClear("a" + std::to_string(i));
    h.ShowAchievements();
    ASSERT_NE(h.notice(), nullptr);
    // Copied before the next call, because the serial is the only thing that tells the second
    // notice from the first when their texts are equal.
    const int first = h.notice()->serial;
    ASSERT_EQ(h.notice()->lines.size(), 5u);
    EXPECT_EQ(h.notice()->lines.back(), "and 6 more");
    h.ShowAchievements();
    EXPECT_NE(h.notice()->serial, first);
}

}  // namespace

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/zombie-defence/autoplay.h"
#include "apps/zombie-defence/game_session.h"
#include "apps/zombie-defence/scene_view.h"
#include "apps/zombie-defence/notice_view.h"
#include "apps/zombie-defence/script.h"
#include "cJSON.h"
#include "game/persistence/save_file.h"
#include "host/base64.h"
#include "host/desktop_host.h"
#include "tests/app/program_run.h"
#include "tests/persistence/store_fixture.h"

namespace {

namespace fs = std::filesystem;

bool Parse(std::vector<std::string> args, Options* options, std::string* error) {
    args.insert(args.begin(), "zombie-defence");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(OptionsTest, ReadsEveryOption) {
    Options o;
    std::string error;
    ASSERT_TRUE(Parse({"--headless", "--seconds", "2.5", "--data-dir", "/tmp/x", "--seed", "42", "--clock",
                       "1700000000", "--lang=ko-KR", "--country", "KR", "--script", "s.txt", "--dump-records",
                       "--dump-scene", "--screenshot", "a.png", "--speed", "4", "--server",
                       "https://zd.example.com/", "--server-ca=ca.pem", "--host-faults", "sign-in,cloud", "--summary",
                       "--verbose", "--autoplay", "engaged", "--report", "r.csv"},
                      &o, &error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_DOUBLE_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.clock, 1700000000);
    EXPECT_EQ(o.lang, "ko-KR");
    EXPECT_EQ(o.country, "KR");
    EXPECT_EQ(o.scriptPath, "s.txt");
    EXPECT_TRUE(o.dumpRecords);
    EXPECT_TRUE(o.dumpScene);
    EXPECT_EQ(o.screenshotPath, "a.png");
    EXPECT_DOUBLE_EQ(o.speed, 4);
    EXPECT_EQ(o.autoplay, "engaged");
    EXPECT_EQ(o.reportPath, "r.csv");
    EXPECT_EQ(o.server, "https://zd.example.com/");
    EXPECT_EQ(o.serverCa, "ca.pem");
    EXPECT_EQ(o.hostFaults, "sign-in,cloud");
    EXPECT_TRUE(o.summary);
    EXPECT_TRUE(o.verbose);
}

TEST(OptionsTest, RefusesWhatItCannotRead) {
    const std::vector<std::vector<std::string>> bad = {
        {"--full-screen"},      {"--seconds"},        {"--seconds", "ten"}, {"--seconds", "-1"},
        {"--seed", "-3"},       {"--seed", "1.5"},    {"--clock", "soon"},  {"--speed", "0"},
        {"--headless=yes"},     {"--data-dir", ""},   {"headless"},         {"--seed", "99999999999"},
        {"--autoplay", "lazy"}, {"--autoplay"},       {"--report", ""},
        {"--host-faults", "wifi"}, {"--server"},
    };
    for (const auto& args : bad) {
        Options o;
        o.seconds = 123;
        std::string error;
        EXPECT_FALSE(Parse(args, &o, &error)) << args[0];
        EXPECT_FALSE(error.empty());
        EXPECT_DOUBLE_EQ(o.seconds, 123);  // nothing half-parsed
    }
}

TEST(OptionsTest, TheServerOptionWinsOverTheEnvironmentAndNeedsHttpsOffLoopback) {
    struct Case {
        std::string option;
        const char* environment;
        std::string chosen;  // empty: refused, unless the option and the environment are empty too
    };
    const std::vector<Case> cases = {
        {"", nullptr, ""},
        {"https://games.example.com/zd", "https://env.example.com/", "https://games.example.com/zd/"},
        {"", "https://env.example.com/api/", "https://env.example.com/api/"},
        {"http://127.0.0.1:8080", nullptr, "http://127.0.0.1:8080/"},
        {"HTTP://localhost:1/", nullptr, "HTTP://localhost:1/"},
        {"http://[::1]:9/", nullptr, "http://[::1]:9/"},
        {"http://games.example.com/", nullptr, ""},
        {"http://127.0.0.1.example.com/", nullptr, ""},
        {"http://128.0.0.1/", nullptr, ""},
        {"", "http://10.0.0.2:80/", ""},
        {"ftp://127.0.0.1/", nullptr, ""},
        {"https://user:secret@games.example.com/", nullptr, ""},
        {"https://games.example.com/?x=1", nullptr, ""},
        {"https:///path", nullptr, ""},
    };
    for (const Case& c : cases) {
        Options o;
        o.server = c.option;
        std::string error;
        const bool wanted = !c.chosen.empty() || (c.option.empty() && c.environment == nullptr);
        EXPECT_EQ(ChooseServer(&o, c.environment, &error), wanted) << c.option << " " << error;
        if (wanted) {
            EXPECT_EQ(o.server, c.chosen);
        } else {
            EXPECT_NE(error.find(c.option.empty() ? kServerEnv : "--server"), std::string::npos) << error;
            EXPECT_EQ(error.find("secret"), std::string::npos) << "a password is never repeated";
        }
    }
}

TEST(OptionsTest, HostFaultsComeFromAListOrAFile) {
    const std::string path = testing::TempDir() + "/faults.txt";
    std::ofstream(path) << "no-video\n\ncloud  \n";
    Options o;
    std::string error;
    ASSERT_TRUE(Parse({"--host-faults", "@" + path}, &o, &error)) << error;
    EXPECT_EQ(o.hostFaults, "no-video,cloud");
    std::ofstream(path) << "no-video\nwifi\n";
    EXPECT_FALSE(Parse({"--host-faults", "@" + path}, &o, &error));
    EXPECT_NE(error.find("wifi"), std::string::npos) << error;
    EXPECT_FALSE(Parse({"--host-faults", "@" + path + ".missing"}, &o, &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

TEST(ScriptTest, ReadsEventsInTimeOrder) {
    Script script;
    std::string error;
    ASSERT_TRUE(script.Parse("# a comment\n"
                             "\n"
                             "2 back\n"
                             "1.5 touch 100 450   # a tap\n"
                             "3 clock -60\n"
                             "3 background\n"
                             "3.5 screenshot shots/a.png\n"
                             "4 foreground\n",
                             &error))
        << error;
    using K = ScriptStep::Kind;
    std::vector<K> kinds;
    for (const auto& s : script.Steps()) kinds.push_back(s.kind);
    EXPECT_EQ(kinds, (std::vector<K>{K::TouchBegan, K::TouchEnded, K::Back, K::Clock, K::Background, K::Screenshot,
                                     K::Foreground}));
    EXPECT_EQ(script.Steps()[0].x, 100);
    EXPECT_EQ(script.Steps()[0].y, 450);
    EXPECT_EQ(script.Steps()[3].delta, -60);
    EXPECT_EQ(script.Steps()[5].file, "shots/a.png");
    ASSERT_NE(script.FirstScreenshot(), nullptr);
    EXPECT_EQ(script.FirstScreenshot()->line, 7);
}

TEST(ScriptTest, ScreenshotStepsGoToTheShooterInTurn) {
    Script script;
    std::string error;
    ASSERT_TRUE(script.Parse("1 screenshot a.png\n1 screenshot b.png\n2 screenshot c.png\n", &error)) << error;
    EXPECT_EQ(script.LastScreenshot()->file, "c.png");
    std::vector<std::string> taken;
    const Script::Shooter shoot = [&](const ScriptStep& step) {
        taken.push_back(step.file);
        return step.file != "b.png";
    };
    EXPECT_FALSE(script.RunDue(1.0, nullptr, shoot)) << "b.png failed";
    EXPECT_EQ(taken, (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_TRUE(script.RunDue(2.0, nullptr, shoot));
    EXPECT_TRUE(script.Done());
    // With nobody to take it, a screenshot fails rather than passing unseen.
    Script lone;
    ASSERT_TRUE(lone.Parse("0 screenshot x.png\n", &error));
    EXPECT_FALSE(lone.RunDue(0.0, nullptr));
}

TEST(ScriptTest, ADragMovesTheFingerFrameByFrame) {
    Script script;
    std::string error;
    ASSERT_TRUE(script.Parse("1 drag 0 400 150 400\n", &error)) << error;
    const auto& steps = script.Steps();
    ASSERT_EQ(steps.size(), 17u);  // began, 15 moves, ended
    EXPECT_EQ(steps.front().kind, ScriptStep::Kind::TouchBegan);
    EXPECT_EQ(steps[1].x, 10);
    EXPECT_EQ(steps.back().kind, ScriptStep::Kind::TouchEnded);
    EXPECT_EQ(steps.back().x, 150);
    EXPECT_NEAR(steps.back().at, 1.25, 1e-9);
}

TEST(OptionsTest, TheClockStaysWithinTheYears1970To9999) {
    struct Case {
        const char* clock;
        bool accepted;
    };
    const Case cases[] = {
        {"0", true},           {"-1", false},          {"1", true},
        {"253402300799", true}, {"253402300798", true}, {"253402300800", false},
        {"9223372036854775807", false}, {"1e300", false}, {"inf", false}, {"nan", false},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_EQ(Parse({"--clock", c.clock}, &o, &error), c.accepted) << c.clock;
        if (c.accepted) {
            EXPECT_EQ(o.clock, std::stoll(c.clock));
        }
    }
}

TEST(ScriptTest, ClockStepsMayNotLeaveTheYears1970To9999) {
    struct Case {
        int64_t start;
        const char* text;
        bool accepted;
    };
    // Game time moves the clock too: a step at 10 s starts from start + 10.
    const Case cases[] = {
        {1700000000, "1 clock +3600\n", true},
        {1700000000, "0 clock -1700000000\n", true},
        {1700000000, "0 clock -1700000001\n", false},
        {1700000000, "10 clock -1700000010\n", true},
        {1700000000, "10 clock -1700000011\n", false},
        {0, "0 clock +253402300799\n", true},
        {0, "0 clock +253402300800\n", false},
        {1700000000, "1 clock +1e300\n", false},
        {1700000000, "1 clock -1e300\n", false},
        // Steps add up: each is fine alone, the second passes 9999.
        {1700000000, "1 clock +250000000000\n2 clock +3000000000\n", false},
        {1700000000, "1 clock +250000000000\n2 clock -250000000000\n", true},
    };
    for (const Case& c : cases) {
        Script script;
        std::string error;
        ASSERT_TRUE(script.Parse(c.text, &error)) << c.text << error;
        EXPECT_EQ(script.CheckClock(c.start, &error), c.accepted) << c.text;
        if (!c.accepted) {
            EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
        }
    }
}

TEST(ScriptTest, NamesTheFirstBadLine) {
    struct Case {
        const char* text;
        const char* linePrefix;
    };
    const Case cases[] = {
        {"1 touch 10\n", "line 1:"},
        {"1 back\nsoon back\n", "line 2:"},
        {"1 jump\n", "line 1:"},
        {"1 clock 60\n", "line 1:"},
        {"1 touch 10 x\n", "line 1:"},
        {"-1 back\n", "line 1:"},
        {"1\n", "line 1:"},
        {"\n# c\n2 back now\n", "line 3:"},
        {"1 drag 1 2 3\n", "line 1:"},
        {"1 back\n2 screenshot\n", "line 2:"},
        {"1 screenshot my shot.png\n", "line 1:"},
    };
    for (const Case& c : cases) {
        Script script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, &error)) << c.text;
        EXPECT_EQ(error.rfind(c.linePrefix, 0), 0u) << error;
    }
    // A NUL byte anywhere on a line, a comment's included, is refused with that line.
    using namespace std::string_literals;
    const struct {
        std::string text;
        const char* linePrefix;
    } nuls[] = {
        {"1 back\n2 ba\0ck\n"s, "line 2:"},
        {"\0"s, "line 1:"},
        {"1 back # \0\n"s, "line 1:"},
        {"1 back\n\n3 touch 10 20\0\n"s, "line 3:"},
        {"1 back\n2 back\n\0"s, "line 3:"},
    };
    for (const auto& c : nuls) {
        Script script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, &error)) << testing::PrintToString(c.text);
        EXPECT_EQ(error, std::string(c.linePrefix) + " a NUL byte: a script is plain text");
    }
}

TEST(SceneViewTest, ReadsNumbersAsTheGamePrintsThem) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {{"950", true, 950},      {"1.25A", true, 1250},  {"3.10B", true, 3.1e6},
                          {"2.00AA", true, 2e81},   {"12.5", true, 12.5},   {"Free", false, 0},
                          {"", false, 0},           {"7WW", false, 0},      {"3/3", false, 0}};
    for (const Case& c : cases) {
        double v = -1;
        EXPECT_EQ(ReadShownNumber(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(v, c.value, c.value * 1e-9) << c.text;
        }
    }
}

// The player remembers what each list row's level adds by the row's name: a
// name that changed with a countdown made a new memory every second of a dig.
TEST(AutoplayTest, ARowKeepsItsNameWhileItsNumbersChange) {
    const std::pair<const char*, const char*> cases[] = {
        {"Lv.3  Man HP", "Man HP"},           {"Digging... 07:59:09", "Digging..."},
        {"Digging... 00:00:01", "Digging..."}, {"Ready in 12:30", "Ready in"},
        {"1. The First Circle", "1. The First Circle"}, {"5%:", "5%:"},
        {"D-6", "D-6"},                        {"Boss Raid", "Boss Raid"}};
    for (const auto& c : cases) {
        SeenButton b;
        b.rowTexts = {c.first, "Open Now"};
        EXPECT_EQ(AutoplayRowName(b), c.second) << c.first;
    }
    EXPECT_EQ(AutoplayRowName(SeenButton{}), "");
}

// The host's notice is drawn over whatever scene runs, follows a new scene and
// leaves by itself; the scene dump shows what the player sees.
TEST(NoticeViewTest, TheRankAnswerShowsOverTheSceneUntilItsTimeIsUp) {
    const std::string data = MakeTempDir("notice");
    Options options;
    options.dataDir = data;
    options.seed = 1;
    options.clock = 1700000000;
    GameSession session(options);
    std::string error;
    ASSERT_TRUE(session.start(&error)) << error;
    auto frames = [&](double seconds) {
        for (long i = std::lround(seconds * 60); i > 0; --i) session.stepFrame();
    };
    auto showing = [&] {
        bool panel = false, title = false;
        for (const std::string& line : session.DumpScene()) {
            panel = panel || line.find("LayerColor tag=" + std::to_string(NoticeView::kTag)) != std::string::npos;
            title = title || line.find("text=\"Leaderboards\"") != std::string::npos;
        }
        return panel && title;
    };
    frames(1);
    session.desktopHost()->ShowLeaderboard();
    frames(1.0 / 60);
    EXPECT_TRUE(showing());
    frames(7);  // the intro hands over to the title scene
    session.desktopHost()->ShowLeaderboard();
    frames(1.0 / 60);
    EXPECT_TRUE(showing()) << "on top of the new scene";
    frames(host::DesktopHost::kNoticeSeconds + 0.1);
    EXPECT_FALSE(showing());
    session.shutdown();
    fs::remove_all(data);
}

// The real program, run as a child process.
class RunnerTest : public testing::Test {
protected:
    void SetUp() override { root_ = MakeTempDir("runner"); }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    using Result = zdtest::ProgramResult;

    // environment: "NAME=value " settings for the program, or "".
    Result Run(const std::string& args, const std::string& environment = "") {
        return zdtest::RunProgram(environment + ZD_PROGRAM + " " + args, root_ + "/stderr.txt");
    }

    // Starts the program with its standard output going to a file; the child's pid.
    pid_t Spawn(const std::vector<std::string>& args, const std::string& outPath) {
        return zdtest::SpawnProgram(ZD_PROGRAM, args, outPath, root_ + "/stderr.txt");
    }

    // What the store file holds under key right now, decoded, read beside the
    // running game as any second reader of the file may.
    static std::string ReadStored(const std::string& dbPath, const std::string& key) {
        sqlite3* db = nullptr;
        std::string text;
        if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 1000);
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK &&
                sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                sqlite3_step(stmt) == SQLITE_ROW) {
                const unsigned char* value = sqlite3_column_text(stmt, 0);
                text = host::base64Decode(value ? reinterpret_cast<const char*>(value) : "").value_or("");
            }
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        return text;
    }

    static std::vector<std::string> Lines(const std::string& path) {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // A number member of a record's JSON text (-1 when missing).
    static double Member(const std::string& json, const char* name) {
        cJSON* root = cJSON_Parse(json.c_str());
        const cJSON* item = cJSON_GetObjectItem(root, name);
        const double value = cJSON_IsNumber(item) ? item->valuedouble : -1;
        cJSON_Delete(root);
        return value;
    }

    std::string WriteScript(const std::string& text) {
        const std::string path = root_ + "/script.txt";
        std::ofstream(path) << text;
        return path;
    }

    // The monster list of an I_D dump line, printed back unformatted.
    static std::string MonsterList(const std::string& line) {
        cJSON* root = cJSON_Parse(line.substr(line.find(' ') + 1).c_str());
        if (root == nullptr) return "";
        char* text = cJSON_PrintUnformatted(cJSON_GetObjectItem(root, "arMonsterList"));
        std::string list = text != nullptr ? text : "";
        cJSON_free(text);
        cJSON_Delete(root);
        return list;
    }

    std::string root_;
};

TEST_F(RunnerTest, BadOptionsAndScriptsStopBeforeAnythingIsWritten) {
    const std::string data = root_ + "/data";
    const std::vector<std::string> runs = {
        "--headless --bogus --data-dir " + data,
        "--headless --seconds x --data-dir " + data,
        "--headless --seconds 1 --data-dir " + data + " --script " + WriteScript("1 touch 10 20\n2 wave\n"),
        "--headless --seconds 1 --data-dir " + data + " --script " + root_ + "/missing.txt",
        // The headless runner writes no picture: it must not report one as done.
        "--headless --seconds 1 --data-dir " + data + " --screenshot " + root_ + "/shot.png",
        "--headless --seconds 5 --data-dir " + data + " --script " + WriteScript("1 back\n2 screenshot a.png\n"),
        "--headless --seconds 1 --data-dir " + data + " --clock 9223372036854775807",
        "--headless --seconds 1 --data-dir " + data + " --script " + WriteScript("1 clock +1e300\n"),
        // Progress must not travel in the clear, nor trust an authority that is not there.
        "--headless --seconds 1 --data-dir " + data + " --server http://games.example.com/",
        "--headless --seconds 1 --data-dir " + data + " --server https://games.example.com/ --server-ca " + root_ +
            "/missing.pem",
    };
    for (const std::string& args : runs) {
        const Result r = Run(args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_FALSE(r.err.empty()) << args;
        EXPECT_TRUE(r.out.empty()) << args;
        EXPECT_FALSE(fs::exists(data)) << args;
    }
    EXPECT_NE(Run("--headless --data-dir " + data + " --script " + WriteScript("2 wave\n")).err.find("line 1"),
              std::string::npos);
    const Result nul = Run("--headless --seconds 1 --data-dir " + data + " --script " +
                           WriteScript(std::string("1 back\n2 back\0\n", sizeof "1 back\n2 back\0\n" - 1)));
    EXPECT_EQ(nul.exitCode, 2);
    EXPECT_NE(nul.err.find("line 2: a NUL byte"), std::string::npos) << nul.err;
    EXPECT_FALSE(fs::exists(data));
    const Result fromEnvironment = Run("--headless --seconds 1 --data-dir " + data, "ZD_GAME_SERVER=http://10.0.0.1/ ");
    EXPECT_EQ(fromEnvironment.exitCode, 2);
    EXPECT_NE(fromEnvironment.err.find("ZD_GAME_SERVER"), std::string::npos) << fromEnvironment.err;
    EXPECT_FALSE(fs::exists(data));
    // A path that names no readable file is refused with the reason, never taken as an empty one.
    const struct {
        std::string args, reason;
    } unreadable[] = {
        {"--script " + root_, "cannot read script " + root_ + ": Is a directory"},
        {"--script " + root_ + "/missing.txt",
         "cannot read script " + root_ + "/missing.txt: No such file or directory"},
        {"--host-faults @" + root_, "--host-faults: cannot read " + root_ + ": Is a directory"},
        {"--server https://games.example.com/ --server-ca " + root_,
         "--server-ca: cannot read " + root_ + ": Is a directory"},
    };
    for (const auto& c : unreadable) {
        const Result r = Run("--headless --seconds 1 --data-dir " + data + " " + c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_EQ(r.err.find("zombie-defence: " + c.reason + "\n"), 0u) << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args;
        EXPECT_FALSE(fs::exists(data)) << c.args;
    }
    // A window's option where no window shows would be ignored: it is refused instead.
    const std::string png = " --screenshot " + root_ + "/s.png";
    const struct {
        std::string args, reason;
    } windowOnly[] = {
        {"--headless --speed 4", "--speed is for the window; it cannot be used with --headless"},
        {"--headless --fullscreen", "--fullscreen is for the window; it cannot be used with --headless"},
        {png + " --speed=2", "--speed is for the window; it cannot be used with --screenshot"},
        {png + " --fullscreen", "--fullscreen is for the window; it cannot be used with --screenshot"},
        {png + " --report " + root_ + "/r.csv", "--report is written by headless runs; it cannot be used with --screenshot"},
    };
    for (const auto& c : windowOnly) {
        const Result r = Run(c.args + " --seconds 1 --data-dir " + data);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_EQ(r.err, "zombie-defence: " + c.reason + "\n") << c.args;
        EXPECT_FALSE(fs::exists(data)) << c.args;
        EXPECT_FALSE(fs::exists(root_ + "/s.png")) << c.args;
    }
    const Result shot = Run("--headless --data-dir " + data + " --script " + WriteScript("1 back\n2 screenshot a.png\n"));
    EXPECT_NE(shot.err.find("line 2: cannot take a screenshot: the headless runner draws no pixels"), std::string::npos)
        << shot.err;
    EXPECT_FALSE(fs::exists(root_ + "/a.png"));
}


// Diagnostics stay off the terminal unless asked for, and read as sentences.
TEST_F(RunnerTest, LogLinesNeedVerbose) {
    // Past the intro, which makes the player's id.
    const std::string args = "--headless --seconds 8 --lang en --data-dir " + root_;
    const Result quiet = Run(args + "/quiet");
    const Result verbose = Run(args + "/verbose --verbose");
    ASSERT_EQ(quiet.exitCode, 0);
    ASSERT_EQ(verbose.exitCode, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_NE(verbose.err.find("no game server address is set"), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.err.find("temporary player id is br2ne_"), std::string::npos) << verbose.err;
    for (const char* leftover : {"START 1", "TEMPID"})
        EXPECT_EQ(verbose.err.find(leftover), std::string::npos) << verbose.err;
}

// A language without texts plays in English. Named with --lang it is said once,
// verbose or not; the locale's is not said (a program without a translation
// plays in English like any other). At 8 s the title tells its story.
TEST_F(RunnerTest, ALanguageWithoutTextsPlaysInEnglishAndLangSaysSoOnce) {
    const std::string run = "--headless --seconds 8 --seed 1 --clock 1700000000 --dump-scene --data-dir " + root_;
    const Result english = Run(run + "/en --lang en");
    ASSERT_EQ(english.exitCode, 0) << english.err;
    ASSERT_FALSE(english.out.empty());
    const std::string said = "zombie-defence: --lang xx: the game has no texts in that language; it plays in English\n";
    const struct {
        const char* name;
        std::string args, environment;
        bool saysSo, verbose, inEnglish;
    } cases[] = {
        {"an unknown --lang", "--lang xx", "", true, false, true},
        {"an unknown --lang, verbose", "--lang xx --verbose", "", true, true, true},
        {"an unknown locale", "", "LC_ALL= LC_MESSAGES= LANG=fr_FR.UTF-8 ", false, false, true},
        {"a known language with a region", "--lang ko-KR", "", false, false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = Run(run + "/" + std::to_string(++n) + " " + c.args, c.environment);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(zdtest::CountOf(r.err, said), c.saysSo ? 1u : 0u) << r.err;
        if (!c.verbose) {
            EXPECT_EQ(r.err, c.saysSo ? said : "");
        }
        EXPECT_EQ(r.out == english.out, c.inEnglish);
    }
}

// What play.sh runs where no window can open: it says so, says how to play,
// and plays the first-session script far enough to kill and earn.
TEST_F(RunnerTest, TheHeadlessDemoSaysHowToPlayAndWhatHappened) {
    const Result r = zdtest::RunProgram(std::string("bash ") + ZD_SOURCE_DIR + "/scripts/headless-demo.sh " + ZD_PROGRAM,
                                        root_ + "/stderr.txt");
    std::string out;
    for (const std::string& line : r.out) out += line + "\n";
    ASSERT_EQ(r.exitCode, 0) << out << r.err;
    EXPECT_NE(out.find("no display"), std::string::npos) << out;
    EXPECT_NE(out.find("xvfb-run"), std::string::npos) << out;
    int stage = 0, best = 0, gems = 0, devil = 0;
    double kills = 0, gold = 0;
    const size_t at = out.find("stage ");
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "stage %d (best %d), kills %lf, gold %lf, gems %d, devil %d", &stage,
                          &best, &kills, &gold, &gems, &devil),
              6)
        << out;
    EXPECT_GE(stage, 1);
    EXPECT_GT(kills, 0) << "the guides were read and the fight went on";
    EXPECT_GT(gold, 0);
}

TEST_F(RunnerTest, ARunPrintsElevenRecordsAndTheNextRunLoadsThem) {
    const std::string data = root_ + "/data";
    const std::string script = WriteScript("1 touch 200 450\n2 background\n3 clock +600\n3.5 foreground\n4 back\n");
    const Result first = Run("--headless --seconds 5 --seed 1 --clock 1700000000 --dump-records --data-dir " + data +
                             " --script " + script);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::vector<std::string> keys = {"H_D", "C_D", "M_D", "A_D", "S_D", "Q_D",
                                           "T_D", "R_D", "I_D", "SH_D", "G_D"};
    ASSERT_EQ(first.out.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(first.out[i].substr(0, first.out[i].find(' ')), keys[i]);
        cJSON* json = cJSON_Parse(first.out[i].substr(keys[i].size() + 1).c_str());
        EXPECT_TRUE(cJSON_IsObject(json)) << first.out[i];
        cJSON_Delete(json);
    }
    EXPECT_TRUE(fs::exists(data + "/settings.db"));

    // Monsters draw their looks when a record is first made: another seed keeps
    // the stored looks, a fresh folder with that seed does not.
    const Result second = Run("--headless --seconds 1 --seed 2 --dump-records --data-dir " + data);
    const Result fresh = Run("--headless --seconds 1 --seed 2 --dump-records --data-dir " + root_ + "/fresh");
    ASSERT_EQ(second.out.size(), keys.size());
    ASSERT_EQ(fresh.out.size(), keys.size());
    ASSERT_FALSE(MonsterList(first.out[8]).empty());
    EXPECT_EQ(MonsterList(second.out[8]), MonsterList(first.out[8]));
    EXPECT_NE(MonsterList(fresh.out[8]), MonsterList(first.out[8]));
}

TEST_F(RunnerTest, TheSceneDumpShowsTheBattle) {
    // A first launch: the title scene comes at 6.5 s and tells its story; its
    // start button (centre 197, 95) comes 8 s later; then "Game Start" (centre
    // 197, 85) walks the party into the portal and the battle opens 3.5 s on.
    const std::string script = WriteScript("15 touch 197 95\n15.5 touch 197 85\n");
    const Result r =
        Run("--headless --seconds 20 --seed 3 --dump-scene --data-dir " + root_ + "/data --script " + script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out[0].rfind("Scene ", 0), 0u) << r.out[0];
    bool battle = false, man = false;
    for (const std::string& line : r.out) {
        battle = battle || line.rfind("  Game tag=", 0) == 0;
        man = man || (line.find("Sprite tag=") != std::string::npos &&
                      line.find("picture=\"F1_man_walk_") != std::string::npos);
    }
    EXPECT_TRUE(battle);
    EXPECT_TRUE(man);
}

// A player's first session as the runner plays it: into the battle through the
// title, every guide read with its "next" button, two minutes of fighting;
// then the next launch finds the kills and the gold in the store.
TEST_F(RunnerTest, AFirstSessionFightsAndTheNextLaunchKeepsItsProgress) {
    std::string script = "15 touch 197 95\n15.5 touch 197 85\n";
    // The guide window's "next" button (its panel is centred at y 360).
    for (int t = 21; t <= 140; t += 2) script += std::to_string(t) + " touch 312 306\n";
    const std::string data = root_ + "/data";
    const Result first = Run("--headless --seconds 140 --seed 5 --clock 1700000000 --dump-records --data-dir " + data +
                             " --script " + WriteScript(script));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(first.out.size(), 11u);
    auto member = [](const std::string& line, const char* name) {
        cJSON* root = cJSON_Parse(line.substr(line.find(' ') + 1).c_str());
        const cJSON* item = cJSON_GetObjectItem(root, name);
        const double value = cJSON_IsNumber(item) ? item->valuedouble : -1;
        cJSON_Delete(root);
        return value;
    };
    const std::string stat = first.out[6];
    ASSERT_EQ(stat.rfind("T_D ", 0), 0u);
    EXPECT_GT(member(stat, "nDestroyZ"), 0) << "zombies fell";
    EXPECT_GT(member(stat, "nGold"), 0) << "and paid gold";
    EXPECT_GE(member(first.out[0], "nGameCount"), 1) << "one game entered from the title";

    const Result next = Run("--headless --seconds 1 --dump-records --data-dir " + data);
    ASSERT_EQ(next.out.size(), 11u);
    EXPECT_EQ(member(next.out[6], "nDestroyZ"), member(stat, "nDestroyZ"));
    EXPECT_EQ(member(next.out[6], "nGold"), member(stat, "nGold"));
}

TEST_F(RunnerTest, AnAutoplayerGetsPastTheGuidesIntoTheFightAndPlaysTheSameTwice) {
    auto report = [&](const std::string& name) {
        const std::string path = root_ + "/" + name + ".csv";
        const Result r = Run("--headless --seconds 210 --seed 3 --clock 1700000000 --autoplay engaged --report " +
                             path + " --data-dir " + root_ + "/" + name);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("autoplay: stuck"), std::string::npos) << r.err;
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string first = report("a");
    EXPECT_EQ(report("b"), first) << "same seed, same policy, same play";

    // Header, then minutes 1 to 3 and the last half minute.
    std::vector<std::string> rows;
    std::istringstream lines(first);
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 5u) << first;
    EXPECT_EQ(rows[0].rfind("minute,stage,best_stage,kills,gold,gems,devil,stat1_level", 0), 0u);
    std::vector<double> last;
    std::istringstream cells(rows.back());
    for (std::string cell; std::getline(cells, cell, ',');) last.push_back(std::stod(cell));
    EXPECT_DOUBLE_EQ(last[0], 3.5);
    EXPECT_GE(last[2], 3) << "best stage after three and a half minutes";
    EXPECT_GT(last[3], 200) << "kills";
    EXPECT_GT(last[7], 3) << "the first stat was levelled up";
}

TEST_F(RunnerTest, AReportThatCannotBeWrittenStopsTheRun) {
    const Result r = Run("--headless --seconds 1 --autoplay idle --report " + root_ + "/no/such/dir/r.csv --data-dir " +
                         root_ + "/d");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("cannot write the report"), std::string::npos) << r.err;
}

// A player who stops the runner from the terminal mid-battle: SIGTERM makes the
// game go to the background (so it saves), print its dumps and exit 0; the next
// launch finds the kills and the gold of the moment it was stopped.
TEST_F(RunnerTest, SigtermMidBattleSavesTheRunAndExitsCleanly) {
    std::string script = "15 touch 197 95\n15.5 touch 197 85\n";
    for (int t = 21; t <= 600; t += 2) script += std::to_string(t) + " touch 312 306\n";
    const std::string data = root_ + "/data";
    const std::string out = root_ + "/out.txt";
    const pid_t pid = Spawn({"--headless", "--seconds", "100000", "--seed", "5", "--clock", "1700000000",
                             "--dump-records", "--data-dir", data, "--script", WriteScript(script)},
                            out);
    ASSERT_GT(pid, 0);
    // Until zombies have fallen (the half-second tick saves as it goes), at most a minute.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Member(ReadStored(data + "/settings.db", "T_D"), "nDestroyZ") <= 0 &&
           std::chrono::steady_clock::now() < deadline) {
        usleep(50 * 1000);
    }
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::vector<std::string> dumped = Lines(out);
    ASSERT_EQ(dumped.size(), 11u);
    ASSERT_EQ(dumped[6].rfind("T_D ", 0), 0u);
    const std::string stat = dumped[6].substr(4);
    EXPECT_GT(Member(stat, "nDestroyZ"), 0);
    EXPECT_GT(Member(stat, "nGold"), 0);

    const Result next = Run("--headless --seconds 0 --dump-records --data-dir " + data);
    ASSERT_EQ(next.out.size(), 11u);
    EXPECT_EQ(Member(next.out[6].substr(4), "nDestroyZ"), Member(stat, "nDestroyZ"));
    EXPECT_EQ(Member(next.out[6].substr(4), "nGold"), Member(stat, "nGold"));
}

// A damaged store file and the next start: the game runs, every record that
// could still be read keeps its text, the damaged file stays beside the fresh one.
TEST_F(RunnerTest, ADamagedStoreIsSetAsideAndTheGameStartsWithWhatCouldBeRead) {
    struct Case {
        const char* name;
        void (*damage)(std::string& bytes, size_t recordAt);
    };
    const Case cases[] = {
        {"random bytes",
         [](std::string& bytes, size_t) {
             uint32_t state = 12345;
             for (char& c : bytes) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
         }},
        {"cut in half", [](std::string& bytes, size_t) { bytes.resize(bytes.size() / 2); }},
        {"one record's page",
         [](std::string& bytes, size_t recordAt) {
             const size_t page = recordAt / 4096 * 4096;
             for (size_t i = page; i < page + 4096 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(0x5A);
         }},
        {"emptied", [](std::string& bytes, size_t) { bytes.clear(); }},
        {"zeros", [](std::string& bytes, size_t) { bytes.assign(bytes.size(), '\0'); }},
        {"a header that only lets it be read", [](std::string& bytes, size_t) { bytes[18] = 0x7F; }},
    };
    const std::string args = "--headless --seconds 0 --clock 1700000000 --seed 1 --dump-records --data-dir ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = root_ + "/" + std::to_string(&c - cases);
        const Result before = Run(args + data);
        ASSERT_EQ(before.out.size(), 11u) << before.err;

        const std::string db = data + "/settings.db";
        std::string bytes;
        {
            std::ifstream in(db, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        const std::string& logic = before.out[10];  // G_D
        c.damage(bytes, bytes.find(host::base64Encode(logic.substr(logic.find(' ') + 1))));
        std::ofstream(db, std::ios::binary | std::ios::trunc) << bytes;

        const Result after = Run(args + data);
        ASSERT_EQ(after.exitCode, 0) << after.err;
        ASSERT_EQ(after.out.size(), 11u);
        EXPECT_NE(after.err.find("The saved game was damaged"), std::string::npos) << after.err;
        size_t kept = 0;
        for (size_t i = 0; i < 11; ++i) {
            // A record whose stored text is still whole in the damaged file keeps it.
            const std::string json = before.out[i].substr(before.out[i].find(' ') + 1);
            if (bytes.find(host::base64Encode(json)) == std::string::npos) continue;
            EXPECT_EQ(after.out[i], before.out[i]);
            ++kept;
        }
        if (std::string(c.name) == "one record's page") {
            EXPECT_GE(kept, 6u) << "only the records on that page are lost";
        }
        if (std::string(c.name) == "a header that only lets it be read") {
            EXPECT_EQ(kept, 11u) << "every record reads";
        }
        std::vector<std::string> copies;
        for (const auto& entry : fs::directory_iterator(data)) {
            const std::string name = entry.path().filename().string();
            const bool companion = name.size() > 4 && name[name.size() - 4] == '-';  // -wal, -shm
            if (name.rfind("settings.db.damaged-", 0) == 0 && !companion) copies.push_back(entry.path());
        }
        ASSERT_FALSE(copies.empty());
        std::ifstream copy(copies[0], std::ios::binary);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(copy), {}) == bytes) << "the damaged file is kept as it was";

        // Told once: the next start finds a sound store.
        const Result again = Run(args + data);
        EXPECT_EQ(again.exitCode, 0);
        EXPECT_EQ(again.err.find("The saved game was damaged"), std::string::npos);
    }
}

// A save file with its checksum line made for its body, so that only the part
// under test is wrong.
std::string WithChecksum(const std::string& body) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", SaveFileChecksum(body));
    return body + "checksum " + hex + "\n";
}

// A save file's lines with each record passed through EDIT (its key and its
// parsed JSON, changed in place), checksummed anew.
std::string EditedSave(const std::vector<std::string>& lines,
                       const std::function<void(const std::string& key, cJSON* json)>& edit) {
    std::string body;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        std::string line = lines[i];
        const std::string key = line.substr(0, line.find(' '));
        cJSON* json = cJSON_Parse(line.substr(key.size() + 1).c_str());
        if (json != nullptr) {
            edit(key, json);
            char* printed = cJSON_PrintUnformatted(json);
            line = key + " " + printed;
            cJSON_free(printed);
            cJSON_Delete(json);
        }
        body += line + "\n";
    }
    return WithChecksum(body);
}

TEST_F(RunnerTest, AnExportImportedIntoAFreshFolderGivesTheSameRecords) {
    const std::string data = root_ + "/data";
    std::string script = "15 touch 197 95\n15.5 touch 197 85\n";
    for (int t = 21; t <= 60; t += 2) script += std::to_string(t) + " touch 312 306\n";
    ASSERT_EQ(Run("--headless --seconds 60 --seed 5 --clock 1700000000 --data-dir " + data + " --script " +
                  WriteScript(script))
                  .exitCode,
              0);
    const std::string file = root_ + "/save.txt";
    const Result exported = Run("--export-save " + file + " --data-dir " + data);
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    std::string text;
    {
        std::ifstream in(file);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::vector<std::string> lines = Lines(file);
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "zombie-defence-save 1");
    EXPECT_EQ(lines[7].rfind("T_D {", 0), 0u);
    EXPECT_EQ(lines[12].rfind("checksum ", 0), 0u);

    const std::string fresh = root_ + "/fresh";
    const Result imported = Run("--import-save " + file + " --data-dir " + fresh);
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    const std::string dump = "--headless --seconds 0 --clock 1700000100 --dump-records --data-dir ";
    const Result original = Run(dump + data);
    const Result copy = Run(dump + fresh);
    ASSERT_EQ(original.out.size(), 11u);
    EXPECT_EQ(copy.out, original.out);
    EXPECT_GT(Member(copy.out[6].substr(4), "nDestroyZ"), 0) << "the battle's kills came along";

    // Refused files: exit 2, a clear reason, the store as it was, no copy kept aside.
    std::string body = text.substr(0, text.rfind("checksum "));
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string changed = body;
        const size_t at = changed.find(from);
        return at == std::string::npos ? std::string() : changed.replace(at, from.size(), to);
    };
    const std::string t_d = lines[7];
    struct Bad {
        const char* name;
        std::string text;
        const char* reason;
    };
    const std::vector<Bad> bad = {
        {"a tampered gem count", text.substr(0, text.find("\"nGem\":") + 7) + "9" + text.substr(text.find("\"nGem\":") + 7),
         "checksum"},
        {"no checksum", body, "checksum"},
        {"another format", WithChecksum("other-game-save 1\n" + body.substr(body.find('\n') + 1)), "not a save file"},
        {"a later version", WithChecksum(replaced("zombie-defence-save 1", "zombie-defence-save 2")), "version 2"},
        {"a record missing", WithChecksum(replaced(t_d + "\n", "")), "eleven record lines"},
        {"records out of order", WithChecksum(replaced("H_D {", "C_D {")), "should be record H_D"},
        {"a negative wallet", WithChecksum(replaced("\"nDevil\":", "\"nDevil\":-1,\"x\":")), "nDevil"},
        {"an empty record", WithChecksum(replaced(t_d, "T_D {}")), "record T_D: nDestroyZ: missing"},
        {"not JSON", WithChecksum(replaced(t_d, "T_D {\"nGem\":")), "not a JSON object"},
        {"empty", "", "not a save file"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        ASSERT_FALSE(b.text.empty() && std::string(b.name) != "empty");
        const std::string badFile = root_ + "/bad.txt";
        std::ofstream(badFile, std::ios::trunc) << b.text;
        const Result refused = Run("--import-save " + badFile + " --data-dir " + fresh);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_NE(refused.err.find(b.reason), std::string::npos) << refused.err;
        EXPECT_TRUE(refused.out.empty());
    }
    size_t asideCopies = 0;
    for (const auto& entry : fs::directory_iterator(fresh)) {
        if (entry.path().filename().string().rfind("settings.db.before-import-", 0) == 0) ++asideCopies;
    }
    EXPECT_EQ(asideCopies, 1u) << "only the good import kept the store before it";
    EXPECT_EQ(Run(dump + fresh).out, copy.out) << "nothing changed";
}

// A save file the program cannot write or read: one line that says why, exit 2.
TEST_F(RunnerTest, ASaveFileThatCannotBeWrittenOrReadIsOneLineWhy) {
    const std::string data = root_ + "/data";
    ASSERT_EQ(Run("--headless --seconds 0 --data-dir " + data).exitCode, 0);
    std::ofstream(root_ + "/a-file") << "in the way of a folder";
    const struct {
        std::string args, err;
    } cases[] = {
        {"--export-save " + root_ + "/a-file/save.txt", "cannot write " + root_ + "/a-file/save.txt: Not a directory"},
        {"--export-save " + root_, "cannot write " + root_ + ": Is a directory"},
        {"--import-save " + root_, "cannot read " + root_ + ": Is a directory"},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args + " --data-dir " + data);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_EQ(r.err, "zombie-defence: " + c.err + "\n");
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
}

// A store at the limits of its numbers plays on: every sum saturates, so the
// sanitizers (which stop the program at the first overflow) see nothing.
// An imported save past what the game can show plays in range: the stage at the
// int limit with the best stage raised to it, gold at the top bar's largest.
TEST_F(RunnerTest, AnImportPastTheBoundsPlaysInRange) {
    const std::string data = root_ + "/data";
    ASSERT_EQ(Run("--headless --seconds 1 --data-dir " + data).exitCode, 0);
    const std::string file = root_ + "/save.txt";
    ASSERT_EQ(Run("--export-save " + file + " --data-dir " + data).exitCode, 0);
    const struct {
        const char* name;
        double stage, best, gold, gem;
        int loadedStage, loadedBest;
        double loadedGold;
        int loadedGem;
    } cases[] = {
        {"at the int limit", 2147483647, 1, 1e308, 2147483647, INT_MAX, INT_MAX, KestuCommon::kLargestShownAmount, INT_MAX},
        {"the last suffix", 40, 80, 1e168, 7, 40, 80, 1e168, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string edited = EditedSave(Lines(file), [&c](const std::string& key, cJSON* json) {
            auto set = [json](const char* name, double value) {
                cJSON_ReplaceItemInObject(json, name, cJSON_CreateNumber(value));
            };
            if (key == "G_D") set("nStage", c.stage), set("nBestStage", c.best);
            if (key == "T_D") set("nGold", c.gold), set("nGem", c.gem), set("nDevil", c.gem);
        });
        std::ofstream(file + ".edited", std::ios::trunc) << edited;
        const std::string fresh = root_ + "/" + std::to_string(c.loadedStage) + "-" + std::to_string(c.loadedBest);
        const Result imported = Run("--import-save " + file + ".edited --data-dir " + fresh);
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        const Result played = Run("--headless --seconds 2 --dump-records --data-dir " + fresh);
        ASSERT_EQ(played.exitCode, 0) << played.err;
        ASSERT_EQ(played.out.size(), 11u);
        EXPECT_EQ(Member(played.out[10].substr(4), "nStage"), c.loadedStage);
        EXPECT_EQ(Member(played.out[10].substr(4), "nBestStage"), c.loadedBest);
        EXPECT_DOUBLE_EQ(Member(played.out[6].substr(4), "nGold"), c.loadedGold);
        EXPECT_EQ(Member(played.out[6].substr(4), "nGem"), c.loadedGem);
        EXPECT_EQ(Member(played.out[6].substr(4), "nDevil"), c.loadedGem);
    }
}

// The text of every label in a scene dump, as the dump writes it.
std::vector<std::string> LabelTexts(const std::vector<std::string>& dump) {
    std::vector<std::string> texts;
    for (const std::string& line : dump) {
        const size_t at = line.find(" text=\"");
        if (line.find("Label ") != std::string::npos && at != std::string::npos)
            texts.push_back(line.substr(at + 7, line.rfind('"') - at - 7));
    }
    return texts;
}

// A damaged en.json: one line says so, and the scene's labels read the Korean
// texts where they read the English ones, never a key.
TEST_F(RunnerTest, ADamagedEnglishCatalogueIsSaidOnceAndTheSceneStaysReadable) {
    const fs::path assets = fs::path(root_) / "assets";
    fs::create_directories(assets / "strings");
    for (const auto& entry : fs::directory_iterator(fs::path(ZD_SOURCE_DIR) / "assets")) {
        if (entry.path().filename() != "strings") fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
    }
    fs::copy_file(fs::path(ZD_SOURCE_DIR) / "assets/strings/ko.json", assets / "strings/ko.json");
    std::ifstream english(fs::path(ZD_SOURCE_DIR) / "assets/strings/en.json");
    const std::string text((std::istreambuf_iterator<char>(english)), {});
    cJSON* keys = cJSON_Parse(text.c_str());
    ASSERT_NE(keys, nullptr);
    const std::string run = "--headless --seconds 8 --seed 1 --clock 1700000000 --dump-scene --lang en --data-dir " + root_;
    const std::string environment = "ZD_ASSETS=" + assets.string() + " ";
    std::ofstream(assets / "strings/en.json", std::ios::trunc) << text;
    const Result whole = Run(run + "/whole", environment);
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_EQ(whole.err, "");
    const std::vector<std::string> wholeTexts = LabelTexts(whole.out);
    ASSERT_GE(wholeTexts.size(), 1u);
    const struct {
        const char* name;
        std::string en, why;
    } cases[] = {
        {"cut short", text.substr(0, text.size() / 2), "it is not JSON (damaged or cut short)"},
        {"an array", "[" + text + "]", "it is not an object of texts"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(assets / "strings/en.json", std::ios::trunc) << c.en;
        const Result r = Run(run + "/" + std::to_string(++n), environment);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "The texts in " + (assets / "strings/en.json").string() + " cannot be used: " + c.why +
                             ". The texts in " + (assets / "strings/ko.json").string() + " are shown instead.\n");
        const std::vector<std::string> texts = LabelTexts(r.out);
        ASSERT_EQ(texts.size(), wholeTexts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_FALSE(cJSON_HasObjectItem(keys, texts[i].c_str())) << "a raw key: " << texts[i];
            if (!wholeTexts[i].empty()) {
                EXPECT_TRUE(std::any_of(texts[i].begin(), texts[i].end(), [](char b) { return (b & 0x80) != 0; }))
                    << "not in Korean: " << texts[i];
            }
        }
    }
    cJSON_Delete(keys);
}

TEST_F(RunnerTest, AStoreAtTheIntLimitPlaysForMinutes) {
    const std::string data = root_ + "/data";
    ASSERT_EQ(Run("--headless --seconds 1 --data-dir " + data).exitCode, 0);
    const std::string file = root_ + "/save.txt";
    ASSERT_EQ(Run("--export-save " + file + " --data-dir " + data).exitCode, 0);

    // Every number a record grows, at its largest.
    auto atLimit = [](cJSON* object, std::initializer_list<const char*> names, double value) {
        for (const char* name : names) cJSON_ReplaceItemInObject(object, name, cJSON_CreateNumber(value));
    };
    const std::string edited = EditedSave(Lines(file), [&atLimit](const std::string& key, cJSON* json) {
        if (key == "T_D") {
            atLimit(json, {"nGem", "nDevil", "nManPastCoolTime", "nWomanPastCoolTime"}, 2147483647);
            atLimit(json, {"nGold", "nDestroyZ"}, 1e308);  // near the largest double, as printed by cJSON
            cJSON* item = nullptr;
            cJSON_ArrayForEach(item, cJSON_GetObjectItem(json, "arStatList")) {
                atLimit(item, {"nLevel"}, 2147483647);
                atLimit(item, {"nVal", "nPrice"}, 1e308);  // near the largest double, as printed by cJSON
            }
        } else if (key == "G_D") {
            atLimit(json, {"nStage", "nBestStage", "nGoldPer"}, 2147483647);
        } else if (key == "I_D") {
            cJSON* item = nullptr;
            cJSON_ArrayForEach(item, cJSON_GetObjectItem(json, "arMonsterList")) {
                atLimit(item, {"nLevel", "nPrice"}, 2147483647);
            }
        } else if (key == "Q_D") {
            cJSON* item = nullptr;
            cJSON_ArrayForEach(item, cJSON_GetObjectItem(json, "arQuestList")) atLimit(item, {"nNow"}, 2147483647);
            atLimit(json, {"nManZ", "nWomanZ", "nSummonZ", "nTr"}, 2147483647);
        }
    });
    std::ofstream(file, std::ios::trunc) << edited;
    const Result imported = Run("--import-save " + file + " --data-dir " + data);
    ASSERT_EQ(imported.exitCode, 0) << imported.err;

    // Into the battle, then three minutes of taps on the road, the deck buttons
    // and the level-up rows, as a player would.
    std::string script = "15 touch 197 95\n15.5 touch 197 85\n";
    for (int t = 21; t <= 200; t += 2) {
        script += std::to_string(t) + " touch 312 306\n";
        script += std::to_string(t) + ".5 touch " + std::to_string(40 + (t * 37) % 320) + " " +
                  std::to_string(60 + (t * 53) % 260) + "\n";
    }
    const Result played = Run("--headless --seconds 200 --seed 9 --clock 1700000000 --dump-records --data-dir " + data +
                              " --script " + WriteScript(script));
    ASSERT_EQ(played.exitCode, 0) << played.err.substr(played.err.size() > 3000 ? played.err.size() - 3000 : 0);
    EXPECT_EQ(played.err.find("runtime error"), std::string::npos);
    EXPECT_EQ(played.err.find("AddressSanitizer"), std::string::npos);
    ASSERT_EQ(played.out.size(), 11u);
    EXPECT_GE(Member(played.out[0].substr(4), "nGameCount"), 1) << "the battle was played";
    EXPECT_EQ(Member(played.out[10].substr(4), "nStage"), 2147483647);
    EXPECT_EQ(Member(played.out[6].substr(4), "nGem"), 2147483647);
}

}  // namespace

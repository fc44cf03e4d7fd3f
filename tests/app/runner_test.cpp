#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/zombie-defence/game_session.h"
#include "apps/zombie-defence/notice_view.h"
#include "apps/zombie-defence/script.h"
#include "cJSON.h"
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
                       "--verbose"},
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
    EXPECT_EQ(o.server, "https://zd.example.com/");
    EXPECT_EQ(o.serverCa, "ca.pem");
    EXPECT_EQ(o.hostFaults, "sign-in,cloud");
    EXPECT_TRUE(o.summary);
    EXPECT_TRUE(o.verbose);
}

TEST(OptionsTest, RefusesWhatItCannotRead) {
    const std::vector<std::vector<std::string>> bad = {
        {"--fullscreen"},       {"--seconds"},        {"--seconds", "ten"}, {"--seconds", "-1"},
        {"--seed", "-3"},       {"--seed", "1.5"},    {"--clock", "soon"},  {"--speed", "0"},
        {"--headless=yes"},     {"--data-dir", ""},   {"headless"},         {"--seed", "99999999999"},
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
    const Result fromEnvironment = Run("--headless --seconds 1 --data-dir " + data, "ZD_GAME_SERVER=http://10.0.0.1/ ");
    EXPECT_EQ(fromEnvironment.exitCode, 2);
    EXPECT_NE(fromEnvironment.err.find("ZD_GAME_SERVER"), std::string::npos) << fromEnvironment.err;
    EXPECT_FALSE(fs::exists(data));
    const Result shot = Run("--headless --data-dir " + data + " --script " + WriteScript("1 back\n2 screenshot a.png\n"));
    EXPECT_NE(shot.err.find("line 2: cannot take a screenshot: the headless runner draws no pixels"), std::string::npos)
        << shot.err;
    EXPECT_FALSE(fs::exists(root_ + "/a.png"));
}


// Diagnostics stay off the terminal unless asked for; the dumps are unchanged.
TEST_F(RunnerTest, LogLinesNeedVerbose) {
    // An unknown language is logged (its texts fall back to the defaults).
    const std::string args = "--headless --seconds 1 --lang xx --data-dir " + root_ + "/data";
    const Result quiet = Run(args);
    const Result verbose = Run(args + " --verbose");
    ASSERT_EQ(quiet.exitCode, 0);
    ASSERT_EQ(verbose.exitCode, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_NE(verbose.err.find("no texts for language \"xx\""), std::string::npos) << verbose.err;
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

}  // namespace

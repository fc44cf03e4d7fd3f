#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/zombie-defence/game_session.h"
#include "apps/zombie-defence/scene_view.h"
#include "apps/zombie-defence/script.h"
#include "cJSON.h"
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
                       "--dump-scene", "--screenshot", "a.png", "--speed", "4", "--autoplay", "engaged",
                       "--report", "r.csv"},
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
}

TEST(OptionsTest, RefusesWhatItCannotRead) {
    const std::vector<std::vector<std::string>> bad = {
        {"--fullscreen"},       {"--seconds"},        {"--seconds", "ten"}, {"--seconds", "-1"},
        {"--seed", "-3"},       {"--seed", "1.5"},    {"--clock", "soon"},  {"--speed", "0"},
        {"--headless=yes"},     {"--data-dir", ""},   {"headless"},         {"--seed", "99999999999"},
        {"--autoplay", "lazy"}, {"--autoplay"},       {"--report", ""},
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

TEST(ScriptTest, ReadsEventsInTimeOrder) {
    Script script;
    std::string error;
    ASSERT_TRUE(script.Parse("# a comment\n"
                             "\n"
                             "2 back\n"
                             "1.5 touch 100 450   # a tap\n"
                             "3 clock -60\n"
                             "3 background\n"
                             "4 foreground\n",
                             &error))
        << error;
    using K = ScriptStep::Kind;
    std::vector<K> kinds;
    for (const auto& s : script.Steps()) kinds.push_back(s.kind);
    EXPECT_EQ(kinds, (std::vector<K>{K::TouchBegan, K::TouchEnded, K::Back, K::Clock, K::Background, K::Foreground}));
    EXPECT_EQ(script.Steps()[0].x, 100);
    EXPECT_EQ(script.Steps()[0].y, 450);
    EXPECT_EQ(script.Steps()[3].delta, -60);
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
    };
    for (const Case& c : cases) {
        Script script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, &error)) << c.text;
        EXPECT_EQ(error.rfind(c.linePrefix, 0), 0u) << error;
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

// The real program, run as a child process.
class RunnerTest : public testing::Test {
protected:
    void SetUp() override { root_ = MakeTempDir("runner"); }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    struct Result {
        int exitCode = -1;
        std::vector<std::string> out;
        std::string err;
    };

    Result Run(const std::string& args) {
        const std::string errPath = root_ + "/stderr.txt";
        const std::string command = std::string(ZD_PROGRAM) + " " + args + " 2>" + errPath;
        Result r;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return r;
        std::string all;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) all.append(buf, n);
        const int status = pclose(pipe);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        size_t start = 0;
        for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
            r.out.push_back(all.substr(start, end - start));
        std::ifstream err(errPath);
        r.err.assign(std::istreambuf_iterator<char>(err), {});
        return r;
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

}  // namespace

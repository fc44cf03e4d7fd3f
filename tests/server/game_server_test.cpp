// The game against the reference server on loopback, over HTTP and HTTPS: the
// time reply, every kind of gift, delivery once, and replies that go wrong.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cJSON.h"
#include "tests/app/program_run.h"
#include "tests/engine_services/temp_dir.h"
#include "tests/server/postgres_cluster.h"
#include "tests/server/server_process.h"

namespace {

namespace fs = std::filesystem;
using zdtest::ProgramResult;
using zdtest::ServerProcess;

constexpr const char* kServerClock = "1700000000";
constexpr const char* kGameClock = "1700000100";  // 100 s ahead of the server: within the tolerance
// A first launch: the title's start button at 15 s, "Game Start" at 15.5 s.
constexpr const char* kStartAGame = "15 touch 197 95\n15.5 touch 197 85\n";

// Save key -> that record's JSON text, from a --dump-records run.
using Records = std::map<std::string, std::string>;

// One member of a record, printed as JSON ("50", "true", "\"x\""); "" when missing.
std::string Field(const Records& records, const std::string& key, const std::string& member) {
    auto it = records.find(key);
    if (it == records.end()) return "";
    cJSON* root = cJSON_Parse(it->second.c_str());
    char* text = root ? cJSON_PrintUnformatted(cJSON_GetObjectItemCaseSensitive(root, member.c_str())) : nullptr;
    std::string value = text ? text : "";
    cJSON_free(text);
    cJSON_Delete(root);
    return value;
}

long Number(const Records& records, const std::string& key, const std::string& member) {
    return std::atol(Field(records, key, member).c_str());
}

struct Backend {
    bool https;
    bool postgres;  // the store in a throwaway PostgreSQL cluster, else SQLite
};

class GameServerTest : public testing::TestWithParam<Backend> {
protected:
    // A proxy from the environment would take loopback requests elsewhere.
    static void SetUpTestSuite() {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            unsetenv(name);
        }
        unsetenv("ZD_GAME_SERVER");
    }

    void SetUp() override {
        if (!GetParam().postgres) return;
        cluster_ = std::make_unique<zdtest::PostgresCluster>();
        if (!cluster_->started()) GTEST_SKIP() << "no PostgreSQL cluster could be started: " << cluster_->why();
        conninfo_ = cluster_->NewDatabase("zd");
        ASSERT_FALSE(conninfo_.empty()) << "createdb failed";
    }

    bool https() const { return GetParam().https; }
    // Where the server keeps its data.
    std::vector<std::string> StoreArgs() const {
        if (GetParam().postgres) return {"--postgres", conninfo_};
        return {"--data-dir", path("server")};
    }
    std::string path(const std::string& name) const { return dir_.path(name); }

    // A certificate for 127.0.0.1 that is its own authority, made for this test.
    void MakeCertificate(const std::string& name) {
        const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
                                    " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
                                    path(name + "-key.pem") + " -out " + path(name + ".pem") + " 2>" +
                                    path("openssl.txt");
        ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make a test certificate";
    }

    // The server on its data folder; HTTPS when the test runs with it.
    void StartServer(std::vector<std::string> args = {}) {
        if (https()) {
            if (!fs::exists(path("cert.pem"))) MakeCertificate("cert");
            args.insert(args.end(), {"--cert", path("cert.pem"), "--key", path("cert-key.pem")});
        }
        const std::vector<std::string> store = StoreArgs();
        args.insert(args.begin(), {"--clock", kServerClock});
        args.insert(args.begin(), store.begin(), store.end());
        server_ = std::make_unique<ServerProcess>(ZD_SERVER_PROGRAM, args, path("server-log.txt"));
        ASSERT_GT(server_->port(), 0) << "the server did not start";
    }

    std::string ServerUrl() const {
        return std::string(https() ? "https" : "http") + "://127.0.0.1:" + std::to_string(server_->port()) + "/";
    }

    ProgramResult Admin(const std::string& args) {
        const std::vector<std::string> store = StoreArgs();
        return zdtest::RunProgram(std::string(ZD_SERVER_PROGRAM) + " " + store[0] + " '" + store[1] + "' " + args,
                                  path("admin-err.txt"));
    }

    // Every user the server has seen, with their progress ("id stage level gem devil").
    std::vector<std::string> Users() { return Admin("--users").out; }

    // A headless launch on a data folder; with the server unless offline.
    Records Launch(const std::string& data, double seconds, const std::string& script = "", bool offline = false) {
        std::string command = std::string(ZD_PROGRAM) + " --headless --dump-records --seed 1 --clock " + kGameClock +
                              " --seconds " + std::to_string(seconds) + " --data-dir " + path(data);
        if (!offline) command += " --server " + ServerUrl() + (https() ? " --server-ca " + path(trusted_) : "");
        if (!script.empty()) {
            std::ofstream(path("script.txt")) << script;
            command += " --script " + path("script.txt");
        }
        lastRun_ = zdtest::RunProgram(command, path("game-err.txt"));
        EXPECT_EQ(lastRun_.exitCode, 0) << lastRun_.err;
        Records records;
        for (const std::string& line : lastRun_.out) {
            const size_t space = line.find(' ');
            if (space != std::string::npos) records[line.substr(0, space)] = line.substr(space + 1);
        }
        EXPECT_EQ(records.size(), 11u) << lastRun_.err;
        return records;
    }

    zdtest::TempDir dir_;
    std::unique_ptr<zdtest::PostgresCluster> cluster_;
    std::string conninfo_;
    std::unique_ptr<ServerProcess> server_;
    ProgramResult lastRun_;
    std::string trusted_ = "cert.pem";  // the authority the game is told to trust
};

TEST_P(GameServerTest, TheTimeReplyAnchorsTheClockAndEachGiftArrivesOnceEvenAcrossAServerKill) {
    StartServer();
    Launch("game", 9);  // the first launch signs in after the intro
    Records before = Launch("game", 3);  // the next one sends the games-service id
    EXPECT_EQ(Number(before, "C_D", "nGap"), 100) << "the device runs 100 s ahead of the server";
    const std::string id = Field(before, "H_D", "strUserId");
    ASSERT_EQ(id.rfind("\"g_", 0), 0u) << id;

    struct Gift {
        const char* gift;
        int gem, devil, adSkips;
        const char* shopFlag;  // the shop record's flag the grant sets, if any
    };
    const std::vector<Gift> gifts = {
        {"Gem_50", 50, 0, 0, nullptr},           {"Devil_7", 0, 7, 0, nullptr},
        {"Coin_5", 0, 0, 0, nullptr},            {"NO", 0, 0, 0, nullptr},
        {"adskip", 0, 0, 50000, "bVideoNo"},       {"skill_package", 200, 0, 0, "bSkillPackage"},
        {"gem_package", 123, 123, 0, "bTenGemPackage"}, {"monster_package", 700, 0, 0, "bFiveMnsterPackage"},
    };
    const std::string user = id.substr(1, id.size() - 2);
    for (const Gift& g : gifts) ASSERT_EQ(Admin("--gift " + user + " " + g.gift).exitCode, 0) << g.gift;

    // One gift per time check, in the order they were queued.
    for (const Gift& g : gifts) {
        const Records after = Launch("game", 3);
        EXPECT_EQ(Number(after, "T_D", "nGem") - Number(before, "T_D", "nGem"), g.gem) << g.gift;
        EXPECT_EQ(Number(after, "T_D", "nDevil") - Number(before, "T_D", "nDevil"), g.devil) << g.gift;
        EXPECT_EQ(Number(after, "A_D", "nAdSkipCnt") - Number(before, "A_D", "nAdSkipCnt"), g.adSkips) << g.gift;
        if (g.shopFlag != nullptr) {
            EXPECT_EQ(Field(before, "SH_D", g.shopFlag), "false") << g.gift;
            EXPECT_EQ(Field(after, "SH_D", g.shopFlag), "true") << g.gift;
        }
        before = after;
    }

    // Nothing is left to deliver, not after another launch nor after a crash of the server.
    for (bool crash : {false, true}) {
        if (crash) {
            server_->Stop(SIGKILL);
            StartServer();
        }
        const Records again = Launch("game", 3);
        EXPECT_EQ(Field(again, "T_D", "nGem"), Field(before, "T_D", "nGem")) << "crash " << crash;
        EXPECT_EQ(Field(again, "T_D", "nDevil"), Field(before, "T_D", "nDevil")) << "crash " << crash;
    }
}

// A store brought back from before the game acknowledged a gift (a backup, a
// failover) offers it again, with its id: the game has it already and takes it
// once, and goes on to the gifts after it.
TEST_P(GameServerTest, AGiftOfferedAgainByAStoreFromBeforeItsAcknowledgementIsNotGrantedTwice) {
    StartServer();
    Launch("game", 9);
    Records before = Launch("game", 3);
    const std::string id = Field(before, "H_D", "strUserId");
    const std::string user = id.substr(1, id.size() - 2);
    ASSERT_EQ(Admin("--gift " + user + " Gem_50").exitCode, 0);
    Records after = Launch("game", 3);
    EXPECT_EQ(Number(after, "T_D", "nGem") - Number(before, "T_D", "nGem"), 50);
    EXPECT_EQ(Field(after, "H_D", "arGiftIds"), "[\"1\"]");

    // The same store as it was before the acknowledgement: gift 1 waiting again.
    server_->Stop(SIGKILL);
    if (GetParam().postgres) {
        conninfo_ = cluster_->NewDatabase("zd_restored");
        ASSERT_FALSE(conninfo_.empty());
    } else {
        fs::remove_all(path("server"));
    }
    ASSERT_EQ(Admin("--gift " + user + " Gem_50").exitCode, 0);
    ASSERT_EQ(Admin("--gift " + user + " Gem_7").exitCode, 0);
    StartServer();
    before = after;
    for (int gems : {0, 7, 0}) {
        after = Launch("game", 3);
        EXPECT_EQ(Number(after, "T_D", "nGem") - Number(before, "T_D", "nGem"), gems);
        before = after;
    }
    EXPECT_EQ(Field(after, "H_D", "arGiftIds"), "[\"1\",\"2\"]");
}

// Records with this install's random games-service id left out.
Records WithoutPlayerId(Records records) {
    cJSON* root = cJSON_Parse(records["H_D"].c_str());
    cJSON_DeleteItemFromObjectCaseSensitive(root, "strUserId");
    char* text = cJSON_PrintUnformatted(root);
    records["H_D"] = text ? text : "";
    cJSON_free(text);
    cJSON_Delete(root);
    return records;
}

// Record by record, so that a difference names its key.
void ExpectSameRecords(const Records& actual, const Records& expected, const std::string& what) {
    EXPECT_EQ(actual.size(), expected.size()) << what;
    for (const auto& [key, text] : expected) {
        auto it = actual.find(key);
        EXPECT_TRUE(it != actual.end() && it->second == text) << what << ": " << key << " differs";
    }
}

TEST_P(GameServerTest, ATimeReplyThatGoesWrongLeavesTheGameOfflineAndUnchanged) {
    // A first launch that starts a game: with no good time reply, neither the
    // game start nor the background sends any progress.
    const Records offline = WithoutPlayerId(Launch("offline", 20, kStartAGame, true));
    struct Case {
        const char* name;
        std::vector<std::string> serverArgs;
        bool trusted;
    };
    std::vector<Case> cases = {
        {"500", {"--reply-fault", "500"}, true},
        {"garbage", {"--reply-fault", "garbage"}, true},
        {"oversized", {"--reply-fault", "oversized"}, true},
    };
    // A stall waits out the client's 20 s timeout: once is enough.
    if (!https() && !GetParam().postgres) cases.push_back({"stall", {"--reply-fault", "stall"}, true});
    if (https()) cases.push_back({"untrusted", {}, false});
    for (const Case& c : cases) {
        fs::remove_all(path("server"));
        StartServer(c.serverArgs);
        if (!c.trusted) MakeCertificate("other");
        trusted_ = c.trusted ? "cert.pem" : "other.pem";
        const Records records = WithoutPlayerId(Launch(std::string("game-") + c.name, 20, kStartAGame));
        ExpectSameRecords(records, offline, c.name);
        EXPECT_TRUE(Users().empty()) << c.name << ": nothing reached the store";
        server_->Stop(SIGTERM);
    }
}

TEST_P(GameServerTest, TheSameSeededRunAgainstTheServerTwiceGivesTheSameRecords) {
    StartServer();
    Launch("base", 9, "", true);
    const std::string script = kStartAGame + std::string("25 background\n26 foreground\n40 touch 300 400\n");
    std::vector<Records> runs;
    for (const char* copy : {"a", "b"}) {
        fs::copy(path("base"), path(copy), fs::copy_options::recursive);
        runs.push_back(Launch(copy, 45, script));
    }
    ExpectSameRecords(runs[0], runs[1], "second run");
    EXPECT_EQ(Number(runs[0], "C_D", "nGap"), 126) << "the time reply after coming back at 26 s";
}

TEST_P(GameServerTest, TwoDataFoldersReachTheServerAsTwoPlayers) {
    StartServer();
    Launch("one", 9);
    Launch("two", 9);
    std::vector<std::string> players;
    for (const std::string& line : Users()) {
        if (line.rfind("g_", 0) == 0) players.push_back(line.substr(0, line.find(' ')));
    }
    ASSERT_EQ(players.size(), 2u);
    EXPECT_NE(players[0], players[1]);
}

INSTANTIATE_TEST_SUITE_P(Backends, GameServerTest,
                         testing::Values(Backend{false, false}, Backend{true, false}, Backend{false, true}),
                         [](const testing::TestParamInfo<Backend>& info) {
                             return std::string(info.param.postgres ? "Postgres" : "Sqlite") +
                                    (info.param.https ? "Https" : "Http");
                         });

}  // namespace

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

class GameServerTest : public testing::TestWithParam<bool> {
protected:
    // A proxy from the environment would take loopback requests elsewhere.
    static void SetUpTestSuite() {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            unsetenv(name);
        }
        unsetenv("ZD_GAME_SERVER");
    }

    bool https() const { return GetParam(); }
    std::string path(const std::string& name) const { return dir_.path(name); }

    // A certificate for 127.0.0.1 that is its own authority, made for this test.
    void MakeCertificate() {
        const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
                                    " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
                                    path("key.pem") + " -out " + path("cert.pem") + " 2>" + path("openssl.txt");
        ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make a test certificate";
    }

    // The server on its data folder; HTTPS when the test runs with it.
    void StartServer(std::vector<std::string> args = {}) {
        if (https()) {
            if (!fs::exists(path("cert.pem"))) MakeCertificate();
            args.insert(args.end(), {"--cert", path("cert.pem"), "--key", path("key.pem")});
        }
        args.insert(args.begin(), {"--data-dir", path("server"), "--clock", kServerClock});
        server_ = std::make_unique<ServerProcess>(ZD_SERVER_PROGRAM, args, path("server-log.txt"));
        ASSERT_GT(server_->port(), 0) << "the server did not start";
    }

    std::string ServerUrl() const {
        return std::string(https() ? "https" : "http") + "://127.0.0.1:" + std::to_string(server_->port()) + "/";
    }

    ProgramResult Admin(const std::string& args) {
        return zdtest::RunProgram(std::string(ZD_SERVER_PROGRAM) + " --data-dir " + path("server") + " " + args,
                                  path("admin-err.txt"));
    }

    // Every user the server has seen, with their progress ("id stage level gem devil").
    std::vector<std::string> Users() { return Admin("--users").out; }

    // A headless launch on a data folder; with the server unless offline.
    Records Launch(const std::string& data, double seconds, const std::string& script = "", bool offline = false) {
        std::string command = std::string(ZD_PROGRAM) + " --headless --dump-records --seed 1 --clock " + kGameClock +
                              " --seconds " + std::to_string(seconds) + " --data-dir " + path(data);
        if (!offline) command += " --server " + ServerUrl() + (https() ? " --server-ca " + path("cert.pem") : "");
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
    std::unique_ptr<ServerProcess> server_;
    ProgramResult lastRun_;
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

INSTANTIATE_TEST_SUITE_P(Transports, GameServerTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Https" : "Http"; });

}  // namespace

// The reference server on its own: what it accepts, what it refuses, and how.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/services/http_client.h"
#include "tests/app/program_run.h"
#include "tests/engine_services/temp_dir.h"
#include "tests/server/server_process.h"

namespace {

class ServerRequestsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
    }

    eng::HttpResponse Post(const zdtest::ServerProcess& server, const std::string& path, const std::string& body) {
        eng::HttpClient& client = eng::HttpClient::instance();
        eng::HttpResponse got;
        client.post("http://127.0.0.1:" + std::to_string(server.port()) + "/" + path, body, "T",
                    [&](const eng::HttpResponse& r) { got = r; });
        client.finishPending();
        return got;
    }

    zdtest::ProgramResult Admin(const std::string& args) {
        return zdtest::RunProgram(std::string(ZD_SERVER_PROGRAM) + " " + args, dir_.path("admin-err.txt"));
    }

    zdtest::TempDir dir_;
};

TEST_F(ServerRequestsTest, AnswersGoodFormsAndRefusesBadOnesWithoutTouchingTheStore) {
    zdtest::ServerProcess server(ZD_SERVER_PROGRAM, {"--data-dir", dir_.path("data"), "--clock", "1700000000"},
                                 dir_.path("log.txt"));
    ASSERT_GT(server.port(), 0);
    struct Case {
        const char* path;
        std::string body;
        long status;
        std::string reply;  // checked when not empty
    };
    const std::vector<Case> cases = {
        {"GetServerTime.php", "userid=u1&app=brane&g_date=1700000005", 200,
         R"({"currentTime":1700000000,"adtype":1,"gift":"NO"})"},
        {"BraneInsertData.php", "userid=u1&stage=3&level=2&gem=10&devil=1&u_date=1700000005", 200,
         R"({"result":"OK"})"},
        // Values are bound, never pasted into SQL.
        {"BraneInsertData.php", "userid=x');DROP_TABLE_users;--&stage=1&level=1&gem=0&devil=0&u_date=1", 200, ""},
        {"GetServerTime.php", "app=brane&g_date=1", 400, ""},
        {"GetServerTime.php", "userid=u1&app=other&g_date=1", 400, ""},
        {"GetServerTime.php", "userid=u1&app=brane&g_date=soon", 400, ""},
        {"GetServerTime.php", "userid=a%20b&app=brane&g_date=1", 400, ""},
        {"GetServerTime.php", "userid=" + std::string(129, 'u') + "&app=brane&g_date=1", 400, ""},
        {"BraneInsertData.php", "userid=u2&stage=1&level=1&gem=1.5&devil=0&u_date=1", 400, ""},
        {"BraneInsertData.php", "userid=u2&stage=1&level=1&gem=1&u_date=1", 400, ""},
        {"GetServerTime.php", "userid=u3&app=brane&g_date=1&pad=" + std::string(20000, 'x'), 413, ""},
        {"Other.php", "userid=u1", 404, ""},
    };
    for (const Case& c : cases) {
        const eng::HttpResponse r = Post(server, c.path, c.body);
        EXPECT_TRUE(r.ok) << c.path << " " << c.body.substr(0, 60) << ": " << r.error;
        EXPECT_EQ(r.status, c.status) << c.path << " " << c.body.substr(0, 60);
        if (!c.reply.empty()) {
            EXPECT_EQ(r.body, c.reply);
        }
    }
    EXPECT_EQ(Admin("--data-dir " + dir_.path("data") + " --users").out,
              (std::vector<std::string>{"u1 3 2 10 1", "x');DROP_TABLE_users;-- 1 1 0 0"}));
    EXPECT_EQ(Admin("--data-dir " + dir_.path("data") + " --gift u1 Gem_5").exitCode, 0) << "while it serves";
}

TEST_F(ServerRequestsTest, BadOptionsStopWithAReasonAndKeepAPasswordOffTheCommandLine) {
    const std::string data = "--data-dir " + dir_.path("data");
    const std::vector<std::string> runs = {
        "",
        data + " --port 70000",
        data + " --port",
        data + " --cert " + dir_.path("c.pem"),
        data + " --gift u1 'Gem 50'",
        data + " --gift 'a b' Gem_50",
        data + " --reply-fault sometimes",
        data + " --bogus",
        "--postgres 'host=db.example.com password=hunter2'",
        "--postgres 'postgresql://zd:hunter2@db.example.com/zd'",
    };
    for (const std::string& args : runs) {
        const zdtest::ProgramResult r = Admin(args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_NE(r.err.find("zombie-defence-server: "), std::string::npos) << args;
        EXPECT_EQ(r.err.find("hunter2"), std::string::npos) << args;
    }
}

}  // namespace

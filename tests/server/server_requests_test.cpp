// The reference server on its own: what it accepts, what it refuses, and how.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <map>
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
        // A reply before the whole body is sent: a failed check, not a killed test.
        signal(SIGPIPE, SIG_IGN);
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

// A game that names gift_ack gets each gift with its id until it names that
// id; a game that sends no gift_ack gets the reply it always got, each gift once.
TEST_F(ServerRequestsTest, AGiftComesWithItsIdUntilTheGameNamesItAndOnceToAGameThatCannot) {
    const std::string data = "--data-dir " + dir_.path("data");
    for (const char* gift : {"u1 Gem_1", "u1 Devil_2", "old Gem_3", "old Gem_4"})
        ASSERT_EQ(Admin(data + " --gift " + gift).exitCode, 0) << gift;
    zdtest::ServerProcess server(ZD_SERVER_PROGRAM, {"--data-dir", dir_.path("data"), "--clock", "1700000000"},
                                 dir_.path("log.txt"));
    ASSERT_GT(server.port(), 0);
    const std::string time = "GetServerTime.php", insert = "BraneInsertData.php";
    const std::string u1 = "userid=u1&app=brane&g_date=1700000005", old = "userid=old&app=brane&g_date=1700000005";
    const std::string upload = "userid=u1&stage=3&level=2&gem=10&devil=1&u_date=1700000005";
    const auto reply = [](const std::string& members) {
        return R"({"currentTime":1700000000,"adtype":1,"gift":)" + members + "}";
    };
    struct Case {
        const char* what;
        std::string path, body;
        long status;
        std::string reply;  // checked when not empty
    };
    const std::vector<Case> cases = {
        {"nothing to name yet", time, u1 + "&gift_ack=0", 200, reply(R"("Gem_1","gift_id":1)")},
        {"the reply was lost", time, u1 + "&gift_ack=0", 200, reply(R"("Gem_1","gift_id":1)")},
        {"named: the next gift", time, u1 + "&gift_ack=1", 200, reply(R"("Devil_2","gift_id":2)")},
        {"named by an upload", insert, upload + "&gift_ack=2", 200, R"({"result":"OK"})"},
        {"none left", time, u1 + "&gift_ack=2", 200, reply(R"("NO")")},
        {"no gift_ack: as before", time, old, 200, reply(R"("Gem_3")")},
        {"no gift_ack: once", time, old, 200, reply(R"("Gem_4")")},
        {"no gift_ack: then none", time, old, 200, reply(R"("NO")")},
        {"an id is a whole number", time, u1 + "&gift_ack=x", 400, ""},
        {"not below 0", time, u1 + "&gift_ack=-1", 400, ""},
        {"and not empty", time, u1 + "&gift_ack=", 400, ""},
        {"an upload's too", insert, upload + "&gift_ack=1.5", 400, ""},
    };
    for (const Case& c : cases) {
        const eng::HttpResponse r = Post(server, c.path, c.body);
        EXPECT_TRUE(r.ok) << c.what << ": " << r.error;
        EXPECT_EQ(r.status, c.status) << c.what;
        if (!c.reply.empty()) {
            EXPECT_EQ(r.body, c.reply) << c.what;
        }
    }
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

// The headers a browser weighs before letting a page read a reply, by lowercase name.
using CorsHeaders = std::map<std::string, std::string>;

CorsHeaders CorsOf(const httplib::Headers& headers) {
    CorsHeaders cors;
    for (const auto& [name, value] : headers) {
        std::string lower;
        for (unsigned char c : name) lower += static_cast<char>(std::tolower(c));
        if (lower.rfind("access-control-", 0) == 0 || lower == "vary") cors[lower] = value;
    }
    return cors;
}

TEST_F(ServerRequestsTest, PagesFromTheAllowedOriginsMayReadTheRepliesAndNoOtherMay) {
    const std::vector<std::string> allowed = {"--allow-origin", "http://127.0.0.1:8080", "--allow-origin",
                                              "HTTPS://Game.Example.COM", "--allow-origin", "http://[::1]:9000"};
    std::vector<std::string> args = {"--data-dir", dir_.path("allowing"), "--clock", "1700000000"};
    args.insert(args.end(), allowed.begin(), allowed.end());
    zdtest::ServerProcess allowing(ZD_SERVER_PROGRAM, args, dir_.path("log.txt"));
    // No --allow-origin: every reply as it was before there was the option.
    zdtest::ServerProcess plain(ZD_SERVER_PROGRAM, {"--data-dir", dir_.path("plain"), "--clock", "1700000000"},
                                dir_.path("log.txt"));
    ASSERT_GT(allowing.port(), 0);
    ASSERT_GT(plain.port(), 0);

    const auto reply = [](const std::string& origin) {
        return CorsHeaders{{"access-control-allow-origin", origin}, {"vary", "Origin"}};
    };
    const auto preflight = [&](const std::string& origin) {
        CorsHeaders cors = reply(origin);
        cors.insert({{"access-control-allow-methods", "POST"},
                     {"access-control-allow-headers", "Content-Type"},
                     {"access-control-max-age", "600"}});
        return cors;
    };
    const std::string time = "/GetServerTime.php", insert = "/BraneInsertData.php";
    const std::string timeBody = "userid=u1&app=brane&g_date=1700000005";
    const std::string insertBody = "userid=u1&stage=3&level=2&gem=10&devil=1&u_date=1700000005";
    const std::string page = "http://127.0.0.1:8080";
    struct Case {
        const char* method;
        std::string path, origin, body;  // no Origin header when origin is empty
        int status, plainStatus;
        CorsHeaders cors;  // from the allowing server; the plain one sends none
    };
    const std::vector<Case> cases = {
        {"POST", time, page, timeBody, 200, 200, reply(page)},
        {"POST", insert, "https://game.example.com", insertBody, 200, 200, reply("https://game.example.com")},
        // Errors too, so that the page can tell why.
        {"POST", insert, "http://[::1]:9000", "userid=u1&stage=x", 400, 400, reply("http://[::1]:9000")},
        {"POST", time, page, timeBody + "&pad=" + std::string(20000, 'x'), 413, 413, reply(page)},
        {"OPTIONS", time, page, "", 204, 403, preflight(page)},
        {"OPTIONS", insert, "https://game.example.com", "", 204, 403, preflight("https://game.example.com")},
        // Near misses are other origins.
        {"OPTIONS", time, "http://127.0.0.1:8081", "", 403, 403, {}},
        {"OPTIONS", time, page + "/", "", 403, 403, {}},
        {"OPTIONS", insert, "http://game.example.com", "", 403, 403, {}},
        {"OPTIONS", insert, "https://game.example.com.other.test", "", 403, 403, {}},
        {"OPTIONS", time, "null", "", 403, 403, {}},
        // Answered, but without the headers the browser keeps the reply from the page.
        {"POST", time, "http://127.0.0.1:8081", timeBody, 200, 200, {}},
        // The desktop game and curl send no Origin.
        {"POST", time, "", timeBody, 200, 200, {}},
        {"POST", insert, "", "userid=u1", 400, 400, {}},
        {"OPTIONS", insert, "", "", 404, 404, {}},
        // Only the two endpoints take part.
        {"OPTIONS", "/Other.php", page, "", 404, 404, {}},
        {"POST", "/Other.php", page, timeBody, 404, 404, {}},
    };
    const auto send = [](const zdtest::ServerProcess& server, const Case& c) {
        httplib::Client client("127.0.0.1", server.port());
        client.set_connection_timeout(5);
        client.set_read_timeout(5);
        client.set_write_timeout(5);
        httplib::Headers headers;
        if (!c.origin.empty()) headers.emplace("Origin", c.origin);
        if (std::string(c.method) == "POST")
            return client.Post(c.path, headers, c.body, "application/x-www-form-urlencoded");
        // A browser's preflight for a form post names its method.
        if (!c.origin.empty()) headers.emplace("Access-Control-Request-Method", "POST");
        return client.Options(c.path, headers);
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.method) + " " + c.path + " from '" + c.origin + "'";
        const httplib::Result got = send(allowing, c);
        const httplib::Result before = send(plain, c);
        ASSERT_TRUE(got && before) << what;
        EXPECT_EQ(got->status, c.status) << what;
        EXPECT_EQ(CorsOf(got->headers), c.cors) << what;
        EXPECT_EQ(before->status, c.plainStatus) << what;
        EXPECT_EQ(CorsOf(before->headers), CorsHeaders{}) << what;
        EXPECT_EQ(got->body, before->body) << what << ": the same answer either way";
    }
}

TEST_F(ServerRequestsTest, AnOriginThatNoBrowserSendsIsRefusedAtStart) {
    const std::vector<std::string> values = {
        "'*'",
        "http://127.0.0.1:8080/",
        "http://127.0.0.1:8080/game",
        "127.0.0.1:8080",
        "ftp://127.0.0.1",
        "http://",
        "http://127.0.0.1:",
        "http://127.0.0.1:0",
        "http://127.0.0.1:65536",
        "http://127.0.0.1:080",
        "http://127.0.0.1:80",
        "https://game.example.com:443",
        "http://user@127.0.0.1",
        "http://a..b",
        "'http://[::1'",
        "null",
        "''",
        "",  // the option last, with no value
    };
    for (const std::string& value : values) {
        const zdtest::ProgramResult r = Admin("--data-dir " + dir_.path("data") + " --allow-origin " + value);
        EXPECT_EQ(r.exitCode, 2) << value;
        EXPECT_EQ(r.err.rfind("zombie-defence-server: --allow-origin", 0), 0u) << value << ": " << r.err;
    }
}

TEST_F(ServerRequestsTest, ABodyOf16KiBIsReadAndOneByteMoreIsRefused) {
    zdtest::ServerProcess server(ZD_SERVER_PROGRAM, {"--data-dir", dir_.path("data")}, dir_.path("log.txt"));
    ASSERT_GT(server.port(), 0);
    // A time check padded to `size` bytes.
    const auto body = [](size_t size) {
        std::string text = "userid=u1&app=brane&g_date=1700000005&pad=";
        return text + std::string(size - text.size(), 'x');
    };
    struct Case {
        size_t size;
        bool chunked;  // sent without a length, which only reading it can bound
        int status;
    };
    const std::vector<Case> cases = {
        {8192, false, 200}, {8193, false, 200}, {16384, false, 200}, {16385, false, 413},
        {16384, true, 200},  {16385, true, 413}, {100000, true, 413},
    };
    for (const Case& c : cases) {
        httplib::Client client("127.0.0.1", server.port());
        client.set_read_timeout(10);
        const std::string text = body(c.size);
        const httplib::Result r =
            c.chunked ? client.Post("/GetServerTime.php",
                                    [&text](size_t offset, httplib::DataSink& sink) {
                                        const size_t n = std::min<size_t>(4096, text.size() - offset);
                                        sink.write(text.data() + offset, n);
                                        if (offset + n == text.size()) sink.done();
                                        return true;
                                    },
                                    "application/x-www-form-urlencoded")
                      : client.Post("/GetServerTime.php", text, "application/x-www-form-urlencoded");
        ASSERT_TRUE(r) << c.size << (c.chunked ? " chunked" : "");
        EXPECT_EQ(r->status, c.status) << c.size << (c.chunked ? " chunked" : "");
    }
}

TEST_F(ServerRequestsTest, EveryNumberFieldIsStrictlyDecimal) {
    zdtest::ServerProcess server(ZD_SERVER_PROGRAM, {"--data-dir", dir_.path("data")}, dir_.path("log.txt"));
    ASSERT_GT(server.port(), 0);
    const std::vector<std::pair<std::string, std::vector<std::string>>> endpoints = {
        {"GetServerTime.php", {"userid=u1", "app=brane", "g_date=1700000005"}},
        {"BraneInsertData.php", {"userid=u1", "stage=3", "level=2", "gem=10", "devil=1", "u_date=1700000005"}},
    };
    // As the form carries them: "+" is a space there, "%2B" a plus.
    const std::vector<std::string> refused = {
        "+1", "%2B1", "%201", "1%20", "%091", "1e3", "0x10", "1.5", "1,5", "", "-", "--1", "-+1", "1-",
        "%EF%BC%91",             // a full-width digit
        "9223372036854775808",   // one past the largest
        "99999999999999999999",
    };
    const std::vector<std::string> taken = {"0", "-5", "007", "9223372036854775807", "-9223372036854775808"};
    for (const auto& endpoint : endpoints) {
        // A lambda cannot capture a structured binding before C++20 (clang says so).
        const auto& path = endpoint.first;
        const auto& fields = endpoint.second;
        for (size_t i = 0; i < fields.size(); ++i) {
            const std::string name = fields[i].substr(0, fields[i].find('='));
            if (name == "userid" || name == "app") continue;
            const auto with = [&](const std::string& value) {
                std::string body;
                for (size_t j = 0; j < fields.size(); ++j)
                    body += (j ? "&" : "") + (j == i ? name + "=" + value : fields[j]);
                return Post(server, path, body);
            };
            for (const std::string& value : refused) {
                const eng::HttpResponse r = with(value);
                EXPECT_EQ(r.status, 400) << path << " " << name << "=" << value;
                EXPECT_EQ(r.body, "{\"error\":\"bad " + name + "\"}") << path << " " << name << "=" << value;
            }
            for (const std::string& value : taken)
                EXPECT_EQ(with(value).status, 200) << path << " " << name << "=" << value;
        }
    }
}

}  // namespace

// The server run as a service: its health endpoint, its log lines on the
// journal, and its systemd unit.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/engine_services/temp_dir.h"
#include "tests/server/postgres_cluster.h"
#include "tests/server/server_process.h"

namespace {

namespace fs = std::filesystem;
using zdtest::ServerProcess;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

httplib::Result Get(int port, const std::string& path, const httplib::Headers& headers = {},
                    const std::string& host = "127.0.0.1") {
    httplib::Client client(host, port);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    return client.Get(path, headers);
}

// The status of GET /health, or -1 without an answer.
int Health(const ServerProcess& server) {
    const httplib::Result r = Get(server.port(), "/health");
    return r ? r->status : -1;
}

class ServerServiceTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
    }
    void TearDown() override { unsetenv("JOURNAL_STREAM"); }

    std::string path(const std::string& name) const { return dir_.path(name); }

    zdtest::TempDir dir_;
};

TEST_F(ServerServiceTest, HealthIsOkWhileTheDatabaseIsThereAndUnreachableWhileItIsNot) {
    const std::string data = "data";
    const auto move = [this](const std::string& from, const std::string& to) { fs::rename(path(from), path(to)); };
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::function<void()> mend;  // none: it stays spoiled
    };
    const std::vector<Case> cases = {
        {"the data folder moved away and back", [&] { move(data, "away"); }, [&] { move("away", data); }},
        {"the database file removed", [&] { fs::remove(path(data + "/server.db")); }, nullptr},
        {"the data folder removed", [&] { fs::remove_all(path(data)); }, nullptr},
        {"the database replaced by a copy of itself",
         [&] {
             fs::copy_file(path(data + "/server.db"), path("copy.db"));
             move("copy.db", data + "/server.db");
         },
         nullptr},
    };
    for (const Case& c : cases) {
        fs::remove_all(path(data));
        fs::remove(path("log.txt"));
        {
            ServerProcess server(ZD_SERVER_PROGRAM, {"--data-dir", path(data)}, path("log.txt"));
            ASSERT_GT(server.port(), 0) << c.name;
            httplib::Client client("127.0.0.1", server.port());
            const httplib::Result play = client.Post("/GetServerTime.php", "userid=u1&app=brane&g_date=1",
                                                     "application/x-www-form-urlencoded");
            ASSERT_TRUE(play) << c.name;
            EXPECT_EQ(play->status, 200) << c.name;

            const httplib::Result ok = Get(server.port(), "/health");
            ASSERT_TRUE(ok) << c.name;
            EXPECT_EQ(ok->status, 200) << c.name;
            EXPECT_EQ(ok->body, "ok\n") << c.name;
            c.spoil();
            for (int probe = 0; probe < 3; ++probe) {
                const httplib::Result down = Get(server.port(), "/health");
                ASSERT_TRUE(down) << c.name;
                EXPECT_EQ(down->status, 503) << c.name << ", probe " << probe;
                EXPECT_EQ(down->body, "store unreachable\n") << c.name;
            }
            if (c.mend) {
                c.mend();
                EXPECT_EQ(Health(server), 200) << c.name;
                EXPECT_EQ(Health(server), 200) << c.name;
            }
        }
        // Every probe answered, but only the changes are logged; player requests still are.
        const std::string log = ReadFile(path("log.txt"));
        EXPECT_EQ(Count(log, "/health"), 0u) << c.name << ":\n" << log;
        EXPECT_EQ(Count(log, "health: the store cannot be reached"), 1u) << c.name << ":\n" << log;
        EXPECT_EQ(Count(log, "health: the store answers again"), c.mend ? 1u : 0u) << c.name << ":\n" << log;
        EXPECT_EQ(Count(log, "POST /GetServerTime.php 200"), 1u) << c.name << ":\n" << log;
    }
}

TEST_F(ServerServiceTest, HealthFollowsAPostgresServerThatStopsAndStartsAgain) {
    zdtest::PostgresCluster cluster;
    if (!cluster.started()) GTEST_SKIP() << "no PostgreSQL cluster could be started: " << cluster.why();
    const std::string conninfo = cluster.NewDatabase("zd");
    ASSERT_FALSE(conninfo.empty()) << "createdb failed";
    ServerProcess server(ZD_SERVER_PROGRAM, {"--postgres", conninfo}, path("log.txt"));
    ASSERT_GT(server.port(), 0) << ReadFile(path("log.txt"));
    const auto play = [&] {
        httplib::Client client("127.0.0.1", server.port());
        client.set_read_timeout(10);
        const httplib::Result r = client.Post("/BraneInsertData.php", "userid=u1&stage=2&level=1&gem=5&devil=0&u_date=1",
                                              "application/x-www-form-urlencoded");
        return r ? r->status : -1;
    };
    EXPECT_EQ(Health(server), 200);
    EXPECT_EQ(play(), 200);

    ASSERT_TRUE(cluster.Stop());
    EXPECT_EQ(Health(server), 503);
    EXPECT_EQ(Health(server), 503) << "while it stays down";
    ASSERT_TRUE(cluster.Start());
    EXPECT_EQ(Health(server), 200) << "a new connection, without a restart of the game server";
    // The players' connection learns of the drop from its next statement, then opens anew.
    int status = play();
    if (status != 200) status = play();
    EXPECT_EQ(status, 200);

    server.Stop(SIGTERM);
    const std::string log = ReadFile(path("log.txt"));
    EXPECT_EQ(Count(log, "health: the store cannot be reached"), 1u) << log;
    EXPECT_EQ(Count(log, "health: the store answers again"), 1u) << log;
}

TEST_F(ServerServiceTest, PagesFromAnAllowedOriginMayReadTheHealthAsTheyMayTheEndpoints) {
    ServerProcess server(ZD_SERVER_PROGRAM,
                         {"--data-dir", path("data"), "--allow-origin", "https://status.example.com"},
                         path("log.txt"));
    ASSERT_GT(server.port(), 0);
    struct Case {
        std::string origin;  // none sent when empty
        std::string allowed;
    };
    for (const Case& c : std::vector<Case>{{"https://status.example.com", "https://status.example.com"},
                                           {"https://other.example.com", ""},
                                           {"", ""}}) {
        httplib::Headers headers;
        if (!c.origin.empty()) headers.emplace("Origin", c.origin);
        const httplib::Result r = Get(server.port(), "/health", headers);
        ASSERT_TRUE(r) << c.origin;
        EXPECT_EQ(r->status, 200) << c.origin;
        EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), c.allowed) << c.origin;
        EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store") << "a probe's answer is never an old one";
    }
    httplib::Client client("127.0.0.1", server.port());
    const httplib::Result head = client.Head("/health");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
}

// "device:inode" of a file, as systemd names the journal's stream.
std::string StreamName(const std::string& file) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) return "";
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

TEST_F(ServerServiceTest, LogLinesLeadWithTheirLevelOnlyWhenStandardErrorIsTheJournal) {
    // Each line the run below logs, by how its text begins, with its syslog level.
    // Threads log them, so not necessarily in this order.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"<5>", "serving http://127.0.0.2:"},
        // 127.0.0.2 is loopback too, but not one of the addresses the game takes plain http from.
        {"<4>", "warning: plain http off loopback"},
        {"<6>", "POST /GetServerTime.php 200 from 127.0.0.1"},
        {"<5>", "refused /GetServerTime.php from 127.0.0.1: unknown app"},
        {"<6>", "POST /GetServerTime.php 400 from 127.0.0.1"},
        {"<3>", "health: the store cannot be reached"},
        {"<5>", "stopping on signal 15"},
        {"<5>", "stopped"},
        {"<3>", "zombie-defence-server: cannot open "},  // a start that fails
    };
    struct Case {
        const char* name;
        std::function<std::string(const std::string& log)> stream;  // JOURNAL_STREAM for a log file; "" unset
        bool journal;
    };
    const std::vector<Case> cases = {
        {"no JOURNAL_STREAM: a terminal or a file", [](const std::string&) { return std::string(); }, false},
        {"standard error is the stream named", [](const std::string& log) { return StreamName(log); }, true},
        // Started by systemd, then redirected: the variable is inherited, the stream is another.
        {"another file's stream", [this](const std::string&) { return StreamName(path("data")); }, false},
        {"the stream named with more after it", [](const std::string& log) { return StreamName(log) + ":1"; }, false},
        {"not a stream's name", [](const std::string&) { return std::string("journal"); }, false},
    };
    const std::regex stamp("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ ");
    for (const Case& c : cases) {
        fs::remove_all(path("data"));
        fs::create_directories(path("data"));
        const std::string logPath = path("log.txt");
        std::ofstream(logPath, std::ios::trunc).close();
        const std::string stream = c.stream(logPath);
        if (stream.empty()) {
            unsetenv("JOURNAL_STREAM");
        } else {
            setenv("JOURNAL_STREAM", stream.c_str(), 1);
        }
        {
            ServerProcess server(ZD_SERVER_PROGRAM, {"--data-dir", path("data"), "--listen", "127.0.0.2"}, logPath);
            ASSERT_GT(server.port(), 0) << c.name;
            httplib::Client client("127.0.0.2", server.port());
            for (const char* body : {"userid=u1&app=brane&g_date=1", "userid=u1&app=other&g_date=1"})
                ASSERT_TRUE(client.Post("/GetServerTime.php", body, "application/x-www-form-urlencoded")) << c.name;
            fs::rename(path("data"), path("away"));
            const httplib::Result health = Get(server.port(), "/health", {}, "127.0.0.2");
            ASSERT_TRUE(health) << c.name;
            EXPECT_EQ(health->status, 503) << c.name;
            fs::rename(path("away"), path("data"));
        }
        std::ofstream(path("not-a-folder")).close();
        const ServerProcess failed(ZD_SERVER_PROGRAM, {"--data-dir", path("not-a-folder")}, logPath);
        EXPECT_EQ(failed.port(), 0) << c.name;
        unsetenv("JOURNAL_STREAM");

        const std::string log = ReadFile(logPath);
        const std::vector<std::string> lines = Lines(log);
        EXPECT_EQ(lines.size(), expected.size()) << c.name << ":\n" << log;
        // On the journal every line has its level and no stamp; elsewhere the
        // server's lines are stamped and the program's own messages are not.
        const std::regex level("^<[3-7]>[^<]");
        for (const std::string& l : lines) {
            const bool message = l.find("zombie-defence-server: ") != std::string::npos;
            EXPECT_TRUE(c.journal ? std::regex_search(l, level) && !std::regex_search(l.substr(3), stamp)
                                  : std::regex_search(l, stamp) != message)
                << c.name << ": " << l;
        }
        const auto logged = [&](const std::string& lead, const std::string& text) {
            for (const std::string& l : lines) {
                std::smatch m;
                const std::string rest = c.journal ? (l.rfind(lead, 0) == 0 ? l.substr(lead.size()) : "")
                                                   : (std::regex_search(l, m, stamp) ? m.suffix().str() : l);
                if (rest.rfind(text, 0) == 0) return true;
            }
            return false;
        };
        for (const auto& [lead, text] : expected)
            EXPECT_TRUE(logged(lead, text)) << c.name << ": no line " << (c.journal ? lead : "") << text << " in\n" << log;
    }
}

TEST_F(ServerServiceTest, TheUnitPassesSystemdAnalyzeVerify) {
    const std::string unit = ReadFile(ZD_SYSTEMD_UNIT);
    ASSERT_FALSE(unit.empty()) << ZD_SYSTEMD_UNIT;
    EXPECT_FALSE(std::regex_search(unit, std::regex("@[A-Z_]+@"))) << "a variable left unconfigured:\n" << unit;
    if (!fs::exists("/usr/bin/systemd-analyze")) GTEST_SKIP() << "no systemd-analyze (Debian package systemd)";

    // verify wants the program to exist: the built one, where the installed one would be.
    std::string copy;
    for (const std::string& line : Lines(unit)) {
        if (line.rfind("ExecStart=", 0) == 0) {
            const size_t program = line.find(' ');
            ASSERT_NE(program, std::string::npos);
            EXPECT_EQ(fs::path(line.substr(10, program - 10)).filename(), "zombie-defence-server") << line;
            copy += "ExecStart=" + std::string(ZD_SERVER_PROGRAM) + line.substr(program) + "\n";
        } else {
            copy += line + "\n";
        }
    }
    std::ofstream(path("zombie-defence-server.service")) << copy;
    // The man page is checked by the install's own test; unknown keys are only
    // warnings, so any output at all is a failure.
    const zdtest::ProgramResult verify = zdtest::RunProgram(
        "/usr/bin/systemd-analyze verify --man=no " + path("zombie-defence-server.service") + " 2>&1",
        path("verify.txt"));
    EXPECT_EQ(verify.exitCode, 0);
    EXPECT_TRUE(verify.out.empty()) << testing::PrintToString(verify.out);

    // The hardening stays: systemd's own rating of the exposure, in tenths, is
    // 12 with systemd 252; a setting dropped by mistake costs 1 to 5.
    const zdtest::ProgramResult security = zdtest::RunProgram(
        "/usr/bin/systemd-analyze security --offline=yes --threshold=20 " + path("zombie-defence-server.service"),
        path("security.txt"));
    EXPECT_EQ(security.exitCode, 0) << (security.out.empty() ? "" : security.out.back());
}

// The example settings are the ones the unit reads: a name changed in one is found.
TEST_F(ServerServiceTest, TheExampleEnvironmentFileNamesWhatTheUnitReads) {
    const std::string unit = ReadFile(ZD_SYSTEMD_UNIT);
    std::set<std::string> read, documented;
    const std::regex use("\\$\\{?(ZD_[A-Z_]+)");
    for (auto it = std::sregex_iterator(unit.begin(), unit.end(), use); it != std::sregex_iterator(); ++it)
        read.insert((*it)[1]);
    const std::regex setting("^#?(ZD_[A-Z_]+)=");
    for (const std::string& line : Lines(ReadFile(ZD_SERVER_ENV_EXAMPLE))) {
        std::smatch m;
        if (std::regex_search(line, m, setting)) documented.insert(m[1]);
        EXPECT_TRUE(line.empty() || line[0] == '#') << "the example sets nothing by default: " << line;
    }
    EXPECT_FALSE(read.empty());
    EXPECT_EQ(read, documented);
}

}  // namespace

// The server's command line, run as the program: the shared option table's
// conventions hold for it as for the game.
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/app/program_options.h"
#include "tests/app/program_run.h"
#include "tests/engine_services/temp_dir.h"
#include "tests/server/postgres_cluster.h"
#include "tests/server/server_process.h"

namespace {

namespace fs = std::filesystem;

// These tests start the real server program and judge it by its exit status, output, files and
// replies. Run() is for runs that end by themselves, such as admin commands and refused options,
// while a ServerProcess serves for as long as its scope lasts. Data folders and logs lie in the
// test's own temporary folder, so a server and a later admin run can share a store by naming the
// same folder.
class ServerOptionsTest : public testing::Test {
protected:
    // The arguments are one command line, not a list, so a value with a space in it needs quotes
    // of its own.
    zdtest::ProgramResult Run(const std::string& args) {
        return zdtest::RunProgram(std::string(ZD_SERVER_PROGRAM) + " " + args, dir_.path("stderr.txt"));
    }
    zdtest::TempDir dir_;
};

TEST_F(ServerOptionsTest, TheServerSaysItsVersionAndItsHelp) {
    zdtest::ExpectVersionAndHelp(ZD_SERVER_PROGRAM, "zombie-defence-server", ZD_EXPECTED_VERSION,
                                 dir_.path("stderr.txt"));
}

TEST_F(ServerOptionsTest, AdminRunsTakeValuesAfterAnEqualsSignAndRefuseTheRestWithAReason) {
    // The space in the name shows that a value after an equals sign arrives whole.
    const std::string data = dir_.path("server data");
    // --gift takes two values: the user after the equals sign and the gift as the next argument.
    const zdtest::ProgramResult gift = Run("'--data-dir=" + data + "' --gift=u1 Gem_5");
    EXPECT_EQ(gift.exitCode, 0) << gift.err;
    EXPECT_EQ(gift.out, std::vector<std::string>{"queued Gem_5 for u1"});
    EXPECT_TRUE(fs::exists(data + "/server.db"));
    // Each pair holds the arguments and the reason expected. The numbers sit just outside their
    // ranges, such as 65536 and 257, or are texts a lenient parser would take: strtol reads 4 from
    // 4.5, 1 from 1e1 and 8 from a blank and 8. They are refused only if the whole text is
    // checked.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"--data-dir=", "--data-dir needs a folder"},
        {"'--data-dir=" + data + "' --port=65536", "--port needs a number from 0 to 65535"},
        {"'--data-dir=" + data + "' --max-connections=0", "--max-connections needs a number from 1 to 100000"},
        {"'--data-dir=" + data + "' --gift=u1", "--gift needs a user and a gift"},
        // The pool is checked before any database is tried.
        {"--postgres=dbname=none --postgres-pool=0", "--postgres-pool needs a number from 1 to 256"},
        {"--postgres=dbname=none --postgres-pool=257", "--postgres-pool needs a number from 1 to 256"},
        {"--postgres=dbname=none --postgres-pool=4.5", "--postgres-pool needs a number from 1 to 256"},
        {"--postgres=dbname=none --postgres-pool=1e1", "--postgres-pool needs a number from 1 to 256"},
        {"--postgres=dbname=none '--postgres-pool= 8'", "--postgres-pool needs a number from 1 to 256"},
        {"--postgres=dbname=none --postgres-pool=", "--postgres-pool needs a number from 1 to 256"},
        {"'--data-dir=" + data + "' --postgres-pool=4", "--postgres-pool goes with --postgres"},
        {"'--data-dir=" + data + "' --users=all", "--users takes no value"},
        {"'--data-dir=" + data + "' --reply-fault=sometimes", "--reply-fault needs one of 500, stall, garbage, oversized"},
        {"'--data-dir=" + data + "' users", "stray argument: users (options start with --)"},
        {"--port=0", "--data-dir or --postgres is required"},
    };
    for (const auto& [args, why] : refused) {
        const zdtest::ProgramResult r = Run(args);
        EXPECT_EQ(r.exitCode, 2) << args;
        // Finding the text at position 0 means the error output begins with it. The newline makes
        // the reason end there, while more text may follow.
        EXPECT_EQ(r.err.rfind("zombie-defence-server: " + why + "\n", 0), 0u) << args << ": " << r.err;
    }
}

TEST_F(ServerOptionsTest, APostgresServerHoldsNoMoreDatabaseConnectionsThanItsPool) {
    zdtest::PostgresCluster cluster;
    if (!cluster.started()) GTEST_SKIP() << "no PostgreSQL cluster could be started: " << cluster.why();
    struct Case {
        std::vector<std::string> pool;
        int most;
    };
    // The last case gives no pool option, so it pins the default of 8.
    const std::vector<Case> cases = {{{"--postgres-pool", "1"}, 1}, {{"--postgres-pool=3"}, 3}, {{}, 8}};
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // A database for each case keeps the count by database name below from including the
        // server of another case.
        const std::string conninfo = cluster.NewDatabase("pool" + std::to_string(i));
        ASSERT_FALSE(conninfo.empty()) << "createdb failed";
        std::vector<std::string> args = c.pool;
        args.insert(args.end(), {"--postgres", conninfo});
        const std::string log = dir_.path("pool" + std::to_string(i) + ".log");
        zdtest::ServerProcess server(ZD_SERVER_PROGRAM, args, log);
        ASSERT_GT(server.port(), 0) << zdtest::ReadText(log);
        // Many more requests at once than connections: they wait their turn, none fails.
        std::atomic<int> answered{0};
        // 32 threads are four times the largest pool here, so requests have to share connections
        // in every case.
        std::vector<std::thread> players;
        for (int t = 0; t < 32; ++t) {
            players.emplace_back([&, t] {
                for (int k = 0; k < 8; ++k) {
                    // A new client for each request means a new connection to the server each
                    // time, not one kept alive.
                    httplib::Client client("127.0.0.1", server.port());
                    client.set_read_timeout(10);
                    const httplib::Result r = client.Post(
                        "/GetServerTime.php", "userid=p" + std::to_string(t) + "&app=brane&g_date=1&gift_ack=0",
                        "application/x-www-form-urlencoded");
                    if (r && r->status == 200) ++answered;
                }
            });
        }
        // The threads use the server and the counter by reference, so all must end before the
        // total is read.
        for (std::thread& t : players) t.join();
        EXPECT_EQ(answered, 32 * 8) << zdtest::ReadText(log);
        // The pool keeps what it opened: the server's connections are all still there to count.
        PGconn* db = PQconnectdb(conninfo.c_str());
        // The view lists the whole cluster's sessions, so the query keeps those of this database
        // and leaves out the one asking.
        PGresult* r = PQexec(db, "SELECT count(*) FROM pg_stat_activity"
                                 " WHERE datname = current_database() AND pid <> pg_backend_pid()");
        ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(db);
        const int held = std::atoi(PQgetvalue(r, 0, 0));
        PQclear(r);
        PQfinish(db);
        // Without this lower bound, a query that saw none of the server's connections would pass
        // the upper one with 0.
        EXPECT_GE(held, 1);
        EXPECT_LE(held, c.most) << "pool " << c.most;
        EXPECT_NE(zdtest::ReadText(log).find("PostgreSQL, on up to " + std::to_string(c.most) + " connections"),
                  std::string::npos);
    }
}

TEST_F(ServerOptionsTest, TheServerServesFromADataFolderGivenAfterAnEqualsSign) {
    const std::string data = dir_.path("served");
    zdtest::ServerProcess server(ZD_SERVER_PROGRAM, {"--data-dir=" + data, "--clock=1700000000"},
                                 dir_.path("log.txt"));
    EXPECT_GT(server.port(), 0);
    EXPECT_TRUE(fs::exists(data + "/server.db"));
}

TEST_F(ServerOptionsTest, ASecondServerOnAPortInUseStopsWithAReasonAndARestartBindsAtOnce) {
    // Kept outside the block because the port is needed again after the first server has been
    // stopped at the block's end.
    int port = 0;
    {
        zdtest::ServerProcess first(ZD_SERVER_PROGRAM, {"--data-dir", dir_.path("first")}, dir_.path("log.txt"));
        ASSERT_GT(first.port(), 0);
        port = first.port();
        // The bound keeps a server that wrongly starts from holding up the test.
        const zdtest::ProgramResult second = zdtest::RunProgram(
            "timeout 10 " + std::string(ZD_SERVER_PROGRAM) + " --data-dir " + dir_.path("second") + " --port " +
                std::to_string(port),
            dir_.path("stderr.txt"));
        // 1 is for a server that could not start, where refused options give 2. timeout passes the
        // program's own status on and gives 124 if it had to stop it, so a server that kept
        // running fails here too.
        EXPECT_EQ(second.exitCode, 1);
        EXPECT_NE(second.err.find("zombie-defence-server: port " + std::to_string(port) + " is already in use"),
                  std::string::npos)
            << second.err;
        EXPECT_TRUE(second.out.empty()) << "no port printed";
    }
    // The port the first one served is free again at once, its closed connections lingering or not.
    zdtest::ServerProcess again(ZD_SERVER_PROGRAM, {"--data-dir", dir_.path("first"), "--port", std::to_string(port)},
                                dir_.path("log.txt"));
    // The same folder and port are used again, so this start also needs the first server to have
    // let go of both.
    EXPECT_EQ(again.port(), port);
}

TEST_F(ServerOptionsTest, TheDataFolderAndTheStoreAreReadableByTheirOwnerAlone) {
    // Keeps the permission bits with setuid, setgid and sticky, so an extra one shows as a
    // difference. A missing path gives -1, which matches no expected mode.
    const auto mode = [](const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    };
    fs::create_directories(dir_.path("shared"));
    // Set explicitly because the mode of a newly created folder depends on the umask. 0750 differs
    // from the 0700 of a folder the server makes, so a changed mode would show.
    fs::permissions(dir_.path("shared"), fs::perms(0750));
    struct Case {
        std::string folder;
        int folderMode;
    };
    // The parent of the first folder does not exist either, so the server has to make both levels.
    const std::vector<Case> cases = {
        {dir_.path("made/deeper"), 0700},
        {dir_.path("shared"), 0750},  // an existing folder keeps the mode its owner gave it
    };
    for (const Case& c : cases) {
        {
            zdtest::ServerProcess server(ZD_SERVER_PROGRAM, {"--data-dir", c.folder}, dir_.path("log.txt"));
            ASSERT_GT(server.port(), 0);
            EXPECT_EQ(mode(c.folder), c.folderMode) << c.folder;
            // The journal files are there while it serves.
            for (const char* file : {"/server.db", "/server.db-wal", "/server.db-shm"})
                EXPECT_EQ(mode(c.folder + file), 0600) << c.folder << file;
        }
        // The server has stopped by now, so this admin run opens the store by itself. SQLite
        // normally removes the two journal files when the last connection closes, which is why
        // only the database file is checked after it.
        EXPECT_EQ(Run("--data-dir " + c.folder + " --gift u1 Gem_5").exitCode, 0);
        EXPECT_EQ(mode(c.folder + "/server.db"), 0600) << c.folder;
    }
}

}  // namespace

// The fleet of deploy/: servers on one PostgreSQL database behind haproxy with
// deploy/haproxy.cfg, all on loopback. Skipped without haproxy or PostgreSQL.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "apps/zombie-defence-server/server_store.h"
#include "tests/engine_services/temp_dir.h"
#include "tests/server/postgres_cluster.h"
#include "tests/server/server_process.h"

extern char** environ;

namespace {

using zdtest::ServerProcess;

const std::string kConfig = std::string(ZD_SOURCE_DIR) + "/deploy/haproxy.cfg";

std::string Haproxy() {
    for (const char* path : {"/usr/sbin/haproxy", "/usr/bin/haproxy", "/usr/local/sbin/haproxy"}) {
        if (access(path, X_OK) == 0) return path;
    }
    return "";
}

// A loopback port free a moment ago, for a program that cannot be told port 0.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    close(fd);
    return ntohs(a.sin_port);
}

// Runs haproxy on the config with `env` added to the environment; its exit status, or the pid with wait false.
pid_t RunHaproxy(const std::vector<std::string>& args, const std::vector<std::string>& env, bool wait) {
    std::vector<std::string> all = {Haproxy()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopy = env;
    for (std::string& e : envCopy) envp.push_back(e.data());
    for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&quiet);
    if (!wait || pid < 0) return pid;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

httplib::Result Post(int port, const std::string& path, const std::string& form) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    return client.Post(path, form, "application/x-www-form-urlencoded");
}

int Health(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(2);
    client.set_read_timeout(5);
    const httplib::Result r = client.Get("/health");
    return r ? r->status : -1;
}

TEST(FleetConfigTest, HaproxyTakesTheDeployedConfigWithItsDefaultsAndWithAddressesGiven) {
    if (Haproxy().empty()) GTEST_SKIP() << "haproxy is not installed (Debian package haproxy)";
    EXPECT_EQ(RunHaproxy({"-c", "-f", kConfig}, {}, true), 0);
    EXPECT_EQ(RunHaproxy({"-c", "-f", kConfig},
                         {"ZD_PROXY_BIND=127.0.0.1:18080", "ZD_SERVER_1=127.0.0.1:18081",
                          "ZD_SERVER_2=127.0.0.1:18082", "ZD_SERVER_3=127.0.0.1:18083"},
                         true),
              0);
    // The check reads the config for real: a server with no address is refused.
    EXPECT_NE(RunHaproxy({"-c", "-f", kConfig}, {"ZD_SERVER_2=nowhere:"}, true), 0);
}

class FleetTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
        if (Haproxy().empty()) GTEST_SKIP() << "haproxy is not installed (Debian package haproxy)";
        cluster_ = std::make_unique<zdtest::PostgresCluster>();
        if (!cluster_->started()) GTEST_SKIP() << "no PostgreSQL cluster could be started: " << cluster_->why();
        conninfo_ = cluster_->NewDatabase("fleet");
        ASSERT_FALSE(conninfo_.empty());
        for (int i = 0; i < 2; ++i) {
            servers_.push_back(std::make_unique<ServerProcess>(
                ZD_SERVER_PROGRAM,
                std::vector<std::string>{"--postgres", conninfo_, "--max-connections-per-address", "1024"},
                dir_.path("server" + std::to_string(i) + ".log")));
            ASSERT_GT(servers_.back()->port(), 0);
        }
        // Two servers: the config's third line names the second again.
        proxyPort_ = FreePort();
        const std::string second = "127.0.0.1:" + std::to_string(servers_[1]->port());
        proxy_ = RunHaproxy({"-db", "-f", kConfig},
                            {"ZD_PROXY_BIND=127.0.0.1:" + std::to_string(proxyPort_),
                             "ZD_SERVER_1=127.0.0.1:" + std::to_string(servers_[0]->port()), "ZD_SERVER_2=" + second,
                             "ZD_SERVER_3=" + second},
                            false);
        ASSERT_GT(proxy_, 0);
        for (int i = 0; i < 50 && Health(proxyPort_) != 200; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(Health(proxyPort_), 200) << "the proxy does not answer";
    }
    void TearDown() override {
        if (proxy_ > 0) {
            kill(proxy_, SIGTERM);
            waitpid(proxy_, nullptr, 0);
        }
        servers_.clear();
    }

    zdtest::TempDir dir_;
    std::unique_ptr<zdtest::PostgresCluster> cluster_;
    std::string conninfo_;
    std::vector<std::unique_ptr<ServerProcess>> servers_;
    int proxyPort_ = 0;
    pid_t proxy_ = -1;
};

TEST_F(FleetTest, AnswersTheGamesRequestsThroughTheProxyWithGiftsOnTheSharedStore) {
    std::string error;
    const std::unique_ptr<ServerStore> store = OpenPostgresStore(conninfo_, &error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->QueueGift("p1", "Gem_50", 1));

    const httplib::Result offer = Post(proxyPort_, "/GetServerTime.php", "userid=p1&app=brane&g_date=1&gift_ack=0");
    ASSERT_TRUE(offer);
    ASSERT_EQ(offer->status, 200);
    EXPECT_NE(offer->body.find("\"gift\":\"Gem_50\""), std::string::npos) << offer->body;
    const size_t at = offer->body.find("\"gift_id\":");
    ASSERT_NE(at, std::string::npos) << offer->body;
    const std::string id = std::to_string(std::atoll(offer->body.c_str() + at + 10));

    // The acknowledgement may reach another server: the store is one.
    const httplib::Result upload =
        Post(proxyPort_, "/BraneInsertData.php", "userid=p1&stage=4&level=2&gem=60&devil=1&u_date=2&gift_ack=" + id);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->status, 200);
    EXPECT_EQ(upload->body, "{\"result\":\"OK\"}");
    const httplib::Result next = Post(proxyPort_, "/GetServerTime.php", "userid=p1&app=brane&g_date=3&gift_ack=" + id);
    ASSERT_TRUE(next);
    EXPECT_NE(next->body.find("\"gift\":\"NO\""), std::string::npos) << next->body;

    const std::optional<GiftTally> tally = store->Gifts("p1");
    ASSERT_TRUE(tally);
    EXPECT_EQ(tally->queued, 1);
    EXPECT_EQ(tally->acknowledged, 1);
    const auto users = store->Users();
    ASSERT_TRUE(users);
    ASSERT_EQ(users->size(), 1u);
    EXPECT_EQ((*users)[0].stage, 4);
    EXPECT_EQ((*users)[0].gem, 60);
}

TEST_F(FleetTest, PlayersAreStillAnsweredWhenOneServerDies) {
    servers_[0]->Stop(SIGKILL);
    // Until its health checks fail the proxy may still pick it: the refused
    // connection is tried again on the other server.
    for (int i = 0; i < 10; ++i) {
        const httplib::Result r =
            Post(proxyPort_, "/GetServerTime.php", "userid=p" + std::to_string(i) + "&app=brane&g_date=1");
        ASSERT_TRUE(r) << "request " << i;
        EXPECT_EQ(r->status, 200) << "request " << i;
    }
    EXPECT_EQ(Health(proxyPort_), 200);
}

}  // namespace

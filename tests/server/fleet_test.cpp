// The fleet of deploy/: servers on one PostgreSQL database behind haproxy with
// deploy/haproxy.cfg, all on loopback. Skipped without haproxy or PostgreSQL.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "apps/zombie-defence-server/server_store.h"
#include "tests/engine_services/temp_dir.h"
#include "tests/server/haproxy_proxy.h"
#include "tests/server/postgres_cluster.h"
#include "tests/server/server_process.h"

namespace {

using zdtest::HealthStatus;
using zdtest::ServerProcess;

// Sends one form POST to loopback and gives back httplib's result. The client lives for this call
// only, so every request opens a new connection and the proxy has to choose a server for it
// afresh. The result is false when no HTTP reply came, within 5 s to connect and 10 s to read, so
// callers check it before they read status or body.
httplib::Result Post(int port, const std::string& path, const std::string& form) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    return client.Post(path, form, "application/x-www-form-urlencoded");
}

TEST(FleetConfigTest, HaproxyTakesTheDeployedConfigWithItsDefaultsAndWithAddressesGiven) {
    if (zdtest::HaproxyProgram().empty()) GTEST_SKIP() << "haproxy is not installed (Debian package haproxy)";
    EXPECT_EQ(zdtest::CheckHaproxyConfig({}), 0);
    // The test starts no server on these ports: the addresses only have to be accepted as
    // configuration.
    EXPECT_EQ(zdtest::CheckHaproxyConfig({"ZD_PROXY_BIND=127.0.0.1:18080", "ZD_SERVER_1=127.0.0.1:18081",
                                          "ZD_SERVER_2=127.0.0.1:18082", "ZD_SERVER_3=127.0.0.1:18083"}),
              0);
    // The check reads the config for real: a server with no address is refused.
    EXPECT_NE(zdtest::CheckHaproxyConfig({"ZD_SERVER_2=nowhere:"}), 0);
}

class FleetTest : public testing::Test {
protected:
    // Each step needs the one before: the servers need the database's conninfo, and the proxy
    // needs the ports the servers came up on. A skip or a failed assertion here keeps the test
    // body from running, but TearDown still runs, perhaps with no proxy and no servers.
    void SetUp() override {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
        if (zdtest::HaproxyProgram().empty()) GTEST_SKIP() << "haproxy is not installed (Debian package haproxy)";
        cluster_ = std::make_unique<zdtest::PostgresCluster>();
        if (!cluster_->started()) GTEST_SKIP() << "no PostgreSQL cluster could be started: " << cluster_->why();
        conninfo_ = cluster_->NewDatabase("fleet");
        ASSERT_FALSE(conninfo_.empty());
        for (int i = 0; i < 2; ++i) {
            // Both servers get the same conninfo, so what one stores the other reads. Requests
            // that come through the proxy all reach a server from one address, so the limit per
            // address has to hold for all players together.
            servers_.push_back(std::make_unique<ServerProcess>(
                ZD_SERVER_PROGRAM,
                std::vector<std::string>{"--postgres", conninfo_, "--max-connections-per-address", "1024"},
                dir_.path("server" + std::to_string(i) + ".log")));
            ASSERT_GT(servers_.back()->port(), 0);
        }
        // Two servers: the config's third line names the second again.
        const std::string first = "127.0.0.1:" + std::to_string(servers_[0]->port());
        const std::string second = "127.0.0.1:" + std::to_string(servers_[1]->port());
        // With servers on ports 5001 and 5002 the list is 5001, 5002, 5002.
        proxy_ = std::make_unique<zdtest::Haproxy>(zdtest::ListenPort(), std::vector<std::string>{first, second, second},
                                                   dir_.path("haproxy.log"));
        ASSERT_TRUE(proxy_->Answers()) << "the proxy does not answer";
        proxyPort_ = proxy_->port();
    }
    // The proxy goes first, while its servers still run. The cluster outlives both, as it is
    // released only with the fixture.
    void TearDown() override {
        proxy_.reset();
        servers_.clear();
    }

    // Declared first and so destroyed last, after the processes whose logs are in it.
    zdtest::TempDir dir_;
    std::unique_ptr<zdtest::PostgresCluster> cluster_;
    std::string conninfo_;
    std::vector<std::unique_ptr<ServerProcess>> servers_;
    std::unique_ptr<zdtest::Haproxy> proxy_;
    int proxyPort_ = 0;
};

TEST_F(FleetTest, AnswersTheGamesRequestsThroughTheProxyWithGiftsOnTheSharedStore) {
    std::string error;
    // The test's own way into the database, past proxy and servers, to queue the gift and later to
    // read what the servers stored.
    const std::unique_ptr<ServerStore> store = OpenPostgresStore(conninfo_, &error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->QueueGift("p1", "Gem_50", 1));

    const httplib::Result offer = Post(proxyPort_, "/GetServerTime.php", "userid=p1&app=brane&g_date=1&gift_ack=0");
    ASSERT_TRUE(offer);
    ASSERT_EQ(offer->status, 200);
    EXPECT_NE(offer->body.find("\"gift\":\"Gem_50\""), std::string::npos) << offer->body;
    const size_t at = offer->body.find("\"gift_id\":");
    ASSERT_NE(at, std::string::npos) << offer->body;
    // The key with its quotes and colon is 10 characters long, so the number starts at at + 10.
    // atoll stops at the first character that is no digit: "gift_id":7, gives "7".
    const std::string id = std::to_string(std::atoll(offer->body.c_str() + at + 10));

    // The acknowledgement may reach another server: the store is one.
    const httplib::Result upload =
        Post(proxyPort_, "/BraneInsertData.php", "userid=p1&stage=4&level=2&gem=60&devil=1&u_date=2&gift_ack=" + id);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->status, 200);
    EXPECT_EQ(upload->body, "{\"result\":\"OK\"}");
    // The same id is acknowledged a second time here, and the tally below must still count one.
    const httplib::Result next = Post(proxyPort_, "/GetServerTime.php", "userid=p1&app=brane&g_date=3&gift_ack=" + id);
    ASSERT_TRUE(next);
    EXPECT_NE(next->body.find("\"gift\":\"NO\""), std::string::npos) << next->body;

    const std::optional<GiftTally> tally = store->Gifts("p1");
    ASSERT_TRUE(tally);
    EXPECT_EQ(tally->queued, 1);
    EXPECT_EQ(tally->acknowledged, 1);
    const auto users = store->Users();
    ASSERT_TRUE(users);
    // Three requests with one userid make one user, who holds the progress of the upload.
    ASSERT_EQ(users->size(), 1u);
    EXPECT_EQ((*users)[0].stage, 4);
    EXPECT_EQ((*users)[0].gem, 60);
}

TEST_F(FleetTest, PlayersAreStillAnsweredWhenOneServerDies) {
    // SIGKILL leaves the server no chance to close down in order. It is the address listed once;
    // the surviving server holds the other two entries.
    servers_[0]->Stop(SIGKILL);
    // Until its health checks fail the proxy may still pick it: the refused
    // connection is tried again on the other server.
    for (int i = 0; i < 10; ++i) {
        // A single request could happen to go to the living server and show nothing, so ten are
        // sent, each for another player and on its own connection.
        const httplib::Result r =
            Post(proxyPort_, "/GetServerTime.php", "userid=p" + std::to_string(i) + "&app=brane&g_date=1");
        ASSERT_TRUE(r) << "request " << i;
        EXPECT_EQ(r->status, 200) << "request " << i;
    }
    EXPECT_EQ(HealthStatus(proxyPort_), 200);
}

}  // namespace

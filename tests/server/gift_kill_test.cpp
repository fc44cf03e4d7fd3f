// Gifts granted exactly once through kills: 40 players, each a data folder of
// the real game, claim 5 gifts each from three servers on one store while the
// test SIGKILLs servers and games at seeded random moments, and servers kill
// themselves between a gift's commit and its reply. Afterwards every player's
// records hold each of their gifts once: none lost, none twice. On SQLite and on
// PostgreSQL with the games talking to the servers directly, and on the fleet of
// deploy/: the games talk to haproxy, the servers restart on their own ports.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "apps/zombie-defence-server/server_store.h"
#include "cJSON.h"
#include "tests/app/program_run.h"
#include "tests/engine_services/temp_dir.h"
#include "tests/server/haproxy_proxy.h"
#include "tests/server/postgres_cluster.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kPlayers = 40;
constexpr int kServers = 3;
constexpr int kGamesAtOnce = 4;
constexpr const char* kServerClock = "1700000000";
constexpr const char* kGameClock = "1700000100";
// Each gift a player gets, in the order queued: the sums tell a gift lost or twice.
const std::vector<std::pair<std::string, int>> kGifts = {
    {"Gem_1", 1}, {"Gem_2", 2}, {"Devil_4", 4}, {"Gem_8", 8}, {"Gem_16", 16}};
constexpr int kGemsEach = 1 + 2 + 8 + 16, kDevilEach = 4;
// A launch comes back from the background six times: a time check each time,
// so an undisturbed one claims all five gifts.
constexpr const char* kClaimScript =
    "0.3 background\n0.4 foreground\n0.6 background\n0.7 foreground\n0.9 background\n1.0 foreground\n"
    "1.2 background\n1.3 foreground\n1.5 background\n1.6 foreground\n1.8 background\n1.9 foreground\n";
constexpr const char* kClaimSeconds = "2.2";

// One record member of a --dump-records line ("H_D {...}"), as JSON text.
std::string Member(const std::vector<std::string>& dump, const std::string& key, const std::string& member) {
    for (const std::string& line : dump) {
        if (line.rfind(key + " ", 0) != 0) continue;
        cJSON* root = cJSON_Parse(line.c_str() + key.size() + 1);
        char* text = root ? cJSON_PrintUnformatted(cJSON_GetObjectItemCaseSensitive(root, member.c_str())) : nullptr;
        std::string value = text ? text : "";
        cJSON_free(text);
        cJSON_Delete(root);
        return value;
    }
    return "";
}

// A child that ended by itself: true once it has, with how.
bool Ended(pid_t pid, int* status) { return waitpid(pid, status, WNOHANG) == pid; }

void KillAndReap(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

struct Figures {
    int launches = 0, gameKills = 0, serverKills = 0, serverDeaths = 0, offers = 0, offeredAgain = 0;
};

// Where the servers keep the gifts, and how the games reach them.
enum class Store { kSqlite, kPostgres, kFleet };

std::string Name(Store store) {
    return store == Store::kSqlite ? "Sqlite" : store == Store::kPostgres ? "Postgres" : "PostgresFleetBehindHaproxy";
}
void PrintTo(Store store, std::ostream* os) { *os << Name(store); }

class GiftKillTest : public testing::TestWithParam<Store> {
protected:
    static void SetUpTestSuite() {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
        unsetenv("ZD_GAME_SERVER");
    }

    bool postgres() const { return GetParam() != Store::kSqlite; }
    bool fleet() const { return GetParam() == Store::kFleet; }

    void SetUp() override {
        if (fleet() && zdtest::HaproxyProgram().empty())
            GTEST_SKIP() << "haproxy is not installed (Debian package haproxy)";
        if (postgres()) {
            cluster_ = std::make_unique<zdtest::PostgresCluster>();
            if (!cluster_->started()) GTEST_SKIP() << "no PostgreSQL cluster could be started: " << cluster_->why();
            conninfo_ = cluster_->NewDatabase("zd");
            ASSERT_FALSE(conninfo_.empty()) << "createdb failed";
            storeArgs_ = {"--postgres", conninfo_};
            // Behind the proxy every connection comes from one address, as deployed;
            // a small pool has requests wait for connections between the kills.
            if (fleet())
                storeArgs_.insert(storeArgs_.end(), {"--max-connections-per-address", "1024", "--postgres-pool", "2"});
        } else {
            storeArgs_ = {"--data-dir", dir_.path("server")};
            std::filesystem::create_directories(dir_.path("server"));
        }
        std::string error;
        store_ = postgres() ? OpenPostgresStore(conninfo_, &error) : OpenSqliteStore(dir_.path("server"), &error);
        ASSERT_TRUE(store_) << error;
    }

    void TearDown() override {
        proxy_.reset();
        for (pid_t pid : games_) {
            if (pid > 0) KillAndReap(pid);
        }
        for (Server& s : servers_) {
            if (s.pid > 0) KillAndReap(s.pid);
        }
    }

    struct Server {
        pid_t pid = -1;
        int port = 0;
        bool mayDie = false;  // started to kill itself after a commit
    };

    // Starts a server on its port (a free one the first time, or when its port
    // cannot be had again, but for a fleet's server once the proxy knows its
    // port); a server that may die is told to kill itself after its Nth gift's
    // commit. False when it did not come up within seconds.
    bool StartServer(Server& s, int dieAfter) {
        if (fleet() && s.port == 0) s.port = zdtest::ListenPort();
        std::vector<std::string> args = storeArgs_;
        args.insert(args.end(), {"--clock", kServerClock, "--port", std::to_string(s.port)});
        std::vector<std::string> env;
        if (dieAfter > 0) env.push_back("ZD_SERVER_DIE_AFTER_GIFTS=" + std::to_string(dieAfter));
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::string out = dir_.path("port-" + std::to_string(starts_));
            const std::string log = dir_.path("server-" + std::to_string(starts_++) + ".log");
            serverLogs_.push_back(log);
            s.pid = zdtest::SpawnProgram(ZD_SERVER_PROGRAM, args, out, log, env);
            const auto deadline = Clock::now() + std::chrono::seconds(10);
            std::string line;
            int status = 0;
            while (Clock::now() < deadline && !Ended(s.pid, &status)) {
                line = zdtest::ReadText(out);
                if (line.find('\n') != std::string::npos) break;
                std::this_thread::sleep_for(milliseconds(2));
            }
            if (line.find('\n') != std::string::npos) {
                s.port = std::atoi(line.c_str());
                s.mayDie = dieAfter > 0;
                return true;
            }
            KillAndReap(s.pid);
            s.pid = -1;
            // Its port is taken: another one.
            if (!fleet()) args.back() = "0";
            else if (!proxy_) args.back() = std::to_string(s.port = zdtest::ListenPort());
        }
        return false;
    }

    // Player p's launch of the game for this long, on their own data folder.
    std::vector<std::string> Game(int p, const char* seconds) const {
        return {"--headless", "--seed", std::to_string(100 + p), "--clock", kGameClock, "--seconds", seconds,
                "--data-dir", dir_.path("player-" + std::to_string(p))};
    }

    // A launch for every player run to its end, a few at once; their records.
    std::vector<std::vector<std::string>> RunGames(const char* seconds) {
        std::vector<pid_t> pids(kPlayers, -1);
        const auto out = [&](int p) { return dir_.path("dump-" + std::to_string(p) + ".txt"); };
        const auto log = [&](int p) { return dir_.path("game-" + std::to_string(p) + ".log"); };
        const auto reap = [&](int p) {
            int status = 0;
            waitpid(pids[p], &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << zdtest::ReadText(log(p));
        };
        for (int p = 0; p < kPlayers; ++p) {
            if (p >= kGamesAtOnce) reap(p - kGamesAtOnce);
            std::vector<std::string> args = Game(p, seconds);
            args.push_back("--dump-records");
            pids[p] = zdtest::SpawnProgram(ZD_PROGRAM, args, out(p), log(p));
        }
        for (int p = std::max(0, kPlayers - kGamesAtOnce); p < kPlayers; ++p) reap(p);
        std::vector<std::vector<std::string>> dumps;
        for (int p = 0; p < kPlayers; ++p) dumps.push_back(zdtest::SplitLines(zdtest::ReadText(out(p))));
        return dumps;
    }

    bool Done(const std::string& user) {
        const std::optional<GiftTally> tally = store_->Gifts(user);
        return tally && tally->acknowledged == static_cast<int64_t>(kGifts.size());
    }

    // Offers as the servers logged them: how many, and how many gifts were offered more than once.
    void CountOffers(Figures* f) const {
        const std::regex offer(" #([0-9]+) offered to ");
        std::map<std::string, int> perGift;
        for (const std::string& log : serverLogs_) {
            const std::string text = zdtest::ReadText(log);
            for (std::sregex_iterator it(text.begin(), text.end(), offer), end; it != end; ++it) ++perGift[(*it)[1]];
        }
        for (const auto& [id, n] : perGift) {
            f->offers += n;
            f->offeredAgain += n > 1;
        }
    }

    zdtest::TempDir dir_;
    std::unique_ptr<zdtest::PostgresCluster> cluster_;
    std::string conninfo_;
    std::vector<std::string> storeArgs_;
    std::unique_ptr<ServerStore> store_;
    std::vector<Server> servers_;
    std::unique_ptr<zdtest::Haproxy> proxy_;
    std::vector<pid_t> games_;
    std::vector<std::string> serverLogs_;
    int starts_ = 0;
};

TEST_P(GiftKillTest, EveryGiftIsGrantedExactlyOnceWhileServersAndGamesAreKilled) {
    const auto began = Clock::now();
    std::mt19937 random(GetParam() == Store::kSqlite ? 17 : GetParam() == Store::kPostgres ? 23 : 29);
    const auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    // The players: a first launch signs in, the next shows the games-service id.
    std::vector<std::string> users(kPlayers);
    std::vector<long> gems(kPlayers), devil(kPlayers);
    RunGames("9");
    const std::vector<std::vector<std::string>> before = RunGames("0.1");
    for (int p = 0; p < kPlayers; ++p) {
        const std::vector<std::string>& dump = before[p];
        const std::string id = Member(dump, "H_D", "strUserId");
        ASSERT_EQ(id.rfind("\"g_", 0), 0u) << id;
        users[p] = id.substr(1, id.size() - 2);
        gems[p] = std::atol(Member(dump, "T_D", "nGem").c_str());
        devil[p] = std::atol(Member(dump, "T_D", "nDevil").c_str());
    }
    ASSERT_EQ(std::set<std::string>(users.begin(), users.end()).size(), users.size()) << "one id per player";
    // Queued in rounds, so a fresh store numbers player p's k-th gift k * kPlayers + p + 1.
    for (const auto& [gift, amount] : kGifts) {
        for (const std::string& user : users) ASSERT_TRUE(store_->QueueGift(user, gift, 1));
    }

    servers_.resize(kServers);
    for (Server& s : servers_) ASSERT_TRUE(StartServer(s, 0));
    if (fleet()) {
        std::vector<std::string> addresses;
        for (const Server& s : servers_) addresses.push_back("127.0.0.1:" + std::to_string(s.port));
        proxy_ = std::make_unique<zdtest::Haproxy>(zdtest::ListenPort(), addresses, dir_.path("haproxy.log"));
        ASSERT_TRUE(proxy_->Answers()) << "the proxy does not answer: " << zdtest::ReadText(dir_.path("haproxy.log"));
    }

    Figures figures;
    std::vector<bool> done(kPlayers, false);
    games_.assign(kPlayers, -1);
    std::vector<Clock::time_point> killAt(kPlayers, Clock::time_point::max());
    // Chaos for a bounded while, then calm until every gift is had (bounded too).
    const auto chaosEnds = Clock::now() + std::chrono::seconds(25);
    const auto calmEnds = chaosEnds + std::chrono::seconds(20);
    auto nextServerKill = Clock::now() + milliseconds(between(20, 100));
    int next = 0;
    bool calm = false;
    const int maxLaunches = 3000;
    while (Clock::now() < calmEnds && figures.launches < maxLaunches) {
        const auto now = Clock::now();
        if (!calm && now >= chaosEnds) {
            calm = true;
            for (Server& s : servers_) {  // servers that kill themselves no more
                if (!s.mayDie) continue;
                KillAndReap(s.pid);
                ASSERT_TRUE(StartServer(s, 0));
            }
        }
        // Games that ended, by themselves or killed.
        int running = 0;
        for (int p = 0; p < kPlayers; ++p) {
            if (games_[p] <= 0) continue;
            int status = 0;
            if (!Ended(games_[p], &status)) {
                if (now < killAt[p]) {
                    ++running;
                    continue;
                }
                KillAndReap(games_[p]);
                ++figures.gameKills;
            }
            games_[p] = -1;
            done[p] = Done(users[p]);
        }
        if (std::all_of(done.begin(), done.end(), [](bool d) { return d; })) break;
        // Servers that killed themselves come back; in the chaos one is killed now and then.
        for (Server& s : servers_) {
            int status = 0;
            if (!Ended(s.pid, &status)) continue;
            ++figures.serverDeaths;
            ASSERT_TRUE(StartServer(s, !calm && chance(0.7) ? between(1, 3) : 0));
        }
        if (!calm && now >= nextServerKill) {
            Server& s = servers_[between(0, kServers - 1)];
            KillAndReap(s.pid);
            ++figures.serverKills;
            ASSERT_TRUE(StartServer(s, chance(0.7) ? between(1, 3) : 0));
            nextServerKill = Clock::now() + milliseconds(between(20, 100));
        }
        // New launches for players still owed gifts.
        for (int tries = 0; running < kGamesAtOnce && tries < kPlayers; ++tries, next = (next + 1) % kPlayers) {
            if (done[next] || games_[next] > 0) continue;
            std::vector<std::string> args = Game(next, kClaimSeconds);
            const int port = fleet() ? proxy_->port() : servers_[between(0, kServers - 1)].port;
            args.insert(args.end(), {"--server", "http://127.0.0.1:" + std::to_string(port) + "/", "--script",
                                     dir_.path("claim.txt")});
            if (figures.launches == 0) std::ofstream(dir_.path("claim.txt")) << kClaimScript;
            games_[next] =
                zdtest::SpawnProgram(ZD_PROGRAM, args, "/dev/null", dir_.path("game-" + std::to_string(next) + ".log"));
            killAt[next] = !calm && chance(0.6) ? Clock::now() + milliseconds(between(0, 150)) : Clock::time_point::max();
            ++figures.launches;
            ++running;
        }
        std::this_thread::sleep_for(milliseconds(2));
    }
    for (int p = 0; p < kPlayers; ++p) {
        if (games_[p] > 0) KillAndReap(games_[p]);
        games_[p] = -1;
    }
    CountOffers(&figures);

    // What every player's records hold, read by a launch without a server.
    int granted = 0, lost = 0, twice = 0;
    long extraGems = 0, extraDevil = 0;
    const std::vector<std::vector<std::string>> after = RunGames("0.1");
    for (int p = 0; p < kPlayers; ++p) {
        SCOPED_TRACE(users[p]);
        const std::vector<std::string>& dump = after[p];
        const std::string ids = Member(dump, "H_D", "arGiftIds");
        std::string expected = "[";
        for (size_t k = 0; k < kGifts.size(); ++k) {
            const std::string id = "\"" + std::to_string(k * kPlayers + p + 1) + "\"";
            expected += (k ? "," : "") + id;
            const bool had = ids.find(id) != std::string::npos;
            granted += had;
            lost += !had;
        }
        expected += "]";
        EXPECT_EQ(ids, expected) << "the ids granted, each once, in order";
        const long gotGems = std::atol(Member(dump, "T_D", "nGem").c_str()) - gems[p];
        const long gotDevil = std::atol(Member(dump, "T_D", "nDevil").c_str()) - devil[p];
        EXPECT_EQ(gotGems, kGemsEach);
        EXPECT_EQ(gotDevil, kDevilEach);
        extraGems += gotGems - kGemsEach;
        extraDevil += gotDevil - kDevilEach;
        twice += gotGems > kGemsEach || gotDevil > kDevilEach;
    }
    const std::optional<GiftTally> tally = store_->Gifts("");
    ASSERT_TRUE(tally);
    EXPECT_EQ(tally->queued, kPlayers * static_cast<int64_t>(kGifts.size()));
    EXPECT_EQ(tally->acknowledged, tally->queued);
    EXPECT_EQ(tally->owed, 0);
    EXPECT_EQ(tally->deliveredOnce, 0);

    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    std::printf("%s: %lld gifts queued for %d players; %d granted, %d lost, %d players granted one twice "
                "(gems %+ld, devil %+ld); %d launches of the game, %d killed; %d servers killed, %d killed "
                "themselves after a commit; %d offers, %d gifts offered more than once; %.1f s\n",
                fleet() ? "PostgreSQL fleet behind haproxy" : postgres() ? "PostgreSQL" : "SQLite",
                static_cast<long long>(tally->queued), kPlayers, granted, lost,
                twice, extraGems, extraDevil, figures.launches, figures.gameKills, figures.serverKills,
                figures.serverDeaths, figures.offers, figures.offeredAgain, seconds);
    EXPECT_GT(figures.gameKills, 0);
    EXPECT_GT(figures.serverDeaths, 0) << "some servers died between a commit and its reply";
    EXPECT_GT(figures.offeredAgain, 0) << "some offers were lost on the way and made again";
}

INSTANTIATE_TEST_SUITE_P(Stores, GiftKillTest, testing::Values(Store::kSqlite, Store::kPostgres, Store::kFleet),
                         [](const testing::TestParamInfo<Store>& info) { return Name(info.param); });

}  // namespace

// The server's store on its own, SQLite and PostgreSQL alike: a gift stays owed
// until the game acknowledges it, a game that acknowledges nothing gets each
// gift once, and a store of an earlier version gains what this one keeps.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/zombie-defence-server/server_store.h"
#include "tests/engine_services/temp_dir.h"
#include "tests/server/postgres_cluster.h"

namespace {

// Queueing, uploads and time checks all pass this one time, so the order in which the tests expect
// gifts cannot come from when they were queued.
constexpr int64_t kNow = 1700000000;

// The tables as the first version of the server made them.
constexpr const char* kEarlierSqlite =
    "CREATE TABLE users (userid TEXT PRIMARY KEY, stage INTEGER NOT NULL DEFAULT 0, level INTEGER NOT NULL DEFAULT 0,"
    " gem INTEGER NOT NULL DEFAULT 0, devil INTEGER NOT NULL DEFAULT 0, u_date INTEGER NOT NULL DEFAULT 0,"
    " g_date INTEGER NOT NULL DEFAULT 0, first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL);"
    "CREATE TABLE gifts (id INTEGER PRIMARY KEY AUTOINCREMENT, userid TEXT NOT NULL, gift TEXT NOT NULL,"
    " queued_at INTEGER NOT NULL, delivered_at INTEGER);"
    "CREATE INDEX gifts_waiting ON gifts (userid, id) WHERE delivered_at IS NULL;"
    "INSERT INTO users (userid, first_seen, last_seen) VALUES ('u1', 1, 1);"
    "INSERT INTO gifts (userid, gift, queued_at, delivered_at) VALUES ('u1', 'Gem_1', 1, 2), ('u1', 'Gem_2', 1, NULL);";
// The same tables and rows as the SQLite text in PostgreSQL's types. Neither text gives ids, so in
// a new table Gem_1 gets 1 and Gem_2 gets 2, and the steps of the upgrade test count on that.
// Gem_1 has a delivery time and Gem_2 has NULL, so one gift is done and one still waits.
constexpr const char* kEarlierPostgres =
    "CREATE TABLE users (userid TEXT PRIMARY KEY, stage BIGINT NOT NULL DEFAULT 0, level BIGINT NOT NULL DEFAULT 0,"
    " gem BIGINT NOT NULL DEFAULT 0, devil BIGINT NOT NULL DEFAULT 0, u_date BIGINT NOT NULL DEFAULT 0,"
    " g_date BIGINT NOT NULL DEFAULT 0, first_seen BIGINT NOT NULL, last_seen BIGINT NOT NULL);"
    "CREATE TABLE gifts (id BIGSERIAL PRIMARY KEY, userid TEXT NOT NULL, gift TEXT NOT NULL,"
    " queued_at BIGINT NOT NULL, delivered_at BIGINT);"
    "CREATE INDEX gifts_waiting ON gifts (userid, id) WHERE delivered_at IS NULL;"
    "INSERT INTO users (userid, first_seen, last_seen) VALUES ('u1', 1, 1);"
    "INSERT INTO gifts (userid, gift, queued_at, delivered_at) VALUES ('u1', 'Gem_1', 1, 2), ('u1', 'Gem_2', 1, NULL);";

// Each test body runs once per store kind: the parameter is false for SQLite in dir_ and true for
// a database on a cluster of its own. GoogleTest builds a new fixture for every run, so each
// starts with an empty store and its gift ids count from 1.
class GiftStoreTest : public testing::TestWithParam<bool> {
protected:
    bool postgres() const { return GetParam(); }

    void SetUp() override {
        if (!postgres()) return;
        cluster_ = std::make_unique<zdtest::PostgresCluster>();
        // Skipping returns from SetUp and keeps the test body from running, so no database is
        // asked of a cluster that has no server.
        if (!cluster_->started()) GTEST_SKIP() << "no PostgreSQL cluster could be started: " << cluster_->why();
        conninfo_ = cluster_->NewDatabase("zd");
        ASSERT_FALSE(conninfo_.empty()) << "createdb failed";
    }

    // Each call opens the same folder or database, so a later store sees what an earlier one
    // wrote. A failure is only recorded here, with the store's own reason, because a fatal
    // assertion cannot be used in a function that returns a value. Callers must therefore check
    // for null.
    std::unique_ptr<ServerStore> Open() {
        std::string error;
        std::unique_ptr<ServerStore> store =
            postgres() ? OpenPostgresStore(conninfo_, &error) : OpenSqliteStore(dir_.path(), &error);
        EXPECT_TRUE(store) << error;
        return store;
    }

    // Tables as an earlier server left them, before this one opens them.
    void MakeEarlierTables() {
        if (postgres()) {
            PGconn* db = PQconnectdb(conninfo_.c_str());
            // All statements go in one string, which PostgreSQL runs as one transaction, stopping
            // at the first error. The single result is that error or the last statement's success,
            // so one check covers the whole text.
            PGresult* r = PQexec(db, kEarlierPostgres);
            EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(db);
            PQclear(r);
            PQfinish(db);
            return;
        }
        sqlite3* db = nullptr;
        // The name must be the one the store uses inside its folder. Under another name Open()
        // would not find these tables and the counts of earlier gifts would fail.
        ASSERT_EQ(sqlite3_open(dir_.path("server.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, kEarlierSqlite, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    zdtest::TempDir dir_;
    // Null for SQLite. Stores are locals of the test bodies, so they are closed before this stops
    // the server and removes its folder.
    std::unique_ptr<zdtest::PostgresCluster> cluster_;
    std::string conninfo_;
};

// What a time check or an upload of one user hands out, step by step.
struct Step {
    const char* what;
    const char* user;
    // 0 differs from none: it comes from a game that does acknowledge but has had nothing yet, so
    // its gift stays owed.
    std::optional<int64_t> ack;  // none: a game that acknowledges nothing
    std::string gift;            // "" for none
    // Ids are shared by all users, so u2's first gift can be 4. 0 goes with no gift.
    int64_t id;                  // the id the gift comes with
    bool upload = false;         // an upload (whose reply hands out nothing) instead of a time check
};

// The steps share one store and each builds on those before it, so their order matters.
void RunSteps(ServerStore& store, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.upload) {
            PlayerProgress p;
            p.userId = s.user;
            EXPECT_TRUE(store.SaveProgress(p, kNow, s.ack));
            continue;
        }
        const std::optional<GiftOffer> offer = store.CheckTime(s.user, kNow, kNow, s.ack);
        // Having no gift is still an answer, with an empty name and id 0; an empty optional is a
        // failed check and ends the list.
        ASSERT_TRUE(offer);
        EXPECT_EQ(offer->gift, s.gift);
        EXPECT_EQ(offer->id, s.id);
    }
}

TEST_P(GiftStoreTest, AGiftStaysOwedUntilItsGameAcknowledgesItAndAnOlderGameGetsEachOnce) {
    std::unique_ptr<ServerStore> store = Open();
    ASSERT_TRUE(store);
    // Queueing order fixes the ids used below: 1 to 3 for u1, 4 for u2, 5 and 6 for old, 7 for u3.
    for (const char* gift : {"Gem_1", "Gem_2", "Devil_3"}) ASSERT_TRUE(store->QueueGift("u1", gift, kNow));
    ASSERT_TRUE(store->QueueGift("u2", "Gem_4", kNow));
    for (const char* gift : {"Gem_5", "Gem_6"}) ASSERT_TRUE(store->QueueGift("old", gift, kNow));
    ASSERT_TRUE(store->QueueGift("u3", "Gem_7", kNow));

    RunSteps(*store, {
        {"first offer", "u1", 0, "Gem_1", 1},
        {"its reply was lost: the same gift, the same id", "u1", 0, "Gem_1", 1},
        {"another user's id acknowledges nothing of theirs", "u2", 1, "Gem_4", 4},
        {"nor of u1's", "u1", 0, "Gem_1", 1},
        {"acknowledged: the next", "u1", 1, "Gem_2", 2},
        {"an old id again changes nothing", "u1", 1, "Gem_2", 2},
        {"an upload acknowledges too", "u1", 2, "", 0, true},
        {"so the time check goes on to the third", "u1", 2, "Devil_3", 3},
        {"an id not handed out yet is not taken as had", "u3", 7, "Gem_7", 7},
        {"a game that acknowledges nothing", "old", std::nullopt, "Gem_5", 5},
        {"gets each gift once", "old", std::nullopt, "Gem_6", 6},
        {"and then none", "old", std::nullopt, "", 0},
        {"the last acknowledged: none left", "u1", 3, "", 0},
        {"none left stays none", "u1", 3, "", 0},
        {"an unknown id", "u2", 99, "Gem_4", 4},
    });

    // An empty user id asks for the tally over all users.
    const std::optional<GiftTally> all = store->Gifts("");
    ASSERT_TRUE(all);
    // The other three counts split these seven: 4 and 7 are owed, 1 to 3 acknowledged, 5 and 6
    // delivered once.
    EXPECT_EQ(all->queued, 7);
    EXPECT_EQ(all->owed, 2) << "u2's and u3's";
    EXPECT_EQ(all->acknowledged, 3);
    EXPECT_EQ(all->deliveredOnce, 2);
    const std::optional<GiftTally> u1 = store->Gifts("u1");
    ASSERT_TRUE(u1);
    EXPECT_EQ(u1->queued, 3);
    EXPECT_EQ(u1->acknowledged, 3);
    EXPECT_EQ(store->Gifts("nobody")->queued, 0);

    // Nothing is kept in the process: a store opened again owes the same.
    store.reset();
    // u2 has sent only 1 and 99 so far, neither of them its own gift's id, so Gem_4 must come back
    // under the same id 4.
    store = Open();
    ASSERT_TRUE(store);
    RunSteps(*store, {{"owed across a restart", "u2", 0, "Gem_4", 4}, {"and taken", "u2", 4, "", 0}});
}

TEST_P(GiftStoreTest, TablesOfAnEarlierVersionGainWhatThisOneKeeps) {
    MakeEarlierTables();
    // The first open has to add what the tables lack; the second must accept tables that already
    // have it. Each store is closed again within its own pass.
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open == 0 ? "first open" : "opened again");
        ASSERT_TRUE(Open());
    }
    std::unique_ptr<ServerStore> store = Open();
    ASSERT_TRUE(store);
    const std::optional<GiftTally> before = store->Gifts("u1");
    ASSERT_TRUE(before);
    EXPECT_EQ(before->queued, 2);
    // Gem_1 was delivered without any acknowledgement, so it counts here and the steps below start
    // at Gem_2.
    EXPECT_EQ(before->deliveredOnce, 1) << "what the earlier server delivered stays delivered";
    ASSERT_TRUE(store->QueueGift("u1", "Gem_3", kNow));
    RunSteps(*store, {
        {"the gift the earlier server kept waiting", "u1", 0, "Gem_2", 2},
        {"acknowledged", "u1", 2, "Gem_3", 3},
        {"then the new one", "u1", 3, "", 0},
    });
    ASSERT_TRUE(store->Users());
    // The one user is the row the earlier tables held; queueing and checking for u1 must not add
    // another.
    EXPECT_EQ(store->Users()->size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Stores, GiftStoreTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             // The suffix names the store in the test's full name, and GoogleTest
                             // accepts only letters, digits and underscores in it.
                             return std::string(info.param ? "Postgres" : "Sqlite");
                         });

}  // namespace

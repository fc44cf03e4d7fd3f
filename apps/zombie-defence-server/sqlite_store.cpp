// The SQLite backend of the game server's store.
#include <sqlite3.h>

#include <mutex>

#include "apps/zombie-defence-server/server_store.h"

namespace {

// A gift's offered_at is when it was first handed to a game that acknowledges
// gifts, acked_at when that game acknowledged it; delivered_at is when it left
// the server's care: acknowledged, or handed to a game that acknowledges nothing.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS users ("
    " userid TEXT PRIMARY KEY, stage INTEGER NOT NULL DEFAULT 0, level INTEGER NOT NULL DEFAULT 0,"
    " gem INTEGER NOT NULL DEFAULT 0, devil INTEGER NOT NULL DEFAULT 0, u_date INTEGER NOT NULL DEFAULT 0,"
    " g_date INTEGER NOT NULL DEFAULT 0, first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS gifts ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, userid TEXT NOT NULL, gift TEXT NOT NULL,"
    " queued_at INTEGER NOT NULL, delivered_at INTEGER, offered_at INTEGER, acked_at INTEGER);"
    "CREATE INDEX IF NOT EXISTS gifts_waiting ON gifts (userid, id) WHERE delivered_at IS NULL;";

// Columns that a server.db made by an earlier version lacks.
constexpr const char* kAddedGiftColumns[] = {"offered_at", "acked_at"};

// Notes the user's visit; keeps their progress.
constexpr const char* kSeen =
    "INSERT INTO users (userid, first_seen, last_seen) VALUES (?1, ?2, ?2)"
    " ON CONFLICT (userid) DO UPDATE SET last_seen = excluded.last_seen";

// ?1 the user, ?2 the id of the gift they acknowledge, ?3 now.
constexpr const char* kAcknowledge =
    "UPDATE gifts SET delivered_at = ?3, acked_at = ?3"
    " WHERE id = ?2 AND userid = ?1 AND offered_at IS NOT NULL AND delivered_at IS NULL";

// One prepared statement, finalized when the object goes. A failed prepare or bind is remembered
// in ok_ and comes out as an error from step(), so calls can be chained and checked once at the
// end. Parameters count from 1, columns from 0. It must be gone before its connection is closed,
// since sqlite3_close refuses while statements are left.
class Statement {
public:
    // Only the first statement of sql is compiled. Texts holding several, such as kSchema, go
    // through Exec instead.
    Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK; }
    ~Statement() { sqlite3_finalize(stmt_); }
    // A copy would finalize the same sqlite3_stmt twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary string may be bound. After
        // one failure the later binds are skipped.
        ok_ = ok_ && sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
                         SQLITE_OK;
        return *this;
    }
    Statement& bind(int index, int64_t value) {
        ok_ = ok_ && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return ok_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    // For statements that return no rows. An UPDATE that matches nothing also ends in SQLITE_DONE
    // and counts as success.
    bool run() { return step() == SQLITE_DONE; }
    int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) const {
        // SQLite owns this memory and may reuse it at the next step, so the text is copied out. A
        // NULL column becomes an empty string.
        const unsigned char* value = sqlite3_column_text(stmt_, column);
        return value ? reinterpret_cast<const char*>(value) : "";
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    bool ok_ = false;
};

// Two connections to one file: db_ for all the work, under mutex_, and probe_ for Healthy alone. A
// transaction belongs to the connection, not to the thread, so mutex_ is held from begin() to
// finish(). Otherwise another thread's statement would land in the open transaction and be
// committed or rolled back with it.
class SqliteStore : public ServerStore {
public:
    // Takes over both connections; the destructor closes them.
    SqliteStore(sqlite3* db, sqlite3* probe) : db_(db), probe_(probe) {}
    ~SqliteStore() override {
        sqlite3_close(probe_);
        sqlite3_close(db_);
    }

    // Say gifts 7 and 9 wait. With ack 0 nothing is marked and 7 is offered. With ack 7 next, 7 is
    // marked delivered first, so the SELECT finds 9. Selecting before acknowledging would hand out
    // 7 again. Without ack, 7 is marked delivered at once and the next check gets 9.
    std::optional<GiftOffer> CheckTime(const std::string& userId, int64_t deviceTime, int64_t now,
                                       std::optional<int64_t> ack) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!begin()) return std::nullopt;
        // kSeen comes first because it creates the row of a new user, which the UPDATE after it
        // needs. The chain stops at the first failure, and finish() then undoes what was done.
        bool ok = Statement(db_, kSeen).bind(1, userId).bind(2, now).run() &&
                  Statement(db_, "UPDATE users SET g_date = ?2 WHERE userid = ?1").bind(1, userId).bind(2, deviceTime).run() &&
                  (!ack || Acknowledge(userId, *ack, now));
        GiftOffer offer;
        if (ok) {
            Statement next(db_, "SELECT id, gift FROM gifts WHERE userid = ?1 AND delivered_at IS NULL ORDER BY id LIMIT 1");
            const int rc = next.bind(1, userId).step();
            // SQLITE_DONE means no gift waits, which is no failure: the visit is still committed
            // and the offer stays empty with id 0.
            ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
            if (rc == SQLITE_ROW) {
                offer = {next.text(1), next.integer(0)};
                // coalesce keeps the first time: offered at 100 and again at 160, offered_at stays
                // 100.
                ok = Statement(db_, ack ? "UPDATE gifts SET offered_at = coalesce(offered_at, ?2) WHERE id = ?1"
                                        : "UPDATE gifts SET delivered_at = ?2 WHERE id = ?1")
                         .bind(1, offer.id).bind(2, now).run();
            }
        }
        // The gift is returned only once its mark is committed. If the commit fails, the caller
        // gets nothing and the gift is still waiting.
        if (!finish(ok)) return std::nullopt;
        return offer;
    }

    // The upload replaces all stored progress fields, lower values included; nothing is compared
    // with what was there. Progress and acknowledgement are committed together or not at all.
    bool SaveProgress(const PlayerProgress& p, int64_t now, std::optional<int64_t> ack) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!begin()) return false;
        const bool ok = Statement(db_, kSeen).bind(1, p.userId).bind(2, now).run() &&
                        Statement(db_,
                                  "UPDATE users SET stage = ?2, level = ?3, gem = ?4, devil = ?5, u_date = ?6"
                                  " WHERE userid = ?1")
                            .bind(1, p.userId).bind(2, p.stage).bind(3, p.level).bind(4, p.gem).bind(5, p.devil)
                            .bind(6, p.deviceTime).run() &&
                        (!ack || Acknowledge(p.userId, *ack, now));
        return finish(ok);
    }

    bool QueueGift(const std::string& userId, const std::string& gift, int64_t now) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // A single INSERT is its own transaction, so begin() and finish() are not needed. The user
        // need not have a row in users yet; their first time check makes it.
        return Statement(db_, "INSERT INTO gifts (userid, gift, queued_at) VALUES (?1, ?2, ?3)")
            .bind(1, userId).bind(2, gift).bind(3, now).run();
    }

    std::optional<std::vector<PlayerProgress>> Users() override {
        std::lock_guard<std::mutex> lock(mutex_);
        Statement users(db_, "SELECT userid, stage, level, gem, devil, u_date FROM users ORDER BY userid");
        std::vector<PlayerProgress> list;
        int rc;
        while ((rc = users.step()) == SQLITE_ROW) {
            list.push_back({users.text(0), users.integer(1), users.integer(2), users.integer(3), users.integer(4),
                            users.integer(5)});
        }
        // An error midway drops the rows read so far, so a partial list is never taken for the
        // whole.
        if (rc != SQLITE_DONE) return std::nullopt;
        return list;
    }

    std::optional<GiftTally> Gifts(const std::string& userId) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Each comparison gives 1 or 0, so sum() counts the matches. Over no gifts sum() is NULL,
        // which coalesce turns into 0. One gift waiting, one offered and one acknowledged give 3,
        // 1, 1, 0. The query yields one row even for no gifts, so anything but SQLITE_ROW is a
        // failure.
        Statement tally(db_,
                        "SELECT count(*), coalesce(sum(offered_at IS NOT NULL AND delivered_at IS NULL), 0),"
                        " coalesce(sum(acked_at IS NOT NULL), 0),"
                        " coalesce(sum(delivered_at IS NOT NULL AND acked_at IS NULL), 0)"
                        " FROM gifts WHERE ?1 = '' OR userid = ?1");
        if (tally.bind(1, userId).step() != SQLITE_ROW) return std::nullopt;
        return GiftTally{tally.integer(0), tally.integer(1), tally.integer(2), tally.integer(3)};
    }

    // An open file outlives its name: a database removed, moved away or
    // replaced still reads, but its data would be lost, so that is checked too.
    bool Healthy() override {
        // Starts as moved, so the file counts as in place only when SQLite says so.
        int moved = 1;
        if (sqlite3_file_control(probe_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved) return false;
        return Statement(probe_, "SELECT count(*) FROM sqlite_schema").step() == SQLITE_ROW;
    }

private:
    // Call it between begin() and finish(). An id that is unknown, another user's, never offered
    // or already delivered changes no row and still returns true, so a repeated acknowledgement
    // does not fail the request.
    bool Acknowledge(const std::string& userId, int64_t id, int64_t now) {
        return Statement(db_, kAcknowledge).bind(1, userId).bind(2, id).bind(3, now).run();
    }
    // IMMEDIATE: the write lock is taken at once, so two servers on one file wait, not fail mid-way.
    bool begin() { return sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK; }
    // Ends the transaction that a successful begin() opened. A failed COMMIT can leave it open,
    // and the next BEGIN on this connection would then fail, so that case is rolled back too.
    bool finish(bool ok) {
        if (ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

    sqlite3* db_;
    std::mutex mutex_;
    // The health probe's own read-only connection, so that it never waits for mutex_
    // (WAL: its reads wait for no writer either).
    sqlite3* probe_;
};

// Runs one or more statements separated by semicolons. *why is written only on failure and must
// not be null.
bool Exec(sqlite3* db, const char* sql, std::string* why) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    *why = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

// The tables, and the columns an earlier version's file lacks, in one
// transaction: servers starting together on one file add each column once.
bool SetUp(sqlite3* db, std::string* why) {
    if (!Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", why) || !Exec(db, "BEGIN IMMEDIATE", why))
        return false;
    bool ok = Exec(db, kSchema, why);
    for (const char* column : kAddedGiftColumns) {
        if (!ok) break;
        // -1 stands for a failed query, 0 for a missing column, 1 for one already there. A new
        // file has both columns from kSchema, so nothing is added to it.
        int64_t found = -1;
        {
            Statement has(db, "SELECT count(*) FROM pragma_table_info('gifts') WHERE name = ?1");
            if (has.bind(1, std::string(column)).step() == SQLITE_ROW) found = has.integer(0);
        }
        ok = found >= 0;
        if (!ok) *why = sqlite3_errmsg(db);
        if (found == 0) ok = Exec(db, ("ALTER TABLE gifts ADD COLUMN " + std::string(column) + " INTEGER").c_str(), why);
    }
    if (ok) ok = Exec(db, "COMMIT", why);
    if (!ok) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

}  // namespace

std::unique_ptr<ServerStore> OpenSqliteStore(const std::string& dataDir, std::string* error) {
    const std::string path = dataDir + "/server.db";
    sqlite3* db = nullptr;
    // On failure SQLite usually still returns a handle that carries the message, so it is closed
    // on that path too. Closing a null handle does nothing.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        if (error) *error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    // Set before SetUp, so a server starting while another holds the write lock waits up to 5
    // seconds for it instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    std::string why;
    if (!SetUp(db, &why)) {
        if (error) *error = "cannot set up " + path + ": " + why;
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3* probe = nullptr;
    // Opened after SetUp, since a read-only connection cannot create the file. Healthy takes no
    // lock of its own, so SQLITE_OPEN_FULLMUTEX is what lets several threads probe at once.
    if (sqlite3_open_v2(path.c_str(), &probe, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        if (error) *error = "cannot open " + path + " a second time: " + (probe ? sqlite3_errmsg(probe) : "out of memory");
        sqlite3_close(probe);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(probe, 1000);
    return std::make_unique<SqliteStore>(db, probe);
}

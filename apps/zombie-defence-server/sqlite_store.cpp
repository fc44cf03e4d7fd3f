// The SQLite backend of the game server's store.
#include <sqlite3.h>

#include <mutex>

#include "apps/zombie-defence-server/server_store.h"

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS users ("
    " userid TEXT PRIMARY KEY, stage INTEGER NOT NULL DEFAULT 0, level INTEGER NOT NULL DEFAULT 0,"
    " gem INTEGER NOT NULL DEFAULT 0, devil INTEGER NOT NULL DEFAULT 0, u_date INTEGER NOT NULL DEFAULT 0,"
    " g_date INTEGER NOT NULL DEFAULT 0, first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS gifts ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, userid TEXT NOT NULL, gift TEXT NOT NULL,"
    " queued_at INTEGER NOT NULL, delivered_at INTEGER);"
    "CREATE INDEX IF NOT EXISTS gifts_waiting ON gifts (userid, id) WHERE delivered_at IS NULL;";

// Notes the user's visit; keeps their progress.
constexpr const char* kSeen =
    "INSERT INTO users (userid, first_seen, last_seen) VALUES (?1, ?2, ?2)"
    " ON CONFLICT (userid) DO UPDATE SET last_seen = excluded.last_seen";

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK; }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& text) {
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
    bool run() { return step() == SQLITE_DONE; }
    int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) const {
        const unsigned char* value = sqlite3_column_text(stmt_, column);
        return value ? reinterpret_cast<const char*>(value) : "";
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    bool ok_ = false;
};

class SqliteStore : public ServerStore {
public:
    SqliteStore(sqlite3* db, sqlite3* probe) : db_(db), probe_(probe) {}
    ~SqliteStore() override {
        sqlite3_close(probe_);
        sqlite3_close(db_);
    }

    std::optional<std::string> CheckTime(const std::string& userId, int64_t deviceTime, int64_t now) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!begin()) return std::nullopt;
        bool ok = Statement(db_, kSeen).bind(1, userId).bind(2, now).run() &&
                  Statement(db_, "UPDATE users SET g_date = ?2 WHERE userid = ?1").bind(1, userId).bind(2, deviceTime).run();
        std::string gift;
        if (ok) {
            Statement next(db_, "SELECT id, gift FROM gifts WHERE userid = ?1 AND delivered_at IS NULL ORDER BY id LIMIT 1");
            const int rc = next.bind(1, userId).step();
            ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
            if (rc == SQLITE_ROW) {
                gift = next.text(1);
                ok = Statement(db_, "UPDATE gifts SET delivered_at = ?2 WHERE id = ?1").bind(1, next.integer(0)).bind(2, now).run();
            }
        }
        if (!finish(ok)) return std::nullopt;
        return gift;
    }

    bool SaveProgress(const PlayerProgress& p, int64_t now) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!begin()) return false;
        const bool ok = Statement(db_, kSeen).bind(1, p.userId).bind(2, now).run() &&
                        Statement(db_,
                                  "UPDATE users SET stage = ?2, level = ?3, gem = ?4, devil = ?5, u_date = ?6"
                                  " WHERE userid = ?1")
                            .bind(1, p.userId).bind(2, p.stage).bind(3, p.level).bind(4, p.gem).bind(5, p.devil)
                            .bind(6, p.deviceTime).run();
        return finish(ok);
    }

    bool QueueGift(const std::string& userId, const std::string& gift, int64_t now) override {
        std::lock_guard<std::mutex> lock(mutex_);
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
        if (rc != SQLITE_DONE) return std::nullopt;
        return list;
    }

    // An open file outlives its name: a database removed, moved away or
    // replaced still reads, but its data would be lost, so that is checked too.
    bool Healthy() override {
        int moved = 1;
        if (sqlite3_file_control(probe_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved) return false;
        return Statement(probe_, "SELECT count(*) FROM sqlite_schema").step() == SQLITE_ROW;
    }

private:
    // IMMEDIATE: the write lock is taken at once, so two servers on one file wait, not fail mid-way.
    bool begin() { return sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK; }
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

}  // namespace

std::unique_ptr<ServerStore> OpenSqliteStore(const std::string& dataDir, std::string* error) {
    const std::string path = dataDir + "/server.db";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        if (error) *error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    char* message = nullptr;
    const std::string setup = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;") + kSchema;
    if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        if (error) *error = "cannot set up " + path + ": " + (message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3* probe = nullptr;
    if (sqlite3_open_v2(path.c_str(), &probe, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        if (error) *error = "cannot open " + path + " a second time: " + (probe ? sqlite3_errmsg(probe) : "out of memory");
        sqlite3_close(probe);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(probe, 1000);
    return std::make_unique<SqliteStore>(db, probe);
}

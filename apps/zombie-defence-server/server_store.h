#pragma once
// Where the game server keeps its players: their last uploaded progress and the
// gifts queued for them. One backend per storage engine (SQLite, PostgreSQL);
// every operation is one transaction and may be called from any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct PlayerProgress {
    std::string userId;
    int64_t stage = 0;
    int64_t level = 0;
    int64_t gem = 0;
    int64_t devil = 0;
    int64_t deviceTime = 0;  // the device clock of the upload
};

class ServerStore {
public:
    virtual ~ServerStore() = default;

    // Notes a time check by the user and hands out the oldest gift waiting for
    // them, marking it delivered in the same transaction: "" when none waits,
    // nothing when the store failed (then nothing was marked).
    virtual std::optional<std::string> CheckTime(const std::string& userId, int64_t deviceTime, int64_t now) = 0;
    // Keeps the user's latest progress. False when the store failed.
    virtual bool SaveProgress(const PlayerProgress& progress, int64_t now) = 0;
    // Queues a gift for the user's next time check. False when the store failed.
    virtual bool QueueGift(const std::string& userId, const std::string& gift, int64_t now) = 0;
    // Every user seen, by id, with the progress last uploaded (zeros before any).
    virtual std::optional<std::vector<PlayerProgress>> Users() = 0;
    // True when a cheap round trip to the store succeeds now. It never waits
    // behind the other operations, and gives up within a few seconds.
    virtual bool Healthy() = 0;
};

// The SQLite backend: one file "server.db" in dataDir, WAL, full synchronous
// commits. Nothing, with a reason in *error, when it cannot be opened.
std::unique_ptr<ServerStore> OpenSqliteStore(const std::string& dataDir, std::string* error);

// The PostgreSQL backend on a libpq connection string (keywords such as host,
// port, dbname, user; the password comes from PGPASSFILE or ~/.pgpass).
std::unique_ptr<ServerStore> OpenPostgresStore(const std::string& conninfo, std::string* error);
// True when the connection string carries a password (as keyword or in a URI).
bool ConninfoHasPassword(const std::string& conninfo);

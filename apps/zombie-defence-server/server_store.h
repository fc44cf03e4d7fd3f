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

// A gift handed out by a time check; an empty gift (id 0) when none waits.
struct GiftOffer {
    std::string gift;
    int64_t id = 0;
};

// How the gifts stand, for one user or for all.
struct GiftTally {
    int64_t queued = 0;
    int64_t owed = 0;           // handed to a game that acknowledges, not acknowledged yet
    int64_t acknowledged = 0;   // the game said it has them
    int64_t deliveredOnce = 0;  // handed to a game that acknowledges nothing (at most once)
};

class ServerStore {
public:
    virtual ~ServerStore() = default;

    // Notes a time check by the user and hands out the oldest gift waiting for
    // them; nothing when the store failed (then nothing changed).
    // Without ack (a game that acknowledges nothing) the gift is marked
    // delivered in the same transaction: a reply lost after it loses the gift.
    // With ack, the user's gift of that id that was handed out is marked
    // delivered first (0 or any other id marks nothing), and the gift handed
    // out stays owed: every time check offers it again, with the same id,
    // until it is acknowledged.
    virtual std::optional<GiftOffer> CheckTime(const std::string& userId, int64_t deviceTime, int64_t now,
                                               std::optional<int64_t> ack) = 0;
    // Keeps the user's latest progress, acknowledging the gift ack as a time
    // check does. False when the store failed (then nothing changed).
    virtual bool SaveProgress(const PlayerProgress& progress, int64_t now, std::optional<int64_t> ack) = 0;
    // Queues a gift for the user's next time check. False when the store failed.
    virtual bool QueueGift(const std::string& userId, const std::string& gift, int64_t now) = 0;
    // Every user seen, by id, with the progress last uploaded (zeros before any).
    virtual std::optional<std::vector<PlayerProgress>> Users() = 0;
    // The gifts of one user, or of every user for an empty id.
    virtual std::optional<GiftTally> Gifts(const std::string& userId) = 0;
    // True when a cheap round trip to the store succeeds now. It never waits
    // behind the other operations, and gives up within a few seconds.
    virtual bool Healthy() = 0;
};

// The SQLite backend: one file "server.db" in dataDir, WAL, full synchronous
// commits. A server.db of an earlier version gains what this one keeps. Nothing,
// with a reason in *error, when it cannot be opened.
std::unique_ptr<ServerStore> OpenSqliteStore(const std::string& dataDir, std::string* error);

// The PostgreSQL backend on a libpq connection string (keywords such as host,
// port, dbname, user; the password comes from PGPASSFILE or ~/.pgpass). Tables
// of an earlier version gain what this one keeps. Requests run side by side on
// up to `connections` connections, opened as they are needed; the health probe
// has one more of its own.
constexpr int kDefaultPostgresConnections = 8;
std::unique_ptr<ServerStore> OpenPostgresStore(const std::string& conninfo, std::string* error,
                                               int connections = kDefaultPostgresConnections);
// True when the connection string carries a password (as keyword or in a URI).
bool ConninfoHasPassword(const std::string& conninfo);

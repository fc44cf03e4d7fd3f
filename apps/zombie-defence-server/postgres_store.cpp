// The PostgreSQL backend of the game server's store, through libpq.
#include <libpq-fe.h>
#include <poll.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "apps/zombie-defence-server/server_store.h"

namespace {

// The columns as in the SQLite store. One transaction under a lock of its own,
// so servers starting together on one database set it up once; tables of an
// earlier version gain the columns they lack.
constexpr const char* kSchema =
    "SELECT pg_advisory_xact_lock(7231001);"
    "CREATE TABLE IF NOT EXISTS users ("
    " userid TEXT PRIMARY KEY, stage BIGINT NOT NULL DEFAULT 0, level BIGINT NOT NULL DEFAULT 0,"
    " gem BIGINT NOT NULL DEFAULT 0, devil BIGINT NOT NULL DEFAULT 0, u_date BIGINT NOT NULL DEFAULT 0,"
    " g_date BIGINT NOT NULL DEFAULT 0, first_seen BIGINT NOT NULL, last_seen BIGINT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS gifts ("
    " id BIGSERIAL PRIMARY KEY, userid TEXT NOT NULL, gift TEXT NOT NULL,"
    " queued_at BIGINT NOT NULL, delivered_at BIGINT);"
    "ALTER TABLE gifts ADD COLUMN IF NOT EXISTS offered_at BIGINT, ADD COLUMN IF NOT EXISTS acked_at BIGINT;"
    "CREATE INDEX IF NOT EXISTS gifts_waiting ON gifts (userid, id) WHERE delivered_at IS NULL;";

// A time check in one statement: $1 the user, $2 their device clock, $3 now,
// $4 the id of the gift they acknowledge (0: none). The user's row is written
// first (each step reads the one before), so that requests of one user queue
// behind each other and never deadlock on the gifts.
#define ZD_HAND_OUT_GIFT(MARK)                                                                      \
    "WITH seen AS ("                                                                                \
    " INSERT INTO users (userid, g_date, first_seen, last_seen) VALUES ($1, $2, $3, $3)"            \
    " ON CONFLICT (userid) DO UPDATE SET g_date = excluded.g_date, last_seen = excluded.last_seen"  \
    " RETURNING userid),"                                                                           \
    " acked AS ("                                                                                   \
    " UPDATE gifts SET delivered_at = $3, acked_at = $3 WHERE id = $4 AND userid = (SELECT userid FROM seen)" \
    " AND offered_at IS NOT NULL AND delivered_at IS NULL RETURNING id),"                           \
    " next AS ("                                                                                    \
    " SELECT id FROM gifts WHERE userid = $1 AND delivered_at IS NULL AND id NOT IN (SELECT id FROM acked)" \
    " ORDER BY id LIMIT 1 FOR UPDATE)"                                                              \
    " UPDATE gifts SET " MARK " FROM next WHERE gifts.id = next.id RETURNING gifts.id, gifts.gift"
// For a game that acknowledges: the gift stays owed.
constexpr const char* kOfferGift = ZD_HAND_OUT_GIFT("offered_at = coalesce(offered_at, $3)");
// For one that does not: delivered at once.
constexpr const char* kDeliverGift = ZD_HAND_OUT_GIFT("delivered_at = $3");
#undef ZD_HAND_OUT_GIFT
// An upload, the user's row first as in a time check: $1 to $6 the fields, $7
// now, $8 the gift acknowledged.
constexpr const char* kSaveProgress =
    "WITH seen AS ("
    " INSERT INTO users (userid, stage, level, gem, devil, u_date, first_seen, last_seen)"
    " VALUES ($1, $2, $3, $4, $5, $6, $7, $7) ON CONFLICT (userid) DO UPDATE SET"
    " stage = excluded.stage, level = excluded.level, gem = excluded.gem, devil = excluded.devil,"
    " u_date = excluded.u_date, last_seen = excluded.last_seen RETURNING userid)"
    " UPDATE gifts SET delivered_at = $7, acked_at = $7 WHERE id = $8"
    " AND userid = (SELECT userid FROM seen) AND offered_at IS NOT NULL AND delivered_at IS NULL";

// The players' statements are prepared on every connection as it opens: parsed
// and planned for each request, they cost the database more than running them.
struct Prepared {
    const char* name;
    const char* sql;
};
constexpr Prepared kOffer{"offer", kOfferGift}, kDeliver{"deliver", kDeliverGift}, kSave{"save", kSaveProgress};

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// How long a health probe waits for the lock, a connection or an answer.
constexpr int kProbeSeconds = 2;

void IgnoreNotice(void*, const char*) {}  // "already exists" and the like

// Readies a connection just opened (or opened again) for the store; false when it cannot be.
bool Ready(PGconn* db) {
    if (PQstatus(db) != CONNECTION_OK) return false;
    PQsetNoticeProcessor(db, IgnoreNotice, nullptr);
    for (const Prepared& p : {kOffer, kDeliver, kSave}) {
        const Result done(PQprepare(db, p.name, p.sql, 0, nullptr), &PQclear);
        if (PQresultStatus(done.get()) != PGRES_COMMAND_OK) return false;
    }
    return true;
}

// A connection that gives up connecting after kProbeSeconds, unless conninfo says otherwise.
PGconn* ConnectForProbe(const std::string& conninfo) {
    const std::string timeout = std::to_string(kProbeSeconds);
    const char* keys[] = {"connect_timeout", "dbname", nullptr};
    // Later keywords win, so a timeout in the connection string is kept.
    const char* values[] = {timeout.c_str(), conninfo.c_str(), nullptr};
    PGconn* db = PQconnectdbParams(keys, values, 1);
    PQsetNoticeProcessor(db, IgnoreNotice, nullptr);
    return db;
}

// "SELECT 1" answered within kProbeSeconds.
bool AnswersQuickly(PGconn* db) {
    if (PQstatus(db) != CONNECTION_OK || !PQsendQuery(db, "SELECT 1")) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kProbeSeconds);
    while (PQisBusy(db)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{PQsocket(db), POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0 || !PQconsumeInput(db)) return false;
    }
    bool answered = false;
    while (PGresult* r = PQgetResult(db)) {
        answered = answered || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
    }
    return answered;
}

// The store's connections: a request takes one for its statement, so requests
// of one server run side by side, as many as there are connections.
class ConnectionPool {
public:
    // A request waits this long for a connection before it fails (well within its 5 s).
    static constexpr auto kWait = std::chrono::seconds(3);

    ConnectionPool(PGconn* first, std::string conninfo, size_t size)
        : conninfo_(std::move(conninfo)), size_(size) {
        idle_.push_back(first);
    }
    ~ConnectionPool() {
        for (PGconn* db : idle_) PQfinish(db);
    }

    class Lease {
    public:
        Lease(ConnectionPool* pool, PGconn* db) : pool_(pool), db_(db) {}
        Lease(Lease&& other) noexcept : pool_(other.pool_), db_(std::exchange(other.db_, nullptr)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() {
            if (db_ != nullptr) pool_->give(db_);
        }
        PGconn* get() const { return db_; }
        explicit operator bool() const { return db_ != nullptr; }

    private:
        ConnectionPool* pool_;
        PGconn* db_;
    };

    // An idle connection, a new one while fewer than size_ are open, else the
    // first one given back; none when none comes in time or none can be opened.
    Lease take() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!wake_.wait_for(lock, kWait, [this] { return !idle_.empty() || open_ < size_; })) return {this, nullptr};
        if (!idle_.empty()) {
            PGconn* db = idle_.back();
            idle_.pop_back();
            return {this, db};
        }
        ++open_;
        lock.unlock();
        PGconn* db = PQconnectdb(conninfo_.c_str());
        if (!Ready(db)) {
            PQfinish(db);
            std::lock_guard<std::mutex> relock(mutex_);
            --open_;
            wake_.notify_one();
            return {this, nullptr};
        }
        return {this, db};
    }

private:
    void give(PGconn* db) {
        std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(db);
        wake_.notify_one();
    }

    const std::string conninfo_;
    const size_t size_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<PGconn*> idle_;
    size_t open_ = 1;
};

class PostgresStore : public ServerStore {
public:
    PostgresStore(PGconn* db, std::string conninfo, size_t connections)
        : pool_(db, conninfo, connections), conninfo_(std::move(conninfo)) {}
    ~PostgresStore() override { PQfinish(probe_); }

    std::optional<GiftOffer> CheckTime(const std::string& userId, int64_t deviceTime, int64_t now,
                                       std::optional<int64_t> ack) override {
        ConnectionPool::Lease db = pool_.take();
        if (!db) return std::nullopt;
        // FOR UPDATE: two servers on one database hand out one gift at a time.
        Result next = query(db, ack ? kOffer : kDeliver,
                            {userId, std::to_string(deviceTime), std::to_string(now), std::to_string(ack.value_or(0))});
        if (PQresultStatus(next.get()) != PGRES_TUPLES_OK) return std::nullopt;
        GiftOffer offer;
        if (PQntuples(next.get()) == 1) offer = {PQgetvalue(next.get(), 0, 1), std::stoll(PQgetvalue(next.get(), 0, 0))};
        return offer;
    }

    bool SaveProgress(const PlayerProgress& p, int64_t now, std::optional<int64_t> ack) override {
        ConnectionPool::Lease db = pool_.take();
        if (!db) return false;
        const Result saved =
            query(db, kSave,
                  {p.userId, std::to_string(p.stage), std::to_string(p.level), std::to_string(p.gem),
                   std::to_string(p.devil), std::to_string(p.deviceTime), std::to_string(now),
                   std::to_string(ack.value_or(0))});
        return PQresultStatus(saved.get()) == PGRES_COMMAND_OK;
    }

    bool QueueGift(const std::string& userId, const std::string& gift, int64_t now) override {
        ConnectionPool::Lease db = pool_.take();
        return db && run(db, "INSERT INTO gifts (userid, gift, queued_at) VALUES ($1, $2, $3)",
                   {userId, gift, std::to_string(now)});
    }

    std::optional<std::vector<PlayerProgress>> Users() override {
        ConnectionPool::Lease db = pool_.take();
        if (!db) return std::nullopt;
        Result rows = query(db, "SELECT userid, stage, level, gem, devil, u_date FROM users ORDER BY userid", {});
        if (PQresultStatus(rows.get()) != PGRES_TUPLES_OK) return std::nullopt;
        std::vector<PlayerProgress> list;
        auto number = [&](int row, int column) { return std::stoll(PQgetvalue(rows.get(), row, column)); };
        for (int i = 0; i < PQntuples(rows.get()); ++i) {
            list.push_back({PQgetvalue(rows.get(), i, 0), number(i, 1), number(i, 2), number(i, 3), number(i, 4),
                            number(i, 5)});
        }
        return list;
    }

    std::optional<GiftTally> Gifts(const std::string& userId) override {
        ConnectionPool::Lease db = pool_.take();
        if (!db) return std::nullopt;
        Result tally = query(db, "SELECT count(*), count(*) FILTER (WHERE offered_at IS NOT NULL AND delivered_at IS NULL),"
                             " count(*) FILTER (WHERE acked_at IS NOT NULL),"
                             " count(*) FILTER (WHERE delivered_at IS NOT NULL AND acked_at IS NULL)"
                             " FROM gifts WHERE $1 = '' OR userid = $1",
                             {userId});
        if (PQresultStatus(tally.get()) != PGRES_TUPLES_OK || PQntuples(tally.get()) != 1) return std::nullopt;
        auto number = [&](int column) { return std::stoll(PQgetvalue(tally.get(), 0, column)); };
        return GiftTally{number(0), number(1), number(2), number(3)};
    }

    bool Healthy() override {
        std::unique_lock<std::timed_mutex> lock(probeMutex_, std::chrono::seconds(kProbeSeconds));
        // A probe before this one still waits for the server: it does not answer.
        if (!lock.owns_lock()) return false;
        if (probe_ != nullptr && AnswersQuickly(probe_)) return true;
        // Never opened, dropped (a server restarted since answers only on a new
        // one), or left mid-query: a new connection, tried once.
        PQfinish(probe_);
        probe_ = ConnectForProbe(conninfo_);
        return AnswersQuickly(probe_);
    }

private:
    // Every value travels as a bound text parameter, never inside the SQL.
    static Result query(const ConnectionPool::Lease& db, const Prepared& statement,
                        const std::vector<std::string>& values) {
        const std::vector<const char*> params = Params(db, values);
        return Result(PQexecPrepared(db.get(), statement.name, static_cast<int>(params.size()), params.data(), nullptr,
                                     nullptr, 0),
                      &PQclear);
    }
    static Result query(const ConnectionPool::Lease& db, const char* sql, const std::vector<std::string>& values) {
        const std::vector<const char*> params = Params(db, values);
        return Result(PQexecParams(db.get(), sql, static_cast<int>(params.size()), nullptr, params.data(), nullptr,
                                   nullptr, 0),
                      &PQclear);
    }
    static std::vector<const char*> Params(const ConnectionPool::Lease& db, const std::vector<std::string>& values) {
        // A dropped connection is opened again once before the statement, and readied
        // again: its prepared statements went with it.
        if (PQstatus(db.get()) != CONNECTION_OK) {
            PQreset(db.get());
            Ready(db.get());
        }
        std::vector<const char*> params;
        for (const std::string& v : values) params.push_back(v.c_str());
        return params;
    }
    static bool run(const ConnectionPool::Lease& db, const char* sql, const std::vector<std::string>& values) {
        Result result = query(db, sql, values);
        return PQresultStatus(result.get()) == PGRES_COMMAND_OK;
    }

    ConnectionPool pool_;
    // The health probe's own connection, so that it never waits for the pool.
    const std::string conninfo_;
    std::timed_mutex probeMutex_;
    PGconn* probe_ = nullptr;
};

}  // namespace

bool ConninfoHasPassword(const std::string& conninfo) {
    // Only what the string itself sets is filled in, so a password from the environment does not
    // count. A string that cannot be parsed gives a null list, and the answer is false.
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), nullptr);
    bool found = false;
    for (PQconninfoOption* o = options; o != nullptr && o->keyword != nullptr; ++o) {
        if (std::string(o->keyword) == "password" && o->val != nullptr && o->val[0] != '\0') found = true;
    }
    PQconninfoFree(options);
    return found;
}

std::unique_ptr<ServerStore> OpenPostgresStore(const std::string& conninfo, std::string* error, int connections) {
    if (connections < 1) {
        if (error) *error = "a PostgreSQL store needs at least one connection";
        return nullptr;
    }
    PGconn* db = PQconnectdb(conninfo.c_str());
    if (PQstatus(db) != CONNECTION_OK) {
        if (error) *error = std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(db);
        PQfinish(db);
        return nullptr;
    }
    PQsetNoticeProcessor(db, IgnoreNotice, nullptr);
    Result setup(PQexec(db, kSchema), &PQclear);
    if (PQresultStatus(setup.get()) != PGRES_COMMAND_OK || !Ready(db)) {
        if (error) *error = std::string("cannot set up the PostgreSQL tables: ") + PQerrorMessage(db);
        PQfinish(db);
        return nullptr;
    }
    return std::make_unique<PostgresStore>(db, conninfo, static_cast<size_t>(connections));
}

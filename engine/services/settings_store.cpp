#include "engine/services/settings_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/services/context.h"
#include "engine/services/files.h"
#include "engine/services/log.h"

namespace eng {
namespace {

#ifdef __EMSCRIPTEN__
// A browser keeps the store as whole files, synced between frames: with a
// rollback journal the file is whole whenever no transaction is open, and the
// write-ahead log's shared memory does not exist there.
const char* kJournalMode = "PRAGMA journal_mode=DELETE";
const char* kJournalName = "delete";
#else
const char* kJournalMode = "PRAGMA journal_mode=WAL";
const char* kJournalName = "wal";
#endif
const char* kSchema = "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT)";
const char* kSelect = "SELECT value FROM settings WHERE key = ?1";
// DO UPDATE keeps the existing row and its rowid, whereas a REPLACE would delete and reinsert it
// and could push row numbers towards the limit in salvage().
const char* kUpsert =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

bool bindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so text need not outlive the call. Passing the
    // size keeps embedded zero bytes.
    return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// Runs one fixed statement; logs and answers false on failure.
bool exec(sqlite3* db, const char* sql, const std::string& path) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    logError("SettingsStore: \"%s\" failed on %s: %s", sql, path.c_str(), error ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    return false;
}

// Damage, as opposed to a file that is busy, missing or not permitted.
bool IsDamage(int rc) {
    // Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267
    // & 0xff gives 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// "ok" when the file passes SQLite's quick integrity check; else why not.
bool PassesQuickCheck(sqlite3* db, bool* damaged) {
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    bool ok = false;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check);
        const unsigned char* text = rc == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
        // A row with any other text reports a defect and counts as damage. When no row comes, only
        // a damage code does, so a busy file fails the check without being marked as damaged.
        ok = text != nullptr && std::string(reinterpret_cast<const char*>(text)) == "ok";
        *damaged = !ok && (rc == SQLITE_ROW || IsDamage(rc));
    } else {
        *damaged = IsDamage(rc);
    }
    sqlite3_finalize(check);
    return ok;
}

// SQLite keeps a file's last commits beside it until they are folded in.
const std::vector<std::string> kCompanions = {"-wal", "-shm", "-journal"};

// SQLite takes a file of no bytes for a new store, so an emptied one would
// quietly start the game again. Not while a log beside it still holds commits.
bool IsEmptyFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) != 0 || ec) return false;
    const std::string wal = path + "-wal";
    return !fs::exists(wal, ec) || fs::file_size(wal, ec) == 0;
}

// Byte 18 of the header is the version a writer must know (1 rollback journal,
// 2 WAL); with any other SQLite opens the file read-only. Only damage does that
// to a file this store wrote.
bool HeaderForbidsWriting(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char header[100];
    if (!in.read(header, sizeof header)) return false;
    const unsigned char version = static_cast<unsigned char>(header[18]);
    return version != 1 && version != 2;
}

SettingsStore::Trouble TroubleOf(sqlite3* db) {
    const int error = sqlite3_system_errno(db);
    if ((sqlite3_extended_errcode(db) & 0xff) == SQLITE_FULL || error == ENOSPC || error == EDQUOT)
        return SettingsStore::Trouble::NoSpace;
    return SettingsStore::Trouble::CannotWrite;
}

// One open file with the store's two statements.
struct Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
};

void Release(Connection* c) {
    sqlite3_finalize(c->select);
    sqlite3_finalize(c->upsert);
    sqlite3_close(c->db);
    *c = Connection{};
}

// Opens a store file and checks it; on failure logs, releases and answers a
// connection without a db, *damaged telling damage from a file only unreachable.
Connection Connect(const std::string& filePath, int busyTimeoutMs, bool* damaged) {
    Connection c;
    *damaged = false;
    if (IsEmptyFile(filePath)) {
        logError("SettingsStore: %s is empty (0 bytes): not a store", filePath.c_str());
        *damaged = true;
        return c;
    }
    int rc = sqlite3_open_v2(filePath.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        logError("SettingsStore: cannot open %s: %s", filePath.c_str(), c.db ? sqlite3_errmsg(c.db) : sqlite3_errstr(rc));
        Release(&c);
        return c;
    }
    sqlite3* db = c.db;
    sqlite3_busy_timeout(db, busyTimeoutMs);

    // The first statement reads the file header, so a file that is not a
    // database fails here.
    sqlite3_stmt* mode = nullptr;
    bool ok = sqlite3_prepare_v2(db, kJournalMode, -1, &mode, nullptr) == SQLITE_OK &&
              sqlite3_step(mode) == SQLITE_ROW;
    if (ok) {
        const unsigned char* text = sqlite3_column_text(mode, 0);
        std::string journal = text ? reinterpret_cast<const char*>(text) : "";
        if (journal != kJournalName) {
            log("SettingsStore: %s keeps journal mode \"%s\" (WAL unavailable)", filePath.c_str(), journal.c_str());
        }
    } else {
        logError("SettingsStore: %s is not a usable store: %s", filePath.c_str(), sqlite3_errmsg(db));
        *damaged = IsDamage(sqlite3_errcode(db));
    }
    sqlite3_finalize(mode);
    if (ok && sqlite3_db_readonly(db, "main") == 1 && HeaderForbidsWriting(filePath)) {
        logError("SettingsStore: %s has a header that lets it only be read", filePath.c_str());
        *damaged = true;
        ok = false;
    }
    if (ok && !PassesQuickCheck(db, damaged)) {
        log("SettingsStore: %s fails its integrity check: %s", filePath.c_str(), sqlite3_errmsg(db));
        ok = false;
    }

    ok = ok && exec(db, "PRAGMA synchronous=FULL", filePath) && exec(db, kSchema, filePath);
    if (ok && (sqlite3_prepare_v2(db, kSelect, -1, &c.select, nullptr) != SQLITE_OK ||
               sqlite3_prepare_v2(db, kUpsert, -1, &c.upsert, nullptr) != SQLITE_OK)) {
        log("SettingsStore: cannot prepare statements on %s: %s", filePath.c_str(), sqlite3_errmsg(db));
        ok = false;
    }
    if (!ok) Release(&c);
    return c;
}

}  // namespace

SettingsStore& SettingsStore::instance() { return Context::current().settings(); }

SettingsStore::~SettingsStore() { close(); }

void SettingsStore::setBusyTimeoutMs(int ms) {
    // Kept as well as applied, so that a later open() uses the same timeout.
    busyTimeoutMs_ = ms;
    if (db_) sqlite3_busy_timeout(db_, ms);
}

bool SettingsStore::open(const std::string& filePath) {
    close();
    syncs_ = 0;
    lastOpenFoundDamage_ = false;
    recovery_.reset();
    trouble_ = Trouble::None;

    if (!ensureFolderFor(filePath)) {
        logError("SettingsStore: cannot open %s", filePath.c_str());
        return false;
    }
    const Connection c = Connect(filePath, busyTimeoutMs_, &lastOpenFoundDamage_);
    if (c.db == nullptr) return false;
    db_ = c.db;
    select_ = c.select;
    upsert_ = c.upsert;
    path_ = filePath;
    if (sqlite3_db_readonly(db_, "main") == 1) {
        logError("SettingsStore: %s can only be read; nothing saved will land until it can be written",
                 filePath.c_str());
        trouble_ = Trouble::CannotWrite;
    }
    return true;
}

bool SettingsStore::openRecovering(const std::string& filePath) {
    if (open(filePath)) return true;
    // A busy or forbidden file may be perfectly good, so it stays where it is.
    if (!lastOpenFoundDamage_) return false;
    std::string aside;
    if (!moveAside(filePath, &aside)) return false;
    const std::map<std::string, std::string> salvaged = salvage(aside);
    // With the damaged file moved, this creates an empty one. It also clears recovery_, which is
    // why that is set at the end.
    if (!open(filePath)) return false;
    for (const auto& [key, value] : salvaged) setString(key, value);
    // open() has set batchDepth_ to 0, so this commits at once. If it fails, the values stay
    // buffered and getString() still answers them.
    if (!flush()) log("SettingsStore: the values salvaged from %s could not be stored", aside.c_str());
    log("SettingsStore: %s was damaged; moved to %s, %zu values salvaged into a fresh store", filePath.c_str(),
        aside.c_str(), salvaged.size());
    recovery_ = Recovery{aside, salvaged.size()};
    return true;
}

bool SettingsStore::moveAside(const std::string& filePath, std::string* aside) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A name nothing else holds, companions included: an earlier copy stays.
    const std::string name = unusedStampedName(filePath + ".damaged", kCompanions);
    // The main file goes first: if this fails, nothing has moved yet.
    fs::rename(filePath, name, ec);
    if (ec) {
        log("SettingsStore: cannot move the damaged %s aside: %s", filePath.c_str(), ec.message().c_str());
        return false;
    }
    for (const std::string& suffix : kCompanions) {
        // SQLite looks for the log under the database name plus the suffix, so the companions take
        // the new name too. salvage() can then read commits that exist only in the log.
        if (fs::exists(filePath + suffix, ec)) fs::rename(filePath + suffix, name + suffix, ec);
    }
    *aside = name;
    return true;
}

std::map<std::string, std::string> SettingsStore::salvage(const std::string& damagedPath) {
    std::map<std::string, std::string> values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(damagedPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return values;
    }
    // Row by row through the table alone, so one damaged page costs only the
    // rows on it; keys are few, so their row numbers are small.
    sqlite3_int64 last = 4096;
    sqlite3_stmt* stmt = nullptr;
    // On an empty table max() answers NULL, which is not an integer, so last stays 4096, as it
    // does when the query fails.
    if (sqlite3_prepare_v2(db, "SELECT max(rowid) FROM settings", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_INTEGER) {
        // Capped at 1 << 20, or 1048576, so that a huge row number in a damaged file cannot make
        // the loop below run almost without end.
        last = std::min<sqlite3_int64>(sqlite3_column_int64(stmt, 0), 1 << 20);
    }
    sqlite3_finalize(stmt);
    stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings WHERE rowid = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
        for (sqlite3_int64 row = 1; row <= last; ++row) {
            sqlite3_bind_int64(stmt, 1, row);
            // An unused row number ends in SQLITE_DONE and an unreadable row in an error; both are
            // passed over and the loop goes on.
            if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_TEXT) {
                const void* key = sqlite3_column_text(stmt, 0);
                const std::string keyText(static_cast<const char*>(key), static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
                const void* value = sqlite3_column_text(stmt, 1);
                const int size = sqlite3_column_bytes(stmt, 1);
                // A NULL value comes as a null pointer with size 0 and becomes an empty string. If
                // a key turns up twice, the higher row number wins.
                values[keyText].assign(value ? static_cast<const char*>(value) : "", static_cast<size_t>(size));
            }
            // Needed after errors as well, because a stepped statement takes no new binding until
            // it is reset.
            sqlite3_reset(stmt);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return values;
}

bool SettingsStore::copyTo(const std::string& filePath) {
    std::error_code ec;
    // The existence test comes before the commit, so a refused target writes nothing.
    // commitPending() is used instead of flush() because flush() would hold values back inside a
    // batch.
    if (!db_ || std::filesystem::exists(filePath, ec) || !commitPending()) {
        log("SettingsStore: cannot copy the store to %s", filePath.c_str());
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    // VACUUM cannot run inside a transaction; commitPending() has left none open.
    bool ok = sqlite3_prepare_v2(db_, "VACUUM INTO ?1", -1, &stmt, nullptr) == SQLITE_OK &&
              bindText(stmt, 1, filePath) && sqlite3_step(stmt) == SQLITE_DONE;
    if (!ok) log("SettingsStore: cannot copy the store to %s: %s", filePath.c_str(), sqlite3_errmsg(db_));
    sqlite3_finalize(stmt);
    return ok;
}

void SettingsStore::finalizeStatements() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    select_ = nullptr;
    upsert_ = nullptr;
}

void SettingsStore::close() {
    batchDepth_ = 0;
    // The last commit tells no one: it may run as the program ends, past its listener.
    std::function<void(Trouble)> listener;
    listener.swap(troubleListener_);
    const bool committed = pending_.empty() || commitPending();
    troubleListener_.swap(listener);
    if (!committed) {
        // These values belong to this file: they must not leak into the next one.
        logError("SettingsStore: %zu unsaved values dropped on close of %s", pending_.size(), path_.c_str());
        pending_.clear();
    }
    if (!db_) return;
    finalizeStatements();
    sqlite3_close(db_);
    db_ = nullptr;
    path_.clear();
}

bool SettingsStore::readStored(const std::string& key, std::string* value) const {
    if (!db_) return false;
    bool found = false;
    if (bindText(select_, 1, key)) {
        int rc = sqlite3_step(select_);
        if (rc == SQLITE_ROW) {
            const void* text = sqlite3_column_text(select_, 0);
            int size = sqlite3_column_bytes(select_, 0);
            if (value) value->assign(text ? static_cast<const char*>(text) : "", static_cast<size_t>(size));
            found = true;
        } else if (rc != SQLITE_DONE) {
            // An absent key gives SQLITE_DONE and no log line. A read error is logged, yet the
            // caller also sees it as a missing key.
            log("SettingsStore: cannot read \"%s\" from %s: %s", key.c_str(), path_.c_str(), sqlite3_errmsg(db_));
        }
    }
    // Done on every outcome, since a statement left on a row keeps its read transaction open and
    // refuses the next key.
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
    return found;
}

std::string SettingsStore::getString(const std::string& key, const std::string& defaultValue) const {
    auto it = pending_.find(key);
    if (it != pending_.end()) return it->second;
    std::string value;
    // A stored empty string counts as found and wins over defaultValue.
    return readStored(key, &value) ? value : defaultValue;
}

bool SettingsStore::hasKey(const std::string& key) const {
    return pending_.count(key) > 0 || readStored(key, nullptr);
}

void SettingsStore::setString(const std::string& key, const std::string& value) { pending_[key] = value; }

bool SettingsStore::flush() {
    if (batchDepth_ > 0) return true;
    return commitPending();
}

void SettingsStore::beginBatch() { ++batchDepth_; }

bool SettingsStore::commitBatch() {
    if (batchDepth_ == 0) {
        log("SettingsStore: commitBatch without beginBatch");
        return flush();
    }
    // After two beginBatch() calls, the first commitBatch() lowers the depth from 2 to 1 and
    // writes nothing; the second reaches 0 and commits.
    if (--batchDepth_ > 0) return true;
    return commitPending();
}

bool SettingsStore::commitPending() {
    if (pending_.empty()) return true;
    if (!db_) {
        logError("SettingsStore: no store open; %zu values stay unsaved", pending_.size());
        noteTrouble(Trouble::CannotWrite);
        return false;
    }
    reopenIfWritable();
    Trouble why = Trouble::None;
    bool ok = exec(db_, "BEGIN IMMEDIATE", path_);
    if (!ok) why = TroubleOf(db_);
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        const std::string& key = it->first;
        const std::string& value = it->second;
        ok = bindText(upsert_, 1, key) && bindText(upsert_, 2, value) && sqlite3_step(upsert_) == SQLITE_DONE;
        if (!ok) {
            why = TroubleOf(db_);
            logError("SettingsStore: cannot write \"%s\" to %s: %s", key.c_str(), path_.c_str(), sqlite3_errmsg(db_));
        }
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
    }
    if (ok && !(ok = exec(db_, "COMMIT", path_))) why = TroubleOf(db_);
    if (!ok) {
        // A failed COMMIT can leave the transaction open; nothing of it may land.
        if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK", path_);
        logError("SettingsStore: commit of %zu values failed; they stay buffered for the next flush", pending_.size());
        noteTrouble(why);
        return false;
    }
    pending_.clear();
    ++syncs_;
    noteTrouble(Trouble::None);
    return true;
}

void SettingsStore::noteTrouble(Trouble trouble) {
    if (trouble == trouble_) return;
    trouble_ = trouble;
    if (troubleListener_) troubleListener_(trouble);
}

// A connection to a file that could only be read stays read-only; once the file
// can be written (remounted, its mode changed) a new one takes the saves.
void SettingsStore::reopenIfWritable() {
    if (sqlite3_db_readonly(db_, "main") != 1 || ::access(path_.c_str(), W_OK) != 0) return;
    bool damaged = false;
    Connection fresh = Connect(path_, busyTimeoutMs_, &damaged);
    if (fresh.db == nullptr) return;
    if (sqlite3_db_readonly(fresh.db, "main") == 1) {
        Release(&fresh);
        return;
    }
    finalizeStatements();
    sqlite3_close(db_);
    db_ = fresh.db;
    select_ = fresh.select;
    upsert_ = fresh.upsert;
    log("SettingsStore: %s can be written again", path_.c_str());
}

}  // namespace eng

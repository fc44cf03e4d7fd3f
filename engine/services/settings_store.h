#pragma once
// Stored settings: string values by key in one SQLite file (WAL, synchronous FULL).
// setString() buffers; flush() makes every buffered value durable in one
// transaction before it returns. Between beginBatch() and commitBatch() flushes are
// deferred so a whole batch lands in one commit: after a crash every key is
// either all old or all new.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class SettingsStore {
public:
    static SettingsStore& instance();

    // Opens (creating the file and its folder if needed); closes any store already
    // open. A file that cannot be opened, is not a store (an empty file, one whose
    // header only lets it be read, included) or fails its integrity check logs and
    // answers false, and is left as it was. A store the system lets us only read
    // opens, with trouble() CannotWrite.
    bool open(const std::string& filePath);

    // What openRecovering did with a damaged file.
    struct Recovery {
        std::string damagedCopy;  // where the damaged file now is
        size_t salvaged = 0;      // values read out of it into the fresh store
    };
    // Like open(), but a file that is damaged (not a store, or failing its
    // integrity check) is moved aside under a name of its own with the time
    // (never over an earlier copy), every value that can still be read out of it
    // is copied into a fresh store at filePath, and recovery() says so until the
    // next open. False only when no store can be opened at all.
    bool openRecovering(const std::string& filePath);
    const std::optional<Recovery>& recovery() const { return recovery_; }

    // Writes a consistent copy of the open store to a new file (false, logged,
    // when it cannot, or when the file exists).
    bool copyTo(const std::string& filePath);
    // Commits what is still buffered, then closes.
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }

    // Buffered values win over stored ones. Missing key answers defaultValue.
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    bool hasKey(const std::string& key) const;
    void setString(const std::string& key, const std::string& value);

    // False (logged) when the commit failed; the values stay buffered so a later
    // flush retries them. Inside a batch it only answers true.
    bool flush();
    void beginBatch();
    // The outermost commitBatch commits everything buffered in one transaction.
    bool commitBatch();
    bool inBatch() const { return batchDepth_ > 0; }

    // Durable commits made since open (one disk sync each).
    uint64_t syncCount() const { return syncs_; }
    size_t pendingCount() const { return pending_.size(); }

    // How long a commit waits for another writer of the same file (5 s by default).
    void setBusyTimeoutMs(int ms);

    // Why commits do not land: the disk is full, or the file cannot be written
    // (read-only, not permitted, held by another program, a write refused).
    enum class Trouble { None, NoSpace, CannotWrite };
    // As the last commit that was tried left it; from open() for a store that
    // can only be read. A failed commit rolls back whole: what is stored stays.
    Trouble trouble() const { return trouble_; }
    // Called each time a commit changes trouble(): the first failure, and the
    // first commit that lands after failures. Kept across opens.
    void setTroubleListener(std::function<void(Trouble)> listener) { troubleListener_ = std::move(listener); }

    ~SettingsStore();

private:
    friend class Context;
    SettingsStore() = default;
    bool commitPending();
    void noteTrouble(Trouble trouble);
    void reopenIfWritable();
    // The damage-recovery steps of openRecovering.
    bool moveAside(const std::string& filePath, std::string* aside);
    static std::map<std::string, std::string> salvage(const std::string& damagedPath);
    bool readStored(const std::string& key, std::string* value) const;
    void finalizeStatements();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    int busyTimeoutMs_ = 5000;
    std::string path_;
    std::map<std::string, std::string> pending_;
    int batchDepth_ = 0;
    bool lastOpenFoundDamage_ = false;
    std::optional<Recovery> recovery_;
    uint64_t syncs_ = 0;
    Trouble trouble_ = Trouble::None;
    std::function<void(Trouble)> troubleListener_;
};

}  // namespace eng

#pragma once
// Stored settings: string values by key in one SQLite file (WAL, synchronous FULL).
// setString() buffers; flush() makes every buffered value durable in one
// transaction before it returns. Between beginBatch() and commitBatch() flushes are
// deferred so a whole batch lands in one commit: after a crash every key is
// either all old or all new.
#include <cstdint>
#include <map>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class SettingsStore {
public:
    static SettingsStore& instance();

    // Opens (creating the file and its folder if needed); closes any store already
    // open. A file that cannot be opened or is not a store logs and answers false.
    bool open(const std::string& filePath);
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

    ~SettingsStore();

private:
    SettingsStore() = default;
    bool commitPending();
    bool readStored(const std::string& key, std::string* value) const;
    void finalizeStatements();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    int busyTimeoutMs_ = 5000;
    std::string path_;
    std::map<std::string, std::string> pending_;
    int batchDepth_ = 0;
    uint64_t syncs_ = 0;
};

}  // namespace eng

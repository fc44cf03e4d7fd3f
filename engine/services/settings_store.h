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

namespace eng {

class SettingsStore {
public:
    static SettingsStore& instance();

    // Opens (creating if needed) the store file; closes any store already open.
    bool open(const std::string& filePath);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }

    // Buffered values win over stored ones. Missing key answers defaultValue.
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    bool hasKey(const std::string& key) const;
    void setString(const std::string& key, const std::string& value);

    bool flush();
    void beginBatch();
    bool commitBatch();
    bool inBatch() const { return batchDepth_ > 0; }

    // Durable commits made since open (one disk sync each).
    uint64_t syncCount() const { return syncs_; }

    ~SettingsStore();

private:
    SettingsStore() = default;
    sqlite3* db_ = nullptr;
    std::string path_;
    std::map<std::string, std::string> pending_;
    int batchDepth_ = 0;
    uint64_t syncs_ = 0;
};

}  // namespace eng

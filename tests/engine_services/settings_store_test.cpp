/*
 * Checks that the settings store keeps what it has saved through reopened files, failed commits,
 * full and read-only disks, damaged files and killed processes. Values that are set go to a buffer
 * that reads see at once; flush commits it, or defers to the outermost commitBatch, and a refused
 * commit leaves it for the next flush. The store is a singleton, so tests open it on a file in
 * their own folder and close it before that folder goes. Helpers read the file as raw bytes or
 * through a second SQLite connection, so that what is on disk is judged apart from what the store
 * reports.
 */
#include "engine/services/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/context.h"
#include "tests/engine_services/log_capture.h"
#include "tests/engine_services/refusing_disk.h"
#include "tests/engine_services/temp_dir.h"

namespace {

using eng::SettingsStore;

class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store().open(file)); }

    static SettingsStore& store() { return SettingsStore::instance(); }
    void reopen() {
        // Closing first makes the next reads come from the file and not from values the store
        // still holds in memory.
        store().close();
        ASSERT_TRUE(store().open(file));
    }

    zdtest::TempDir dir;
    // Built from dir, so it has to be declared after it: members are initialized in the order of
    // their declaration.
    std::string file = dir.path("settings.db");
    eng::Context engine_;  // goes first: the store closes before its folder does
};

TEST_F(SettingsStoreTest, ReopenKeepsFlushedValues) {
    store().setString("H_D", "first");
    store().setString("M_D", "second");
    ASSERT_TRUE(store().flush());
    store().setString("H_D", "replaced");
    ASSERT_TRUE(store().flush());
    reopen();
    EXPECT_EQ(store().getString("H_D"), "replaced");
    EXPECT_EQ(store().getString("M_D"), "second");
    EXPECT_EQ(store().getString("never", "fallback"), "fallback");
    EXPECT_FALSE(store().hasKey("never"));
}

TEST_F(SettingsStoreTest, KeysAndValuesRoundTripByteForByte) {
    // The first rows would change the statement if keys and values were pasted into SQL text. The
    // zero bytes need explicit lengths, 7 and 4, and must end neither the key nor the value. The
    // value of 200000 bytes is far larger than one database page.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"it's", "a 'quoted' value"},
        {"\"k\"); DROP TABLE settings; --", "x'); DELETE FROM settings; --"},
        {"키", "좀비 디펜스"},
        {"emoji 🧟", "🪄✨"},
        {"", "empty key"},
        {"empty value", ""},
        {"lines", "one\ntwo\r\nthree\t"},
        {std::string("nul\0key", 7), std::string("a\0b\0", 4)},
        {"long", std::string(200000, 'z')},
    };
    for (const auto& [key, value] : cases) store().setString(key, value);
    ASSERT_TRUE(store().flush());
    reopen();
    for (const auto& [key, value] : cases) {
        EXPECT_TRUE(store().hasKey(key)) << key;
        // An absent key would answer "missing", which keeps it apart from the row whose stored
        // value is empty.
        EXPECT_EQ(store().getString(key, "missing"), value) << key;
    }
}

TEST_F(SettingsStoreTest, BufferedValuesWinUntilFlushedAndCloseCommitsThem) {
    store().setString("S_D", "old");
    ASSERT_TRUE(store().flush());
    store().setString("S_D", "new");
    store().setString("A_D", "buffered");
    // S_D now has two values, the old one in the file and the new one in the buffer, and reads
    // must prefer the buffer. Overwriting a stored key counts as pending just like adding a new
    // one, hence 2.
    EXPECT_EQ(store().getString("S_D"), "new");
    EXPECT_TRUE(store().hasKey("A_D"));
    EXPECT_EQ(store().pendingCount(), 2u);
    reopen();  // close commits what was still buffered
    EXPECT_EQ(store().getString("S_D"), "new");
    EXPECT_EQ(store().getString("A_D"), "buffered");
}

TEST_F(SettingsStoreTest, OneSyncPerFlushAndOnePerBatch) {
    store().setString("a", "1");
    ASSERT_TRUE(store().flush());
    EXPECT_EQ(store().syncCount(), 1u);
    ASSERT_TRUE(store().flush());  // nothing buffered: nothing to commit
    EXPECT_EQ(store().syncCount(), 1u);

    store().beginBatch();
    for (int i = 0; i < 11; ++i) {
        store().setString("k" + std::to_string(i), "v");
        ASSERT_TRUE(store().flush());
    }
    store().beginBatch();  // nested: only the outermost commit counts
    store().setString("inner", "v");
    // The inner commit succeeds but only ends its own level. All twelve values, k0 to k10 and
    // inner, wait for the outer commit, which writes them with a single sync and takes the count
    // from 1 to 2.
    ASSERT_TRUE(store().commitBatch());
    EXPECT_TRUE(store().inBatch());
    EXPECT_EQ(store().syncCount(), 1u);
    ASSERT_TRUE(store().commitBatch());
    EXPECT_FALSE(store().inBatch());
    EXPECT_EQ(store().syncCount(), 2u);
    EXPECT_EQ(store().pendingCount(), 0u);
}

// Another writer holds the file: the commit fails, nothing is lost, and a
// later flush lands the same values.
TEST_F(SettingsStoreTest, FailedCommitKeepsValuesForTheNextFlush) {
    zdtest::LogCapture log;
    // Keeps the wait for the lock short, as the other connection holds it until the test lets go.
    store().setBusyTimeoutMs(20);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without changing the file, so the store
    // cannot commit until the rollback.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    store().setString("T_D", "stats");
    EXPECT_FALSE(store().flush());
    EXPECT_TRUE(log.contains("stay buffered"));
    EXPECT_EQ(store().getString("T_D"), "stats");
    EXPECT_EQ(store().syncCount(), 0u);

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_TRUE(store().flush());
    EXPECT_EQ(store().syncCount(), 1u);
    reopen();
    EXPECT_EQ(store().getString("T_D"), "stats");
}

TEST(SettingsStoreOpen, CreatesMissingFolders) {
    zdtest::TempDir dir;
    std::string file = dir.path("a/b/c/settings.db");
    SettingsStore& store = SettingsStore::instance();
    ASSERT_TRUE(store.open(file));
    store.setString("k", "v");
    EXPECT_TRUE(store.flush());
    store.close();
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(SettingsStoreOpen, UnusableFilesAreReportedNotFatal) {
    zdtest::TempDir dir;
    std::ofstream(dir.path("garbage.db")) << std::string(4096, 'x') << "this is not a database";
    std::filesystem::create_directories(dir.path("folder.db"));
    for (const std::string name : {"garbage.db", "folder.db"}) {
        zdtest::LogCapture log;
        SettingsStore& store = SettingsStore::instance();
        std::string file = dir.path(name);
        EXPECT_FALSE(store.open(file)) << name;
        EXPECT_FALSE(store.isOpen());
        EXPECT_TRUE(log.contains(file)) << name;
        EXPECT_EQ(store.getString("k", "default"), "default");
        store.setString("k", "v");
        EXPECT_FALSE(store.flush());
        EXPECT_TRUE(log.contains("no store open"));
        EXPECT_EQ(store.getString("k"), "v");  // still buffered
        // The value set with no file open lives in the buffer only. It has to be gone after this,
        // since the second pass over the loop expects "default" for the same key.
        store.close();
    }
    std::string bytes;
    std::ifstream in(dir.path("garbage.db"));
    // The file has no newline, so getline takes all of it; 22 is the length of the sentence after
    // the 4096 filler bytes.
    std::getline(in, bytes);
    EXPECT_EQ(bytes.size(), 4096u + 22u);  // the bad file is left as it was
}

// Reads a whole file as bytes.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> DamagedCopies(const std::string& folder) {
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Counts only the database copies and leaves out companions named with SQLite's -wal and
        // -shm. The result is sorted because directory order is unspecified.
        if (name.rfind("settings.db.damaged-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos) {
            copies.push_back(entry.path().string());
        }
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

// Eleven values of a few hundred bytes each, and one larger than a page.
std::map<std::string, std::string> FilledStore(const std::string& file) {
    std::map<std::string, std::string> values;
    SettingsStore& store = SettingsStore::instance();
    EXPECT_TRUE(store.open(file));
    const std::vector<std::string> keys = {"H_D", "C_D", "M_D", "A_D", "S_D", "Q_D",
                                           "T_D", "R_D", "I_D", "SH_D", "G_D"};
    for (size_t i = 0; i < keys.size(); ++i) {
        // Each value starts with its key and repeats a letter of its own, so it can be searched
        // for in the raw file without mistaking one for another. Filler runs from 300 bytes for
        // H_D to 700 for G_D; Q_D, with 9000, is too large for a 4096 byte page and spills into
        // overflow pages.
        values[keys[i]] = keys[i] + ":" + std::string(keys[i] == "Q_D" ? 9000 : 300 + 40 * i, static_cast<char>('a' + i));
        store.setString(keys[i], values[keys[i]]);
    }
    EXPECT_TRUE(store.flush());
    store.close();
    return values;
}

// A damaged file: moved aside (its bytes untouched), every value still readable
// salvaged into a fresh store, reported until the next open.
TEST(SettingsStoreRecovery, ADamagedFileIsMovedAsideAndWhatCanBeReadIsSalvaged) {
    struct Case {
        const char* name;
        // Damages the file; answers the keys whose values must survive.
        std::function<std::set<std::string>(const std::string& file, const std::map<std::string, std::string>&)> damage;
    };
    const Case cases[] = {
        {"random bytes",
         [](const std::string& file, const std::map<std::string, std::string>&) {
             std::mt19937 random(7);
             std::string bytes(8192, '\0');
             for (char& c : bytes) c = static_cast<char>(random());
             WriteBytes(file, bytes);
             return std::set<std::string>{};
         }},
        {"cut in half",
         [](const std::string& file, const std::map<std::string, std::string>& values) {
             const std::string bytes = FileBytes(file);
             const std::string half = bytes.substr(0, bytes.size() / 2);
             WriteBytes(file, half);
             std::set<std::string> kept;
             for (const auto& [key, value] : values) {
                 // Only a value whose bytes lie whole in the first half has to survive. Q_D cannot
                 // be found this way, as SQLite puts page pointers between the parts of a value
                 // that spills over. It may still be salvaged, so the salvaged count is checked as
                 // a minimum.
                 if (half.find(value) != std::string::npos) kept.insert(key);
             }
             return kept;
         }},
        {"one record's page",
         [](const std::string& file, const std::map<std::string, std::string>& values) {
             std::string bytes = FileBytes(file);
             const size_t at = bytes.find(values.at("T_D"));
             // Rounds the offset down to the start of its page: 9000 / 4096 is 2, so page would be
             // 8192. The first 8 bytes, the header of a leaf page, are kept, so the page still
             // claims records while the cell pointers and contents behind it are overwritten.
             const size_t page = at / 4096 * 4096;
             for (size_t i = page + 8; i < page + 4096 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
             WriteBytes(file, bytes);
             // Searched after the overwrite, so records that shared the page with T_D drop out of
             // the set too.
             std::set<std::string> kept;
             for (const auto& [key, value] : values) {
                 const size_t where = bytes.find(value);
                 if (where != std::string::npos) kept.insert(key);
             }
             EXPECT_EQ(kept.count("T_D"), 0u);
             EXPECT_GE(kept.size(), 5u) << "the other pages still hold most records";
             return kept;
         }},
        // SQLite would take these two for a new, empty store.
        {"emptied",
         [](const std::string& file, const std::map<std::string, std::string>&) {
             WriteBytes(file, "");
             return std::set<std::string>{};
         }},
        {"zeros",
         [](const std::string& file, const std::map<std::string, std::string>&) {
             WriteBytes(file, std::string(FileBytes(file).size(), '\0'));
             return std::set<std::string>{};
         }},
        // SQLite would open it read-only, and every save would fail.
        {"a header that only lets it be read",
         [](const std::string& file, const std::map<std::string, std::string>& values) {
             std::string bytes = FileBytes(file);
             // Byte 18 of the SQLite header is the write version of the file format, where a value
             // above 2 makes the file read-only. The records are unharmed, so every key must
             // survive.
             bytes[18] = 0x7F;
             WriteBytes(file, bytes);
             std::set<std::string> kept;
             for (const auto& entry : values) kept.insert(entry.first);
             return kept;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zdtest::TempDir dir;
        const std::string file = dir.path("settings.db");
        const std::map<std::string, std::string> values = FilledStore(file);
        const std::set<std::string> kept = c.damage(file, values);
        const std::string damagedBytes = FileBytes(file);
        SettingsStore& store = SettingsStore::instance();
        EXPECT_FALSE(store.open(file)) << "a plain open leaves a damaged file alone";
        EXPECT_EQ(FileBytes(file), damagedBytes);

        ASSERT_TRUE(store.openRecovering(file));
        ASSERT_TRUE(store.recovery().has_value());
        const std::vector<std::string> copies = DamagedCopies(dir.path());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(store.recovery()->damagedCopy, copies[0]);
        EXPECT_EQ(FileBytes(copies[0]), damagedBytes);
        EXPECT_GE(store.recovery()->salvaged, kept.size());
        for (const auto& [key, value] : values) {
            if (kept.count(key) != 0) {
                EXPECT_EQ(store.getString(key), value) << key;
            }
        }
        store.setString("after", "works");
        EXPECT_TRUE(store.flush());
        store.close();
        // The file is healthy by now, so this open has nothing to report and must not repeat the
        // earlier result.
        ASSERT_TRUE(store.openRecovering(file));
        EXPECT_FALSE(store.recovery().has_value()) << "told once";
        EXPECT_EQ(store.getString("after"), "works");
        store.close();
    }
}

TEST(SettingsStoreRecovery, ASecondDamageNeverOverwritesAnEarlierCopy) {
    zdtest::TempDir dir;
    const std::string file = dir.path("settings.db");
    SettingsStore& store = SettingsStore::instance();
    for (int round = 0; round < 3; ++round) {
        // Each round overwrites the fresh store left by the last one. The first 15 bytes, "damage
        // number " plus one digit, tell the copies apart. The rounds follow so closely that a copy
        // named by a clock in whole seconds alone could repeat a name.
        WriteBytes(file, "damage number " + std::to_string(round) + std::string(5000, 'x'));
        ASSERT_TRUE(store.openRecovering(file));
        store.close();
    }
    const std::vector<std::string> copies = DamagedCopies(dir.path());
    ASSERT_EQ(copies.size(), 3u);
    std::set<std::string> contents;
    for (const std::string& copy : copies) contents.insert(FileBytes(copy).substr(0, 15));
    EXPECT_EQ(contents, (std::set<std::string>{"damage number 0", "damage number 1", "damage number 2"}));
}

const std::vector<std::string> kKeys = {"H_D", "C_D", "M_D", "A_D", "S_D", "Q_D",
                                        "T_D", "R_D", "I_D", "SH_D", "G_D"};

// The listener of the store singleton for one test, taken away with it.
class TroubleLog {
public:
    TroubleLog() {
        // The listener points at this object, so the destructor removes it. Only what is told
        // after construction is recorded, not a trouble the store already had.
        SettingsStore::instance().setTroubleListener([this](SettingsStore::Trouble t) { told.push_back(t); });
    }
    ~TroubleLog() { SettingsStore::instance().setTroubleListener(nullptr); }
    std::vector<SettingsStore::Trouble> told;
};

// A value as a second reader of the file finds it, beside the store.
std::string ReadBeside(const std::string& file, const std::string& key) {
    sqlite3* db = nullptr;
    // Tells three outcomes apart: the stored value, "(missing)" when the query finds no row, and
    // "(unreadable)" when opening, preparing, binding or stepping fails. Both cleanup calls accept
    // null, so an early failure needs no branch of its own. The key is bound with length -1, which
    // ends it at a zero byte, so this suits plain text keys.
    std::string value = "(unreadable)";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if (rc == SQLITE_DONE) value = "(missing)";
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

// Eleven values stored, then a save of new ones while the disk refuses (tried
// twice): what was stored stays whole, the new values stay buffered, the
// trouble is told once; then the disk takes writes again and the next flush
// lands them, told once more.
void CheckARefusedSave(const std::string& file, const std::function<void()>& refuse, const std::function<void()>& allow,
                       SettingsStore::Trouble expected) {
    using Trouble = SettingsStore::Trouble;
    SettingsStore& store = SettingsStore::instance();
    ASSERT_TRUE(store.open(file));
    TroubleLog log;
    const auto value = [](const std::string& key, int save) {
        // About 3000 bytes per key make a save of some 33 KB, which spans several pages. The
        // filler is 'b' for save 1 and 'c' for save 2, so a mix of the two would show.
        return key + " save " + std::to_string(save) + std::string(3000, static_cast<char>('a' + save));
    };
    for (const std::string& key : kKeys) store.setString(key, value(key, 1));
    ASSERT_TRUE(store.flush());

    refuse();
    // The batch turns eleven new values into one commit, and a refusal anywhere in it must leave
    // all the stored ones at save 1. The check below reads them through another connection, since
    // getString answers from the buffer.
    store.beginBatch();
    for (const std::string& key : kKeys) store.setString(key, value(key, 2));
    EXPECT_FALSE(store.commitBatch());
    EXPECT_FALSE(store.flush()) << "the retry is refused too";
    EXPECT_EQ(store.trouble(), expected);
    EXPECT_EQ(log.told, std::vector<Trouble>{expected}) << "told once";
    EXPECT_EQ(store.pendingCount(), kKeys.size());
    EXPECT_EQ(store.getString("Q_D"), value("Q_D", 2)) << "the game goes on with what it has";
    for (const std::string& key : kKeys) EXPECT_EQ(ReadBeside(file, key), value(key, 1)) << key;

    allow();
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.trouble(), Trouble::None);
    EXPECT_EQ(log.told, (std::vector<Trouble>{expected, Trouble::None}));
    EXPECT_EQ(store.pendingCount(), 0u);
    store.close();
    ASSERT_TRUE(store.open(file));
    for (const std::string& key : kKeys) EXPECT_EQ(store.getString(key), value(key, 2)) << key;
    store.close();
}

TEST(SettingsStoreTrouble, ASaveOnAFullDiskKeepsWhatWasStoredAndLandsWhenThereIsRoom) {
    zdtest::TempDir dir;
    // Declared after dir, so the disk is unmounted before the folder that holds it goes. Its
    // 524288 bytes have room for the 33 KB of the first save, which must succeed before the disk
    // is filled.
    zdtest::SmallDisk disk(dir.path("disk"), 512 * 1024);
    if (!disk.ok()) GTEST_SKIP() << "no small disk here (" << disk.why() << "); the failing-writes test stands in";
    CheckARefusedSave(
        dir.path("disk/settings.db"), [&] { ASSERT_TRUE(disk.Fill()); }, [&] { disk.Free(); },
        SettingsStore::Trouble::NoSpace);
}

TEST(SettingsStoreTrouble, WritesThatFailKeepWhatWasStoredAndLandOnceTheyWork) {
    const std::pair<int, SettingsStore::Trouble> cases[] = {
        {SQLITE_FULL, SettingsStore::Trouble::NoSpace},
        {SQLITE_IOERR_WRITE, SettingsStore::Trouble::CannotWrite},
    };
    for (const auto& [code, trouble] : cases) {
        SCOPED_TRACE(code);
        zdtest::TempDir dir;
        // Made before CheckARefusedSave opens the store, as only files opened while it lives pass
        // through the failing layer.
        zdtest::FailingWrites writes;
        CheckARefusedSave(
            dir.path("settings.db"), [&, code = code] { writes.FailWith(code); }, [&] { writes.FailWith(SQLITE_OK); },
            trouble);
    }
}

// A file the system lets us only read (a read-only mount, or a mode without
// write for this user): the store opens and reads it, says at once that it
// cannot write, never touches it, and takes the saves once it can be written.
TEST(SettingsStoreTrouble, AFileThatCanOnlyBeReadOpensSaysSoAndTakesSavesOnceWritable) {
    using Trouble = SettingsStore::Trouble;
    zdtest::TempDir dir;
    const std::string file = dir.path("settings.db");
    const std::map<std::string, std::string> values = FilledStore(file);
    const std::string bytes = FileBytes(file);
    std::unique_ptr<zdtest::ReadOnlyFile> mount;
    // Root ignores permission bits, so it takes a read-only mount to stop its writes; other users
    // get mode 0400 instead. makeWritable undoes whichever was used.
    if (geteuid() == 0) {
        mount = std::make_unique<zdtest::ReadOnlyFile>(file);
        if (!mount->ok()) GTEST_SKIP() << "root, and no read-only mount here (" << mount->why() << ")";
    } else {
        std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    }
    const auto makeWritable = [&] {
        if (mount) mount->Release();
        else std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    };

    SettingsStore& store = SettingsStore::instance();
    // A recovering open must tell a file it cannot write from a damaged one, and leave it where it
    // is.
    ASSERT_TRUE(store.openRecovering(file));
    EXPECT_FALSE(store.recovery().has_value()) << "not damage";
    EXPECT_EQ(store.trouble(), Trouble::CannotWrite);
    EXPECT_EQ(store.getString("T_D"), values.at("T_D"));
    // Listens only from here on, after the open has set the trouble, so an entry before
    // makeWritable would be a repeat.
    TroubleLog log;
    store.setString("T_D", "later");
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(log.told.empty()) << "already said at the open";
    EXPECT_EQ(FileBytes(file), bytes);

    makeWritable();
    // The store that is already open must manage the write, without the caller closing and
    // reopening it.
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(log.told, std::vector<Trouble>{Trouble::None});
    store.close();
    ASSERT_TRUE(store.open(file));
    EXPECT_EQ(store.trouble(), Trouble::None);
    EXPECT_EQ(store.getString("T_D"), "later");
    EXPECT_EQ(store.getString("G_D"), values.at("G_D"));
    store.close();
}

TEST(SettingsStoreRecovery, AFileThatIsOnlyUnreachableIsNotMoved) {
    zdtest::TempDir dir;
    std::filesystem::create_directories(dir.path("folder.db"));
    EXPECT_FALSE(SettingsStore::instance().openRecovering(dir.path("folder.db")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path("folder.db")));
    EXPECT_TRUE(DamagedCopies(dir.path()).empty());
}

// The save loop of a child killed at random instants: each round writes one
// key on its own, then a batch of eleven keys, all with one generation number.
// After every kill the store opens, every key reads, a batch is never half
// applied, and no generation reported as committed is lost.
[[noreturn]] void saveLoop(const std::string& file, int reportFd) {
    // Runs in the forked child and never returns. The exit codes name the step that failed: 3 the
    // open, 4 the batch commit, 5 the pipe, 6 the single flush. _exit skips the exit handlers and
    // stdio buffers inherited from the parent.
    SettingsStore& store = SettingsStore::instance();
    if (!store.open(file)) _exit(3);
    long generation = std::stol(store.getString("G_D", "0"));
    // Generations start at 1, so -1 cannot be one of them and can mark that the store is open and
    // the loop about to run.
    long ready = -1;
    if (write(reportFd, &ready, sizeof ready) != sizeof ready) _exit(5);
    for (;;) {
        ++generation;
        std::string value = std::to_string(generation);
        store.setString("solo", value);
        if (!store.flush()) _exit(6);
        store.beginBatch();
        for (const std::string& key : kKeys) {
            store.setString(key, value);
            store.flush();
        }
        if (!store.commitBatch()) _exit(4);
        // Reported only after the commit, so a number in the pipe stands for a batch that must be
        // in the file.
        if (write(reportFd, &generation, sizeof generation) != sizeof generation) _exit(5);
    }
}

TEST(SettingsStoreCrash, KilledSaveLoopNeverTearsABatch) {
    zdtest::TempDir dir;
    std::string file = dir.path("settings.db");
    // The seed fixes the delays, from 0 to 12 ms, though where a kill lands in the loop still
    // depends on scheduling.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayUs(0, 12000);
    long reported = 0;
    for (int round = 0; round < 200; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The parent closes the store at the end of each round, as an SQLite connection must not
        // be carried across a fork.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            saveLoop(file, fds[1]);
        }
        // With this end closed and the child dead, the read loop after the kill meets the end of
        // the pipe and stops; left open, it would wait forever.
        close(fds[1]);
        long generation = 0;
        ASSERT_EQ(read(fds[0], &generation, sizeof generation), static_cast<ssize_t>(sizeof generation));
        ASSERT_EQ(generation, -1);  // kill only once the loop runs
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped by itself with " << WEXITSTATUS(status);
        while (read(fds[0], &generation, sizeof generation) == sizeof generation) reported = generation;
        close(fds[0]);

        SettingsStore& store = SettingsStore::instance();
        ASSERT_TRUE(store.open(file)) << "round " << round;
        std::string first = store.getString(kKeys[0], "0");
        for (const std::string& key : kKeys) {
            ASSERT_EQ(store.getString(key, "0"), first) << "round " << round << " key " << key;
        }
        long stored = std::stol(first);
        // Say the child reported 41, committed 42 and was killed before it could report that:
        // reported is 41 and stored 42, which passes. A stored 40 would mean a lost batch, and 43
        // cannot occur because 42 is reported before 43 starts.
        ASSERT_GE(stored, reported) << "a committed batch was lost in round " << round;
        ASSERT_LE(stored, reported + 1);
        long solo = std::stol(store.getString("solo", "0"));
        // solo is flushed before the batch of the same generation. With batch 42 stored it is 42,
        // or 43 when the kill fell between that flush and the next batch commit.
        ASSERT_TRUE(solo == stored || solo == stored + 1) << "solo " << solo << " batch " << stored;
        store.close();
        reported = stored;  // a batch committed but not yet reported counts from here on
    }
    RecordProperty("committed_generations", static_cast<int>(reported));
}

}  // namespace

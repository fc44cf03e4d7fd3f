#include "engine/services/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine_services/log_capture.h"
#include "tests/engine_services/temp_dir.h"

namespace {

using eng::SettingsStore;

class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store().open(file)); }
    void TearDown() override { store().close(); }

    static SettingsStore& store() { return SettingsStore::instance(); }
    void reopen() {
        store().close();
        ASSERT_TRUE(store().open(file));
    }

    zdtest::TempDir dir;
    std::string file = dir.path("settings.db");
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
        EXPECT_EQ(store().getString(key, "missing"), value) << key;
    }
}

TEST_F(SettingsStoreTest, BufferedValuesWinUntilFlushedAndCloseCommitsThem) {
    store().setString("S_D", "old");
    ASSERT_TRUE(store().flush());
    store().setString("S_D", "new");
    store().setString("A_D", "buffered");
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
    store().setBusyTimeoutMs(20);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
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
        store.close();
    }
    std::string bytes;
    std::ifstream in(dir.path("garbage.db"));
    std::getline(in, bytes);
    EXPECT_EQ(bytes.size(), 4096u + 22u);  // the bad file is left as it was
}

// The save loop of a child killed at random instants: each round writes one
// key on its own, then a batch of eleven keys, all with one generation number.
// After every kill the store opens, every key reads, a batch is never half
// applied, and no generation reported as committed is lost.
const std::vector<std::string> kKeys = {"H_D", "C_D", "M_D", "A_D", "S_D", "Q_D",
                                        "T_D", "R_D", "I_D", "SH_D", "G_D"};

[[noreturn]] void saveLoop(const std::string& file, int reportFd) {
    SettingsStore& store = SettingsStore::instance();
    if (!store.open(file)) _exit(3);
    long generation = std::stol(store.getString("G_D", "0"));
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
        if (write(reportFd, &generation, sizeof generation) != sizeof generation) _exit(5);
    }
}

TEST(SettingsStoreCrash, KilledSaveLoopNeverTearsABatch) {
    zdtest::TempDir dir;
    std::string file = dir.path("settings.db");
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayUs(0, 12000);
    long reported = 0;
    for (int round = 0; round < 200; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            saveLoop(file, fds[1]);
        }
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
        ASSERT_GE(stored, reported) << "a committed batch was lost in round " << round;
        ASSERT_LE(stored, reported + 1);
        long solo = std::stol(store.getString("solo", "0"));
        ASSERT_TRUE(solo == stored || solo == stored + 1) << "solo " << solo << " batch " << stored;
        store.close();
        reported = stored;  // a batch committed but not yet reported counts from here on
    }
    RecordProperty("committed_generations", static_cast<int>(reported));
}

}  // namespace

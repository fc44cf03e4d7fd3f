// The game played while its store's disk says no: on a small file system that
// fills up (where this machine lets a test mount one), through SQLite's file
// layer failing every write (anywhere), and on a file only readable. The player
// is told once, the game keeps trying, nothing stored is lost, and a run whose
// last save failed ends with exit code 1.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/zombie-defence/autoplay.h"
#include "apps/zombie-defence/game_session.h"
#include "engine/core/director.h"
#include "engine/services/message_box.h"
#include "engine/services/settings_store.h"
#include "host/base64.h"
#include "tests/app/program_run.h"
#include "tests/engine_services/refusing_disk.h"
#include "tests/persistence/store_fixture.h"

namespace {

namespace fs = std::filesystem;

const char* const kCannotSave = "Your progress cannot be saved";
const char* const kNoSpace = "there is no space left on this device";
const char* const kSavedAgain = "Your progress is being saved again.";

// Every record as the store file holds it (not as the game holds it), read by
// a second reader beside the game; key, a space, the decoded text.
std::vector<std::string> StoredRecords(const std::string& dbPath) {
    std::vector<std::string> lines;
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
        for (const std::string* key : SAVE_KEYS_IN_LOAD_ORDER) {
            sqlite3_bind_text(stmt, 1, key->c_str(), -1, SQLITE_TRANSIENT);
            std::string text = "(missing)";
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                const unsigned char* value = sqlite3_column_text(stmt, 0);
                text = host::base64Decode(value ? reinterpret_cast<const char*>(value) : "").value_or("(not base64)");
            }
            sqlite3_reset(stmt);
            lines.push_back(*key + " " + text);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return lines;
}

// The message boxes shown since the last clear that hold `text`.
int BoxesWith(const std::string& text) {
    int n = 0;
    for (const auto& box : eng::shownMessageBoxes()) n += box.message.find(text) != std::string::npos;
    return n;
}

// A game with the engaged autoplayer, stepped frame by frame.
class Play {
public:
    explicit Play(const std::string& dataDir) : player_(AutoplayPolicy::Engaged) {
        Options options;
        options.dataDir = dataDir;
        options.seed = 11;
        options.clock = 1700000000;
        options.lang = "en";
        session_ = std::make_unique<GameSession>(options);
    }
    bool Start(std::string* error) { return session_->start(error); }

    // Plays on; true when some frame showed `text` on top of the scene.
    bool For(double seconds, const std::string& text = "") {
        bool shown = false;
        for (long i = std::lround(seconds * 60); i > 0; --i) {
            player_.BeforeFrame(session_.get());
            session_->stepFrame();
            if (!text.empty() && !shown) {
                for (const std::string& line : session_->DumpScene()) shown = shown || line.find(text) != std::string::npos;
            }
        }
        return shown;
    }
    // Away and back: every record is saved.
    void SavePoint() {
        session_->enterBackground();
        session_->enterForeground();
    }
    GameSession& session() { return *session_; }

private:
    std::unique_ptr<GameSession> session_;
    AutoPlayer player_;
};

class SaveTroubleTest : public testing::Test {
protected:
    void SetUp() override {
        root_ = MakeTempDir("saves");
        Fresh();
    }
    // A new game in this process starts from nothing shown and no scene.
    static void Fresh() {
        eng::SettingsStore::instance().close();
        eng::Director::getInstance()->reset();
        eng::clearShownMessageBoxes();
    }
    void TearDown() override {
        eng::SettingsStore::instance().close();
        eng::clearShownMessageBoxes();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Plays a few minutes with the disk refusing writes in the middle: told
    // once, retried at every save point with nothing stored overwritten, then
    // the first save that lands says so and holds everything played.
    void PlayThroughARefusal(const std::string& data, const std::function<void()>& refuse,
                             const std::function<void()>& allow, const std::string& why) {
        const std::string db = data + "/settings.db";
        Play play(data);
        std::string error;
        ASSERT_TRUE(play.Start(&error)) << error;
        play.For(90);
        play.SavePoint();
        const std::vector<std::string> before = StoredRecords(db);
        ASSERT_EQ(before, play.session().DumpRecords()) << "all saved before the disk says no";

        refuse();
        play.For(5);  // a save of the same texts writes nothing, so it needs no room
        play.SavePoint();
        EXPECT_TRUE(play.For(1, kCannotSave)) << "the message shows over the game";
        for (int trip = 0; trip < 3; ++trip) {
            play.For(30);
            play.SavePoint();
        }
        EXPECT_EQ(BoxesWith(kCannotSave), 1) << "told once, not at every save point";
        EXPECT_EQ(BoxesWith(why), 1);
        EXPECT_EQ(BoxesWith(kSavedAgain), 0);
        EXPECT_EQ(StoredRecords(db), before) << "a refused save overwrites nothing";
        const std::vector<std::string> played = play.session().DumpRecords();
        EXPECT_NE(played, before) << "the game played on";
        EXPECT_NE(play.session().LastSaveFailure(), "");

        allow();
        play.SavePoint();
        EXPECT_TRUE(play.For(1, kSavedAgain));
        EXPECT_EQ(BoxesWith(kSavedAgain), 1);
        EXPECT_EQ(play.session().LastSaveFailure(), "");
        const std::vector<std::string> after = StoredRecords(db);
        EXPECT_EQ(after, play.session().DumpRecords()) << "the save that landed holds everything played";
        EXPECT_NE(after, before);
        play.For(30);
        play.session().shutdown();
        EXPECT_EQ(play.session().LastSaveFailure(), "");
        EXPECT_EQ(BoxesWith(kCannotSave), 1);
        EXPECT_EQ(BoxesWith(kSavedAgain), 1);
    }

    std::string root_;
};

TEST_F(SaveTroubleTest, AFullDiskDuringPlayIsToldOnceAndTheGameSavesAgainWhenThereIsRoom) {
    zdtest::SmallDisk disk(root_ + "/disk", 1024 * 1024);
    if (!disk.ok()) GTEST_SKIP() << "no small disk here (" << disk.why() << "); the failing-writes test stands in";
    PlayThroughARefusal(
        root_ + "/disk", [&] { ASSERT_TRUE(disk.Fill()); }, [&] { disk.Free(); }, kNoSpace);
}

TEST_F(SaveTroubleTest, FailingWritesDuringPlayAreToldOnceAndTheGameSavesAgainOnceTheyWork) {
    const struct {
        int code;
        const char* why;
    } cases[] = {{SQLITE_FULL, kNoSpace}, {SQLITE_IOERR_WRITE, "the save file cannot be written"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Fresh();
        zdtest::FailingWrites writes;
        PlayThroughARefusal(
            root_ + "/" + std::to_string(c.code), [&] { writes.FailWith(c.code); },
            [&] { writes.FailWith(SQLITE_OK); }, c.why);
        eng::SettingsStore::instance().close();  // before its file layer goes
    }
}

// The last save of the run is the one that counts for the exit code.
TEST_F(SaveTroubleTest, ARunWhoseLastSaveFailedSaysWhyAndEndsWithOne) {
    zdtest::FailingWrites writes;
    Play play(root_ + "/data");
    std::string error;
    ASSERT_TRUE(play.Start(&error)) << error;
    play.For(30);
    writes.FailWith(SQLITE_FULL);
    play.session().shutdown();
    EXPECT_NE(play.session().LastSaveFailure().find("no space left"), std::string::npos)
        << play.session().LastSaveFailure();
    EXPECT_EQ(ExitCodeAfterLastSave(play.session(), 0), 1);
    writes.FailWith(SQLITE_OK);
    eng::SettingsStore::instance().flush();
    EXPECT_EQ(ExitCodeAfterLastSave(play.session(), 0), 0);
}

// The program itself on a store it may only read (a read-only mount for root,
// a mode without write for anyone else): it plays, says so at start in the
// player's language, touches nothing, and ends with 1 and the reason.
TEST_F(SaveTroubleTest, AStoreThatCanOnlyBeReadIsToldAtStartAndTheRunEndsWithOne) {
    const std::string data = root_ + "/data";
    const std::string db = data + "/settings.db";
    const std::string args = " --headless --seconds 60 --autoplay engaged --clock 1700000000 --seed 2 --data-dir " + data;
    const auto run = [&](const std::string& more) {
        return zdtest::RunProgram(std::string(ZD_PROGRAM) + args + more, root_ + "/stderr.txt");
    };
    ASSERT_EQ(run("").exitCode, 0);
    std::ifstream in(db, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::unique_ptr<zdtest::ReadOnlyFile> mount;
    if (geteuid() == 0) {
        mount = std::make_unique<zdtest::ReadOnlyFile>(db);
        if (!mount->ok()) GTEST_SKIP() << "root, and no read-only mount here (" << mount->why() << ")";
    } else {
        fs::permissions(db, fs::perms::owner_read);
    }

    const struct {
        const char* lang;
        const char* told;
    } languages[] = {{"en", "Your progress cannot be saved: the save file cannot be written."},
                     {"ko", "진행 상황을 저장할 수 없습니다. 저장 파일에 쓸 수 없습니다."}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.lang);
        const zdtest::ProgramResult r = run(std::string(" --summary --lang ") + l.lang);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        ASSERT_EQ(r.out.size(), 1u) << "it played";
        size_t told = 0;
        for (size_t at = r.err.find(l.told); at != std::string::npos; at = r.err.find(l.told, at + 1)) ++told;
        EXPECT_EQ(told, 1u) << r.err;
        EXPECT_NE(r.err.find("zombie-defence: the last save failed: " + db + " cannot be written"), std::string::npos)
            << r.err;
        std::ifstream now(db, std::ios::binary);
        EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(now)), {}) == bytes) << "the file is untouched";
    }

    if (mount) mount->Release();
    else fs::permissions(db, fs::perms::owner_read | fs::perms::owner_write);
    const zdtest::ProgramResult writable = run("");
    EXPECT_EQ(writable.exitCode, 0) << writable.err;
    EXPECT_EQ(writable.err.find(kCannotSave), std::string::npos) << writable.err;
}

}  // namespace

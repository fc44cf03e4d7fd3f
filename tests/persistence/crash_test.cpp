// A save of all records is atomic on disk: a child saving in a loop is killed at
// random moments, and after every kill all eleven records read back whole and
// from one and the same save-all.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "engine/services/clock.h"
#include "engine/services/log.h"
#include "engine/services/settings_store.h"
#include "game/common/kestu_common.h"
#include "game/persistence/data_interface.h"
#include "host/host_activity.h"
#include "tests/persistence/all_records.h"

namespace {

// A reversible encoder that costs nothing, so the child spends its time saving.
class ReversingHost : public host::HostActivity {
public:
    host::Answer Encode_data(const std::string& text) override { return std::string(text.rbegin(), text.rend()); }
    host::Answer Decode_data(const std::string& text) override { return std::string(text.rbegin(), text.rend()); }
};

const char* const kGeneration = "SAVE_GENERATION";

// Every record stamped with the generation, in one save-all.
void SaveAll(std::vector<std::unique_ptr<BaseData>>& records, int generation) {
    GameData::BeginSaveAll();
    for (auto& record : records) {
        KestuCommon::SetIntForDictionary(kGeneration, generation, record->GetDic());
        record->SaveData();
    }
    GameData::EndSaveAll();
}

// Tells the parent once its first save-all is done, so every kill lands inside
// the save loop.
[[noreturn]] void SaveForever(const std::string& path, int generation, int readyFd) {
    eng::setLogSink([](const std::string&) {});
    eng::SettingsStore::instance().open(path);
    auto records = LoadAllRecords();
    StatData* stat = dynamic_cast<StatData*>(records[6].get());
    const time_t giveUp = time(nullptr) + 10;  // never outlive a parent that stopped waiting
    for (bool first = true; time(nullptr) < giveUp; first = false) {
        ++generation;
        stat->nGold = generation * 1.5;
        SaveAll(records, generation);
        if (first && write(readyFd, "r", 1) != 1) _exit(2);
    }
    _exit(0);
}

struct StoredState {
    bool whole = true;
    int generation = -1;
    std::string problem;
};

StoredState ReadStored(const std::string& path) {
    StoredState state;
    eng::SettingsStore::instance().open(path);
    for (const std::string* key : SAVE_KEYS_IN_LOAD_ORDER) {
        eng::RefPtr<Dictionary> dic = DictionaryFromJson(GameData::getInstance()->GetDataStr(*key));
        const int generation = dic ? KestuCommon::GetIntFromDictionary(kGeneration, dic.get()) : -2;
        if (!dic || (state.generation >= 0 && generation != state.generation) || generation < 0) {
            state.whole = false;
            state.problem = *key + " holds generation " + std::to_string(generation);
        }
        if (state.generation < 0) state.generation = generation;
    }
    eng::SettingsStore::instance().close();
    return state;
}

TEST(SaveAllCrash, EveryKillLeavesOneWholeSaveAll) {
    ReversingHost host;
    host::install(&host);
    eng::Clock::set(1700000000);
    KestuCommon::getInstance()->SetRandomSeed(3);
    const std::string dir = std::string(ZD_BINARY_DIR) + "/persistence-crash-" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    const std::string path = dir + "/settings.db";

    ASSERT_TRUE(eng::SettingsStore::instance().open(path));
    {
        auto records = LoadAllRecords();
        SaveAll(records, 0);
    }
    eng::SettingsStore::instance().close();

    std::mt19937 pick(20240611);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    int generation = 0;
    const int kKills = 300;
    for (int kill = 0; kill < kKills; ++kill) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveForever(path, generation, ready[1]);
        close(ready[1]);
        char byte = 0;
        const bool started = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        usleep(static_cast<useconds_t>(delayUs(pick)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "child " << kill << " ended before its first save-all";

        const StoredState state = ReadStored(path);
        ASSERT_TRUE(state.whole) << "after kill " << kill << ": " << state.problem;
        // Each child finished at least one save-all before it was killed.
        ASSERT_GT(state.generation, generation) << "after kill " << kill;
        generation = state.generation;
    }
    RecordProperty("save_alls", generation);

    host::install(nullptr);
    eng::Clock::useSystem();
    std::filesystem::remove_all(dir);
}

}  // namespace

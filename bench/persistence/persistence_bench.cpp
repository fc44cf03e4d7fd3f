// The two moments the store costs the player time: loading all eleven records at
// start-up, and a save of all of them (background, half-second tick). Each
// reports time per call and disk syncs per call.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/services/clock.h"
#include "engine/services/log.h"
#include "engine/services/settings_store.h"
#include "game/common/kestu_common.h"
#include "host/host_activity.h"
#include "tests/persistence/all_records.h"

namespace {

// A reversible encoder that costs next to nothing, so the store is measured.
class ReversingHost : public host::HostActivity {
public:
    host::Answer Encode_data(const std::string& text) override { return std::string(text.rbegin(), text.rend()); }
    host::Answer Decode_data(const std::string& text) override { return std::string(text.rbegin(), text.rend()); }
};

// A store file holding all eleven records with full lists, as after a day of play.
class SavedGame {
public:
    SavedGame() : dir_(std::filesystem::temp_directory_path() / ("zd-bench-records-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir_);
        host::install(&host_);
        eng::Clock::set(1700000000);
        KestuCommon::getInstance()->SetRandomSeed(1);
        ok_ = eng::SettingsStore::instance().open((dir_ / "settings.db").string());
        if (ok_) {
            auto records = LoadAllRecords();
            for (auto& record : records) record->SaveData();
        }
    }
    ~SavedGame() {
        eng::SettingsStore::instance().close();
        host::install(nullptr);
        eng::Clock::useSystem();
        std::filesystem::remove_all(dir_);
    }
    bool ok() const { return ok_; }

private:
    ReversingHost host_;
    std::filesystem::path dir_;
    bool ok_ = false;
};

void SetSyncCounter(benchmark::State& state, uint64_t syncs) {
    state.counters["syncs_per_call"] = benchmark::Counter(static_cast<double>(syncs), benchmark::Counter::kAvgIterations);
}

void BM_LoadAllRecords(benchmark::State& state) {
    SavedGame game;
    if (!game.ok()) return state.SkipWithError("cannot open the store");
    const uint64_t before = eng::SettingsStore::instance().syncCount();
    for (auto _ : state) {
        auto records = LoadAllRecords();
        benchmark::DoNotOptimize(records.data());
    }
    SetSyncCounter(state, eng::SettingsStore::instance().syncCount() - before);
}
BENCHMARK(BM_LoadAllRecords)->Unit(benchmark::kMicrosecond);

// Eleven saves: inside one save-all, as the app's SaveDataAll does, or each
// record on its own (one commit each).
void BM_SaveAll(benchmark::State& state, bool oneCommit) {
    SavedGame game;
    if (!game.ok()) return state.SkipWithError("cannot open the store");
    auto records = LoadAllRecords();
    const uint64_t before = eng::SettingsStore::instance().syncCount();
    for (auto _ : state) {
        if (oneCommit) GameData::BeginSaveAll();
        for (auto& record : records) record->SaveData();
        if (oneCommit) GameData::EndSaveAll();
    }
    SetSyncCounter(state, eng::SettingsStore::instance().syncCount() - before);
}
BENCHMARK_CAPTURE(BM_SaveAll, one_commit, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SaveAll, each_record_alone, false)->Unit(benchmark::kMicrosecond);

}  // namespace

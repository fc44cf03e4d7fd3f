// A save of all eleven records: each key flushed on its own (eleven commits,
// eleven disk syncs) against the same sets inside one batch (one commit).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/services/settings_store.h"

namespace {

const std::vector<std::string> kKeys = {"H_D", "C_D", "M_D", "A_D", "S_D", "Q_D",
                                        "T_D", "R_D", "I_D", "SH_D", "G_D"};

class StoreFolder {
public:
    StoreFolder() : path_(std::filesystem::temp_directory_path() / ("zd-bench-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path_);
    }
    ~StoreFolder() { std::filesystem::remove_all(path_); }
    std::string file() const { return (path_ / "settings.db").string(); }

private:
    std::filesystem::path path_;
};

// About the size of an encoded record.
const std::string kRecord(1500, 'e');

void saveAll(benchmark::State& state, bool batched) {
    StoreFolder folder;
    eng::SettingsStore& store = eng::SettingsStore::instance();
    if (!store.open(folder.file())) {
        state.SkipWithError("cannot open the store");
        return;
    }
    for (auto _ : state) {
        if (batched) store.beginBatch();
        for (const std::string& key : kKeys) {
            store.setString(key, kRecord);
            store.flush();
        }
        if (batched) store.commitBatch();
    }
    state.counters["syncs_per_call"] =
        benchmark::Counter(static_cast<double>(store.syncCount()), benchmark::Counter::kAvgIterations);
    store.close();
}

void BM_SaveElevenKeysOneByOne(benchmark::State& state) { saveAll(state, false); }
void BM_SaveElevenKeysInOneBatch(benchmark::State& state) { saveAll(state, true); }

BENCHMARK(BM_SaveElevenKeysOneByOne)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveElevenKeysInOneBatch)->Unit(benchmark::kMicrosecond);

}  // namespace

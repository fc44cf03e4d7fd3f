// Headless play with the engaged autoplayer in a busy battle: a fresh store
// played for twenty game minutes first (tens of stages, monsters out), then each
// iteration is one more game minute. The rate is game seconds per wall second
// (waits on the disk count); the aim is at least 1000 on one core
// (taskset -c 6 build/release/bench/autoplay/autoplay_bench).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "apps/zombie-defence/autoplay.h"
#include "apps/zombie-defence/game_session.h"
#include "engine/services/audio.h"

namespace {

constexpr int kFramesPerMinute = 3600;
constexpr int kWarmUpMinutes = 20;

// One game per process (the game's state lives in singletons), warmed up once
// however often the benchmark runs.
class EngagedGame {
public:
    EngagedGame() {
        std::string pattern = std::string(ZD_BINARY_DIR) + "/autoplay-bench-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) == nullptr) {
            error_ = "no folder for the store";
            return;
        }
        Options options;
        options.headless = true;
        options.dataDir = dir_ = buf.data();
        options.seed = 1;
        options.clock = 1800000000;
        eng::Audio::instance().setBackend(std::make_unique<eng::SilentAudioBackend>());
        session_ = std::make_unique<GameSession>(options);
        if (!session_->start(&error_)) return;
        Play(kWarmUpMinutes * kFramesPerMinute);
        ready_ = true;
    }
    ~EngagedGame() {
        session_.reset();
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }

    void Play(int frames) {
        for (int i = 0; i < frames; ++i) {
            player_.BeforeFrame(session_.get());
            session_->stepFrame();
        }
    }
    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }

private:
    std::string dir_;
    std::string error_;
    std::unique_ptr<GameSession> session_;
    AutoPlayer player_{AutoplayPolicy::Engaged};
    bool ready_ = false;
};

void BM_EngagedPlay(benchmark::State& state) {
    static EngagedGame game;
    if (!game.ready()) {
        state.SkipWithError(game.error().c_str());
        return;
    }
    for (auto _ : state) game.Play(kFramesPerMinute);
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngagedPlay)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

}  // namespace

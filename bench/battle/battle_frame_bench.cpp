// One 1/60 s frame of the battle scene in normal play: the per-frame update,
// the clocks and every running action. The baseline for the waves to come.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/common/bench_game.h"
#include "engine/core/director.h"
#include "engine/platform/headless/headless_renderer.h"
#include "game/app/application.h"
#include "game/battle/game.h"

namespace {

void BM_BattleFrame(benchmark::State& state) {
    bench::BenchGame bench("battle-bench");
    if (!bench.ready()) {
        state.SkipWithError("no store");
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    director->setRenderer(std::make_unique<eng::HeadlessRenderer>());
    bench::BenchGame::UseTheGamesArt();
    Application::InitSetting();
    director->runWithScene(Game::createScene());
    for (int i = 0; i < 120; ++i) bench::BenchGame::StepPlaying(1.0 / 60.0);  // past the first walks

    for (auto _ : state) bench::BenchGame::StepPlaying(1.0 / 60.0);
}
BENCHMARK(BM_BattleFrame);

}  // namespace

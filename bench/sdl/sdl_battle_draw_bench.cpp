// Drawing one frame of the game's own battle scene off-screen with the SDL
// backend once a crowd of zombies was sent in, against the 16.67 ms frame budget
// (the "budget" counter: the share of a frame one draw takes).
#include <benchmark/benchmark.h>

#include "bench/common/bench_game.h"
#include "bench/sdl/sdl_bench_common.h"
#include "game/battle/game.h"

namespace {

using sdl_bench::DrawFrames;
using sdl_bench::Screen;

void BM_DrawBattleScene(benchmark::State& state) {
    auto renderer = Screen(state);
    if (!renderer) {
        state.SkipWithError("no off-screen renderer");
        return;
    }
    // After the renderer, so the scene goes before the textures it drew with.
    bench::BenchGame bench("sdl-bench");
    if (!bench.ready()) {
        state.SkipWithError("no store");
        return;
    }
    eng::Director* d = eng::Director::getInstance();
    bench::BenchGame::UseTheGamesArt();
    bench::BenchGame::LoadPastTheGuides();
    auto scene = Game::createScene();
    d->runWithScene(scene);
    for (int i = 0; i < 60; ++i) bench::BenchGame::StepPlaying(1.0 / 60.0);
    Game* game = nullptr;
    for (const auto& child : scene->getChildren()) {
        if ((game = dynamic_cast<Game*>(child.get())) != nullptr) break;
    }
    if (game != nullptr) {
        for (int i = 0; i < 30; ++i) game->MakeZombieNormal(i % 5 == 0);
        for (int i = 0; i < 10; ++i) game->MakeZombieDog();
    }
    for (int i = 0; i < 120; ++i) bench::BenchGame::StepPlaying(1.0 / 60.0);  // the crowd walks in
    DrawFrames(state, *renderer, [&] { renderer->draw(scene.get()); });
    state.counters["zombies"] = game ? static_cast<double>(game->GetZombieList().size()) : 0.0;
}
BENCHMARK(BM_DrawBattleScene)->Args({394, 700})->Args({788, 1400})->Unit(benchmark::kMillisecond);

}  // namespace

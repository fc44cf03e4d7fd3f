// Drawing one frame of the game's own battle scene off-screen with the SDL
// backend once a crowd of zombies was sent in, against the 16.67 ms frame budget
// (the "budget" counter: the share of a frame one draw takes).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/sdl/sdl_bench_common.h"
#include "engine/services/clock.h"
#include "engine/services/settings_store.h"
#include "game/app/application.h"
#include "game/battle/game.h"
#include "game/common/kestu_common.h"
#include "host/test_host.h"

namespace {

using sdl_bench::DrawFrames;
using sdl_bench::Screen;

void BM_DrawBattleScene(benchmark::State& state) {
    std::string pattern = std::string(ZD_BINARY_DIR) + "/sdl-bench-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const std::string dir = mkdtemp(buf.data()) ? buf.data() : "";
    if (dir.empty() || !eng::SettingsStore::instance().open(dir + "/settings.db")) {
        state.SkipWithError("no store");
        return;
    }
    auto renderer = Screen(state);
    if (!renderer) {
        state.SkipWithError("no off-screen renderer");
        return;
    }
    host::TestHost host;
    host::install(&host);
    eng::Clock::set(1700000000);
    KestuCommon::getInstance()->SetRandomSeed(1);
    eng::Director* d = eng::Director::getInstance();
    Application::InitSetting();
    auto scene = Game::createScene();
    d->runWithScene(scene);
    for (int i = 0; i < 60; ++i) d->step(1.0 / 60.0);
    Game* game = nullptr;
    for (const auto& child : scene->getChildren()) {
        if ((game = dynamic_cast<Game*>(child.get())) != nullptr) break;
    }
    if (game != nullptr) {
        for (int i = 0; i < 30; ++i) game->MakeZombieNormal(i % 5 == 0);
        for (int i = 0; i < 10; ++i) game->MakeZombieDog();
    }
    for (int i = 0; i < 120; ++i) d->step(1.0 / 60.0);  // the crowd walks in
    DrawFrames(state, *renderer, [&] { renderer->draw(scene.get()); });
    state.counters["zombies"] = game ? static_cast<double>(game->GetZombieList().size()) : 0.0;

    d->reset();
    host::install(nullptr);
    eng::SettingsStore::instance().close();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_DrawBattleScene)->Args({394, 700})->Args({788, 1400})->Unit(benchmark::kMillisecond);

}  // namespace

// One 1/60 s frame of the battle scene in normal play: the per-frame update,
// the clocks and every running action. The baseline for the waves to come.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/file_utils.h"
#include "engine/platform/headless/headless_renderer.h"
#include "engine/services/clock.h"
#include "engine/services/settings_store.h"
#include "game/app/application.h"
#include "game/battle/game.h"
#include "game/common/kestu_common.h"
#include "host/test_host.h"

namespace {

void BM_BattleFrame(benchmark::State& state) {
    std::string pattern = std::string(ZD_BINARY_DIR) + "/battle-bench-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const std::string dir = mkdtemp(buf.data()) ? buf.data() : "";
    if (dir.empty() || !eng::SettingsStore::instance().open(dir + "/settings.db")) {
        state.SkipWithError("no store");
        return;
    }
    host::TestHost host;
    host::install(&host);
    eng::Clock::set(1700000000);
    eng::FileUtils::getInstance()->setAssetRoot(std::string(ZD_SOURCE_DIR) + "/assets");
    KestuCommon::getInstance()->SetRandomSeed(1);

    eng::Director* director = eng::Director::getInstance();
    director->reset();
    director->setRenderer(std::make_unique<eng::HeadlessRenderer>());
    Application::InitSetting();
    director->runWithScene(Game::createScene());
    for (int i = 0; i < 120; ++i) director->step(1.0 / 60.0);  // past the first walks

    for (auto _ : state) director->step(1.0 / 60.0);

    director->reset();
    host::install(nullptr);
    eng::SettingsStore::instance().close();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_BattleFrame);

}  // namespace

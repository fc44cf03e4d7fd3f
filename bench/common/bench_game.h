#pragma once
// What the battle benchmarks share: a fresh store in a folder of the build
// tree, the test host, a fixed wall clock, the assets and a seeded random
// source. All of it is undone, the director reset, when it goes.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/file_utils.h"
#include "engine/services/audio.h"
#include "engine/services/clock.h"
#include "engine/services/settings_store.h"
#include "game/app/application.h"
#include "game/battle/game.h"
#include "game/common/kestu_common.h"
#include "game/persistence/game_helper_data.h"
#include "game/ui/game_helper.h"
#include "host/test_host.h"

namespace bench {

class BenchGame {
public:
    // name: the stem of the store's folder, e.g. "battle-bench".
    explicit BenchGame(const std::string& name) {
        std::string pattern = std::string(ZD_BINARY_DIR) + "/" + name + "-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        dir_ = mkdtemp(buf.data()) ? buf.data() : "";
        if (dir_.empty() || !eng::SettingsStore::instance().open(dir_ + "/settings.db")) return;
        host::install(&host_);
        eng::Clock::set(1700000000);
        eng::FileUtils::getInstance()->setAssetRoot(std::string(ZD_SOURCE_DIR) + "/assets");
        KestuCommon::getInstance()->SetRandomSeed(1);
        eng::Audio::instance().setBackend(std::make_unique<eng::SilentAudioBackend>());
        ready_ = true;
    }
    ~BenchGame() {
        if (ready_) {
            eng::Director::getInstance()->reset();
            eng::Audio::instance().setBackend(nullptr);
            host::install(nullptr);
            eng::SettingsStore::instance().close();
        }
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    // One frame of play. A window that opened (a guide, a reward, a result) is
    // read at once, so every frame measured is one of a running battle.
    static void StepPlaying(double dt) {
        eng::Director* director = eng::Director::getInstance();
        director->step(dt);
        if (!director->isPaused()) return;
        if (Game* game = Game::Current()) game->CloseTuto(nullptr);
    }

    // The pictures and the effects found and scaled as the game's launch sets
    // them: without it the battle runs on placeholders and default bursts.
    // Director::reset forgets it.
    static void UseTheGamesArt() {
        eng::Director* director = eng::Director::getInstance();
        director->setSearchPaths({"hd"});
        director->setContentScaleFactor(Application::kResourceWidth / Application::kDesignWidth);
    }

    // False when the store could not be made: the benchmark skips.
    bool ready() const { return ready_; }

    // Loads every record as at start-up, with the guides that open by themselves
    // already read: their windows would stop the battle being measured.
    static void LoadPastTheGuides() {
        Application::InitSetting();
        GameHelperData* guides = GameHelper::getInstance()->GetGameHelperData();
        guides->bFirstStart = guides->bFirstStart2 = guides->bFirstStage3 = true;
        guides->nRunGameGuide = guides->nRunGameGuide2 = 3;
    }

private:
    std::string dir_;
    host::TestHost host_;
    bool ready_ = false;
};

}  // namespace bench

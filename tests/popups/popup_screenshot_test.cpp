// Off-screen pictures of every popup over a running battle, for people to look
// at (build/<dir>/screenshots/popup_*.png); the check is only that a picture
// was drawn.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "apps/zombie-defence/game_session.h"
#include "engine/core/director.h"
#include "engine/core/menu.h"
#include "engine/platform/sdl/sdl_renderer.h"
#include "engine/services/settings_store.h"
#include "game/battle/game.h"
#include "game/ui/game_helper.h"

namespace fs = std::filesystem;

namespace {

// Twice the design size, as the art is drawn.
constexpr int kWidth = 788;
constexpr int kHeight = 1400;

class PopupScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = fs::temp_directory_path() / ("zd_popup_shots_" + std::to_string(::getpid()));
        fs::remove_all(data_);
        fs::create_directories(data_);
        eng::Director* d = eng::Director::getInstance();
        d->reset();
        d->setFrameSize(kWidth, kHeight);
        auto renderer = eng::sdl::SdlRenderer::createOffscreen(kWidth, kHeight);
        ASSERT_TRUE(renderer);
        renderer_ = renderer.get();
        d->setRenderer(std::move(renderer));
        Options options;
        options.dataDir = data_.string();
        options.seed = 7;
        options.clock = 1700000000;
        options.lang = "en";
        session_ = std::make_unique<GameSession>(options);
        std::string error;
        ASSERT_TRUE(session_->start(&error)) << error;
        Run(1.0);
        d->replaceScene(Game::createScene());
        Run(2.0);
    }
    void TearDown() override {
        eng::Director::getInstance()->resume();
        session_.reset();
        eng::Director::getInstance()->setRenderer(nullptr);
        eng::Director::getInstance()->reset();
        eng::SettingsStore::instance().close();
        fs::remove_all(data_);
    }
    void Run(double seconds) {
        for (long i = std::lround(seconds * 60); i > 0; --i) session_->stepFrame();
    }
    void Shoot(const std::string& name) {
        fs::path dir = fs::path(ZD_BINARY_DIR) / "screenshots";
        fs::create_directories(dir);
        fs::path path = dir / (name + ".png");
        ASSERT_TRUE(renderer_->capture(path.string()));
        std::printf("screenshot: %s\n", path.c_str());
    }

    fs::path data_;
    eng::sdl::SdlRenderer* renderer_ = nullptr;
    std::unique_ptr<GameSession> session_;
};

TEST_F(PopupScreenshotTest, EveryPopupOverTheBattle) {
    GameHelper* helper = GameHelper::getInstance();
    Game* game = helper->pGame;
    ASSERT_NE(game, nullptr);
    struct Shot {
        const char* name;
        std::function<void()> open, close;
        int tag;
    };
    const Shot shots[] = {
        {"popup_pause", [&] { session_->backKey(); }, [&] { helper->PauseRight(nullptr); }, GameHelper::kTagPause},
        {"popup_settings", [&] { helper->SettingPopup(game); }, [&] { helper->SettingClose(nullptr); },
         GameHelper::kTagSetting},
        {"popup_select",
         [&] {
             helper->SelectPopup(game, "Spend 50 gems for a new monster?", false,
                                 eng::MenuItemImage::create("Violet_Btn.png", "Violet_Btn_t.png"), nullptr);
         },
         [&] { helper->ClosePopup(nullptr); }, GameHelper::kTagSelect},
        {"popup_toast", [&] { helper->ToastPopup(game, "A new monster joined you!", 2.0f); }, [] {},
         GameHelper::kTagToast},
        {"popup_games_service", [&] { helper->GoogleGamePopup(game); }, [&] { helper->GoogleGameClose(nullptr); },
         GameHelper::kTagGoogleOrCloud},
        {"popup_cloud", [&] { helper->CloudPopup(game); }, [&] { helper->GoogleGameClose(nullptr); },
         GameHelper::kTagGoogleOrCloud},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        s.open();
        Run(0.5);
        ASSERT_NE(game->getChildByTag(s.tag), nullptr);
        Shoot(s.name);
        s.close();
        Run(0.1);
    }
}

}  // namespace

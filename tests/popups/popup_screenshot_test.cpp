// Off-screen pictures of every popup over a running battle, for people to look
// at (build/<dir>/screenshots/popup_*.png); the check is only that a picture
// was drawn.
#include <SDL.h>

#include <functional>

#include "engine/core/director.h"
#include "engine/core/menu.h"
#include "game/battle/game.h"
#include "game/persistence/game_helper_data.h"
#include "game/ui/game_helper.h"
#include "tests/sdl/offscreen_session.h"

namespace {

class PopupScreenshotTest : public OffscreenSessionTest {
protected:
    // Twice the design size, as the art is drawn.
    PopupScreenshotTest() : OffscreenSessionTest(788, 1400) {}

    void SetUp() override {
        OffscreenSessionTest::SetUp();
        if (HasFatalFailure()) return;
        Run(1.0);
        // No opening guide's window under the popups.
        GameHelper::getInstance()->GetGameHelperData()->bFirstStart = true;
        eng::Director::getInstance()->replaceScene(Game::createScene());
        Run(2.0);
    }

    // The grey level of the last frame at a design point (2 pixels a point, y up).
    int GreyAt(float x, float y) {
        SDL_Surface* frame = renderer_->readFrame();
        if (frame == nullptr) return -1;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(frame, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(frame);
        if (rgba == nullptr) return -1;
        const auto* pixel = static_cast<const uint8_t*>(rgba->pixels) +
                            static_cast<int>((700 - y) * 2) * rgba->pitch + static_cast<int>(x * 2) * 4;
        const int grey = (pixel[0] + pixel[1] + pixel[2]) / 3;
        SDL_FreeSurface(rgba);
        return grey;
    }
};

// The settings popup's black id line sits on a light inset; the pause popup
// shares its backdrop but has no id, so it shows no empty inset.
TEST_F(PopupScreenshotTest, OnlyTheSettingsPopupShowsAnIdInset) {
    GameHelper* helper = GameHelper::getInstance();
    Game* game = Game::Current();
    ASSERT_NE(game, nullptr);
    // Both backdrops rise with the ad under them; the id line is 449 above their bottom.
    session_->backKey();
    Run(0.5);
    eng::Node* pause = game->getChildByTag(GameHelper::kTagPause);
    ASSERT_NE(pause, nullptr);
    float bottom = pause->getPositionY();
    const int panel = GreyAt(60, bottom + 420);
    EXPECT_NEAR(GreyAt(60, bottom + 449), panel, 4) << "the pause popup's panel where the settings show the id";
    helper->PauseRight(nullptr);
    Run(0.1);

    helper->SettingPopup(game);
    Run(0.5);
    eng::Node* settings = game->getChildByTag(GameHelper::kTagSetting);
    ASSERT_NE(settings, nullptr);
    bottom = settings->getPositionY();
    EXPECT_EQ(GreyAt(60, bottom + 420), panel);
    EXPECT_GT(GreyAt(60, bottom + 449), panel + 40) << "a light ground under the id";
}

TEST_F(PopupScreenshotTest, EveryPopupOverTheBattle) {
    GameHelper* helper = GameHelper::getInstance();
    Game* game = Game::Current();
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

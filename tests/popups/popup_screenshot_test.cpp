// Off-screen pictures of every popup over a running battle, for people to look
// at (build/<dir>/screenshots/popup_*.png); the check is only that a picture
// was drawn.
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

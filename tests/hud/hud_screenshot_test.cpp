// Off-screen screenshots of the battle scene's HUD, its five lists and its
// backgrounds, for people to look at (no pixel comparisons).
#include <string>

#include "engine/core/director.h"
#include "game/battle/game.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/stat_manager.h"
#include "game/persistence/game_helper_data.h"
#include "game/persistence/game_logic_data.h"
#include "game/persistence/stat_data.h"
#include "game/ui/game_helper.h"
#include "tests/sdl/offscreen_session.h"

namespace {

// Drives a real off-screen session instead of a stepped test scene. Input therefore goes in as
// screen coordinates, and time passes through Run.
class HudScreenshotTest : public OffscreenSessionTest {
protected:
    void SetUp() override {
        OffscreenSessionTest::SetUp();
        Run(1.0);
    }
    void TearDown() override {
        GameLogicManager::getInstance()->ClearGameModes();
        OffscreenSessionTest::TearDown();
    }

    void TapButton(Game* game, int value) {
        // The bar is fetched only to prove that it is there, since the touch itself goes to a
        // fixed point. Button 3 is touched at x = 78.5 * 2 + 39 = 196, about its middle.
        eng::Node* bar = game->getChildByTag(50);
        ASSERT_NE(bar, nullptr);
        // The buttons sit 78.5 apart along the bar's bottom.
        session_->touchBegan(78.5f * (value - 1) + 39.0f, 24.0f);
        session_->touchEnded(78.5f * (value - 1) + 39.0f, 24.0f);
    }
};

}  // namespace

TEST_F(HudScreenshotTest, TheHudWithEachList) {
    GameLogicManager::getInstance()->GetGameLogicData()->nStage = 4;  // a still scene and the share button
    Game* game = OpenBattle();
    ASSERT_NE(game, nullptr);
    Shoot("hud_stage4_stats");
    // Starts at 2 because the first picture already shows list 1, which is open when the battle
    // starts.
    for (int value = 2; value <= 5; ++value) {
        TapButton(game, value);
        Run(1.0);
        Shoot("hud_list" + std::to_string(value));
    }
}

TEST_F(HudScreenshotTest, BackgroundsOfEveryKind) {
    struct Shot {
        const char* name;
        int stage;
    };
    const Shot shots[] = {{"bg_stage1_scroll", 1},  {"bg_stage2_type1", 2},   {"bg_stage7_type2", 7},
                          {"bg_stage17_type4", 17}, {"bg_stage22_type5", 22}, {"bg_stage47_type10", 47}};
    Game* game = OpenBattle();
    ASSERT_NE(game, nullptr);
    for (const Shot& shot : shots) {
        GameLogicManager::getInstance()->GetGameLogicData()->nStage = shot.stage;
        // The scene stays the same and just its background is exchanged. The stage must be written
        // first, since the type is read from the game logic.
        game->SetBackGround(GameLogicManager::getInstance()->GetStageType());
        Run(0.5);
        Shoot(shot.name);
    }
}

TEST_F(HudScreenshotTest, TheSpecialGamesTopBoards) {
    struct Mode {
        const char* name;
        // Points to the switch of the mode, so that one loop can enter all three.
        void (GameLogicManager::*enter)(bool);
    };
    for (const Mode& mode : {Mode{"hud_run_game", &GameLogicManager::SetRunGame},
                             Mode{"hud_summon_game", &GameLogicManager::SetSummonGame},
                             Mode{"hud_raid", &GameLogicManager::SetRaidGame}}) {
        GameLogicManager* logic = GameLogicManager::getInstance();
        // Modes are cleared before the next one is set, so that they do not add up. The battle is
        // opened last, because the top board is made for the mode found at that moment.
        logic->ClearGameModes();
        (logic->*mode.enter)(true);
        ASSERT_NE(OpenBattle(), nullptr);
        Shoot(mode.name);
    }
}

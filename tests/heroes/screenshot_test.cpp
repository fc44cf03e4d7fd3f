// For people to look at: a battle with the heroes, the circle and monsters in
// battle, before and during a magic. Written to <build>/screenshots/.
#ifdef ZD_HAVE_SDL
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/platform/sdl/sdl_renderer.h"
#include "game/persistence/monster_item.h"
#include "tests/heroes/hero_fixture.h"

namespace {

// The four pictures share one offscreen renderer, while the director is reset and the battle built
// anew for each of them. The checks cover only that a picture was written, since what it shows is
// left to the eye.
TEST_F(HeroTest, ScreenshotsOfABattleAndItsMagics) {
    director()->setDesignResolutionSize(394, 700, eng::ResolutionPolicy::EXACT_FIT);
    auto renderer = eng::sdl::SdlRenderer::createOffscreen(394, 700);
    ASSERT_TRUE(renderer);
    // The director takes ownership below, so this raw pointer is what the captures use. It must
    // not be used once the renderer is taken out at the end.
    eng::sdl::SdlRenderer* sdl = renderer.get();
    director()->setRenderer(std::move(renderer));
    const std::string dir = std::string(ZD_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);

    struct Shot {
        int magic;  // 0: none
        double seconds;
        const char* name;
    };
    for (const Shot s : {Shot{0, 3.0, "battle_heroes_monsters.png"}, Shot{1, 0.8, "battle_magic_fireball.png"},
                         Shot{4, 1.2, "battle_magic_ice.png"}, Shot{8, 1.0, "battle_magic_blackhole.png"}}) {
        SCOPED_TRACE(s.name);
        director()->reset();
        director()->setDesignResolutionSize(394, 700, eng::ResolutionPolicy::EXACT_FIT);
        // The plain battle still selects magic 1, but it never taps the woman, so nothing is cast.
        Stats()->nSelMagic = s.magic > 0 ? s.magic : 1;
        for (int slot = 2; slot <= 4; ++slot) Skills()->GetMonsterItem(slot)->bEnable = true;
        StartQuiet(Mode::Normal);
        for (int slot = 1; slot <= 4; ++slot) {
            Skills()->GetMonsterItem(slot)->bBattle = true;
            game_->MakeMonsterBattle(Skills()->GetMonsterItem(slot));
        }
        // The five stand on a diagonal from (250, 400) to (350, 488), so they don't cover each
        // other's spot.
        for (int i = 0; i < 5; ++i) Hero().AddZombie(eng::Vec2(250.0f + 25 * i, 400.0f + 22 * i), 1e6, 0, 1);
        StepSeconds(1.5);
        if (s.magic > 0) {
            ReadySkills();
            Tap(CentreOf(game_->GetWoman()));
            // Stops here if the tap started no magic, or the picture would show a plain battle
            // under a magic's name.
            ASSERT_TRUE(Hero().Magic());
        }
        // The wait counts from the tap: the fireball is caught 0.8 s into the magic, the black
        // hole at 1.0 s.
        StepSeconds(s.seconds);
        EXPECT_TRUE(sdl->capture(dir + "/" + s.name));
        EXPECT_GT(std::filesystem::file_size(dir + "/" + s.name), 1000u);
    }
    director()->setRenderer(nullptr);
}

// The man at the end of his dash, and the field half a second after a crowd broke the circle.
TEST_F(HeroTest, ScreenshotsOfADashAndALostCircle) {
    auto renderer = eng::sdl::SdlRenderer::createOffscreen(394, 700);
    ASSERT_TRUE(renderer);
    eng::sdl::SdlRenderer* sdl = renderer.get();
    const std::string dir = std::string(ZD_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    director()->setDesignResolutionSize(394, 700, eng::ResolutionPolicy::EXACT_FIT);
    director()->setRenderer(std::move(renderer));

    StartQuiet(Mode::Normal);
    StepSeconds(3);  // the stage banner gone
    ReadySkills();
    game_->MakeSkillIconMan(false);
    // A running action could carry him away from the spot set next, and the dash would start
    // elsewhere.
    game_->GetMan()->stopAllActions();
    game_->GetMan()->setPosition(100, 430);
    Step();
    Tap(CentreOf(game_->GetMan()));
    StepSeconds(1.0);
    EXPECT_TRUE(sdl->capture(dir + "/battle_dash_end.png"));

    // Cut to 10 so that the half second below is enough for the crowd to end the stage.
    StatManager::getInstance()->GetStatItem(STAT_TYPE_WOMAN_DEF_HP)->nNowVal = 10;
    const eng::Rect box = game_->GetCircle()->getBoundingBox();
    // All four start on one point, 10 units off the middle of the box on both axes, so no time
    // goes into walking there.
    for (int i = 0; i < 4; ++i) Hero().AddZombie(eng::Vec2(box.getMidX() - 10, box.getMidY() - 10), 1e6, 0, 30);
    StepSeconds(0.5);
    EXPECT_TRUE(game_->IsStageOver());
    EXPECT_TRUE(sdl->capture(dir + "/battle_circle_lost.png"));
    director()->setRenderer(nullptr);
}

}  // namespace
#endif

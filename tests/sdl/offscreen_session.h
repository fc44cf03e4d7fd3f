/*
 * Plays the game without a window and saves frames of it as pictures. SetUp readies the engine and
 * its renderer before it starts the session, since the session runs on both, and TearDown takes
 * them down the other way round. In between, a test moves time on only through Run, and Shoot
 * captures through the renderer that the director owns.
 */
#pragma once
// The whole game played off-screen for screenshots: a fresh engine context and
// data folder, the desktop host in English, a seeded random source, a fixed
// wall clock and the SDL off-screen renderer. Shoot saves <build>/screenshots/<name>.png.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "apps/zombie-defence/game_session.h"
#include "engine/core/director.h"
#include "engine/platform/sdl/sdl_renderer.h"
#include "engine/services/context.h"
#include "engine/services/settings_store.h"
#include "game/battle/game.h"
#include "game/economy/stat_manager.h"
#include "game/persistence/game_helper_data.h"
#include "game/persistence/stat_data.h"
#include "game/ui/game_helper.h"

class OffscreenSessionTest : public ::testing::Test {
protected:
    // The frame in pixels; the design space is 394 x 700 points.
    explicit OffscreenSessionTest(int width = 394, int height = 700, std::string lang = "en")
        : width_(width), height_(height), lang_(std::move(lang)) {}

    void SetUp() override {
        // The process id and the test's name keep tests running side by side out of each other's
        // data; leftovers under the same name are removed first.
        data_ =
            std::filesystem::temp_directory_path() / ("zd_offscreen_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data_);
        std::filesystem::create_directories(data_);
        if (!engine_) engine_ = std::make_unique<eng::Context>();  // again after a TearDown
        eng::Director* d = eng::Director::getInstance();
        d->setFrameSize(static_cast<float>(width_), static_cast<float>(height_));
        auto renderer = eng::sdl::SdlRenderer::createOffscreen(width_, height_);
        ASSERT_TRUE(renderer);
        // The pointer is taken before the move hands the renderer to the director, so it may be
        // used only as long as the director keeps that renderer.
        renderer_ = renderer.get();
        d->setRenderer(std::move(renderer));
        Options options;
        options.dataDir = data_.string();
        options.seed = 7;
        options.clock = 1700000000;
        options.lang = lang_;
        session_ = std::make_unique<GameSession>(options);
        std::string error;
        ASSERT_TRUE(session_->start(&error)) << error;
    }
    void TearDown() override {
        session_.reset();
        engine_.reset();
        std::filesystem::remove_all(data_);
    }

    void Run(double seconds) {
        // Rounds to whole frames at 60 a second: 0.05 s gives 3. Truncating could lose a frame
        // when the product lands just below a whole number.
        for (long i = std::lround(seconds * 60); i > 0; --i) session_->stepFrame();
    }
    // A battle scene on a game past its opening guides, with money to show.
    Game* OpenBattle(double seconds = 2.0) {
        GameHelperData* guides = GameHelper::getInstance()->GetGameHelperData();
        // The guide flags and the wallet are filled in before the scene is created, so the battle
        // opens with them in place.
        guides->bFirstSkillMan = guides->bFirstSkillWoman = true;
        guides->bFirstup = guides->bFirstsu = guides->bFirsttr = guides->bFirstmi = guides->bFirstsh = true;
        guides->bShopF = true;
        guides->bFirstStart = guides->bFirstStart2 = true;
        guides->bReviewOK = true;  // no review question over the pictures
        StatData* wallet = StatManager::getInstance()->GetStatData();
        wallet->nGold = 123456;
        wallet->nGem = 350;
        wallet->nDevil = 42;
        wallet->nDestroyZ = 9876;
        eng::Director::getInstance()->replaceScene(Game::createScene());
        Run(seconds);
        return Game::Current();
    }
    void Shoot(const std::string& name) {
        const std::filesystem::path dir = std::filesystem::path(ZD_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(dir);
        const std::filesystem::path path = dir / (name + ".png");
        // A failed capture ends only Shoot; the test body goes on.
        ASSERT_TRUE(renderer_->capture(path.string()));
        std::printf("screenshot: %s\n", path.c_str());
    }

    int width_;
    int height_;
    std::string lang_;
    std::filesystem::path data_;
    // Made with the fixture, so the engine exists before SetUp. The session is declared after it
    // and is therefore destroyed first, even if TearDown did not run.
    std::unique_ptr<eng::Context> engine_ = std::make_unique<eng::Context>();
    eng::sdl::SdlRenderer* renderer_ = nullptr;
    std::unique_ptr<GameSession> session_;
};

#pragma once
// A whole game for one test: the store fixture (a fresh engine context, store,
// test host, fixed clock, seeded random draws) with the headless renderer and
// the context's recording audio backend.
#include <memory>

#include "engine/core/director.h"
#include "engine/platform/headless/headless_renderer.h"
#include "engine/services/audio.h"
#include "game/app/application.h"
#include "game/ui/game_helper.h"
#include "tests/persistence/store_fixture.h"

class GameFixture : public StoreTest {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        StoreTest::SetUp();
        director()->setRenderer(std::make_unique<eng::HeadlessRenderer>());
    }

    static eng::Director* director() { return eng::Director::getInstance(); }
    static GameHelper* helper() { return GameHelper::getInstance(); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) director()->step(kFrame);
    }
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 60 + 0.5)); }
};

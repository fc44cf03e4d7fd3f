// Drawing one crowded battle frame off-screen with the SDL backend, against the
// 16.67 ms budget of a 60 Hz frame. The "budget" counter is the share of that
// budget one draw takes (0.25 = a quarter of a frame). The scene is built from the
// engine alone, shaped like a full field: the backgrounds, the heroes, 60 zombies
// with shadows and HP labels, monsters, missiles, the deck, the HUD labels, snow.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/sdl/sdl_bench_common.h"
#include "engine/core/label.h"
#include "engine/core/node.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"

namespace {

using sdl_bench::DrawFrames;
using sdl_bench::Screen;

// Builds a fixed field of sprites, labels and snow, then times only the renderer's draw of it. The
// screen must be made first, since that resets the director and loads the pictures the field is
// built from. A sprite whose picture can't be made falls back to blank.png, and if that fails too
// the helper returns null, so callers that use the result check it. The returned pointer is raw:
// the parent's reference keeps the sprite alive.
eng::Sprite* Add(eng::Node* parent, const std::string& picture, float x, float y, int z) {
    auto s = eng::Sprite::create(picture);
    if (!s) s = eng::Sprite::create("blank.png");
    if (!s) return nullptr;
    s->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    s->setPosition(x, y);
    eng::Sprite* raw = s.get();
    parent->addChild(s, z);
    return raw;
}

void AddLabel(eng::Node* parent, const std::string& text, float x, float y, float size, int z) {
    auto l = eng::Label::createWithSystemFont(text, "Thonburi", size);
    l->setPosition(x, y);
    l->enableOutline(eng::Color4B::BLACK, 1);
    parent->addChild(l, z);
}

eng::RefPtr<eng::Scene> FullField() {
    auto scene = eng::Scene::create();
    for (const char* bg :
         {"Bg1_Sky.png", "Bg1_Sky_Flowcloud.png", "Bg1_House.png", "Bg1_Gr_House.png", "Bg1_Ground.png"}) {
        Add(scene.get(), bg, 0, 300, -10);
        Add(scene.get(), bg, 320, 300, -10);
    }
    // Depth is 1000 - y, so the woman at y 440 (560) covers the man at 450 (550); their shadow
    // sits 30 below him, at 520.
    Add(scene.get(), "Shadow_Couple.png", 60, 420, 1000 - 450 - 30);
    Add(scene.get(), "F1_man_walk_1.png", 80, 450, 1000 - 450);
    Add(scene.get(), "F1_woman_walk_1.png", 40, 440, 1000 - 440);
    Add(scene.get(), "Summon_Walk01.png", 10, 470, 1000 - 470);
    // The strides scatter the crowd without a random source, so each run draws the same field. For
    // i = 1: x 157, y 444, depth 556, shadow 526, label 546.
    for (int i = 0; i < 60; ++i) {
        float x = 120.0f + static_cast<float>((i * 37) % 260);
        float y = 391.0f + static_cast<float>((i * 53) % 121);
        int depth = 1000 - static_cast<int>(y);
        Add(scene.get(), "Shadow_summon.png", x, y - 8, depth - 30);
        if (eng::Sprite* z = Add(scene.get(), i % 4 == 0 ? "Dog01_1.png" : "zombie10_01.png", x, y, depth)) {
            z->setFlippedX(i % 2 == 0);
        }
        // The numbers run from 1000 to 2003 without a repeat, so no two of these labels share a
        // text.
        AddLabel(scene.get(), std::to_string(1000 + i * 17), x, y + 40, 10, depth - 10);
    }
    // Depth 600 is fixed here, not taken from y; the missiles' 700 clears the crowd, whose highest
    // depth is 609.
    for (int i = 0; i < 5; ++i) Add(scene.get(), "1_Monster1_01.png", 150.0f + 30 * i, 400.0f + 20 * i, 600);
    for (int i = 0; i < 10; ++i) {
        if (eng::Sprite* m = Add(scene.get(), "Bean.png", 100.0f + 25 * i, 460, 700)) m->setRotation(15.0f * i);
    }
    Add(scene.get(), "Deck.png", 0, 0, 4000);
    Add(scene.get(), "MainBtnDeck.png", 0, 0, 9002);
    for (int i = 0; i < 5; ++i) {
        Add(scene.get(), i == 0 ? "MainSelect.png" : "MainNormal.png", 78.5f * i, 1, 9003);
        AddLabel(scene.get(), "Button " + std::to_string(i + 1), 78.5f * i + 39, 25, 12, 9004);
    }
    const char* bars[] = {"ZombieBar.png", "GoldBar.png", "DevilBar.png", "GemBar.png"};
    for (int i = 0; i < 4; ++i) {
        Add(scene.get(), bars[i], 10.5f + 97 * i, 328, 4001);
        AddLabel(scene.get(), "123.4A", 50.0f + 97 * i, 338, 13, 4002);
    }
    Add(scene.get(), "Top_Bg.png", 0, 620, 2000);
    Add(scene.get(), "Tip_Bg.png", 0, 304, 9000);
    AddLabel(scene.get(), "STAGE\n128", 40, 650, 14, 2001);
    AddLabel(scene.get(), "Tip: summoned monsters fight on their own", 200, 314, 12, 9001);
    // At 8000 the snow falls over the field, deck and bars but behind the tip and buttons, which
    // start at 9000.
    auto snow = eng::ParticleSnow::create();
    scene->addChild(snow, 8000);
    return scene;
}

void BM_DrawFullField(benchmark::State& state) {
    auto renderer = Screen(state);
    if (!renderer) {
        state.SkipWithError("no off-screen renderer");
        return;
    }
    eng::Director* d = eng::Director::getInstance();
    auto scene = FullField();
    d->runWithScene(scene);
    for (int i = 0; i < 120; ++i) d->step(1.0 / 60.0);  // the snow fills the sky
    // Nothing steps the scene inside the timed loop, so every iteration draws the same frame.
    DrawFrames(state, *renderer, [&] { renderer->draw(scene.get()); });
    d->reset();
}
// The second size doubles both sides of the 394 x 700 design: the same layout with four times the
// pixels.
BENCHMARK(BM_DrawFullField)->Args({394, 700})->Args({788, 1400})->Unit(benchmark::kMillisecond);

}  // namespace

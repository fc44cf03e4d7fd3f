// Cost of one director frame for a scene of N nodes that each run a looping
// move/fade/animation and have a per-frame update that re-sorts them by depth,
// the shape of a busy battle.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/platform/headless/headless_renderer.h"
#include "engine/services/log.h"

namespace {

// Fills a scene with moving sprites and times Director::step alone over a headless renderer, with
// setup outside the measured loop. Each sprite's update turns its y into a z order, 1000 - 391 =
// 609 on the lowest starting row, so lower units come in front. The looping actions keep changing
// that y, so the order shifts between frames.
class Unit : public eng::Sprite {
public:
    void update(float) override { setLocalZOrder(1000 - static_cast<int>(getPositionY())); }
};

void BM_StepBusyScene(benchmark::State& state) {
    eng::setLogSink([](const std::string&) {});
    eng::Director* d = eng::Director::getInstance();
    d->reset();
    d->setRenderer(std::make_unique<eng::HeadlessRenderer>());
    eng::PictureRegistry::getInstance().loadManifestText(
        R"({"pictures": {"a.png": {"size": [30, 40]}, "b.png": {"size": [30, 40]}}})");
    auto scene = eng::Scene::create();
    d->runWithScene(scene);
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        eng::RefPtr<Unit> u(new Unit());
        u->init("a.png");
        u->setPosition(static_cast<float>(i % 300), 391.0f + static_cast<float>(i % 120));
        scene->addChild(u);
        u->scheduleUpdate();
        // Move and jump cancel out in x, while y shifts by i % 7 - 3 per 1.1 s cycle: unit 0 sinks
        // 3 points, unit 3 ends level.
        u->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::MoveBy::create(0.7f, eng::Vec2(-20, static_cast<float>(i % 7) - 3)),
            eng::JumpBy::create(0.4f, eng::Vec2(20, 0), 10, 1),
            eng::CallFuncN::create([](eng::Node* node) { node->setOpacity(255); }))));
        u->runAction(eng::RepeatForever::create(eng::Sequence::create(eng::FadeTo::create(0.5f, 120),
                                                                      eng::FadeTo::create(0.5f, 255))));
        u->runAction(eng::RepeatForever::create(
            eng::Animate::create(eng::Animation::create({"a.png", "b.png"}, 0.2f))));
    }
    for (auto _ : state) d->step(1.0 / 60.0);
    // Counts node steps: 300 units over 1000 frames are 300000 items, so rates compare across
    // sizes.
    state.SetItemsProcessed(state.iterations() * n);
    d->reset();
    d->setRenderer(nullptr);
    eng::setLogSink({});
}

}  // namespace

BENCHMARK(BM_StepBusyScene)->Arg(100)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);

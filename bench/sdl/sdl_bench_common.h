#pragma once
// What the SDL drawing benchmarks share: an off-screen screen of the size the
// benchmark's two arguments give, and the frame loop with its budget counter.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/core/director.h"
#include "engine/core/file_utils.h"
#include "engine/core/picture_registry.h"
#include "engine/platform/sdl/sdl_renderer.h"

namespace sdl_bench {

inline constexpr double kFrameBudgetSeconds = 1.0 / 60.0;

// Runs draw() once per iteration and reports "budget": the share of a 60 Hz
// frame one draw takes (0.25 = a quarter of the 16.67 ms).
// "new_textures" counts the textures made inside the loop: 0 when the caches hold.
template <class Draw>
void DrawFrames(benchmark::State& state, const eng::sdl::SdlRenderer& renderer, Draw&& draw) {
    draw();  // the first frame builds the textures
    const auto made = renderer.texturesCreated();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) draw();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    if (state.iterations() > 0) {
        state.counters["budget"] = spent.count() / static_cast<double>(state.iterations()) / kFrameBudgetSeconds;
    }
    state.counters["new_textures"] = static_cast<double>(renderer.texturesCreated() - made);
}

inline std::unique_ptr<eng::sdl::SdlRenderer> Screen(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    eng::Director* d = eng::Director::getInstance();
    d->reset();
    d->setFrameSize(static_cast<float>(w), static_cast<float>(h));
    d->setDesignResolutionSize(394, 700, eng::ResolutionPolicy::EXACT_FIT);
    eng::FileUtils::getInstance()->setAssetRoot(std::string(ZD_SOURCE_DIR) + "/assets");
    eng::PictureRegistry::getInstance().load(std::string(ZD_SOURCE_DIR) + "/assets");
    return eng::sdl::SdlRenderer::createOffscreen(w, h);
}

}  // namespace sdl_bench

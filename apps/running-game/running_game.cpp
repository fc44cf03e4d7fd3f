/*
 * Passes one game's launch, frames, touches and back key on to the engine, and drops what arrives
 * at the wrong time. Owning an application is what counts as started; background_ and touching_
 * then decide which input goes through. A touch runs from began to ended or cancelled, and going
 * to the background cancels one still down.
 */
#include "apps/running-game/running_game.h"

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"
#include "engine/services/clock.h"
#include "host/host_activity.h"

namespace {

constexpr int kTouchId = 0;

eng::EventDispatcher* Events() { return eng::Director::getInstance()->getEventDispatcher(); }

}  // namespace

RunningGame::RunningGame() = default;
RunningGame::~RunningGame() = default;

void RunningGame::start(std::unique_ptr<eng::Application> app) {
    // A second start changes nothing, and the application passed to it is destroyed on return.
    if (started() || app == nullptr) return;
    app_ = std::move(app);
    app_->initSurfaceAttributes();
    app_->applicationDidFinishLaunching();
}

void RunningGame::step(double seconds, bool draw) {
    if (!started()) return;
    // A broken frame time must not reach the game's clocks.
    if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
    // The director, the host and the clock all get this same capped time, so they advance
    // together.
    seconds = std::min(seconds, kMaxStepSeconds);
    eng::Director::getInstance()->step(seconds, draw);
    host::current().update(seconds);
    eng::Clock::advance(seconds);
}

void RunningGame::touchBegan(float x, float y) {
    if (!started() || background_) return;
    touching_ = true;
    Events()->dispatchTouchBegan(kTouchId, eng::Vec2(x, y));
}

void RunningGame::touchMoved(float x, float y) {
    if (!started() || background_ || !touching_) return;
    Events()->dispatchTouchMoved(kTouchId, eng::Vec2(x, y));
}

void RunningGame::touchEnded(float x, float y) {
    if (!started() || background_ || !touching_) return;
    touching_ = false;
    Events()->dispatchTouchEnded(kTouchId, eng::Vec2(x, y));
}

void RunningGame::touchCancelled() {
    // Needs no other test: touching_ is set only in a started game in the foreground, and
    // enterBackground() clears it through this call.
    if (!touching_) return;
    touching_ = false;
    Events()->dispatchTouchCancelled(kTouchId, eng::Vec2());
}

void RunningGame::backKey() {
    if (!started() || background_) return;
    Events()->dispatchKeyPressed(eng::KeyCode::BACK);
    Events()->dispatchKeyReleased(eng::KeyCode::BACK);
}

bool RunningGame::enterBackground() {
    if (!started() || background_) return false;
    // The finger cannot stay down while the app is away.
    touchCancelled();
    // Set before the application is told, so a repeated call made meanwhile returns false.
    background_ = true;
    app_->applicationDidEnterBackground();
    return true;
}

bool RunningGame::enterForeground() {
    if (!started() || !background_) return false;
    background_ = false;
    app_->applicationWillEnterForeground();
    return true;
}

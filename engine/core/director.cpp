/*
 * Drives the running scene frame by frame and maps design points to screen pixels. A scene change
 * asked for while a scene runs or a frame is in progress waits in next_ until the end of a step,
 * after timers, actions and HTTP replies, so none of them loses its scene midway. Frame size,
 * design size and policy feed updateScale(), whose two factors serve the visible area, viewport
 * and touch conversions. Everything here reaches the file and picture services through the current
 * context.
 */
#include "engine/core/director.h"

#include <algorithm>

#include "engine/core/action_manager.h"
#include "engine/core/core_state.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/file_utils.h"
#include "engine/core/node.h"
#include "engine/core/picture_registry.h"
#include "engine/core/renderer.h"
#include "engine/core/scheduler.h"
#include "engine/services/http_client.h"
#include "engine/services/check.h"
#include "engine/services/log.h"

namespace eng {

Director* Director::getInstance() { return &Context::current().core().director; }

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()) {}

Director::~Director() = default;

void Director::runWithScene(RefPtr<Scene> scene) {
    ENG_FAIL_IF(!scene, "Director::runWithScene: null scene ignored");
    // inStep_ matters when no scene runs yet: a timer starting the first scene would otherwise
    // enter it in the middle of the frame's updates.
    if (running_ || inStep_) {
        replaceScene(std::move(scene));
        return;
    }
    running_ = std::move(scene);
    running_->onEnter();
}

void Director::replaceScene(RefPtr<Scene> scene) {
    ENG_FAIL_IF(!scene, "Director::replaceScene: null scene ignored");
    next_ = std::move(scene);
}

void Director::applyPendingScene() {
    if (!next_) return;
    RefPtr<Scene> old = std::move(running_);
    running_ = std::move(next_);
    // Emptied before onEnter(), so a replacement the entering scene asks for is kept for the next
    // frame.
    next_ = nullptr;
    running_->onEnter();
    // The old scene leaves only after the new one has entered, so resources both use stay held
    // across the change. Replacing a scene with itself must not exit and clean up the scene that
    // keeps running.
    if (old && old != running_) {
        old->onExit();
        old->cleanup();
    }
}

void Director::step(double dt, bool draw) {
    if (!animating_) return;
    // A negative step still counts as a frame, but moves no time.
    if (dt < 0.0) dt = 0.0;
    inStep_ = true;
    ++frame_;
    scheduler_->beginFrame(frame_);
    actionManager_->beginFrame(frame_);
    if (!paused_) {
        totalTime_ += dt;
        scheduler_->update(dt);
        actionManager_->update(static_cast<float>(dt));
    }
    scheduler_->endFrame();
    actionManager_->endFrame();
    // Replies of finished HTTP requests, on this thread; also while paused.
    HttpClient::instance().dispatchCompleted();
    // After the HTTP replies, so a scene change requested by one of them happens in this same
    // frame and is what gets drawn.
    applyPendingScene();
    inStep_ = false;
    if (draw && renderer_ && running_) renderer_->draw(running_.get());
}

void Director::pause() { paused_ = true; }
void Director::resume() { paused_ = false; }

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0.0) interval_ = seconds;
}

void Director::createView(const std::string& title) {
    hasView_ = true;
    viewTitle_ = title;
}

void Director::setFrameSize(float width, float height) {
    ENG_FAIL_IF(width <= 0.0f || height <= 0.0f, "Director::setFrameSize: bad size %.1f x %.1f ignored", width,
                height);
    frameSize_ = Size(width, height);
    updateScale();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    ENG_FAIL_IF(width <= 0.0f || height <= 0.0f, "Director::setDesignResolutionSize: bad size %.1f x %.1f ignored",
                width, height);
    designSize_ = Size(width, height);
    designSet_ = true;
    policy_ = policy;
    updateScale();
}

void Director::updateScale() {
    // Until a design size is set there is nothing sensible to divide by; points and pixels are
    // then the same.
    if (!designSet_) {
        scaleX_ = scaleY_ = 1.0f;
        return;
    }
    // With a 320 x 480 design on a 640 x 1200 frame, sx is 2 and sy is 2.5. SHOW_ALL takes 2 and
    // leaves bars of 120 pixels above and below; NO_BORDER takes 2.5 and crops the sides.
    float sx = frameSize_.width / designSize_.width;
    float sy = frameSize_.height / designSize_.height;
    switch (policy_) {
        case ResolutionPolicy::EXACT_FIT:
            scaleX_ = sx;
            scaleY_ = sy;
            break;
        case ResolutionPolicy::SHOW_ALL:
            scaleX_ = scaleY_ = std::min(sx, sy);
            break;
        case ResolutionPolicy::NO_BORDER:
            scaleX_ = scaleY_ = std::max(sx, sy);
            break;
    }
}

Size Director::getWinSize() const { return designSet_ ? designSize_ : frameSize_; }

Size Director::getVisibleSize() const {
    if (!designSet_) return frameSize_;
    if (policy_ == ResolutionPolicy::NO_BORDER) return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
    return designSize_;
}

Vec2 Director::getVisibleOrigin() const {
    if (!designSet_ || policy_ != ResolutionPolicy::NO_BORDER) return Vec2::ZERO;
    Size visible = getVisibleSize();
    // The crop is shared evenly by both sides: 320 points of design with 256 visible (640 / 2.5)
    // start at x = 32.
    return Vec2((designSize_.width - visible.width) / 2.0f, (designSize_.height - visible.height) / 2.0f);
}

Rect Director::getViewportRect() const {
    Size win = getWinSize();
    float w = win.width * scaleX_;
    float h = win.height * scaleY_;
    // The offsets turn negative when the scaled design overflows the frame: 320 * 2.5 = 800 pixels
    // on a 640 pixel frame start at x = -80.
    return Rect((frameSize_.width - w) / 2.0f, (frameSize_.height - h) / 2.0f, w, h);
}

Vec2 Director::convertFrameToDesign(const Vec2& pixel) const {
    Rect vp = getViewportRect();
    // Measuring from the viewport's lower edge flips y. In the cropped example, the bottom left
    // pixel (0, 1200) gives (80 / 2.5, 0) = (32, 0), the visible origin.
    return Vec2((pixel.x - vp.getMinX()) / scaleX_, (vp.getMaxY() - pixel.y) / scaleY_);
}

void Director::setContentScaleFactor(float factor) {
    ENG_FAIL_IF(factor <= 0.0f, "Director::setContentScaleFactor: bad factor %.3f ignored", factor);
    contentScale_ = factor;
    PictureRegistry::getInstance().setPixelScale(factor);
}

void Director::setSearchPaths(const std::vector<std::string>& paths) {
    FileUtils::getInstance()->setSearchPaths(paths);
    // The same name may now lead to another file, so pictures loaded through the old paths must
    // go.
    PictureRegistry::getInstance().purgeAll();
}

void Director::setRenderer(std::unique_ptr<Renderer> renderer) { renderer_ = std::move(renderer); }

bool Director::captureScreen(const std::string& fileName, std::string* savedPath) {
    if (!renderer_) {
        log("Director::captureScreen: no renderer");
        return false;
    }
    std::string path = fileName;
    if (path.empty() || path[0] != '/') {
        if (!FileUtils::isSafeRelativeName(fileName)) {
            log("Director::captureScreen: refused file name \"%s\"", fileName.c_str());
            return false;
        }
        path = FileUtils::getInstance()->getWritablePath() + fileName;
    }
    if (!renderer_->capture(path)) return false;
    if (savedPath) *savedPath = path;
    return true;
}

void Director::purgeCachedData() {
    PictureRegistry::getInstance().purgeAll();
    if (renderer_) renderer_->purgeCaches();
}

void Director::reset() {
    next_.reset();
    if (running_) {
        // running_ is already null while the scene exits, so code called from there finds no
        // running scene. The scene goes before the timers, actions and listeners are swept, which
        // catches whatever its exit left behind.
        RefPtr<Scene> old = std::move(running_);
        old->onExit();
        old->cleanup();
    }
    scheduler_->unscheduleAll();
    actionManager_->removeAllActions();
    eventDispatcher_->removeAllEventListeners();
    frame_ = 0;
    totalTime_ = 0.0;
    paused_ = false;
    animating_ = true;
    inStep_ = false;
    interval_ = 1.0 / 60.0;
    hasView_ = false;
    viewTitle_.clear();
    frameSize_ = Size(394.0f, 700.0f);
    designSize_ = Size();
    designSet_ = false;
    policy_ = ResolutionPolicy::SHOW_ALL;
    contentScale_ = 1.0f;
    // Needs designSet_ already false, so that both factors return to 1 instead of being computed
    // from the cleared design size.
    updateScale();
    FileUtils::getInstance()->setSearchPaths({});
    PictureRegistry::getInstance().setPixelScale(1.0f);
    PictureRegistry::getInstance().purgeAll();
}

}  // namespace eng

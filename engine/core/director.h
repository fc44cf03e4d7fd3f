#pragma once
// The Director runs the frame loop of the one running scene and holds the screen
// settings. Frames are explicit: step(dt) advances exactly dt seconds (tests and the
// headless runner pass 1/60; the desktop player feeds real time in the same steps).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/types.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

enum class ResolutionPolicy {
    EXACT_FIT,  // stretch the design area over the whole screen
    SHOW_ALL,   // keep proportions, the whole design area visible, bars on the long side
    NO_BORDER,  // keep proportions, fill the screen, crop the overflow
};

class Director {
public:
    static Director* getInstance();

    // --- scenes --------------------------------------------------------------------
    // With no running scene (and outside a frame) it starts at once; otherwise as
    // replaceScene.
    void runWithScene(RefPtr<Scene> scene);
    // Takes effect at the end of the next (or current) frame: the new scene enters,
    // then the old one exits and is released. The last request in a frame wins.
    void replaceScene(RefPtr<Scene> scene);
    Scene* getRunningScene() const { return running_.get(); }
    // True while a replacement is waiting for the end of a frame.
    bool hasPendingScene() const { return static_cast<bool>(next_); }

    // --- frame loop ----------------------------------------------------------------
    // One frame: timers and updates, actions, a pending scene change, then drawing by
    // the installed renderer (unless draw is false). Paused: only the scene change
    // and drawing. Animation stopped: nothing.
    void step(double dt, bool draw = true);
    unsigned long long getFrameCount() const { return frame_; }
    // Game time stepped while not paused, in seconds.
    double getTotalTime() const { return totalTime_; }

    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return interval_; }

    // --- screen --------------------------------------------------------------------
    // The view: the program creates it (the desktop window or a headless one).
    bool hasView() const { return hasView_; }
    void createView(const std::string& title);
    const std::string& getViewTitle() const { return viewTitle_; }

    // Screen size in pixels (default 394 x 700).
    void setFrameSize(float width, float height);
    Size getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // Design size once set, else the frame size.
    Size getWinSize() const;
    // The part of the design space that is on screen, and where it starts.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Pixels per design point on each axis.
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Where the design area lands on the screen, in pixels (y down from the top).
    Rect getViewportRect() const;
    // A screen pixel (y down) to design points (y up).
    Vec2 convertFrameToDesign(const Vec2& pixel) const;

    // Pixels of art per design point (the game uses 2).
    void setContentScaleFactor(float factor);
    float getContentScaleFactor() const { return contentScale_; }
    // Sub-folders of the asset root searched first (the game uses {"hd"}).
    void setSearchPaths(const std::vector<std::string>& paths);

    // --- backend -------------------------------------------------------------------
    void setRenderer(std::unique_ptr<Renderer> renderer);
    Renderer* getRenderer() const { return renderer_.get(); }
    // Saves the screen through the renderer. A relative name goes into the writable
    // folder. On success stores the full path in savedPath. False without a renderer.
    bool captureScreen(const std::string& fileName, std::string* savedPath = nullptr);
    // Drops picture and texture caches (nothing else changes).
    void purgeCachedData();

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }

    // Back to a fresh director (for tests and restarts): the running scene exits and
    // is released, every timer, action and listener is dropped, and the screen
    // settings return to their defaults. The renderer is kept.
    void reset();

private:
    friend struct CoreState;  // the engine context's core part holds the one director
    Director();
    ~Director();
    void applyPendingScene();
    void updateScale();

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::unique_ptr<Renderer> renderer_;
    RefPtr<Scene> running_;
    RefPtr<Scene> next_;

    unsigned long long frame_ = 0;
    double totalTime_ = 0.0;
    bool paused_ = false;
    bool animating_ = true;
    bool inStep_ = false;
    double interval_ = 1.0 / 60.0;

    bool hasView_ = false;
    std::string viewTitle_;
    Size frameSize_{394.0f, 700.0f};
    Size designSize_;
    bool designSet_ = false;
    ResolutionPolicy policy_ = ResolutionPolicy::SHOW_ALL;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float contentScale_ = 1.0f;
};

}  // namespace eng

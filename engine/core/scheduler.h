#pragma once
// Frame updates and timers. Owned by the Director; nodes use it through
// Node::scheduleUpdate / schedule / scheduleOnce.
//
// Each frame first runs the per-frame updates (lower priority first, then in the
// order they were scheduled), then the timers. A timer fires as many times as its
// interval elapsed during the frame, in time order across all timers, and carries the
// leftover time over exactly; each fire receives the interval as dt. Timers and
// updates added during a frame start counting on the next frame; ones removed during a
// frame do not fire again, not even later in the same frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Ref;

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;

    Scheduler();
    ~Scheduler();

    // interval 0: every frame. Fires repeat + 1 times, the first after `delay`.
    // Scheduling an existing (target, key) changes its interval, repeat count and
    // callback without resetting the time it has already accumulated.
    void schedule(Callback callback, Ref* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void schedule(Callback callback, Ref* target, float interval, bool paused, const std::string& key) {
        schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0.0f, paused, key);
    }
    void unschedule(const std::string& key, Ref* target);
    bool isScheduled(const std::string& key, const Ref* target) const;

    void scheduleUpdate(Callback callback, Ref* target, int priority, bool paused);
    void unscheduleUpdate(Ref* target);
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;

    void beginFrame(unsigned long long frame) { frame_ = frame; inFrame_ = true; }
    void endFrame() { inFrame_ = false; }
    void update(double dt);

    size_t timerCount() const;

private:
    struct Entry;
    std::shared_ptr<Entry> findTimer(const Ref* target, const std::string& key) const;
    void compact();
    template <class F>
    void forEachOf(const Ref* target, F&& change);

    std::vector<std::shared_ptr<Entry>> updates_;  // sorted by priority, then order
    std::vector<std::shared_ptr<Entry>> timers_;   // in order scheduled
    unsigned long long frame_ = 0;
    unsigned long long order_ = 0;
    bool inFrame_ = false;
    int updating_ = 0;
};

}  // namespace eng

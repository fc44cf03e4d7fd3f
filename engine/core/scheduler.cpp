/*
 * Runs per-frame updates and keyed timers for targets it does not own: entries hold plain
 * pointers, so a target has to be unscheduled before it is deleted. schedule and scheduleUpdate
 * fill two lists, and update walks the updates first, then the timers. Callbacks may change both
 * lists meanwhile, because removal then only sets a flag, which compact acts on once the outermost
 * update has finished. The frame number from beginFrame is what makes entries added during a frame
 * wait for the next one.
 */
#include "engine/core/scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ref.h"
#include "engine/services/check.h"

namespace eng {

namespace {
// Slack for time that went through float frame steps.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// One update or timer. A removed entry can stay in its list until compact runs, so a search of the
// lists has to test removed as well as the target.
struct Scheduler::Entry {
    Ref* target = nullptr;
    std::string key;
    Callback callback;
    bool isUpdate = false;
    int priority = 0;
    double interval = 0.0;
    unsigned repeat = REPEAT_FOREVER;
    double delay = 0.0;
    bool delayPending = false;
    double elapsed = 0.0;  // since the last fire (or the start)
    // Counts the fires that ran, not those planned; with a repeat of 2 the third fire is the last.
    unsigned fired = 0;
    bool paused = false;
    bool removed = false;
    unsigned long long order = 0;
    unsigned long long addedFrame = 0;
};

Scheduler::Scheduler() = default;

// Visits updates, then timers, removed entries included; the changes passed in here only set
// flags, so the lists keep their shape during the walk.
template <class F>
void Scheduler::forEachOf(const Ref* target, F&& change) {
    for (auto* list : {&updates_, &timers_}) {
        for (auto& e : *list) {
            if (e->target == target) change(*e);
        }
    }
}
Scheduler::~Scheduler() = default;

// Passing over removed entries lets a key be scheduled again at once, while its old entry still
// waits for compact.
std::shared_ptr<Scheduler::Entry> Scheduler::findTimer(const Ref* target, const std::string& key) const {
    for (const auto& e : timers_) {
        if (!e->removed && e->target == target && e->key == key) return e;
    }
    return nullptr;
}

void Scheduler::schedule(Callback callback, Ref* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key) {
    ENG_FAIL_IF(!target || !callback, "Scheduler: null target or callback for \"%s\" ignored", key.c_str());
    auto entry = findTimer(target, key);
    // For a timer that already exists, the delay and paused arguments have no effect, and its
    // elapsed time and fire count carry on.
    if (entry) {
        entry->interval = std::max(0.0f, interval);
        entry->repeat = repeat;
        entry->callback = std::move(callback);
        return;
    }
    entry = std::make_shared<Entry>();
    entry->target = target;
    entry->key = key;
    entry->callback = std::move(callback);
    // A negative interval becomes 0, which means every frame.
    entry->interval = std::max(0.0f, interval);
    entry->repeat = repeat;
    entry->delay = std::max(0.0f, delay);
    entry->delayPending = delay > 0.0f;
    entry->paused = paused;
    entry->order = ++order_;
    entry->addedFrame = inFrame_ ? frame_ : 0;
    timers_.push_back(std::move(entry));
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
    if (auto e = findTimer(target, key)) {
        e->removed = true;
        if (!updating_) compact();
    }
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
    return findTimer(target, key) != nullptr;
}

void Scheduler::scheduleUpdate(Callback callback, Ref* target, int priority, bool paused) {
    if (!target || !callback) return;
    for (const auto& e : updates_) {
        if (!e->removed && e->target == target) return;  // one update per target
    }
    auto entry = std::make_shared<Entry>();
    entry->target = target;
    entry->callback = std::move(callback);
    entry->isUpdate = true;
    entry->priority = priority;
    entry->paused = paused;
    entry->order = ++order_;
    entry->addedFrame = inFrame_ ? frame_ : 0;
    // upper_bound lands behind entries of equal priority, so those run in the order they were
    // scheduled.
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                [](int p, const std::shared_ptr<Entry>& e) { return p < e->priority; });
    updates_.insert(pos, std::move(entry));
}

void Scheduler::unscheduleUpdate(Ref* target) {
    for (auto& e : updates_) {
        if (e->target == target) e->removed = true;
    }
    if (!updating_) compact();
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    forEachOf(target, [](Entry& e) { e.removed = true; });
    if (!updating_) compact();
}

void Scheduler::unscheduleAll() {
    for (auto& e : updates_) e->removed = true;
    for (auto& e : timers_) e->removed = true;
    if (!updating_) compact();
}

void Scheduler::pauseTarget(Ref* target) {
    forEachOf(target, [](Entry& e) { e.paused = true; });
}

void Scheduler::resumeTarget(Ref* target) {
    forEachOf(target, [](Entry& e) { e.paused = false; });
}

// The first live entry answers for the whole target, updates before timers; a target with no
// entries counts as not paused.
bool Scheduler::isTargetPaused(const Ref* target) const {
    for (const auto* list : {&updates_, &timers_}) {
        for (const auto& e : *list) {
            if (!e->removed && e->target == target) return e->paused;
        }
    }
    return false;
}

size_t Scheduler::timerCount() const {
    return static_cast<size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const std::shared_ptr<Entry>& e) { return !e->removed; }));
}

void Scheduler::update(double dt) {
    // A counter rather than a flag, so that an update called from within a callback does not
    // compact the list the outer one still points into.
    ++updating_;
    auto live = [this](const Entry* e) { return !e->removed && !e->paused && !(inFrame_ && e->addedFrame == frame_); };
    // While updating, entries are only marked removed (compact() waits), so the lists
    // keep them alive: the frame walks plain pointers, without a count per entry.
    auto snapshot = [](const std::vector<std::shared_ptr<Entry>>& list) {
        std::vector<Entry*> out;
        out.reserve(list.size());
        for (const auto& e : list) out.push_back(e.get());
        return out;
    };

    for (Entry* e : snapshot(updates_)) {
        if (!live(e)) continue;
        // Holds the target through the call, since the callback may drop its last owner. A target
        // nobody retained would be deleted when this lets go.
        RefPtr<Ref> keep(e->target);
        e->callback(static_cast<float>(dt));
    }

    // Work out every fire of this frame first, then run them in time order.
    struct Fire {
        // Whole microseconds make fires that differ only by rounding compare equal, so the
        // scheduling order decides between them.
        long long when;  // microseconds into the frame
        unsigned long long order;
        Entry* entry;
        double dt;
        bool last;
    };
    std::vector<Fire> fires;
    std::vector<std::pair<Entry*, double>> leftovers;
    for (Entry* e : snapshot(timers_)) {
        if (!live(e)) continue;
        double acc = e->elapsed;  // time counted towards the next fire
        double spent = 0.0;       // frame time used up to the latest fire
        bool delayPending = e->delayPending;
        unsigned fired = e->fired;
        bool firedThisFrame = false;
        // Plans on local copies, leaving the entry untouched until its fires run. With interval
        // 0.1 and 0.05 elapsed, a frame of 0.28 gives fires at 0.05, 0.15 and 0.25 and leaves 0.03
        // over.
        for (;;) {
            if (!delayPending && e->interval <= 0.0) {
                // Every frame: once, at the end of the frame.
                if (!firedThisFrame) {
                    ++fired;
                    fires.push_back({std::llround(dt * 1e6), e->order, e, dt,
                                     e->repeat != REPEAT_FOREVER && fired > e->repeat});
                }
                acc = 0.0;
                break;
            }
            // The end of the delay is itself the first fire, and that fire receives the delay as
            // its dt.
            double wait = delayPending ? e->delay : e->interval;
            double need = std::max(0.0, wait - acc);
            if (spent + need > dt + kTimeEpsilon) {
                acc += dt - spent;
                break;
            }
            spent += need;
            acc = 0.0;  // spent may pass dt by the slack: the next wait starts a hair late
            delayPending = false;
            firedThisFrame = true;
            ++fired;
            bool last = e->repeat != REPEAT_FOREVER && fired > e->repeat;
            fires.push_back({std::llround(spent * 1e6), e->order, e, wait, last});
            if (last) break;
        }
        leftovers.push_back({e, acc});
    }
    // Stable, so several fires of one timer within the same microsecond keep their planned order.
    std::stable_sort(fires.begin(), fires.end(), [](const Fire& a, const Fire& b) {
        return a.when != b.when ? a.when < b.when : a.order < b.order;
    });
    for (const auto& f : fires) {
        Entry& e = *f.entry;
        // Tested again here because an earlier callback of this frame may have removed or paused
        // the entry.
        if (e.removed || e.paused) continue;
        e.delayPending = false;
        ++e.fired;
        if (f.last) e.removed = true;  // before the call, so it may schedule its key again
        RefPtr<Ref> keep(e.target);
        auto callback = e.callback;  // the call may replace it
        callback(static_cast<float>(f.dt));
    }
    // Stored after the callbacks; a removed entry is still in memory here, as compact has not run
    // yet.
    for (auto& [e, elapsed] : leftovers) {
        if (!e->removed && !e->paused) e->elapsed = elapsed;
    }
    --updating_;
    compact();
}

void Scheduler::compact() {
    if (updating_) return;
    auto gone = [](const std::shared_ptr<Entry>& e) { return e->removed; };
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), gone), updates_.end());
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), gone), timers_.end());
}

}  // namespace eng

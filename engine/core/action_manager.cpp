/*
 * Runs actions for many targets: each target has one entry holding its action list, and update()
 * steps the entries in order. A node stores the index of its own entry, so finding it takes no
 * search. Removing an action empties its slot and notes the entry in holed_; compact(), at the end
 * of update(), closes the gaps and sweeps out finished entries. Indices therefore stay valid while
 * step() or stop() calls back into the manager, but references into entries_ may not, because a
 * callback can append an entry and reallocate the vector.
 */
#include "engine/core/action_manager.h"

#include <algorithm>

#include "engine/core/action.h"
#include "engine/core/node.h"
#include "engine/services/check.h"

namespace eng {

namespace {
// How far ahead of the stepping the next targets and actions are fetched: a busy
// field's actions are scattered over the heap, and each step waits on memory.
constexpr size_t kFetchAhead = 4;
}  // namespace

void ActionManager::ActionList::push_back(RefPtr<Action> action) {
    action->managed_ = true;
    if (size_ < kInline) {
        inline_[size_] = std::move(action);
    } else {
        // Read before the move: the braces below are evaluated left to right, so the action would
        // already be gone.
        const int tag = action->getTag();
        more_.push_back(Slot{std::move(action), tag});
    }
    ++size_;
    ++live_;
}

// A miss returns size_, so callers compare the result with size(). Inline slots ask the action for
// its tag, while later ones compare the stored copy first and leave the action's memory untouched.
size_t ActionManager::ActionList::findTag(int tag, size_t from) const {
    for (size_t i = from; i < size_ && i < kInline; ++i) {
        if (inline_[i] && inline_[i]->getTag() == tag) return i;
    }
    for (size_t i = std::max(from, kInline); i < size_; ++i) {
        const Slot& slot = more_[i - kInline];
        // An emptied slot keeps its old tag, so a match also needs an action.
        if (slot.tag == tag && slot.action) return i;
    }
    return size_;
}

// Leaves size_ alone so that later slots keep their index. Clearing an empty slot does nothing,
// which keeps live_ from being lowered twice.
void ActionManager::ActionList::clear(size_t i) {
    RefPtr<Action>& slot = (*this)[i];
    if (!slot) return;
    slot->managed_ = false;
    slot.reset();
    --live_;
}

// Slides the survivors down in order. With three inline slots, A, empty, C, D, E becomes A, C, D
// inline and E in more_[0]: D leaves its stored tag behind, while E moves with its own.
void ActionManager::ActionList::dropEmpty() {
    size_t kept = 0;
    for (size_t i = 0; i < size_; ++i) {
        if (!(*this)[i]) continue;
        if (kept != i) {
            if (i >= kInline && kept >= kInline) {
                more_[kept - kInline] = std::move(more_[i - kInline]);
            } else {
                (*this)[kept] = std::move((*this)[i]);  // into the first few: no tag kept
            }
        }
        ++kept;
    }
    size_ = kept;
    more_.resize(kept > kInline ? kept - kInline : 0, Slot{nullptr, 0});
}

// Emptied slots are handed over as null pointers, so callers must test each one.
std::vector<RefPtr<Action>> ActionManager::ActionList::take() {
    std::vector<RefPtr<Action>> all;
    all.reserve(size_);
    for (size_t i = 0; i < size_; ++i) {
        RefPtr<Action>& slot = (*this)[i];
        if (slot) slot->managed_ = false;
        all.push_back(std::move(slot));
    }
    more_.clear();
    size_ = 0;
    live_ = 0;
    return all;
}

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() {
    // An action outlives its manager only in the hands of another owner; it is no
    // longer in a list whose tags would need keeping.
    for (Entry& e : entries_) e.actions.take();
}

// The stored index is only trusted if the entry there still names this target; npos fails the
// bounds check.
size_t ActionManager::find(const Node* target) const {
    if (target == nullptr) return npos;
    const size_t index = target->actionEntry_;
    return index < entries_.size() && entries_[index].target == target ? index : npos;
}

bool ActionManager::addAction(RefPtr<Action> action, Node* target, bool paused) {
    ENG_FAIL_IF_V(!action || !target, false, "ActionManager: null action or target ignored");
    ENG_FAIL_IF_V(action->getTarget() != nullptr, false, "ActionManager: action is already running; ignored");
    size_t index = find(target);
    if (index == npos) {
        index = entries_.size();
        entries_.emplace_back();
        entries_.back().target = target;
        target->actionEntry_ = index;
    }
    Entry& entry = entries_[index];
    // Applies to the whole entry, so it also pauses or resumes actions the target was already
    // running.
    entry.paused = paused;
    // Zero stands for "added outside a frame"; a frame numbered 0 would make those actions wait as
    // well.
    action->addedFrame_ = inFrame_ ? frame_ : 0;
    Action* raw = action.get();
    entry.actions.push_back(std::move(action));
    raw->startWithTarget(target);
    return true;
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    const size_t index = find(action->getTarget());
    if (index == npos) return;
    ActionList& actions = entries_[index].actions;
    for (size_t i = 0; i < actions.size(); ++i) {
        if (actions[i].get() != action) continue;
        // Clearing the slot drops the list's reference, and this one keeps the action alive
        // through stop().
        RefPtr<Action> keep = actions[i];
        actions.clear(i);  // emptied slots are dropped after the frame
        markHoled(index);
        keep->stop();
        // The entry is looked up again by index, since stop() may have grown entries_. If stop()
        // ran a new action on the same target, the live count is above zero and the entry stays.
        if (!updating_) settle(index);
        return;
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    const size_t index = find(target);
    if (index == npos) return;
    const ActionList& actions = entries_[index].actions;
    const size_t i = actions.findTag(tag);
    if (i < actions.size()) removeAction(actions[i].get());
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    const size_t index = find(target);
    if (index == npos) return;
    // Empty every tagged slot first: stopping one must not move the others.
    std::vector<RefPtr<Action>> tagged;
    ActionList& actions = entries_[index].actions;
    // For tags 7, 2, 7 and a search for 7, this takes slot 0, resumes at 1, takes slot 2, then
    // resumes at 3 and gets size().
    for (size_t i = actions.findTag(tag); i < actions.size(); i = actions.findTag(tag, i + 1)) {
        tagged.push_back(actions[i]);
        actions.clear(i);
    }
    if (tagged.empty()) return;
    markHoled(index);
    for (const auto& action : tagged) action->stop();
    if (!updating_) settle(index);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    const size_t index = find(target);
    if (index == npos) return;
    // The entry dies with its target: a later action starts a new one.
    target->actionEntry_ = npos;
    entries_[index].target = nullptr;
    markHoled(index);
    // Moved to a local vector so that the loop does not read entries_ while stop() may be changing
    // it.
    std::vector<RefPtr<Action>> actions = entries_[index].actions.take();
    for (auto& a : actions) {
        if (a) a->stop();
    }
    if (!updating_) settle(index);
}

void ActionManager::removeAllActions() {
    // Collected first because stopping can append entries. An action that a stop() starts on a
    // target already handled keeps running.
    std::vector<Node*> targets;
    for (const Entry& e : entries_) {
        if (e.target) targets.push_back(e.target);
    }
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const size_t index = find(target);
    if (index == npos) return nullptr;
    const ActionList& actions = entries_[index].actions;
    const size_t i = actions.findTag(tag);
    return i < actions.size() ? actions[i].get() : nullptr;
}

void ActionManager::retag(Action* action) {
    const size_t index = find(action->getTarget());
    if (index == npos) return;
    ActionList& actions = entries_[index].actions;
    for (size_t i = 0; i < actions.size(); ++i) {
        if (actions[i].get() != action) continue;
        actions.retag(i, action->getTag());
        return;
    }
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const size_t index = find(target);
    if (index == npos) return 0;
    const ActionList& actions = entries_[index].actions;
    size_t n = 0;
    for (size_t i = 0; i < actions.size(); ++i) n += actions[i] ? 1 : 0;
    return n;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (const Entry& e : entries_) {
        if (e.target) n += getNumberOfRunningActionsInTarget(e.target);
    }
    return n;
}

// Without an entry nothing is remembered: the paused argument of the next addAction() decides.
void ActionManager::pauseTarget(Node* target) {
    const size_t index = find(target);
    if (index != npos) entries_[index].paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    const size_t index = find(target);
    if (index != npos) entries_[index].paused = false;
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Entries appended during the loop only hold actions that wait for the next frame.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + kFetchAhead < count) {
            const Entry& ahead = entries_[i + kFetchAhead];
            if (ahead.target) __builtin_prefetch(ahead.target);
            if (!ahead.actions.empty() && ahead.actions[0]) __builtin_prefetch(ahead.actions[0].get());
        }
        if (!entries_[i].target || entries_[i].paused) continue;
        // A callback may drop the last other reference to the node; this one holds it until its
        // actions are done.
        RefPtr<Node> keepTarget(entries_[i].target);
        for (size_t j = 0; j < entries_[i].actions.size(); ++j) {
            // A callback may have stopped or paused the target.
            if (!entries_[i].target || entries_[i].paused) break;
            RefPtr<Action> action = entries_[i].actions[j];
            // Outside beginFrame()/endFrame() nothing waits: an action that a step appends to this
            // list is reached by the same loop, as size() is read afresh each time.
            if (!action || (inFrame_ && action->addedFrame_ == frame_)) continue;
            action->step(dt);
            ActionList& actions = entries_[i].actions;  // a step may have added entries
            // The step may have removed this action itself, which already stopped it; the slot
            // comparison prevents a second stop().
            if (action->isDone() && j < actions.size() && actions[j] == action) {
                actions.clear(j);
                markHoled(i);
                action->stop();
            }
        }
    }
    updating_ = false;
    compact();
}

// The flag keeps an index from entering holed_ twice, however many slots are emptied before the
// next compact().
void ActionManager::markHoled(size_t index) {
    Entry& entry = entries_[index];
    if (entry.holed) return;
    entry.holed = true;
    holed_.push_back(index);
}

// Must run once per entry, or over_ counts it twice; both callers test `over` first.
void ActionManager::endEntry(size_t index) {
    Entry& e = entries_[index];
    if (e.target) {
        if (e.target->actionEntry_ == index) e.target->actionEntry_ = npos;
        e.target = nullptr;
    }
    e.over = true;
    ++over_;
}

void ActionManager::settle(size_t index) {
    const Entry& e = entries_[index];
    // Tests live(), not empty(), because the emptied slots are still in the list at this point.
    if (!e.over && (!e.target || e.actions.live() == 0)) endEntry(index);
}

void ActionManager::compact() {
    // Only the marked entries: a removal outside the frame must not walk them all.
    for (size_t index : holed_) {
        Entry& e = entries_[index];
        e.holed = false;
        e.actions.dropEmpty();
        // Entries ended by settle() are still in holed_ and were already counted. For the others,
        // empty() now means no actions, since the gaps are gone.
        if (e.over || (e.target && !e.actions.empty())) continue;
        endEntry(index);
    }
    holed_.clear();
    // Entries that are over leave the list in bulk, once they are half of it.
    if (over_ * 2 <= entries_.size()) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.over; }),
                   entries_.end());
    over_ = 0;
    // Erasing shifts the later entries down, so each node's stored index is rewritten, or find()
    // would miss it. Indices in holed_ would go stale too, which is why it is cleared beforehand.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].target) entries_[i].target->actionEntry_ = i;
    }
}

}  // namespace eng

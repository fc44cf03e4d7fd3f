#include "engine/core/action_manager.h"

#include <algorithm>

#include "engine/core/action.h"
#include "engine/core/node.h"
#include "engine/services/log.h"

namespace eng {

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

bool ActionManager::addAction(RefPtr<Action> action, Node* target, bool paused) {
    if (!action || !target) {
        log("ActionManager: null action or target ignored");
        return false;
    }
    if (action->getTarget() != nullptr) {
        log("ActionManager: action is already running; ignored");
        return false;
    }
    Entry* entry = find(target);
    if (!entry) {
        entries_.push_back(std::make_unique<Entry>());
        entry = entries_.back().get();
        entry->target = target;
        byTarget_[target] = entry;
    }
    entry->paused = paused;
    action->addedFrame_ = inFrame_ ? frame_ : 0;
    Action* raw = action.get();
    entry->actions.push_back(std::move(action));
    raw->startWithTarget(target);
    return true;
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Entry* entry = find(action->getTarget());
    if (!entry) return;
    for (auto& slot : entry->actions) {
        if (slot.get() != action) continue;
        RefPtr<Action> keep = slot;
        slot.reset();  // emptied slots are dropped after the frame
        markHoled(entry);
        keep->stop();
        if (!updating_) compact();
        return;
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    for (auto& slot : entry->actions) {
        if (slot && slot->getTag() == tag) {
            removeAction(slot.get());
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    // Removing may compact the entry away, so pick the actions first.
    std::vector<Action*> tagged;
    for (const auto& action : entry->actions) {
        if (action && action->getTag() == tag) tagged.push_back(action.get());
    }
    for (Action* action : tagged) removeAction(action);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    // The entry dies with its target: a later action starts a new one.
    byTarget_.erase(target);
    entry->target = nullptr;
    markHoled(entry);
    std::vector<RefPtr<Action>> actions;
    actions.swap(entry->actions);
    for (auto& a : actions) {
        if (a) a->stop();
    }
    if (!updating_) compact();
}

void ActionManager::removeAllActions() {
    std::vector<Node*> targets;
    for (auto& e : entries_) {
        if (e->target) targets.push_back(e->target);
    }
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Entry* entry = find(target);
    if (!entry) return nullptr;
    for (const auto& a : entry->actions) {
        if (a && a->getTag() == tag) return a.get();
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Entry* entry = find(target);
    if (!entry) return 0;
    return static_cast<size_t>(std::count_if(entry->actions.begin(), entry->actions.end(),
                                             [](const RefPtr<Action>& a) { return static_cast<bool>(a); }));
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (const auto& e : entries_) {
        if (e->target) n += getNumberOfRunningActionsInTarget(e->target);
    }
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Entries appended during the loop only hold actions that wait for the next frame.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry* entry = entries_[i].get();
        if (!entry->target || entry->paused) continue;
        RefPtr<Node> keepTarget(entry->target);
        for (size_t j = 0; j < entry->actions.size(); ++j) {
            // A callback may have stopped or paused the target.
            if (!entry->target || entry->paused) break;
            RefPtr<Action> action = entry->actions[j];
            if (!action || (inFrame_ && action->addedFrame_ == frame_)) continue;
            action->step(dt);
            if (action->isDone() && j < entry->actions.size() && entry->actions[j] == action) {
                entry->actions[j].reset();
                markHoled(entry);
                action->stop();
            }
        }
    }
    updating_ = false;
    compact();
}

void ActionManager::markHoled(Entry* entry) {
    if (entry->holed) return;
    entry->holed = true;
    holed_.push_back(entry);
}

void ActionManager::compact() {
    // Only the marked entries: a removal outside the frame must not walk them all.
    for (size_t i = 0; i < holed_.size(); ++i) {
        Entry* e = holed_[i];
        e->holed = false;
        auto& acts = e->actions;
        acts.erase(std::remove_if(acts.begin(), acts.end(), [](const RefPtr<Action>& a) { return !a; }), acts.end());
        if (e->over || (e->target && !acts.empty())) continue;
        if (e->target) {
            auto it = byTarget_.find(e->target);
            if (it != byTarget_.end() && it->second == e) byTarget_.erase(it);
            e->target = nullptr;
        }
        e->over = true;
        ++over_;
    }
    holed_.clear();
    // Entries that are over leave the list in bulk, once they are half of it.
    if (over_ * 2 <= entries_.size()) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const std::unique_ptr<Entry>& e) { return e->over; }),
                   entries_.end());
    over_ = 0;
}

}  // namespace eng

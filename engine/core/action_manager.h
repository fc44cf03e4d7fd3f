#pragma once
// Steps the running actions of every node, in the order the nodes first ran an
// action (deterministic). Owned by the Director; nodes reach it through
// Node::runAction and friends.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.h"

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();

    // Starts the action on the target. Actions added while a frame is being stepped
    // take their first step on the next frame. Returns false for a null action or
    // one that is already running.
    bool addAction(RefPtr<Action> action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // One frame: frames are numbered so that actions added during a frame wait.
    void beginFrame(unsigned long long frame) { frame_ = frame; inFrame_ = true; }
    void endFrame() { inFrame_ = false; }
    void update(float dt);

private:
    struct Entry {
        Node* target = nullptr;  // null once the target is gone or the entry is over
        std::vector<RefPtr<Action>> actions;
        bool paused = false;
        bool holed = false;  // an emptied slot or a lost target waits for compact()
        bool over = false;   // no longer in byTarget_; dropped from entries_ later
    };
    Entry* find(const Node* target) const;
    void markHoled(Entry* entry);
    // Drops the emptied slots of the marked entries; an entry left with no action is
    // over (its target's next action starts a new entry, last in order).
    void compact();

    std::vector<std::unique_ptr<Entry>> entries_;  // in order of first action
    std::vector<Entry*> holed_;
    size_t over_ = 0;  // entries that are over but still in entries_
    std::unordered_map<const Node*, Entry*> byTarget_;
    unsigned long long frame_ = 0;
    bool inFrame_ = false;
    bool updating_ = false;
};

}  // namespace eng

#pragma once
// Steps the running actions of every node, in the order the nodes first ran an
// action (deterministic). Owned by the Director; nodes reach it through
// Node::runAction and friends.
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
    // A running action's tag changed.
    void retag(Action* action);
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // One frame: frames are numbered so that actions added during a frame wait.
    void beginFrame(unsigned long long frame) { frame_ = frame; inFrame_ = true; }
    void endFrame() { inFrame_ = false; }
    void update(float dt);

private:
    // A target's actions in the order they were run; the first few live in the entry
    // itself, so a frame's walk over the entries reads them without another fetch.
    class ActionList {
    public:
        size_t size() const { return size_; }  // slots, emptied ones too
        bool empty() const { return size_ == 0; }
        size_t live() const { return live_; }   // slots that hold an action
        RefPtr<Action>& operator[](size_t i) { return i < kInline ? inline_[i] : more_[i - kInline].action; }
        const RefPtr<Action>& operator[](size_t i) const {
            return i < kInline ? inline_[i] : more_[i - kInline].action;
        }
        // The first slot at or after `from` holding an action with this tag, or size().
        // Past the first few the tag is kept in the list: a hero hit by a crowd carries
        // a thousand flashes, and a search by tag must not read every one.
        size_t findTag(int tag, size_t from = 0) const;
        void retag(size_t i, int tag) {
            if (i >= kInline) more_[i - kInline].tag = tag;
        }
        void push_back(RefPtr<Action> action);
        // Empties slot i (it keeps its place until dropEmpty()).
        void clear(size_t i);
        // Drops the emptied slots, keeping the order of the rest.
        void dropEmpty();
        // Hands every action over and leaves the list empty.
        std::vector<RefPtr<Action>> take();

    private:
        static constexpr size_t kInline = 3;
        struct Slot {
            RefPtr<Action> action;
            int tag;
        };
        RefPtr<Action> inline_[kInline];
        std::vector<Slot> more_;
        size_t size_ = 0;
        size_t live_ = 0;
    };
    struct Entry {
        Node* target = nullptr;  // null once the target is gone or the entry is over
        ActionList actions;
        bool paused = false;
        bool holed = false;  // an emptied slot or a lost target waits for compact()
        bool over = false;   // no longer its target's entry; dropped from entries_ later
    };
    // Index into entries_, or npos.
    size_t find(const Node* target) const;
    void markHoled(size_t entry);
    // Drops the emptied slots of the marked entries; an entry left with no action is
    // over (its target's next action starts a new entry, last in order).
    void compact();
    // After a removal outside the frame: an entry left with no action is over at
    // once; its other emptied slots wait for the next compact(), so a target with
    // many actions does not pay for the whole list on every removal.
    void settle(size_t entry);
    void endEntry(size_t entry);

    static constexpr size_t npos = static_cast<size_t>(-1);
    // In order of first action, side by side. Indices hold while a frame is stepped
    // (entries only leave in compact()); a step may append, so entries are looked up
    // again by index after each one.
    std::vector<Entry> entries_;
    std::vector<size_t> holed_;
    size_t over_ = 0;  // entries that are over but still in entries_
    unsigned long long frame_ = 0;
    bool inFrame_ = false;
    bool updating_ = false;
};

}  // namespace eng

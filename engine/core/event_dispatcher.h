#pragma once
// Touch and key input. The backend injects touches in design-space points (origin
// bottom left) and key events; the dispatcher hands them to listeners.
//
// Order: listeners with a fixed priority below 0 (lowest first), then scene-graph
// listeners by drawing order (the node drawn on top first; for one node, in the order
// they were added), then fixed priorities of 0 and above. A scene-graph listener only
// hears while its node is in the running scene and not paused. A touch listener that
// claims a touch (onTouchBegan returns true) receives its moves and end; when it
// swallows, listeners after it never see that touch.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/types.h"

namespace eng {

class Node;

enum class KeyCode {
    NONE,
    BACK,  // the phone's back key (Escape / Backspace on the desktop)
    MENU,
    ENTER,
    SPACE,
    ESCAPE,
    BACKSPACE,
    LEFT,
    RIGHT,
    UP,
    DOWN,
};

class Touch {
public:
    int getId() const { return id_; }
    // Design-space points.
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    void setTouchInfo(int id, const Vec2& location);  // next position of the same touch
    Touch(int id, const Vec2& location) : id_(id), location_(location), previous_(location), start_(location) {}

private:
    int id_;
    Vec2 location_;
    Vec2 previous_;
    Vec2 start_;
};

class Event {
public:
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    // Node of the listener being called (null for fixed-priority listeners).
    Node* getCurrentTarget() const { return currentTarget_; }

private:
    friend class EventDispatcher;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

class EventListener : public Ref {
public:
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_; }
    bool isRegistered() const { return registered_; }

protected:
    EventListener() = default;

private:
    friend class EventDispatcher;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;     // scene-graph listeners
    int fixedPriority_ = 0;    // others
    unsigned long long order_ = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static RefPtr<EventListenerTouchOneByOne> create();
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    EventListenerTouchOneByOne() = default;
    bool swallow_ = false;
};

class EventListenerKeyboard : public EventListener {
public:
    static RefPtr<EventListenerKeyboard> create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() = default;
};

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    void addEventListenerWithSceneGraphPriority(RefPtr<EventListener> listener, Node* node);
    // Priority 0 and above run after the scene graph, below 0 before it.
    void addEventListenerWithFixedPriority(RefPtr<EventListener> listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    size_t listenerCount() const;

    // Touches from the backend, in design-space points.
    void dispatchTouchBegan(int id, const Vec2& location);
    void dispatchTouchMoved(int id, const Vec2& location);
    void dispatchTouchEnded(int id, const Vec2& location);
    void dispatchTouchCancelled(int id, const Vec2& location);
    // Began and ended at one point (for scripts and tests).
    void tap(const Vec2& location, int id = 0);

    void dispatchKeyPressed(KeyCode key);
    void dispatchKeyReleased(KeyCode key);

private:
    struct ActiveTouch {
        std::shared_ptr<Touch> touch;
        std::vector<RefPtr<EventListenerTouchOneByOne>> claimed;
    };
    std::vector<RefPtr<EventListener>> orderedListeners() const;
    bool canHear(const EventListener* listener) const;
    void dispatchTouchPhase(int id, const Vec2& location, int phase);
    template <class F>
    void forEachKeyListener(F&& call);
    void compact();

    std::vector<RefPtr<EventListener>> listeners_;
    std::map<int, ActiveTouch> touches_;
    unsigned long long order_ = 0;
    int dispatching_ = 0;
};

}  // namespace eng

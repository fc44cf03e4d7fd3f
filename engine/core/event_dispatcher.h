#pragma once
// Touch, key and scroll input. The backend injects touches in design-space points
// (origin bottom left), key events and scroll requests (the mouse wheel, the
// scrolling keys); the dispatcher hands them to listeners.
//
// Order: listeners with a fixed priority below 0 (lowest first), then scene-graph
// listeners by drawing order (the node drawn on top first; for one node, in the order
// they were added), then fixed priorities of 0 and above. A scene-graph listener only
// hears while its node is in the running scene and not paused. A touch listener that
// claims a touch (onTouchBegan returns true) receives its moves and end; when it
// swallows, listeners after it never see that touch. A scroll request goes the same
// way until a listener takes it.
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

// A request to scroll: the mouse wheel over a point, or a scrolling key (no point).
// Amounts are positive towards the end of the content (down a vertical list,
// right along a horizontal one).
struct ScrollInput {
    enum class Unit {
        STEP,  // a wheel notch or an arrow key (a fine wheel gives fractions)
        PAGE,  // Page Up / Page Down
        EDGE,  // Home / End: only the sign counts
    };
    Unit unit = Unit::STEP;
    float vertical = 0.0f;
    float horizontal = 0.0f;
    bool hasLocation = false;
    Vec2 location;  // design points, for the wheel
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

class EventListenerScroll : public EventListener {
public:
    static RefPtr<EventListenerScroll> create();
    // True when the listener took the request: no one after it hears it.
    std::function<bool(const ScrollInput&, Event*)> onScroll;

private:
    EventListenerScroll() = default;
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

    // A scroll request, to the listeners in order until one takes it. A wheel
    // away from every list that takes it is offered again without its point, so
    // the list that is open scrolls. True when someone took it.
    bool dispatchScroll(const ScrollInput& input);
    // Keeps every touch and every scroll request from what is drawn under node
    // (a modal panel; its own buttons and lists are drawn above it and hear first).
    void blockInputUnder(Node* node);

private:
    struct ActiveTouch {
        std::shared_ptr<Touch> touch;
        std::vector<RefPtr<EventListenerTouchOneByOne>> claimed;
    };
    std::vector<RefPtr<EventListener>> orderedListeners() const;
    bool canHear(const EventListener* listener) const;
    void dispatchTouchPhase(int id, const Vec2& location, int phase);
    // Calls call(listener, event) for each Listener that can hear, in order, until
    // the event is stopped.
    template <class Listener, class F>
    void forEachListener(F&& call);
    bool offerScroll(const ScrollInput& input);
    void compact();

    std::vector<RefPtr<EventListener>> listeners_;
    std::map<int, ActiveTouch> touches_;
    unsigned long long order_ = 0;
    int dispatching_ = 0;
};

}  // namespace eng

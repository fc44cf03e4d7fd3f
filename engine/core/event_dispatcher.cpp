/*
 * Delivers touches, keys and scrolls to registered listeners. Each touch start, key or scroll
 * takes a fresh sorted copy of the listeners from orderedListeners(), and canHear() is asked again
 * right before each call, because an earlier handler may have removed, disabled or paused a later
 * one. A touch is offered around only when it begins; those who claim it are kept in touches_
 * under its id, and later phases go to them alone. Removal empties a slot in listeners_, and
 * compact() drops empty slots once no dispatch is under way.
 */
#include "engine/core/event_dispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/services/check.h"

namespace eng {

namespace {
enum Phase { kBegan, kMoved, kEnded, kCancelled };

// Drawing position of the listeners' nodes in the running scene (higher = drawn
// later = on top). Only those are indexed: a battle has thousands of others.
class DrawOrder : public NodeVisitor {
public:
    static constexpr size_t kUnseen = static_cast<size_t>(-1);
    void visit(Node* node) override {
        auto it = index.find(node);
        // Only indexed nodes advance the counter, so positions are relative to each other, not to
        // the whole scene.
        if (it != index.end()) it->second = next++;
    }
    std::unordered_map<const Node*, size_t> index;  // kUnseen: not in the running scene
    size_t next = 0;
};
}  // namespace

void Touch::setTouchInfo(int id, const Vec2& location) {
    id_ = id;
    // Must come before location_ is overwritten, so handlers can work out how far the touch moved.
    previous_ = location_;
    location_ = location;
}

RefPtr<EventListenerTouchOneByOne> EventListenerTouchOneByOne::create() {
    return RefPtr<EventListenerTouchOneByOne>(new EventListenerTouchOneByOne());
}

RefPtr<EventListenerKeyboard> EventListenerKeyboard::create() {
    return RefPtr<EventListenerKeyboard>(new EventListenerKeyboard());
}

RefPtr<EventListenerScroll> EventListenerScroll::create() {
    return RefPtr<EventListenerScroll>(new EventListenerScroll());
}

EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::addEventListenerWithSceneGraphPriority(RefPtr<EventListener> listener, Node* node) {
    ENG_FAIL_IF(!listener || !node, "EventDispatcher: null listener or node ignored");
    ENG_FAIL_IF(listener->registered_, "EventDispatcher: listener already registered; ignored");
    listener->registered_ = true;
    listener->node_ = node;
    // A growing number, never reused here, that settles ties in the sort by order of registration.
    listener->order_ = ++order_;
    listeners_.push_back(std::move(listener));
}

void EventDispatcher::addEventListenerWithFixedPriority(RefPtr<EventListener> listener, int priority) {
    if (!listener) return;
    ENG_FAIL_IF(listener->registered_, "EventDispatcher: listener already registered; ignored");
    listener->registered_ = true;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->order_ = ++order_;
    listeners_.push_back(std::move(listener));
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    for (auto& slot : listeners_) {
        if (slot.get() != listener) continue;
        // A dispatch under way may hold this listener in its own copy of the list; the cleared
        // flag is what makes canHear() skip it there.
        listener->registered_ = false;
        listener->node_ = nullptr;
        slot.reset();
        break;
    }
    compact();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    if (!node) return;
    for (auto& slot : listeners_) {
        if (slot && slot->node_ == node) {
            slot->registered_ = false;
            slot->node_ = nullptr;
            slot.reset();
        }
    }
    compact();
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& slot : listeners_) {
        if (!slot) continue;
        slot->registered_ = false;
        slot->node_ = nullptr;
        slot.reset();
    }
    // Touches in progress are forgotten without a cancel call, and their later moves and ends find
    // no entry and do nothing.
    touches_.clear();
    compact();
}

size_t EventDispatcher::listenerCount() const {
    return static_cast<size_t>(std::count_if(listeners_.begin(), listeners_.end(),
                                             [](const RefPtr<EventListener>& l) { return static_cast<bool>(l); }));
}

void EventDispatcher::compact() {
    // dispatching_ is a count, not a flag, since a handler may start another dispatch; only the
    // outermost one to finish lets the slots be erased.
    if (dispatching_) return;
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [](const RefPtr<EventListener>& l) { return !l; }),
                     listeners_.end());
}

bool EventDispatcher::canHear(const EventListener* l) const {
    if (!l->registered_ || !l->enabled_) return false;
    // Fixed priority listeners have no node, so neither the running scene nor a pause silences
    // them.
    if (!l->node_) return true;
    return l->node_->isRunning() && !l->node_->isPaused();
}

std::vector<RefPtr<EventListener>> EventDispatcher::orderedListeners() const {
    DrawOrder order;
    for (const auto& l : listeners_) {
        // Seeds the index with the nodes to look for; the visit below then fills in positions for
        // those it meets.
        if (l && l->registered_ && l->node_) order.index.emplace(l->node_, DrawOrder::kUnseen);
    }
    if (Scene* scene = Director::getInstance()->getRunningScene()) visitInDrawOrder(scene, order, true);

    struct Item {
        int band;          // 0: fixed < 0, 1: scene graph, 2: fixed >= 0
        // Negated so that the topmost node sorts first: positions 0 and 5 become keys 0 and -5,
        // and the node at 5 is asked before the one at 0.
        long long key;     // priority, or minus the drawing position
        unsigned long long order;
        RefPtr<EventListener> listener;
    };
    std::vector<Item> items;
    for (const auto& l : listeners_) {
        if (!l || !l->registered_) continue;
        if (l->node_) {
            auto it = order.index.find(l->node_);
            if (it == order.index.end() || it->second == DrawOrder::kUnseen) continue;  // not in the running scene
            items.push_back({1, -static_cast<long long>(it->second), l->order_, l});
        } else {
            // Fixed priority -1 is thus asked before every scene node, and 0 or 1 after all of
            // them, lower numbers first within each band.
            items.push_back({l->fixedPriority_ < 0 ? 0 : 2, l->fixedPriority_, l->order_, l});
        }
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.band != b.band) return a.band < b.band;
        if (a.key != b.key) return a.key < b.key;
        return a.order < b.order;
    });
    std::vector<RefPtr<EventListener>> out;
    out.reserve(items.size());
    for (auto& i : items) out.push_back(std::move(i.listener));
    return out;
}

void EventDispatcher::dispatchTouchBegan(int id, const Vec2& location) {
    // A second start for an id still down first cancels the old touch at its last known place, so
    // its claimants don't wait for an end that can't come.
    if (touches_.count(id)) dispatchTouchCancelled(id, touches_[id].touch->getLocation());
    // Entered before any handler runs, so a handler that ends or restarts this id is noticed after
    // the loop. Don't use this reference past the calls: they can change the map.
    ActiveTouch& active = touches_[id];
    active.touch = std::make_shared<Touch>(id, location);
    std::shared_ptr<Touch> touch = active.touch;  // alive even if replaced meanwhile
    std::vector<RefPtr<EventListenerTouchOneByOne>> claimed;

    ++dispatching_;
    Event event;
    for (const auto& l : orderedListeners()) {
        auto* listener = dynamic_cast<EventListenerTouchOneByOne*>(l.get());
        if (!listener || !listener->onTouchBegan || !canHear(listener)) continue;
        event.currentTarget_ = listener->node_;
        RefPtr<Node> keep(listener->node_);
        auto began = listener->onTouchBegan;  // the call may replace it
        bool claims = began(touch.get(), &event);
        // A listener that removed itself during its own call does not get the touch, even if it
        // returned true.
        if (claims && listener->registered_) {
            claimed.push_back(listener);
            // A claimant that doesn't swallow lets the search go on, so several listeners can hold
            // one touch.
            if (listener->isSwallowTouches()) break;
        }
        if (event.isStopped()) break;
    }
    --dispatching_;
    compact();

    auto it = touches_.find(id);
    // Comparing the touch object, not just the id, tells this touch from a newer one that a
    // handler began under the same number.
    if (it == touches_.end() || it->second.touch != touch) return;  // replaced meanwhile
    if (claimed.empty()) {
        touches_.erase(it);
    } else {
        it->second.claimed = std::move(claimed);
    }
}

void EventDispatcher::dispatchTouchPhase(int id, const Vec2& location, int phase) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    // Local copies keep the touch and its listeners alive through the calls.
    std::shared_ptr<Touch> touch = it->second.touch;
    auto claimed = it->second.claimed;
    // An ending touch leaves the map before its handlers run, so a handler may begin a new touch
    // with the same id without cancelling this one.
    if (phase != kMoved) touches_.erase(it);
    touch->setTouchInfo(id, location);

    ++dispatching_;
    Event event;
    for (const auto& listener : claimed) {
        if (!canHear(listener.get())) continue;
        // A copy, since the handler may replace the listener's callbacks while it runs.
        std::function<void(Touch*, Event*)> handler = phase == kMoved   ? listener->onTouchMoved
                                                     : phase == kEnded ? listener->onTouchEnded
                                                                       : listener->onTouchCancelled;
        if (!handler) continue;
        event.currentTarget_ = listener->getNode();
        RefPtr<Node> keep(listener->getNode());
        handler(touch.get(), &event);
        if (event.isStopped()) break;
    }
    --dispatching_;
    compact();
}

void EventDispatcher::dispatchTouchMoved(int id, const Vec2& location) { dispatchTouchPhase(id, location, kMoved); }
void EventDispatcher::dispatchTouchEnded(int id, const Vec2& location) { dispatchTouchPhase(id, location, kEnded); }
void EventDispatcher::dispatchTouchCancelled(int id, const Vec2& location) {
    dispatchTouchPhase(id, location, kCancelled);
}

void EventDispatcher::tap(const Vec2& location, int id) {
    dispatchTouchBegan(id, location);
    dispatchTouchEnded(id, location);
}

// Offers one event to listeners of the given type in sorted order until one stops it. The node is
// held during the call because the handler may remove it from the scene.
template <class Listener, class F>
void EventDispatcher::forEachListener(F&& call) {
    ++dispatching_;
    Event event;
    for (const auto& l : orderedListeners()) {
        auto* listener = dynamic_cast<Listener*>(l.get());
        if (!listener || !canHear(listener)) continue;
        event.currentTarget_ = listener->node_;
        RefPtr<Node> keep(listener->node_);
        call(*listener, &event);
        if (event.isStopped()) break;
    }
    --dispatching_;
    compact();
}

void EventDispatcher::dispatchKeyPressed(KeyCode key) {
    forEachListener<EventListenerKeyboard>([key](EventListenerKeyboard& l, Event* e) {
        if (auto handler = l.onKeyPressed) handler(key, e);
    });
}

void EventDispatcher::dispatchKeyReleased(KeyCode key) {
    forEachListener<EventListenerKeyboard>([key](EventListenerKeyboard& l, Event* e) {
        if (auto handler = l.onKeyReleased) handler(key, e);
    });
}

bool EventDispatcher::offerScroll(const ScrollInput& input) {
    bool taken = false;
    forEachListener<EventListenerScroll>([&](EventListenerScroll& l, Event* e) {
        if (auto handler = l.onScroll) taken = handler(input, e);  // a copy: the call may replace it
        // The first taker ends the round. A handler that stops the event itself without taking it
        // also ends the round, but the result stays false.
        if (taken) e->stopPropagation();
    });
    return taken;
}

bool EventDispatcher::dispatchScroll(const ScrollInput& input) {
    if (offerScroll(input)) return true;
    if (!input.hasLocation) return false;
    // Nobody took the scroll at its place, so it is offered once more without one. A listener can
    // therefore be called twice for a single input, and can tell the rounds apart by hasLocation.
    ScrollInput anywhere = input;
    anywhere.hasLocation = false;
    return offerScroll(anywhere);
}

// Neither handler looks at the location, so the block covers the whole screen whatever the node's
// size. Nodes drawn above it and listeners with negative fixed priority are asked earlier and
// still get input, as do listeners registered before on the same node. Keys are not blocked, and
// the block is lifted while the node is paused or out of the running scene.
void EventDispatcher::blockInputUnder(Node* node) {
    auto touches = EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [](Touch*, Event*) { return true; };
    addEventListenerWithSceneGraphPriority(touches, node);
    auto scrolls = EventListenerScroll::create();
    scrolls->onScroll = [](const ScrollInput&, Event*) { return true; };
    addEventListenerWithSceneGraphPriority(scrolls, node);
}

}  // namespace eng

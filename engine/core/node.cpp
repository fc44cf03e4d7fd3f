/*
 * Implements the scene tree: nodes own their children, and scenes and layers are nodes sized to
 * the window. Adding or reordering a child only marks the list as unsorted, and removing one
 * leaves a null hole; sortChildren later restores order, closes the holes and renumbers the slots
 * that indexOfChild relies on. Entering and leaving the running state passes from parent to
 * children, and resumes or pauses each node's timers and actions on the way. Transforms, colour
 * and opacity are worked out on demand by walking up the parent links. Timers, actions and event
 * listeners live in the Director's managers, keyed by the node, so cleanup and the destructor must
 * withdraw them there.
 */
#include "engine/core/node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/action.h"
#include "engine/core/action_manager.h"
#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/scheduler.h"
#include "engine/services/check.h"

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979323846f;
// For the whole process, not one engine context: it only orders siblings, and
// a node kept from an earlier context must still sort after its older children.
unsigned long long nextArrival = 0;
}

Node::Node() = default;

// Children may outlive this node through other references, so their parent links are cleared
// first. The managers are then told to forget this node, because scheduled callbacks such as the
// one in scheduleUpdateWithPriority capture a plain this pointer.
Node::~Node() {
    for (auto& child : children_) {
        if (child) child->parent_ = nullptr;
    }
    Director* director = Director::getInstance();
    director->getActionManager()->removeAllActionsFromTarget(this);
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
}

RefPtr<Node> Node::create() { return make<Node>(); }

Scheduler* Node::getScheduler() const { return Director::getInstance()->getScheduler(); }
ActionManager* Node::getActionManager() const { return Director::getInstance()->getActionManager(); }
EventDispatcher* Node::getEventDispatcher() const { return Director::getInstance()->getEventDispatcher(); }

// --- hierarchy -------------------------------------------------------------------------

void Node::addChild(RefPtr<Node> child) {
    // A null child is passed on so that the overload with a z order reports it in one place.
    if (!child) return addChild(std::move(child), 0);
    // Read before the move: argument evaluation order is unspecified, so reading it inside the
    // call could touch an emptied pointer.
    int z = child->localZ_;
    addChild(std::move(child), z);
}

void Node::addChild(RefPtr<Node> child, int localZOrder) {
    ENG_FAIL_IF(!child, "Node::addChild: null child ignored");
    ENG_FAIL_IF(child->parent_ != nullptr, "Node::addChild: child already has a parent; ignored");
    ENG_FAIL_IF(child.get() == this, "Node::addChild: a node cannot be its own child; ignored");
    // The reference is moved into the list below, so a plain pointer is kept for the onEnter call.
    // Entering comes after insertion so that the callback already sees its parent and scene.
    Node* raw = child.get();
    insertChild(std::move(child), localZOrder);
    if (running_) raw->onEnter();
}

void Node::addChild(RefPtr<Node> child, int localZOrder, int tag) {
    if (child) child->tag_ = tag;
    addChild(std::move(child), localZOrder);
}

void Node::addChild(RefPtr<Node> child, int localZOrder, const std::string& name) {
    if (child) child->name_ = name;
    addChild(std::move(child), localZOrder);
}

// Expects a child that has passed addChild's checks. Appending keeps the order intact when the
// last z is not greater than the new one, since the new arrival number is the highest; after z
// values 0 and 5, adding 5 needs no sort but adding 3 does.
void Node::insertChild(RefPtr<Node> child, int localZOrder) {
    child->localZ_ = localZOrder;
    child->parent_ = this;
    child->arrival_ = ++nextArrival;
    // Behind a hole the last child is unknown: sorting then is merely not needed.
    if (!children_.empty() && (!children_.back() || children_.back()->localZ_ > localZOrder)) childrenUnsorted_ = true;
    indexTag(child.get());
    child->slot_ = children_.size();
    children_.push_back(std::move(child));
}

// Const because it runs lazily from read paths; it changes only the order and bookkeeping of the
// list, not which children it holds. Does nothing when the list is sorted and has no holes.
void Node::sortChildren() const {
    if (!childrenUnsorted_ && holes_ == 0) return;
    if (holes_ > 0) {
        // Holes must go before sorting, as the comparison is handed the raw pointers of both
        // entries.
        children_.erase(std::remove(children_.begin(), children_.end(), nullptr), children_.end());
        holes_ = 0;
    }
    if (childrenUnsorted_) {
        // Arrivals are unique, so this order is total: the same as a stable sort by z.
        std::sort(children_.begin(), children_.end(),
                  [](const RefPtr<Node>& a, const RefPtr<Node>& b) { return drawsBefore(a.get(), b.get()); });
        childrenUnsorted_ = false;
    }
    // Either step above can shift entries, so every slot is rewritten; a stale slot would make
    // indexOfChild miss the child.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->slot_ = i;
}

void Node::indexTag(Node* child) {
    if (child->tag_ != INVALID_TAG) tagged_[child->tag_].push_back(child);
}

// Looks up the bucket by the child's current tag, so it must run before the tag changes. Empty
// buckets are dropped so that tags no longer in use do not pile up in the map.
void Node::unindexTag(Node* child) {
    if (child->tag_ == INVALID_TAG) return;
    auto it = tagged_.find(child->tag_);
    if (it == tagged_.end()) return;
    auto& bucket = it->second;
    bucket.erase(std::remove(bucket.begin(), bucket.end(), child), bucket.end());
    if (bucket.empty()) tagged_.erase(it);
}

void Node::setTag(int tag) {
    if (tag == tag_) return;
    // Unindex under the old tag, change it, then index under the new one; in any other order the
    // parent's map would keep the child in the wrong bucket.
    if (parent_) parent_->unindexTag(this);
    tag_ = tag;
    if (parent_) parent_->indexTag(this);
}

// Constant time through the stored slot. The slot is checked against the list because a child
// being removed by removeAllChildrenWithCleanup still names this parent although the list no
// longer holds it; that case gives -1.
long Node::indexOfChild(const Node* child) const {
    if (child == nullptr || child->parent_ != this) return -1;
    return child->slot_ < children_.size() && children_[child->slot_].get() == child ? static_cast<long>(child->slot_)
                                                                                      : -1;
}

// The first in draw order of those that match, found without sorting.
Node* Node::getChildByTag(int tag) const {
    const Node* first = nullptr;
    // Untagged children are not in the index, so asking for INVALID_TAG needs a scan of the list,
    // skipping holes. Buckets hold children in the order they were indexed, not drawn, hence the
    // comparison in the other branch.
    if (tag == INVALID_TAG) {
        for (const auto& c : children_) {
            if (c && c->tag_ == tag && (!first || drawsBefore(c.get(), first))) first = c.get();
        }
    } else if (auto it = tagged_.find(tag); it != tagged_.end()) {
        for (const Node* c : it->second) {
            if (!first || drawsBefore(c, first)) first = c;
        }
    }
    return const_cast<Node*>(first);
}

Node* Node::getChildByName(const std::string& name) const {
    const Node* first = nullptr;
    for (const auto& c : children_) {
        if (c && c->name_ == name && (!first || drawsBefore(c.get(), first))) first = c.get();
    }
    return const_cast<Node*>(first);
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    // Null when the topmost node is not a Scene, as for a detached subtree. A Scene without a
    // parent returns itself.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// Exit and cleanup run while the child is still linked, so its callbacks can reach the parent and
// scene. If a callback already removed the child, the second lookup gives -1 and nothing more is
// done.
void Node::detachChild(size_t index, bool cleanup) {
    RefPtr<Node> child = children_[index];  // alive until we are done
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // The callbacks above may have reordered the children.
    long now = indexOfChild(child.get());
    if (now >= 0) {
        // Leaving a hole keeps the slots of the other children valid, so a removal need not shift
        // the list.
        children_[static_cast<size_t>(now)].reset();
        ++holes_;
        unindexTag(child.get());
        child->parent_ = nullptr;
        // Compacts once more than half the entries are holes, which spreads the cost over many
        // removals. With 4 entries, the second removal leaves 2 holes (4 > 4 fails) and the third
        // compacts (6 > 4).
        if (holes_ * 2 > children_.size()) sortChildren();
    }
}

// The parent may have held the last reference, so the node can be destroyed by the time this
// returns.
void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    long index = indexOfChild(child);
    if (index >= 0) detachChild(static_cast<size_t>(index), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Drops the holes first, so the loop below needs no null checks and holes_ is zero for the
    // emptied list.
    sortChildren();
    std::vector<RefPtr<Node>> old;
    // The list is taken away before any callback runs: a callback that adds a child puts it in the
    // fresh list, where it stays, and cannot disturb this loop.
    old.swap(children_);
    tagged_.clear();
    for (auto& child : old) {
        if (child->running_) child->onExit();
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (child == nullptr || child->parent_ != this) return;
    // Behind every sibling of the same z, as if added again.
    child->localZ_ = localZOrder;
    child->arrival_ = ++nextArrival;
    // Only marks the list; the move happens at the next sortChildren, so slots stay valid until
    // then.
    childrenUnsorted_ = true;
}

void Node::setLocalZOrder(int z) {
    if (z == localZ_) return;
    if (parent_) {
        // The parent must do it, to renew the arrival number and mark its list unsorted. Setting
        // the same z returned earlier, so it does not move the node behind its siblings.
        parent_->reorderChild(this, z);
    } else {
        localZ_ = z;
    }
}

// --- geometry --------------------------------------------------------------------------

AffineTransform Node::getNodeToParentTransform() const {
    Vec2 ap = getAnchorPointInPoints();
    float x = position_.x;
    float y = position_.y;
    // Shifting by the anchor puts the unscaled, unrotated lower-left corner at the position, while
    // scale and rotation still turn about the anchor.
    if (ignoreAnchor_) {
        x += ap.x;
        y += ap.y;
    }
    // Rotation is clockwise on screen, so the maths angle is its negative.
    float radians = -rotation_ * kPi / 180.0f;
    float cs = 1.0f, sn = 0.0f;
    if (rotation_ != 0.0f) {
        cs = std::cos(radians);
        sn = std::sin(radians);
    }
    AffineTransform t;
    t.a = cs * scaleX_;
    t.b = sn * scaleX_;
    t.c = -sn * scaleY_;
    t.d = cs * scaleY_;
    // Chosen so that the anchor lands exactly on (x, y). With position (100, 50), anchor at (20,
    // 10) points, scale 2 and no rotation, tx = 100 - 40 = 60 and ty = 50 - 20 = 30, and the
    // anchor maps to (60 + 40, 30 + 20) = (100, 50).
    t.tx = x - (t.a * ap.x + t.c * ap.y);
    t.ty = y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor's transform goes on the outside, so a point passes through the node's own
    // transform first and the root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

// Cached in the parent's space, so moving an ancestor leaves it valid. Whatever changes this
// node's position, rotation, scale, anchor or size has to clear boxKnown_.
Rect Node::getBoundingBox() const {
    if (!boxKnown_) {
        box_ = getNodeToParentTransform().apply(Rect(0.0f, 0.0f, contentSize_.width, contentSize_.height));
        boxKnown_ = true;
    }
    return box_;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }
Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

// --- look ------------------------------------------------------------------------------

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->visible_) return false;
    }
    return true;
}

uint8_t Node::getDisplayedOpacity() const {
    unsigned value = opacity_;
    // Stops at the first ancestor that does not cascade, even if ones above it do. Integer
    // division rounds down: 128 under a parent of 128 gives 128 * 128 / 255 = 64.
    for (const Node* p = parent_; p && p->cascadeOpacity_; p = p->parent_) value = value * p->opacity_ / 255u;
    return static_cast<uint8_t>(value);
}

Color3B Node::getDisplayedColor() const {
    unsigned r = color_.r, g = color_.g, b = color_.b;
    // Multiplies channel by channel under the same stopping rule as opacity; a red of 200 under a
    // parent's 128 shows as 100.
    for (const Node* p = parent_; p && p->cascadeColor_; p = p->parent_) {
        r = r * p->color_.r / 255u;
        g = g * p->color_.g / 255u;
        b = b * p->color_.b / 255u;
    }
    return Color3B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

// --- actions ---------------------------------------------------------------------------

Action* Node::runAction(RefPtr<Action> action) {
    Action* raw = action.get();
    // Passing paused_ makes an action started on a paused node wait until resume, which onEnter
    // calls. Null is returned when the manager does not accept the action.
    return getActionManager()->addAction(std::move(action), this, paused_) ? raw : nullptr;
}

void Node::stopAllActions() { getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) {
    // The target check keeps a node from stopping an action that runs on another node.
    if (action && action->getTarget() == this) getActionManager()->removeAction(action);
}
void Node::stopActionByTag(int tag) { getActionManager()->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { getActionManager()->removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return getActionManager()->getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return getActionManager()->getNumberOfRunningActionsInTarget(this); }

// --- timers ----------------------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority) {
    getScheduler()->scheduleUpdate([this](float dt) { update(dt); }, this, priority, paused_);
}

void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdate(this); }

void Node::schedule(SchedulerFunc callback, float interval, const std::string& key) {
    getScheduler()->schedule(std::move(callback), this, interval, REPEAT_FOREVER, 0.0f, paused_, key);
}

void Node::schedule(SchedulerFunc callback, float interval, unsigned repeat, float delay, const std::string& key) {
    getScheduler()->schedule(std::move(callback), this, interval, repeat, delay, paused_, key);
}

void Node::scheduleOnce(SchedulerFunc callback, float delay, const std::string& key) {
    // Zero repeats after the first call, so the callback runs once, after the delay.
    getScheduler()->schedule(std::move(callback), this, 0.0f, 0, delay, paused_, key);
}

void Node::unschedule(const std::string& key) { getScheduler()->unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const { return getScheduler()->isScheduled(key, this); }
void Node::unscheduleAllCallbacks() { getScheduler()->unscheduleAllForTarget(this); }

// Affects this node alone, not its children. The flag is kept as well, so that timers and actions
// added later also start paused.
void Node::pause() {
    paused_ = true;
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
}

void Node::resume() {
    paused_ = false;
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
}

// --- lifecycle -------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children are visited, so a child added by a callback from here on enters
    // through addChild; the running_ check in the loop then keeps it from entering twice.
    running_ = true;
    resume();
    // The copy holds references, so callbacks may add or remove children during the loop. Those no
    // longer under this parent are skipped.
    std::vector<RefPtr<Node>> snapshot = getChildren();
    for (auto& child : snapshot) {
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
}

void Node::onExit() {
    pause();
    running_ = false;
    std::vector<RefPtr<Node>> snapshot = getChildren();
    for (auto& child : snapshot) {
        if (child->parent_ == this && child->running_) child->onExit();
    }
}

// Recurses through the whole subtree, whether or not it is running, but leaves the children
// attached. Timers, actions and listeners have to be set up again if the node is reused.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    getEventDispatcher()->removeEventListenersForTarget(this);
    std::vector<RefPtr<Node>> snapshot = getChildren();
    for (auto& child : snapshot) child->cleanup();
}

// --- Scene, Layer, LayerColor ----------------------------------------------------------

RefPtr<Scene> Scene::create() { return make<Scene>(); }

// With the anchor ignored, position places the lower-left corner, while scale and rotation still
// pivot on the middle of the window.
bool Scene::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    Node::setContentSize(Director::getInstance()->getWinSize());
    return true;
}

RefPtr<Layer> Layer::create() { return make<Layer>(); }

bool Layer::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    Node::setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::setTouchEnabled(bool enabled) {
    // A non-null listener pointer is the record of touch being enabled, so repeating a call
    // changes nothing.
    if (enabled == (touchListener_ != nullptr)) return;
    if (!enabled) {
        getEventDispatcher()->removeEventListener(touchListener_);
        touchListener_ = nullptr;
        return;
    }
    auto listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(swallowTouches_);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    touchListener_ = listener.get();
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void Layer::setSwallowsTouches(bool swallow) {
    swallowTouches_ = swallow;
    // Updates a live listener at once; otherwise the stored flag is applied when touch is next
    // enabled.
    if (touchListener_) static_cast<EventListenerTouchOneByOne*>(touchListener_)->setSwallowTouches(swallow);
}

void Layer::setKeyboardEnabled(bool enabled) {
    if (enabled == (keyListener_ != nullptr)) return;
    if (!enabled) {
        getEventDispatcher()->removeEventListener(keyListener_);
        keyListener_ = nullptr;
        return;
    }
    auto listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [this](KeyCode k, Event* e) { onKeyPressed(k, e); };
    listener->onKeyReleased = [this](KeyCode k, Event* e) { onKeyReleased(k, e); };
    keyListener_ = listener.get();
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void Layer::cleanup() {
    // Node::cleanup removes the listeners these pointers name. Left set, they would make a later
    // setTouchEnabled(true) or setKeyboardEnabled(true) return without registering anything.
    touchListener_ = nullptr;
    keyListener_ = nullptr;
    Node::cleanup();
}

RefPtr<LayerColor> LayerColor::create() { return make<LayerColor>(); }
RefPtr<LayerColor> LayerColor::create(const Color4B& color) { return make<LayerColor>(color); }
RefPtr<LayerColor> LayerColor::create(const Color4B& color, float width, float height) {
    return make<LayerColor>(color, width, height);
}

bool LayerColor::init() { return init(Color4B(0, 0, 0, 0)); }

bool LayerColor::init(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return init(color, win.width, win.height);
}

bool LayerColor::init(const Color4B& color, float width, float height) {
    // Sizes the layer to the window first, so the requested size must be set afterwards. The alpha
    // of the colour becomes the node's opacity, so fading the layer fades its fill.
    Layer::init();
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    Node::setContentSize(Size(width, height));
    return true;
}

// --- drawing order ---------------------------------------------------------------------

void visitInDrawOrder(Node* root, NodeVisitor& visitor, bool includeHidden) {
    if (!root || (!includeHidden && !root->isVisible())) return;
    if (!visitor.enter(root)) return;
    const auto& children = root->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        visitInDrawOrder(children[i].get(), visitor, includeHidden);
    }
    visitor.visit(root);
    for (; i < children.size(); ++i) visitInDrawOrder(children[i].get(), visitor, includeHidden);
    visitor.leave(root);
}

}  // namespace eng

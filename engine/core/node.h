#pragma once
// The scene graph: Node and the plain containers Scene, Layer and LayerColor.
//
// A node owns its children (they are retained) and knows its parent. Children are
// ordered by local z-order, then by the order they were added (a change of z-order
// counts as adding again). A change only marks the parent; the children are sorted
// once when their order is next asked for, so units may re-sort every frame. Rotation is in
// degrees, clockwise. Opacity is 0..255. A node's timers, actions and touch/key
// listeners run only while it is part of the running scene and not paused; they are
// dropped when the node is removed with cleanup (the default) or destroyed.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/types.h"

namespace eng {

class Action;
class Scene;
class ActionManager;
class EventDispatcher;
class EventListener;
class Scheduler;
class Touch;
class Event;
enum class KeyCode;

using SchedulerFunc = std::function<void(float dt)>;

class Node : public Ref {
public:
    Node();
    static constexpr int INVALID_TAG = -1;

    static RefPtr<Node> create();
    virtual bool init() { return true; }
    // Class name for scene dumps and backends ("Node", "Sprite", "Label"...).
    virtual const char* typeName() const { return "Node"; }

    // --- hierarchy ---------------------------------------------------------------
    // Keeps the child's own z-order and tag unless given. A child that already has a
    // parent is refused (logged).
    void addChild(RefPtr<Node> child);
    void addChild(RefPtr<Node> child, int localZOrder);
    void addChild(RefPtr<Node> child, int localZOrder, int tag);
    void addChild(RefPtr<Node> child, int localZOrder, const std::string& name);

    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T>
    T* getChildByTag(int tag) const { return dynamic_cast<T*>(getChildByTag(tag)); }
    const std::vector<RefPtr<Node>>& getChildren() const {
        sortChildren();
        return children_;
    }
    size_t getChildrenCount() const { return children_.size() - holes_; }
    Node* getParent() const { return parent_; }
    // The scene this node is in (null when not attached to a scene).
    Scene* getScene() const;

    // Safe at any time, also from the node's own action, timer or touch callback: the
    // node stays alive until that callback returns.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeChild(Node* child, bool cleanup = true);
    // Removes the first child with the tag; nothing when none.
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    void reorderChild(Node* child, int localZOrder);

    // --- identity ------------------------------------------------------------------
    int getTag() const { return tag_; }
    void setTag(int tag);
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    // A free integer for the game (default 0).
    int getUserData() const { return userData_; }
    void setUserData(int value) { userData_ = value; }

    // --- geometry ------------------------------------------------------------------
    void setPosition(const Vec2& p) { position_ = p; boxKnown_ = false; }
    void setPosition(float x, float y) { position_ = Vec2(x, y); boxKnown_ = false; }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { position_.x = x; boxKnown_ = false; }
    void setPositionY(float y) { position_.y = y; boxKnown_ = false; }

    // Normalised (0..1) point of the content that sits at the position.
    void setAnchorPoint(const Vec2& anchor) { anchor_ = anchor; boxKnown_ = false; }
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }
    // When set, the position places the bottom-left corner (the anchor still pivots
    // rotation and scale). Layers and scenes set it.
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; boxKnown_ = false; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setContentSize(const Size& size) { contentSize_ = size; boxKnown_ = false; }
    const Size& getContentSize() const { return contentSize_; }

    void setScale(float s) { scaleX_ = scaleY_ = s; boxKnown_ = false; }
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; boxKnown_ = false; }
    void setScaleX(float s) { scaleX_ = s; boxKnown_ = false; }
    void setScaleY(float s) { scaleY_ = s; boxKnown_ = false; }
    // Scale X (the two are usually equal).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    void setRotation(float degrees) { rotation_ = degrees; boxKnown_ = false; }
    float getRotation() const { return rotation_; }

    // Local z-order: drawing order among siblings (higher is in front).
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }

    // Box of the content in the parent's space (after anchor, scale and rotation).
    Rect getBoundingBox() const;
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same, measured from the anchor point instead of the bottom-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;

    // --- look ----------------------------------------------------------------------
    void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    // Visible and every ancestor visible.
    bool isVisibleInTree() const;

    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t getOpacity() const { return opacity_; }
    // Opacity multiplied by the ancestors that cascade theirs.
    uint8_t getDisplayedOpacity() const;
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }

    virtual void setColor(const Color3B& color) { color_ = color; }
    const Color3B& getColor() const { return color_; }
    Color3B getDisplayedColor() const;
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // Mirror the drawing only; geometry and bounding box are unchanged.
    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedY() const { return flippedY_; }

    // --- actions -------------------------------------------------------------------
    // Returns the action (null when refused: null action or one already running).
    Action* runAction(RefPtr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    // Stops every running action with the tag.
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;
    size_t numberOfRunningActions() const { return getNumberOfRunningActions(); }

    // --- timers --------------------------------------------------------------------
    // Calls update(dt) every frame. Lower priorities run first.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // Repeats every `interval` seconds (0: every frame) under `key`; scheduling a key
    // that is already scheduled changes its interval.
    void schedule(SchedulerFunc callback, float interval, const std::string& key);
    // Fires repeat + 1 times (REPEAT_FOREVER: until unscheduled), the first after `delay`.
    void schedule(SchedulerFunc callback, float interval, unsigned repeat, float delay, const std::string& key);
    void scheduleOnce(SchedulerFunc callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;

    // Pauses this node's timers, actions and listeners (not its children's).
    virtual void pause();
    virtual void resume();
    bool isPaused() const { return paused_; }

    // Called every frame once scheduleUpdate() was called.
    virtual void update(float dt) {}

    // --- lifecycle -----------------------------------------------------------------
    // The node (with its subtree) joins / leaves the running scene. Overrides must
    // call the base.
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops actions, timers and listeners of the whole subtree.
    virtual void cleanup();

    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const;

protected:
    ~Node() override;

private:
    void insertChild(RefPtr<Node> child, int localZOrder);
    void detachChild(size_t index, bool cleanup);
    long indexOfChild(const Node* child) const;
    // Drops the holes removals left and puts the children in draw order.
    void sortChildren() const;
    // Draw order between two siblings.
    static bool drawsBefore(const Node* a, const Node* b) {
        return a->localZ_ != b->localZ_ ? a->localZ_ < b->localZ_ : a->arrival_ < b->arrival_;
    }
    void indexTag(Node* child);
    void unindexTag(Node* child);

    friend class ActionManager;
    size_t actionEntry_ = static_cast<size_t>(-1);  // the action manager's entry for this node

    Node* parent_ = nullptr;
    // What a frame reads and writes of every unit comes first, in as few cache
    // lines as it fits: a busy field is thousands of nodes.
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    int localZ_ = 0;
    // The battle asks a unit for its box several times a frame; every geometry
    // setter (these fields and ignoreAnchor_) forgets it.
    mutable Rect box_;
    mutable bool boxKnown_ = false;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
    bool flippedX_ = false;
    bool flippedY_ = false;
    bool running_ = false;
    bool paused_ = true;  // not running yet

    // A removed child leaves a null hole (found by its slot_, not by a walk); the
    // holes go at the next sort, or once they are half the list.
    mutable std::vector<RefPtr<Node>> children_;
    mutable size_t holes_ = 0;
    mutable bool childrenUnsorted_ = false;
    size_t slot_ = 0;  // where this node stands in its parent's children_
    // Children by tag (not INVALID_TAG), so a look-up by tag is not a walk.
    std::unordered_map<int, std::vector<Node*>> tagged_;
    unsigned long long arrival_ = 0;  // when this node last joined its parent's order

    int tag_ = INVALID_TAG;
    std::string name_;
    int userData_ = 0;
};

// A scene: the root of a tree the director runs. Its size is the window size.
class Scene : public Node {
public:
    static RefPtr<Scene> create();
    bool init() override;
    const char* typeName() const override { return "Scene"; }
};

// A full-window container. Optionally receives touches and keys through its own
// virtual handlers (register with setTouchEnabled / setKeyboardEnabled).
class Layer : public Node {
public:
    static RefPtr<Layer> create();
    bool init() override;
    const char* typeName() const override { return "Layer"; }

    // Registers (or removes) a one-by-one touch listener bound to the handlers below,
    // with this layer's scene-graph priority.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchListener_ != nullptr; }
    // Applies to the listener registered next (and to the current one). Default true.
    void setSwallowsTouches(bool swallow);
    bool isSwallowsTouches() const { return swallowTouches_; }

    void setKeyboardEnabled(bool enabled);
    bool isKeyboardEnabled() const { return keyListener_ != nullptr; }

    virtual bool onTouchBegan(Touch* touch, Event* event) { return false; }
    virtual void onTouchMoved(Touch* touch, Event* event) {}
    virtual void onTouchEnded(Touch* touch, Event* event) {}
    virtual void onTouchCancelled(Touch* touch, Event* event) {}
    virtual void onKeyPressed(KeyCode key, Event* event) {}
    virtual void onKeyReleased(KeyCode key, Event* event) {}

    void cleanup() override;

protected:
    EventListener* touchListener_ = nullptr;  // owned by the dispatcher
    EventListener* keyListener_ = nullptr;
    bool swallowTouches_ = true;
};

// A layer filled with one colour.
class LayerColor : public Layer {
public:
    static RefPtr<LayerColor> create();
    static RefPtr<LayerColor> create(const Color4B& color);
    static RefPtr<LayerColor> create(const Color4B& color, float width, float height);
    bool init() override;
    bool init(const Color4B& color);
    bool init(const Color4B& color, float width, float height);
    const char* typeName() const override { return "LayerColor"; }
};

// Walks a tree in drawing order: children with z < 0, the node, then the rest.
// Invisible subtrees are skipped unless includeHidden.
class NodeVisitor {
public:
    virtual ~NodeVisitor() = default;
    // Before the subtree; return false to skip it.
    virtual bool enter(Node* node) { return true; }
    // The node itself, at its drawing position among its children.
    virtual void visit(Node* node) = 0;
    // After the subtree (only when enter returned true).
    virtual void leave(Node* node) {}
};
void visitInDrawOrder(Node* root, NodeVisitor& visitor, bool includeHidden = false);

}  // namespace eng

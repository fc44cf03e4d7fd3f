#pragma once
// A window onto a larger container node. Dragging moves the container inside the view
// (within its limits, no inertia); so do the wheel and the scrolling keys while it
// is touch-enabled and visible (the wheel over the view, the keys for the one drawn
// on top). The delegate hears every change of offset. Drawing clips to the view
// rectangle (getViewRect, in world space).
//
// The node's own content size is the view size (so its bounding box is the visible
// area); setContentSize sets the container's size.
#include "engine/core/event_dispatcher.h"
#include "engine/core/node.h"

namespace eng {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) {}
    virtual void scrollViewDidZoom(ScrollView* view) {}
};

class ScrollView : public Layer {
public:
    ScrollView() = default;
    enum class Direction { NONE, HORIZONTAL, VERTICAL, BOTH };

    // An empty container is made when none is given.
    static RefPtr<ScrollView> create(const Size& viewSize, RefPtr<Node> container = nullptr);
    using Layer::init;
    bool init(const Size& viewSize, RefPtr<Node> container);
    const char* typeName() const override { return "ScrollView"; }

    void setViewSize(const Size& size);
    Size getViewSize() const { return getContentSize(); }
    Node* getContainer() const { return container_.get(); }
    void setContainer(RefPtr<Node> container);
    void setContentSize(const Size& size) override;
    Size getContainerSize() const;

    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    // The container's position. Set as given (no clamping); drags clamp.
    void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset() const;
    // Offsets a drag may reach.
    Vec2 getMinContainerOffset() const;
    Vec2 getMaxContainerOffset() const;

    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }
    void setBounceable(bool bounce) { bounceable_ = bounce; }
    bool isBounceable() const { return bounceable_; }
    void setClippingToBounds(bool clip) { clipping_ = clip; }
    bool isClippingToBounds() const { return clipping_; }
    // The visible area in world space (the renderer's clip rectangle).
    Rect getViewRect() const;
    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return touchMoved_; }

    // Claims a touch that begins inside the view rect.
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // How far a wheel notch or an arrow key moves the content, in the view's points.
    static constexpr float kScrollStep = 40.0f;
    // A scroll request (EventDispatcher::dispatchScroll). Taken by a visible,
    // touch-enabled view that scrolls that way (and is under the wheel's point),
    // even when the content is already at that end or fits the view.
    bool onScroll(const ScrollInput& input);
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

private:
    Vec2 clampOffset(const Vec2& offset) const;

    RefPtr<Node> container_;  // a child (kept even if someone removes it)
    Direction direction_ = Direction::BOTH;
    ScrollViewDelegate* delegate_ = nullptr;
    bool bounceable_ = true;
    bool clipping_ = true;
    bool dragging_ = false;
    bool touchMoved_ = false;
    int touchId_ = -1;
    EventListener* scrollListener_ = nullptr;  // owned by the dispatcher, while in the scene
};

}  // namespace eng

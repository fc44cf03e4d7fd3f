/*
 * Moves a container node inside a fixed view as one touch drags it. The view's size is stored as
 * this node's own content size, while the container's position serves as the scroll offset.
 * onTouchBegan() claims a touch by its id, onTouchMoved() turns its movement into a clamped
 * offset, and setContentOffset() applies that and tells the delegate. Until the claimed touch ends
 * or is cancelled, others are turned away.
 */
#include "engine/core/scroll_view.h"

#include <algorithm>

#include "engine/core/event_dispatcher.h"
#include "engine/services/log.h"

namespace eng {

RefPtr<ScrollView> ScrollView::create(const Size& viewSize, RefPtr<Node> container) {
    RefPtr<ScrollView> view(new ScrollView());
    if (!view->init(viewSize, std::move(container))) return nullptr;
    return view;
}

bool ScrollView::init(const Size& viewSize, RefPtr<Node> container) {
    if (!Layer::init()) return false;
    // Called on Node by name, because the override in this class sizes the container instead.
    Node::setContentSize(viewSize);
    setContainer(container ? std::move(container) : RefPtr<Node>(Layer::create()));
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void ScrollView::setViewSize(const Size& size) { Node::setContentSize(size); }

void ScrollView::setContainer(RefPtr<Node> container) {
    if (!container) return;
    if (container->getParent() && container->getParent() != this) {
        log("ScrollView: container already has a parent; ignored");
        return;
    }
    // A replaced container leaves the child list first. Passing the current one again skips this
    // and only resets its anchor.
    if (container_ && container_ != container) removeChild(container_.get());
    container_ = container;
    // With a bottom-left anchor that counts for placement, the position is that of the lower-left
    // corner, which the offset limits rely on.
    container_->setIgnoreAnchorPointForPosition(false);
    container_->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    if (!container_->getParent()) addChild(container);
}

void ScrollView::setContentSize(const Size& size) {
    if (container_) container_->setContentSize(size);
}

Size ScrollView::getContainerSize() const { return container_ ? container_->getContentSize() : Size::ZERO; }

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (!container_) return;
    container_->setPosition(offset);
    // Told on every call, even when the offset stays the same; onTouchMoved() therefore compares
    // before calling.
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

Vec2 ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Vec2::ZERO; }

// A view 300 wide over content 500 wide gives -200, or -700 at scale 2. Content 200 wide gives
// +100, above the maximum of 0.
Vec2 ScrollView::getMinContainerOffset() const {
    Size view = getViewSize();
    Size content = getContainerSize();
    float sx = container_ ? container_->getScaleX() : 1.0f;
    float sy = container_ ? container_->getScaleY() : 1.0f;
    return Vec2(view.width - content.width * sx, view.height - content.height * sy);
}

Vec2 ScrollView::getMaxContainerOffset() const { return Vec2::ZERO; }

Rect ScrollView::getViewRect() const {
    Size view = getViewSize();
    return getNodeToWorldTransform().apply(Rect(0.0f, 0.0f, view.width, view.height));
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    // An id of -1 means no touch is claimed.
    if (!isVisibleInTree() || touchId_ >= 0 || direction_ == Direction::NONE) return false;
    if (!getViewRect().containsPoint(touch->getLocation())) return false;
    touchId_ = touch->getId();
    dragging_ = true;
    touchMoved_ = false;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    if (touch->getId() != touchId_ || !container_) return;
    // Both points are converted to this node's space, so in a view scaled by 2 a world move of 10
    // shifts the content by 5.
    Vec2 delta = convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation());
    if (direction_ == Direction::HORIZONTAL) delta.y = 0.0f;
    if (direction_ == Direction::VERTICAL) delta.x = 0.0f;
    // Drags stay within the content; a content smaller than the view may move up to
    // its far edge.
    Vec2 lo = getMinContainerOffset(), hi = getMaxContainerOffset();
    Vec2 next = getContentOffset() + delta;
    // std::clamp needs its bounds in order, and content smaller than the view swaps them: 100 and
    // 0 become the range 0 to 100. A locked axis is clamped too, so an offset set outside the
    // limits is pulled in by the first move.
    next.x = std::clamp(next.x, std::min(lo.x, hi.x), std::max(lo.x, hi.x));
    next.y = std::clamp(next.y, std::min(lo.y, hi.y), std::max(lo.y, hi.y));
    touchMoved_ = true;
    if (next != getContentOffset()) setContentOffset(next);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    if (touch->getId() != touchId_) return;
    // touchMoved_ is left as it is, so it can be read after the touch until the next one is
    // claimed.
    touchId_ = -1;
    dragging_ = false;
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) { onTouchEnded(touch, event); }

}  // namespace eng

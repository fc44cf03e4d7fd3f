/*
 * Shows a movable container node through a view of fixed size; the container's position is the
 * scroll offset. Drags and scroll input both work out a new offset, pass it through clampOffset
 * and hand it to setContentOffset, which moves the container and tells the delegate. The range
 * comes from the view size and the scaled content size. The touch id ties a drag to one finger,
 * and the scroll listener is registered from onEnter to onExit.
 */
#include "engine/core/scroll_view.h"

#include <algorithm>

#include "engine/services/check.h"

namespace eng {

RefPtr<ScrollView> ScrollView::create(const Size& viewSize, RefPtr<Node> container) {
    RefPtr<ScrollView> view(new ScrollView());
    if (!view->init(viewSize, std::move(container))) return nullptr;
    return view;
}

bool ScrollView::init(const Size& viewSize, RefPtr<Node> container) {
    if (!Layer::init()) return false;
    // Calls the Node version because this class's own setContentSize resizes the container, not
    // the view.
    Node::setContentSize(viewSize);
    setContainer(container ? std::move(container) : RefPtr<Node>(Layer::create()));
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void ScrollView::setViewSize(const Size& size) { Node::setContentSize(size); }

// A null container is ignored, so the present one stays. Passing the present container again does
// not remove or re-add it.
void ScrollView::setContainer(RefPtr<Node> container) {
    if (!container) return;
    ENG_FAIL_IF(container->getParent() && container->getParent() != this,
                "ScrollView: container already has a parent; ignored");
    if (container_ && container_ != container) removeChild(container_.get());
    container_ = container;
    // With these two settings the position is the container's bottom left corner, which the offset
    // range relies on.
    container_->setIgnoreAnchorPointForPosition(false);
    container_->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    if (!container_->getParent()) addChild(container);
}

void ScrollView::setContentSize(const Size& size) {
    if (container_) container_->setContentSize(size);
}

Size ScrollView::getContainerSize() const { return container_ ? container_->getContentSize() : Size::ZERO; }

// Does not clamp: callers that need the offset within range clamp it first. The delegate is told
// after the move, so it reads the new offset, and also when the offset is the same as before.
void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (!container_) return;
    container_->setPosition(offset);
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

Vec2 ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Vec2::ZERO; }

// The offset at which the content's top and right edges meet the view's. A view 300 high over
// content 1000 high gives -700; content 200 high gives +100, which is above the maximum of 0.
Vec2 ScrollView::getMinContainerOffset() const {
    Size view = getViewSize();
    Size content = getContainerSize();
    float sx = container_ ? container_->getScaleX() : 1.0f;
    float sy = container_ ? container_->getScaleY() : 1.0f;
    return Vec2(view.width - content.width * sx, view.height - content.height * sy);
}

Vec2 ScrollView::getMaxContainerOffset() const { return Vec2::ZERO; }

// In world space, so touch and scroll locations can be tested against it directly.
Rect ScrollView::getViewRect() const {
    Size view = getViewSize();
    return getNodeToWorldTransform().apply(Rect(0.0f, 0.0f, view.width, view.height));
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    // An id of -1 means no drag; a second finger is refused while one is running.
    if (!isVisibleInTree() || touchId_ >= 0 || direction_ == Direction::NONE) return false;
    if (!getViewRect().containsPoint(touch->getLocation())) return false;
    touchId_ = touch->getId();
    dragging_ = true;
    touchMoved_ = false;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    if (touch->getId() != touchId_ || !container_) return;
    // Measured in the view's own space, so the content keeps up with the finger under scaling: at
    // scale 2, a move of 20 in the world is 10 here.
    Vec2 delta = convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation());
    if (direction_ == Direction::HORIZONTAL) delta.y = 0.0f;
    if (direction_ == Direction::VERTICAL) delta.x = 0.0f;
    Vec2 next = clampOffset(getContentOffset() + delta);
    // Set even when the content is already at its edge, and kept after the touch ends until the
    // next one begins.
    touchMoved_ = true;
    if (next != getContentOffset()) setContentOffset(next);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    if (touch->getId() != touchId_) return;
    touchId_ = -1;
    dragging_ = false;
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) { onTouchEnded(touch, event); }

// Drags stay within the content; a content smaller than the view may move up to its
// far edge.
Vec2 ScrollView::clampOffset(const Vec2& offset) const {
    // std::clamp needs its bounds in order, and small content swaps them: view 300 over content
    // 200 gives lo 100 and hi 0, so the range is 0 to 100.
    Vec2 lo = getMinContainerOffset(), hi = getMaxContainerOffset();
    return Vec2(std::clamp(offset.x, std::min(lo.x, hi.x), std::max(lo.x, hi.x)),
                std::clamp(offset.y, std::min(lo.y, hi.y), std::max(lo.y, hi.y)));
}

// True means the input was meant for this view, even if the content fits or is at its end and
// nothing moves. Input without a location skips the hit test.
bool ScrollView::onScroll(const ScrollInput& input) {
    if (!container_ || !isTouchEnabled() || !isVisibleInTree()) return false;
    if (input.hasLocation && !getViewRect().containsPoint(input.location)) return false;
    const bool vertical = direction_ == Direction::VERTICAL || direction_ == Direction::BOTH;
    const bool horizontal = direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH;
    float along[2] = {horizontal ? input.horizontal : 0.0f, vertical ? input.vertical : 0.0f};
    // A plain wheel or Page Down also runs along a list that only scrolls sideways.
    if (direction_ == Direction::HORIZONTAL && along[0] == 0.0f) along[0] = input.vertical;
    if (along[0] == 0.0f && along[1] == 0.0f) return false;

    const Size view = getViewSize();
    const Vec2 lo = getMinContainerOffset(), hi = getMaxContainerOffset();
    const float loAxis[2] = {lo.x, lo.y}, hiAxis[2] = {hi.x, hi.y}, viewAxis[2] = {view.width, view.height};
    const Vec2 now = getContentOffset();
    float next[2] = {now.x, now.y};
    for (int axis = 0; axis < 2; ++axis) {
        // A content that fits the view has nowhere to go.
        if (along[axis] == 0.0f || loAxis[axis] >= hiAxis[axis]) continue;
        // Towards the end is down a column (the container rises) and right along a
        // row (the container moves left).
        const float sign = axis == 1 ? 1.0f : -1.0f;
        switch (input.unit) {
            case ScrollInput::Unit::STEP: next[axis] += sign * along[axis] * kScrollStep; break;
            // A page keeps one step of what was in sight.
            case ScrollInput::Unit::PAGE:
                // At least one step, so a view smaller than two steps still moves on.
                next[axis] += sign * along[axis] * std::max(kScrollStep, viewAxis[axis] - kScrollStep);
                break;
            case ScrollInput::Unit::EDGE:
                // A positive amount goes to the end: the maximum offset for a column, the minimum
                // for a row. A negative amount picks the opposite one.
                next[axis] = (along[axis] > 0.0f) == (axis == 1) ? hiAxis[axis] : loAxis[axis];
                break;
        }
    }
    const Vec2 target = clampOffset(Vec2(next[0], next[1]));
    if (target != now) setContentOffset(target);
    return true;
}

void ScrollView::onEnter() {
    Layer::onEnter();
    // Keeps a repeated onEnter from registering a second listener.
    if (scrollListener_) return;
    auto listener = EventListenerScroll::create();
    // Captures a plain this, so the listener must not outlive the view's time in the scene; onExit
    // removes it.
    listener->onScroll = [this](const ScrollInput& input, Event*) { return onScroll(input); };
    scrollListener_ = listener.get();
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void ScrollView::onExit() {
    if (scrollListener_) getEventDispatcher()->removeEventListener(scrollListener_);
    scrollListener_ = nullptr;
    Layer::onExit();
}

void ScrollView::cleanup() {
    // Forgetting the pointer keeps a later onExit from handing over a stale one and lets a later
    // onEnter register anew.
    scrollListener_ = nullptr;  // the dispatcher drops the node's listeners
    Layer::cleanup();
}

}  // namespace eng

/*
 * Puts a container node inside a scroll view and listens for touches beside it without claiming
 * them. CreateScroll comes first and keeps a plain pointer to the view, which onEnter uses to
 * place the touch listener and GetScrollArea uses for its box. onExit drops the listener, the
 * children and that pointer, so a layer that enters again has no scroll view until CreateScroll
 * runs once more.
 */
#include "game/ui/scroll_layer.h"

#include "engine/core/event_dispatcher.h"
#include "game/ui/game_helper.h"

eng::RefPtr<ScrollLayer> ScrollLayer::create() {
    eng::RefPtr<ScrollLayer> layer(new ScrollLayer());
    if (!layer->init()) return nullptr;
    return layer;
}

bool ScrollLayer::CreateScroll(const eng::Vec2& position, const eng::Size& viewSize, eng::Node* container,
                               const eng::Size& /*contentSize*/, eng::ScrollView::Direction direction,
                               const eng::Vec2& contentOffset) {
    if (!Layer::init()) return false;
    eng::RefPtr<eng::ScrollView> view = eng::ScrollView::create(viewSize, container);
    if (!view) return false;
    view->setAnchorPoint(eng::Vec2(0.0f, 0.0f));
    view->setDirection(direction);
    // With a null container the view keeps the content size that its create gave it.
    if (container) view->setContentSize(container->getContentSize());
    view->setContentOffset(contentOffset, false);
    view->setPosition(position);
    view->setDelegate(this);
    view->setTouchEnabled(true);
    // The pointer holds no reference of its own; being a child keeps the view alive.
    m_pScrollView = view.get();
    addChild(view);
    return true;
}

void ScrollLayer::scrollViewDidScroll(eng::ScrollView*) {}

void ScrollLayer::scrollViewDidZoom(eng::ScrollView*) {}

eng::Rect ScrollLayer::GetScrollArea() const {
    return m_pScrollView ? m_pScrollView->getBoundingBox() : eng::Rect::ZERO;
}

void ScrollLayer::onEnter() {
    Layer::onEnter();
    auto listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { onTouchCancelled(t, e); };
    m_pListener = listener.get();
    // Without an earlier CreateScroll the listener is tied to the layer itself.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, m_pScrollView ? static_cast<eng::Node*>(m_pScrollView) : this);
}

void ScrollLayer::onExit() {
    if (m_pListener) {
        getEventDispatcher()->removeEventListener(m_pListener);
        m_pListener = nullptr;
    }
    removeAllChildren();
    // The view has just been removed, so the pointer must go too; GetScrollArea then answers with
    // a zero rectangle.
    m_pScrollView = nullptr;
    Layer::onExit();
}

bool ScrollLayer::onTouchBegan(eng::Touch*, eng::Event*) {
    GameHelper::getInstance();
    return false;
}

void ScrollLayer::onTouchMoved(eng::Touch*, eng::Event*) {}

void ScrollLayer::onTouchEnded(eng::Touch*, eng::Event*) {}

void ScrollLayer::onTouchCancelled(eng::Touch*, eng::Event*) {}

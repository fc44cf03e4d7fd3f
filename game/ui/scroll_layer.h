#pragma once
// ScrollLayer: the layer that holds a deck list's scroll view and is its
// delegate. It never claims a touch, so the scroll view and the list's buttons
// both see every touch.
#include "engine/core/ref.h"
#include "engine/core/scroll_view.h"

class ScrollLayer : public eng::Layer, public eng::ScrollViewDelegate {
public:
    static eng::RefPtr<ScrollLayer> create();
    const char* typeName() const override { return "ScrollLayer"; }

    // A scroll view of viewSize around container, anchored bottom-left at
    // position; its content size is the container's own (contentSize is not
    // used). False when the layer's init fails.
    virtual bool CreateScroll(const eng::Vec2& position, const eng::Size& viewSize, eng::Node* container,
                              const eng::Size& contentSize, eng::ScrollView::Direction direction,
                              const eng::Vec2& contentOffset);
    void scrollViewDidScroll(eng::ScrollView* view) override;
    void scrollViewDidZoom(eng::ScrollView* view) override;

    // The scroll view's bounding box in this layer's space (the visible area).
    eng::Rect GetScrollArea() const;
    // Null before CreateScroll.
    eng::ScrollView* GetScrollView() const { return m_pScrollView; }

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;

private:
    ScrollLayer() = default;

    eng::ScrollView* m_pScrollView = nullptr;  // a child
    eng::EventListener* m_pListener = nullptr;  // owned by the dispatcher
};

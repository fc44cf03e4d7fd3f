#pragma once
// ScrollMenu: the menu of a block inside a deck list. A button fires only when
// the finger ends within 30 points of where it went down (both axes) and inside
// the list's visible area (GameHelper::rcScrollArea); otherwise the press is
// cancelled and only the scroll view reacts. It never swallows touches, so a
// drag that starts on a button still scrolls the list.
#include <utility>
#include <vector>

#include "engine/core/menu.h"
#include "engine/core/ref.h"

class ScrollMenu : public eng::Menu {
public:
    // The farthest a finger may move, in each axis, for a press to still fire.
    static constexpr float kMaxPressMove = 30.0f;

    // An empty menu; null when its initialisation fails (as for every factory).
    static eng::RefPtr<ScrollMenu> create() { return createWithArray({}); }
    // Accepts raw pointers, RefPtrs and nulls (skipped).
    template <class... Items>
    static eng::RefPtr<ScrollMenu> create(Items&&... items) {
        return createWithArray({eng::RefPtr<eng::MenuItem>(std::forward<Items>(items))...});
    }
    static eng::RefPtr<ScrollMenu> createWithItem(eng::RefPtr<eng::MenuItem> item);
    static eng::RefPtr<ScrollMenu> createWithItems(eng::RefPtr<eng::MenuItem> first,
                                                   const std::vector<eng::RefPtr<eng::MenuItem>>& rest);
    static eng::RefPtr<ScrollMenu> createWithArray(const std::vector<eng::RefPtr<eng::MenuItem>>& items);

    // Lays out and adds the items like a menu, with a listener that does not swallow.
    bool initWithArray(const std::vector<eng::RefPtr<eng::MenuItem>>& items) override;
    const char* typeName() const override { return "ScrollMenu"; }

    // The touch's current location lies inside GameHelper's scroll-area rectangle.
    bool CheckScrollButtonEnable(eng::Touch* touch) const;

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

private:
    ScrollMenu() = default;

    eng::Vec2 m_StartPos;
    eng::Vec2 m_EndPos;
};

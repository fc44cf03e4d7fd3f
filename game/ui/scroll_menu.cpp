/*
 * Tells a press on a button from a drag that scrolls the list. onTouchBegan stores where the
 * finger went down, and onTouchEnded compares that with where it lifts, then passes the base menu
 * either a normal end or a cancel. The base class still does the item selection throughout.
 */
#include "game/ui/scroll_menu.h"

#include "engine/core/event_dispatcher.h"
#include "game/ui/game_helper.h"

eng::RefPtr<ScrollMenu> ScrollMenu::createWithItem(eng::RefPtr<eng::MenuItem> item) {
    return createWithArray({std::move(item)});
}

eng::RefPtr<ScrollMenu> ScrollMenu::createWithItems(eng::RefPtr<eng::MenuItem> first,
                                                    const std::vector<eng::RefPtr<eng::MenuItem>>& rest) {
    std::vector<eng::RefPtr<eng::MenuItem>> items;
    items.reserve(rest.size() + 1);
    items.push_back(std::move(first));
    items.insert(items.end(), rest.begin(), rest.end());
    return createWithArray(items);
}

eng::RefPtr<ScrollMenu> ScrollMenu::createWithArray(const std::vector<eng::RefPtr<eng::MenuItem>>& items) {
    eng::RefPtr<ScrollMenu> menu(new ScrollMenu());
    if (!menu->initWithArray(items)) return nullptr;
    return menu;
}

bool ScrollMenu::initWithArray(const std::vector<eng::RefPtr<eng::MenuItem>>& items) {
    if (!initMenuItems(items)) return false;
    // The scroll view under the menu must hear the same touches.
    setSwallowsTouches(false);
    setTouchEnabled(true);
    return true;
}

bool ScrollMenu::CheckScrollButtonEnable(eng::Touch* touch) const {
    return GameHelper::getInstance()->rcScrollArea.containsPoint(touch->getLocation());
}

bool ScrollMenu::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    CheckScrollButtonEnable(touch);
    // Stored before the base class decides on the touch, since onTouchEnded measures from here.
    m_StartPos = touch->getLocation();
    return Menu::onTouchBegan(touch, event);
}

void ScrollMenu::onTouchMoved(eng::Touch* touch, eng::Event* event) {
    CheckScrollButtonEnable(touch);
    Menu::onTouchMoved(touch, event);
}

void ScrollMenu::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    m_EndPos = touch->getLocation();
    const eng::Vec2 moved = m_EndPos - m_StartPos;
    // Each axis is tested alone and the limit itself still counts as a press: from (100, 200) to
    // (130, 170) fires, to (100, 231) is a scroll.
    const bool scrolled = moved.x > kMaxPressMove || moved.y > kMaxPressMove || moved.x < -kMaxPressMove ||
                          moved.y < -kMaxPressMove;
    if (scrolled || !CheckScrollButtonEnable(touch)) {
        // Ending as a cancel lets the base menu finish its touch without a normal release.
        Menu::onTouchCancelled(touch, event);
    } else {
        Menu::onTouchEnded(touch, event);
    }
}

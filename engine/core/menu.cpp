/*
 * Runs buttons from touches. A menu is a two-state machine: onTouchBegan moves it from WAITING to
 * TRACKING_TOUCH when an item is hit, onTouchMoved changes the selected item, and onTouchEnded or
 * onTouchCancelled brings it back to WAITING. getItemForTouch does the hit test for these steps,
 * and a completed press ends in the item's activate(), which runs its callback. Image items keep
 * up to three sprites as children and show the one that fits their enabled and selected flags.
 */
#include "engine/core/menu.h"

#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"
#include "engine/services/log.h"

namespace eng {

// --- MenuItem --------------------------------------------------------------------------

RefPtr<MenuItem> MenuItem::create(MenuCallback callback) { return make<MenuItem>(std::move(callback)); }

bool MenuItem::init(MenuCallback callback) {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    callback_ = std::move(callback);
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // Declared before the callback copy, so it is released after it.
    RefPtr<MenuItem> keep(this);
    auto callback = callback_;  // the call may replace or drop it
    callback(this);
}

// --- MenuItemImage ---------------------------------------------------------------------

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                            MenuCallback callback) {
    // The empty name leaves the disabled slot null, so a disabled item goes on showing its normal
    // picture.
    return create(normal, selected, "", std::move(callback));
}

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                            const std::string& disabled, MenuCallback callback) {
    return make<MenuItemImage>(normal, selected, disabled, std::move(callback));
}

bool MenuItemImage::init(const std::string& normal, const std::string& selected, const std::string& disabled,
                         MenuCallback callback) {
    MenuItem::init(std::move(callback));
    setImage(normal_, normal);
    setImage(selectedImage_, selected);
    setImage(disabled_, disabled);
    return true;
}

// slot is one of the three sprite members, passed by reference so it can be replaced. An empty
// name changes nothing, so it cannot be used to clear a picture.
void MenuItemImage::setImage(RefPtr<Sprite>& slot, const std::string& picture) {
    if (picture.empty()) return;
    RefPtr<Sprite> sprite = Sprite::create(picture);
    if (!sprite) {
        log("MenuItemImage: picture not found: %s", picture.c_str());
        if (slot) return;  // keep the one we have
        sprite = Sprite::create();  // an empty image keeps the item usable
    }
    // The old sprite must leave the children before the slot is overwritten; otherwise it would
    // stay attached with nothing here to hide it.
    if (slot) removeChild(slot.get());
    // All pictures share the item's bottom-left corner, so a larger selected picture grows up and
    // to the right.
    sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    sprite->setPosition(Vec2::ZERO);
    slot = sprite;
    addChild(sprite);
    // True when slot refers to normal_ itself. The touch area thus follows the normal picture, not
    // the selected or disabled one.
    if (slot == normal_) setContentSize(normal_->getContentSize());
    updateImages();
}

void MenuItemImage::setNormalImage(const std::string& picture) { setImage(normal_, picture); }
void MenuItemImage::setSelectedImage(const std::string& picture) { setImage(selectedImage_, picture); }
void MenuItemImage::setDisabledImage(const std::string& picture) { setImage(disabled_, picture); }

// The flags pick one sprite, with the normal one as default when the wanted slot is null. Being
// disabled outranks being selected.
void MenuItemImage::updateImages() {
    Sprite* shown = normal_.get();
    if (!enabled_ && disabled_) shown = disabled_.get();
    if (enabled_ && selected_ && selectedImage_) shown = selectedImage_.get();
    for (Sprite* s : {normal_.get(), selectedImage_.get(), disabled_.get()}) {
        if (s) s->setVisible(s == shown);
    }
}

void MenuItemImage::selected() {
    // The base call sets the flag that updateImages() reads, so it has to come first.
    MenuItem::selected();
    updateImages();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemImage::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImages();
}

// --- Menu ------------------------------------------------------------------------------

RefPtr<Menu> Menu::createWithArray(const std::vector<RefPtr<MenuItem>>& items) {
    RefPtr<Menu> menu(new Menu());
    if (!menu->initWithArray(items)) return nullptr;
    return menu;
}

bool Menu::initMenuItems(const std::vector<RefPtr<MenuItem>>& items) {
    if (!Layer::init()) return false;
    Size win = Director::getInstance()->getWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // The qualified name calls Node's version directly, past any override in a derived class.
    Node::setContentSize(win);
    setPosition(win.width / 2.0f, win.height / 2.0f);
    int z = 0;
    for (const auto& item : items) {
        if (item) addChild(item, z);
        // Counted for null entries too, so z stays the index in the array: {a, null, b} gives 0
        // and 2.
        ++z;
    }
    selectedItem_ = nullptr;
    state_ = State::WAITING;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

bool Menu::initWithArray(const std::vector<RefPtr<MenuItem>>& items) {
    if (!initMenuItems(items)) return false;
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

MenuItem* Menu::getItemForTouch(const Touch* touch) const {
    Vec2 world = touch->getLocation();
    const auto& children = getChildren();
    // Runs from the last child to the first, so of two overlapping items the later one wins.
    // Disabled or hidden items are passed over and let an item beneath them be hit.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // In the item's own space its box starts at (0, 0) and spans the content size.
        Vec2 local = item->convertToNodeSpace(world);
        Size s = item->getContentSize();
        if (Rect(0.0f, 0.0f, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event* event) {
    // While one touch is tracked, a second one is refused here, so two fingers cannot press two
    // items.
    if (state_ != State::WAITING || !enabled_ || !isVisibleInTree()) return false;
    selectedItem_ = getItemForTouch(touch);
    if (!selectedItem_) return false;
    state_ = State::TRACKING_TOUCH;
    selectedItem_->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* event) {
    if (state_ != State::TRACKING_TOUCH) return;
    MenuItem* under = getItemForTouch(touch);
    if (under == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    // May become null when the finger is on no item. The state stays TRACKING_TOUCH, so sliding
    // back onto an item selects it again.
    selectedItem_ = under;
    if (selectedItem_) selectedItem_->selected();
}

void Menu::onTouchEnded(Touch* touch, Event* event) {
    if (state_ != State::TRACKING_TOUCH) return;
    // The callback may release the last other reference to this menu, for example by closing its
    // screen.
    RefPtr<Menu> keep(this);
    RefPtr<MenuItem> item = std::move(selectedItem_);
    selectedItem_ = nullptr;
    // The menu is back in WAITING before the callback runs. If the callback takes the menu off the
    // scene, onExit() finds no touch to cancel.
    state_ = State::WAITING;
    if (!item) return;
    item->unselected();
    // Fires only when the finger is still on the item it pressed.
    if (item->getParent() == this && getItemForTouch(touch) == item.get()) item->activate();
}

// Reads neither argument, which is why onExit() can pass nulls.
void Menu::onTouchCancelled(Touch* touch, Event* event) {
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    state_ = State::WAITING;
}

void Menu::onExit() {
    // Without this the state would stay TRACKING_TOUCH, and onTouchBegan would refuse touches once
    // the menu is shown again.
    if (state_ == State::TRACKING_TOUCH) onTouchCancelled(nullptr, nullptr);
    Layer::onExit();
}

}  // namespace eng

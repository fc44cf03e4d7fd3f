#pragma once
// Image buttons and the menu that runs them. A touch that begins on an enabled item
// selects it (and the menu claims the touch); moving off the item unselects it,
// moving onto another selects that one; the callback fires only when the touch ends on
// the selected item. A cancelled touch fires nothing.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/sprite.h"

namespace eng {

// The pressed item is passed as the sender.
using MenuCallback = std::function<void(Ref* sender)>;

class MenuItem : public Node {
public:
    MenuItem() = default;
    static RefPtr<MenuItem> create(MenuCallback callback = nullptr);
    using Node::init;
    bool init(MenuCallback callback);
    const char* typeName() const override { return "MenuItem"; }

    // Fires the callback when enabled. The item stays alive during the callback even
    // if the callback removes it.
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void setCallback(MenuCallback callback) { callback_ = std::move(callback); }

    // The item's box in its parent's space.
    Rect rect() const { return getBoundingBox(); }

protected:
    MenuCallback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

// Shows the normal picture, the selected one while pressed and the disabled one while
// disabled (when given). The content size is the normal picture's.
class MenuItemImage : public MenuItem {
public:
    MenuItemImage() = default;
    static RefPtr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                        MenuCallback callback = nullptr);
    static RefPtr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                        const std::string& disabled, MenuCallback callback = nullptr);
    bool init(const std::string& normal, const std::string& selected, const std::string& disabled,
              MenuCallback callback);
    const char* typeName() const override { return "MenuItemImage"; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    // Swap a picture (missing pictures are refused and logged).
    void setNormalImage(const std::string& picture);
    void setSelectedImage(const std::string& picture);
    void setDisabledImage(const std::string& picture);
    Sprite* getNormalImage() const { return normal_.get(); }
    Sprite* getSelectedImage() const { return selectedImage_.get(); }
    Sprite* getDisabledImage() const { return disabled_.get(); }

private:
    void setImage(RefPtr<Sprite>& slot, const std::string& picture);
    void updateImages();
    RefPtr<Sprite> normal_;
    RefPtr<Sprite> selectedImage_;
    RefPtr<Sprite> disabled_;
};

// A layer holding menu items. Created at the window centre with the anchor ignored
// for positioning, so callers usually setPosition(Vec2::ZERO) and place the items in
// window coordinates. Colour and opacity cascade to the items.
class Menu : public Layer {
public:
    Menu() = default;
    enum class State { WAITING, TRACKING_TOUCH };

    static RefPtr<Menu> create() { return createWithArray({}); }
    // Accepts raw pointers, RefPtrs and nulls (skipped).
    template <class... Items>
    static RefPtr<Menu> create(Items&&... items) {
        return createWithArray({RefPtr<MenuItem>(std::forward<Items>(items))...});
    }
    static RefPtr<Menu> createWithItem(RefPtr<MenuItem> item) { return createWithArray({std::move(item)}); }
    static RefPtr<Menu> createWithArray(const std::vector<RefPtr<MenuItem>>& items);
    bool init() override { return initWithArray({}); }
    // Lays out the menu, adds the items (z = index) and registers a swallowing
    // one-by-one touch listener bound to the handlers below.
    virtual bool initWithArray(const std::vector<RefPtr<MenuItem>>& items);
    const char* typeName() const override { return "Menu"; }

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    State getState() const { return state_; }
    MenuItem* getSelectedItem() const { return selectedItem_.get(); }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // A touch being tracked when the menu leaves the scene is cancelled.
    void onExit() override;

protected:
    // Sets up a menu without a listener (for subclasses that register their own).
    bool initMenuItems(const std::vector<RefPtr<MenuItem>>& items);
    // The enabled, visible item under the touch (topmost first), or null.
    MenuItem* getItemForTouch(const Touch* touch) const;

    RefPtr<MenuItem> selectedItem_;  // kept alive while a touch tracks it
    State state_ = State::WAITING;
    bool enabled_ = true;
};

}  // namespace eng

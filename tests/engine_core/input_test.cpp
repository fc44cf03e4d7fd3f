/*
 * Checks how touches and keys find their listeners, how a menu turns touches into callbacks and
 * how a scroll view turns drags into an offset. Layers append short words to one shared log, so a
 * single comparison shows both who heard an event and in what order. Events go straight into the
 * director's dispatcher and take effect at once, with no frame stepped. The touch number ties a
 * began to its later moved and ended.
 */
#include <string>
#include <vector>

#include "engine_fixture.h"

using namespace eng;

namespace {
// A layer that records touches and claims them when asked.
class TouchLayer : public Layer {
public:
    TouchLayer(std::string name, std::string* log, bool claim, bool swallow)
        : name_(std::move(name)), log_(log), claim_(claim) {
        init();
        setSwallowsTouches(swallow);
        setTouchEnabled(true);
    }
    // Returning false gives up the rest of this touch: such a layer logs its "b" and no "e".
    bool onTouchBegan(Touch*, Event*) override {
        *log_ += name_ + "b ";
        return claim_;
    }
    void onTouchEnded(Touch*, Event*) override { *log_ += name_ + "e "; }
    void onKeyReleased(KeyCode key, Event*) override {
        if (key == KeyCode::BACK) *log_ += name_ + "back ";
    }

private:
    std::string name_;
    std::string* log_;
    bool claim_;
};
}  // namespace

class EngineCoreInputTest : public EngineCoreTest {
protected:
    TouchLayer* add(const char* name, int z, bool claim, bool swallow, Node* parent = nullptr) {
        RefPtr<TouchLayer> l(new TouchLayer(name, &log, claim, swallow));
        (parent ? parent : scene.get())->addChild(l, z);
        return l.get();
    }
    std::string log;
};

TEST_F(EngineCoreInputTest, NodeDrawnOnTopHearsFirstAndSwallowingStopsTheRest) {
    add("low", 0, true, true);
    add("high", 5, true, false);
    Node* mid = add("mid", 1, true, true);
    add("child", -1, true, false, mid);  // drawn under its parent
    // high claims without swallowing, so the touch goes on to mid, which swallows it. Neither
    // child, drawn under mid, nor low hears anything, and the end of the touch goes to the two
    // claimers in the same order.
    input()->tap(Vec2(10, 10));
    EXPECT_EQ(log, "highb midb highe mide ");
}

TEST_F(EngineCoreInputTest, FixedPrioritiesBracketTheSceneGraph) {
    add("scene", 0, false, false);
    for (int p : {5, -5}) {
        auto l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, p](Touch*, Event*) {
            log += "fixed" + std::to_string(p) + " ";
            return false;
        };
        input()->addEventListenerWithFixedPriority(l, p);
    }
    // The listener with negative priority comes before the scene graph and the one with positive
    // priority after it, although the positive one was added first. Nobody claims, so the touch
    // reaches all three and no end is logged.
    input()->tap(Vec2(1, 1));
    EXPECT_EQ(log, "fixed-5 sceneb fixed5 ");
}

TEST_F(EngineCoreInputTest, PausedOrRemovedNodesDoNotHear) {
    Node* a = add("a", 0, true, false);
    a->pause();
    input()->tap(Vec2(1, 1));
    EXPECT_EQ(log, "");
    a->resume();
    input()->tap(Vec2(1, 1));
    EXPECT_EQ(log, "ab ae ");
    a->removeFromParent();
    log.clear();
    input()->tap(Vec2(1, 1));
    EXPECT_EQ(log, "");
    EXPECT_EQ(input()->listenerCount(), 0u);
}

TEST_F(EngineCoreInputTest, ListenerWhoseNodeIsDestroyedMidTouchIsSkipped) {
    Node* a = add("a", 0, true, false);
    input()->dispatchTouchBegan(0, Vec2(1, 1));
    a->removeFromParent();  // destroyed: the scene held the only reference
    input()->dispatchTouchEnded(0, Vec2(1, 1));
    EXPECT_EQ(log, "ab ");
}

TEST_F(EngineCoreInputTest, BackKeyReachesLayersWithTheKeyboardOn) {
    TouchLayer* a = add("a", 0, false, false);
    a->setKeyboardEnabled(true);
    input()->dispatchKeyReleased(KeyCode::BACK);
    input()->dispatchKeyReleased(KeyCode::ENTER);
    EXPECT_EQ(log, "aback ");
}

class EngineCoreMenuTest : public EngineCoreInputTest {
protected:
    void SetUp() override {
        EngineCoreInputTest::SetUp();
        add("under", -10, true, true);  // the field below the menu
        button = MenuItemImage::create("btn.png", "btn_t.png", "btn_d.png", [this](Ref* sender) {
            ++fired;
            EXPECT_EQ(sender, button.get());
        });
        button->setPosition(100, 100);  // centre; the button spans 60..140 x 80..120
        menu = Menu::create(button);
        // With the menu at the origin, the button's position is also its place in the scene, so
        // touches can use the same numbers.
        menu->setPosition(Vec2::ZERO);
        scene->addChild(menu, 10);
    }
    RefPtr<MenuItemImage> button;
    RefPtr<Menu> menu;
    int fired = 0;
};

TEST_F(EngineCoreMenuTest, FiresOnlyWhenTheTouchEndsOnTheItem) {
    struct Case {
        const char* name;
        std::vector<Vec2> path;  // began, moves..., ended
        int fires;
        bool reachesField;
    };
    // Both the start and the end must lie on the item, borders included: (60, 80) and (140, 120)
    // are its corners. A release at (300, 300) with no move before it still counts as off, so the
    // end point itself is tested. A touch that began on the item stays the menu's even after it
    // slides off; one begun at (10, 10) stays the field's.
    const Case cases[] = {
        {"tap", {Vec2(100, 100), Vec2(100, 100)}, 1, false},
        {"edge of the item", {Vec2(60, 80), Vec2(140, 120)}, 1, false},
        {"moved off and released", {Vec2(100, 100), Vec2(200, 100), Vec2(200, 100)}, 0, false},
        {"moved off and back", {Vec2(100, 100), Vec2(200, 100), Vec2(110, 90), Vec2(110, 90)}, 1, false},
        {"released elsewhere without moves", {Vec2(100, 100), Vec2(300, 300)}, 0, false},
        {"began outside", {Vec2(10, 10), Vec2(100, 100)}, 0, true},
    };
    for (const Case& c : cases) {
        fired = 0;
        log.clear();
        input()->dispatchTouchBegan(0, c.path.front());
        for (size_t i = 1; i + 1 < c.path.size(); ++i) input()->dispatchTouchMoved(0, c.path[i]);
        input()->dispatchTouchEnded(0, c.path.back());
        EXPECT_EQ(fired, c.fires) << c.name;
        EXPECT_EQ(log.empty(), !c.reachesField) << c.name << ": " << log;
    }
}

TEST_F(EngineCoreMenuTest, SelectedPictureShowsWhilePressedAndDisabledItemsIgnoreTouches) {
    input()->dispatchTouchBegan(0, Vec2(100, 100));
    EXPECT_TRUE(button->isSelected());
    EXPECT_TRUE(button->getSelectedImage()->isVisible());
    EXPECT_FALSE(button->getNormalImage()->isVisible());
    input()->dispatchTouchCancelled(0, Vec2(100, 100));
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(fired, 0);

    button->setEnabled(false);
    EXPECT_TRUE(button->getDisabledImage()->isVisible());
    // A disabled item does not claim, so the touch falls through to the field below.
    input()->tap(Vec2(100, 100));
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(log, "underb undere ");
}

TEST_F(EngineCoreMenuTest, CallbackMayRemoveTheWholeMenu) {
    // The callback drops the last owners of the item that is calling it, so the engine must keep
    // the item alive until the call returns. The second tap then finds no menu.
    button->setCallback([this](Ref*) {
        ++fired;
        menu->removeFromParent();
        menu.reset();
        button.reset();
    });
    input()->tap(Vec2(100, 100));
    EXPECT_EQ(fired, 1);
    input()->tap(Vec2(100, 100));
    EXPECT_EQ(fired, 1);
}

TEST_F(EngineCoreMenuTest, HiddenMenuDoesNotClaim) {
    menu->setVisible(false);
    input()->tap(Vec2(100, 100));
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(log, "underb undere ");
}

class Recorder : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView*) override { ++scrolled; }
    int scrolled = 0;
};

TEST_F(EngineCoreInputTest, ScrollViewDragsWithinItsContent) {
    auto content = Layer::create();
    content->setContentSize(Size(300, 600));
    auto view = ScrollView::create(Size(300, 200), content);
    view->setDirection(ScrollView::Direction::VERTICAL);
    view->setPosition(2, 48);
    Recorder rec;
    view->setDelegate(&rec);
    // With 600 of content in a window of 200, the offset runs from -400 at the top to 0 at the
    // bottom.
    view->setContentOffset(Vec2(0, 200 - 600));  // top of the list
    scene->addChild(view);
    EXPECT_EQ(rec.scrolled, 1);
    EXPECT_EQ(view->getViewRect(), Rect(2, 48, 300, 200));
    EXPECT_EQ(view->getBoundingBox(), Rect(2, 48, 300, 200));

    input()->dispatchTouchBegan(0, Vec2(50, 100));
    input()->dispatchTouchMoved(0, Vec2(80, 250));  // up and sideways: only up counts
    // The finger rises by 150, so the offset is -400 + 150 = -250, and the 30 sideways are
    // dropped. The next move rises by 650, which would give 400 and is cut to 0.
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -250));
    input()->dispatchTouchMoved(0, Vec2(80, 900));  // past the bottom of the content
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    input()->dispatchTouchEnded(0, Vec2(80, 900));
    EXPECT_EQ(rec.scrolled, 3);

    // A touch outside the view is not the view's.
    input()->dispatchTouchBegan(1, Vec2(50, 300));
    // The touch began at y 300, above the view's top edge at 48 + 200 = 248, so dragging across
    // the view afterwards does not scroll it.
    input()->dispatchTouchMoved(1, Vec2(50, 100));
    input()->dispatchTouchEnded(1, Vec2(50, 100));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
}

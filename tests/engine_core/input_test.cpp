/*
 * Sends touches, keys and scroll input through the event dispatcher of a running scene and checks
 * who hears them, in which order, and what fires or moves. The touch layers append to one string
 * in the fixture, so a single comparison checks both order and silence. The menu tests watch a
 * button and a layer under it, while the scroll tests read content offsets and count delegate
 * calls. Nodes go into the scene before input is sent, and the scene keeps them alive: the raw
 * pointers the helpers return are no good after removal.
 */
#include <string>
#include <vector>

#include "engine_fixture.h"

using namespace eng;

namespace {
// A layer that records touches and claims them when asked.
class TouchLayer : public Layer {
public:
    // Made with new and not through create(), so the constructor calls init() itself before using
    // the layer.
    TouchLayer(std::string name, std::string* log, bool claim, bool swallow)
        : name_(std::move(name)), log_(log), claim_(claim) {
        init();
        setSwallowsTouches(swallow);
        setTouchEnabled(true);
    }
    bool onTouchBegan(Touch*, Event*) override {
        *log_ += name_ + "b ";
        // The answer decides whether this layer hears the end of the touch; the "b" entry is
        // written either way.
        return claim_;
    }
    void onTouchEnded(Touch*, Event*) override { *log_ += name_ + "e "; }
    void onKeyReleased(KeyCode key, Event*) override {
        if (key == KeyCode::BACK) *log_ += name_ + "back ";
    }

private:
    std::string name_;
    // Borrowed from the fixture, whose TearDown drops the scene and its layers before the string
    // goes.
    std::string* log_;
    bool claim_;
};
}  // namespace

class EngineCoreInputTest : public EngineCoreTest {
protected:
    // A null parent means the scene. Once the local RefPtr goes, the parent holds the layer, so
    // the returned pointer is good only while the layer stays in the tree.
    TouchLayer* add(const char* name, int z, bool claim, bool swallow, Node* parent = nullptr) {
        RefPtr<TouchLayer> l(new TouchLayer(name, &log, claim, swallow));
        (parent ? parent : scene.get())->addChild(l, z);
        return l.get();
    }
    std::string log;
};

// Drawing runs low, child, mid, high, and hearing runs backwards: high claims without swallowing,
// so mid hears too; mid swallows, so child and low stay silent. Both claimers then get the end, in
// the same order.
TEST_F(EngineCoreInputTest, NodeDrawnOnTopHearsFirstAndSwallowingStopsTheRest) {
    add("low", 0, true, true);
    add("high", 5, true, false);
    Node* mid = add("mid", 1, true, true);
    add("child", -1, true, false, mid);  // drawn under its parent
    input()->tap(Vec2(10, 10));
    EXPECT_EQ(log, "highb midb highe mide ");
}

TEST_F(EngineCoreInputTest, FixedPrioritiesBracketTheSceneGraph) {
    add("scene", 0, false, false);
    // The late one is registered first, so the order must come from the priority and not from
    // registration. None of the three claims the touch, so no end is logged.
    for (int p : {5, -5}) {
        auto l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, p](Touch*, Event*) {
            log += "fixed" + std::to_string(p) + " ";
            return false;
        };
        input()->addEventListenerWithFixedPriority(l, p);
    }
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
    // Takes the layer's listener out of the dispatcher too, as the count of 0 below checks.
    a->removeFromParent();
    log.clear();
    input()->tap(Vec2(1, 1));
    EXPECT_EQ(log, "");
    EXPECT_EQ(input()->listenerCount(), 0u);
}

TEST_F(EngineCoreInputTest, ListenerWhoseNodeIsDestroyedMidTouchIsSkipped) {
    Node* a = add("a", 0, true, false);
    // The layer claims touch 0 here, so the end would be due to it; the log must still stop at "ab
    // ".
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

// The layer "under" claims and swallows what reaches it, so an empty log means the menu kept the
// touch, and "underb undere " means it fell through.
class EngineCoreMenuTest : public EngineCoreInputTest {
protected:
    void SetUp() override {
        EngineCoreInputTest::SetUp();
        add("under", -10, true, true);  // the field below the menu
        // The lambda reads button when it fires, by which time this assignment has finished.
        button = MenuItemImage::create("btn.png", "btn_t.png", "btn_d.png", [this](Ref* sender) {
            ++fired;
            EXPECT_EQ(sender, button.get());
        });
        button->setPosition(100, 100);  // centre; the button spans 60..140 x 80..120
        menu = Menu::create(button);
        // With the menu at the origin, the button's position in the menu is also its position in
        // the scene, so tests can aim straight at it.
        menu->setPosition(Vec2::ZERO);
        scene->addChild(menu, 10);
    }
    // The fixture's own references: taking the menu out of the scene does not destroy these nodes
    // until both are reset.
    RefPtr<MenuItemImage> button;
    RefPtr<Menu> menu;
    int fired = 0;
};

// The menu takes a touch only if it begins on the item, and then the place where it ends decides.
// Coming back to the item still fires; a touch begun outside belongs to the layer below even when
// it ends on the button.
TEST_F(EngineCoreMenuTest, FiresOnlyWhenTheTouchEndsOnTheItem) {
    struct Case {
        const char* name;
        // Needs at least two points. With just two no move is sent, so the end has to be judged by
        // its own position: (100, 100) to (300, 300) must not fire.
        std::vector<Vec2> path;  // began, moves..., ended
        int fires;
        bool reachesField;
    };
    // The edge row begins on the corner (60, 80) and ends on the opposite one, (140, 120), so the
    // borders count as inside.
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
    // A cancel undoes the selection but must not fire.
    input()->dispatchTouchCancelled(0, Vec2(100, 100));
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(fired, 0);

    button->setEnabled(false);
    EXPECT_TRUE(button->getDisabledImage()->isVisible());
    input()->tap(Vec2(100, 100));
    EXPECT_EQ(fired, 0);
    // The log is not cleared in this test, so this also shows that the cancelled touch never
    // reached the layer below.
    EXPECT_EQ(log, "underb undere ");
}

// The callback drops the scene's and the fixture's references while the item is still running it,
// so the item and this lambda must stay alive until it returns. The second tap finds no button to
// fire.
TEST_F(EngineCoreMenuTest, CallbackMayRemoveTheWholeMenu) {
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

// Only the menu is hidden and the button's own flags stay as they were, so a hidden parent has to
// be enough to let the touch through.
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
    // With 600 of content in a view of 200 the offset runs from -400 to 0. Setting it notifies the
    // delegate, which is the one call expected below.
    view->setContentOffset(Vec2(0, 200 - 600));  // top of the list
    scene->addChild(view);
    EXPECT_EQ(rec.scrolled, 1);
    EXPECT_EQ(view->getViewRect(), Rect(2, 48, 300, 200));
    EXPECT_EQ(view->getBoundingBox(), Rect(2, 48, 300, 200));

    input()->dispatchTouchBegan(0, Vec2(50, 100));
    input()->dispatchTouchMoved(0, Vec2(80, 250));  // up and sideways: only up counts
    // The touch rose by 250 - 100 = 150, and -400 + 150 = -250. The next move, 650 more, would
    // give 400 and is held at 0.
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -250));
    input()->dispatchTouchMoved(0, Vec2(80, 900));  // past the bottom of the content
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    input()->dispatchTouchEnded(0, Vec2(80, 900));
    // The first setContentOffset and the two moves; the end of the touch adds none.
    EXPECT_EQ(rec.scrolled, 3);

    // A touch outside the view is not the view's.
    input()->dispatchTouchBegan(1, Vec2(50, 300));
    // This point is inside the view, which spans 48 to 248 in y, but the touch began at 300 and
    // stays foreign to it.
    input()->dispatchTouchMoved(1, Vec2(50, 100));
    input()->dispatchTouchEnded(1, Vec2(50, 100));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
}

// --- scrolling by the wheel and the keys --------------------------------------------

namespace {
// Positive vertical runs towards the end of a list, positive horizontal to the right. No location
// is filled in, which is how these tests stand for keys.
ScrollInput Scroll(ScrollInput::Unit unit, float vertical, float horizontal = 0.0f) {
    ScrollInput in;
    in.unit = unit;
    in.vertical = vertical;
    in.horizontal = horizontal;
    return in;
}
ScrollInput WheelAt(const Vec2& at, float notches) {
    ScrollInput in = Scroll(ScrollInput::Unit::STEP, notches);
    in.hasLocation = true;
    in.location = at;
    return in;
}
}  // namespace

class EngineCoreScrollTest : public EngineCoreInputTest {
protected:
    // A view of width x height at (x, y) onto a content of contentWidth x contentHeight,
    // showing its top left.
    ScrollView* addView(float x, float y, float contentWidth, float contentHeight, int z = 0,
                        ScrollView::Direction direction = ScrollView::Direction::VERTICAL, float width = 300,
                        float height = 200) {
        auto content = Layer::create();
        content->setContentSize(Size(contentWidth, contentHeight));
        auto view = ScrollView::create(Size(width, height), content);
        view->setDirection(direction);
        view->setPosition(x, y);
        // Puts the top of the content at the top of the view: 200 - 600 = -400. A content shorter
        // than the view gets a positive offset, as in 200 - 120 = 80.
        view->setContentOffset(Vec2(0, height - contentHeight));
        scene->addChild(view, z);
        return view.get();
    }
};

// A vertical list of 600 in a view of 200: the top shows at offset -400, the end at 0.
TEST_F(EngineCoreScrollTest, WheelAndKeysMoveTheListWithinItsContent) {
    struct Case {
        const char* name;
        float from;
        ScrollInput input;
        // True means the list took the input, even when a limit kept it from moving.
        bool taken;
        float to;
    };
    using U = ScrollInput::Unit;
    // A step is 40 and a page is the view's height less one step, 200 - 40 = 160. One page from
    // -400 gives -240; five would reach 400 and stop at 0.
    const Case cases[] = {
        {"a notch down", -400, Scroll(U::STEP, 1), true, -360},
        {"a fine wheel's fraction", -400, Scroll(U::STEP, 0.5f), true, -380},
        {"up at the top stays", -400, Scroll(U::STEP, -1), true, -400},
        {"a page keeps a step in sight", -400, Scroll(U::PAGE, 1), true, -240},
        {"a page up", -100, Scroll(U::PAGE, -1), true, -260},
        {"pages past the end stop there", -400, Scroll(U::PAGE, 5), true, 0},
        {"down at the end stays", 0, Scroll(U::STEP, 3), true, 0},
        {"End", -400, Scroll(U::EDGE, 1), true, 0},
        {"Home", -37, Scroll(U::EDGE, -1), true, -400},
        {"sideways is not this list's", -300, Scroll(U::STEP, 0, 1), false, -300},
    };
    ScrollView* view = addView(2, 48, 300, 600);
    Recorder rec;
    view->setDelegate(&rec);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setContentOffset(Vec2(0, c.from));
        // Zeroed after the offset is set, because setting it notifies the delegate too.
        rec.scrolled = 0;
        EXPECT_EQ(input()->dispatchScroll(c.input), c.taken);
        EXPECT_EQ(view->getContentOffset(), Vec2(0, c.to));
        EXPECT_EQ(rec.scrolled, c.from != c.to ? 1 : 0) << "the delegate hears a move, and only a move";
    }
}

// The list on top takes both inputs though it has nowhere to go, resting at 200 - 120 = 80. Had
// they reached the lower list, it would have left 200 - 900 = -700.
TEST_F(EngineCoreScrollTest, AContentThatFitsTakesTheScrollAndStaysPut) {
    ScrollView* under = addView(2, 48, 300, 900, 0);
    ScrollView* small = addView(2, 48, 300, 120, 1);
    for (ScrollInput in : {Scroll(ScrollInput::Unit::STEP, 1), Scroll(ScrollInput::Unit::EDGE, 1)}) {
        EXPECT_TRUE(input()->dispatchScroll(in));
        EXPECT_EQ(small->getContentOffset(), Vec2(0, 80));
        EXPECT_EQ(under->getContentOffset(), Vec2(0, -700)) << "the open list took it";
    }
}

TEST_F(EngineCoreScrollTest, TheListOnTopOrUnderTheWheelTakesIt) {
    ScrollView* low = addView(0, 0, 300, 600, 0);     // 0..300 x 0..200
    ScrollView* high = addView(0, 300, 300, 600, 1);  // 0..300 x 300..500
    const ScrollInput key = Scroll(ScrollInput::Unit::STEP, 1);
    EXPECT_TRUE(input()->dispatchScroll(key));
    EXPECT_EQ(high->getContentOffset().y, -360) << "the keys: the list drawn on top";
    EXPECT_EQ(low->getContentOffset().y, -400);

    EXPECT_TRUE(input()->dispatchScroll(WheelAt(Vec2(10, 100), 1)));
    EXPECT_EQ(low->getContentOffset().y, -360) << "the wheel: the list under it";
    // y = 250 lies in the gap between the lists, so the wheel falls back to the rule for keys and
    // high goes from -360 to -320.
    EXPECT_TRUE(input()->dispatchScroll(WheelAt(Vec2(10, 250), 1)));
    EXPECT_EQ(high->getContentOffset().y, -320) << "the wheel away from every list: the one on top";
    EXPECT_EQ(low->getContentOffset().y, -360);

    // A hidden list, or one that takes no touches, is not open.
    high->setVisible(false);
    EXPECT_TRUE(input()->dispatchScroll(key));
    EXPECT_EQ(low->getContentOffset().y, -320);
    high->setVisible(true);
    high->setTouchEnabled(false);
    EXPECT_TRUE(input()->dispatchScroll(key));
    EXPECT_EQ(low->getContentOffset().y, -280);
    EXPECT_EQ(high->getContentOffset().y, -320);
    // Out of the scene, neither hears.
    high->removeFromParent();
    low->removeFromParent();
    // False, since no list is left to take it; low and high no longer point to live nodes.
    EXPECT_FALSE(input()->dispatchScroll(key));
    EXPECT_EQ(input()->listenerCount(), 0u);
}

// A modal panel keeps the wheel and the keys from the lists under it, as it keeps
// their touches; a list of its own, drawn above it, still scrolls.
TEST_F(EngineCoreScrollTest, AModalPanelBlocksTheListsUnderIt) {
    ScrollView* under = addView(0, 0, 300, 600, 0);
    Node* panel = addBox(0, 0, 394, 700, 5);
    // The panel is a plain box until this call makes it modal. Scrolls it blocks are still
    // reported as taken, though no list moves.
    input()->blockInputUnder(panel);
    EXPECT_TRUE(input()->dispatchScroll(Scroll(ScrollInput::Unit::EDGE, 1)));
    EXPECT_TRUE(input()->dispatchScroll(WheelAt(Vec2(10, 100), 1)));
    EXPECT_EQ(under->getContentOffset().y, -400);
    input()->dispatchTouchBegan(0, Vec2(10, 100));
    input()->dispatchTouchMoved(0, Vec2(10, 150));
    input()->dispatchTouchEnded(0, Vec2(10, 150));
    EXPECT_EQ(under->getContentOffset().y, -400) << "nor a drag";

    ScrollView* own = addView(0, 0, 300, 600, 6);
    EXPECT_TRUE(input()->dispatchScroll(Scroll(ScrollInput::Unit::PAGE, 1)));
    EXPECT_EQ(own->getContentOffset().y, -240);
    // The block ends when the panel leaves the scene, with no call to lift it. One page then gives
    // -400 + 160 = -240, so the blocked input left no trace.
    panel->removeFromParent();
    own->removeFromParent();
    EXPECT_TRUE(input()->dispatchScroll(Scroll(ScrollInput::Unit::PAGE, 1)));
    EXPECT_EQ(under->getContentOffset().y, -240);
}

// A list that scrolls sideways: its start is offset 0, its end the far left; the
// wheel and the page keys run along it too.
TEST_F(EngineCoreScrollTest, ASidewaysListTakesBothAxesAlongItself) {
    // With 900 of content in a width of 300, the offset runs from 0 down to 300 - 900 = -600: it
    // falls towards the end, where a vertical list's rises.
    ScrollView* row = addView(0, 0, 900, 200, 0, ScrollView::Direction::HORIZONTAL);
    row->setContentOffset(Vec2::ZERO);
    EXPECT_TRUE(input()->dispatchScroll(Scroll(ScrollInput::Unit::STEP, 0, 1)));  // Right
    EXPECT_EQ(row->getContentOffset(), Vec2(-40, 0));
    // Only the vertical field is set, yet the row moves by two steps: -40 - 80 = -120.
    EXPECT_TRUE(input()->dispatchScroll(WheelAt(Vec2(10, 10), 2)));  // the plain wheel, towards the end
    EXPECT_EQ(row->getContentOffset(), Vec2(-120, 0));
    EXPECT_TRUE(input()->dispatchScroll(Scroll(ScrollInput::Unit::EDGE, 1)));
    EXPECT_EQ(row->getContentOffset(), Vec2(-600, 0));
    // A page here comes from the width, 300 - 40 = 260, so -600 + 260 = -340.
    EXPECT_TRUE(input()->dispatchScroll(Scroll(ScrollInput::Unit::PAGE, -1)));
    EXPECT_EQ(row->getContentOffset(), Vec2(-340, 0));
    EXPECT_TRUE(input()->dispatchScroll(Scroll(ScrollInput::Unit::EDGE, -1)));
    EXPECT_EQ(row->getContentOffset(), Vec2::ZERO);

    // With both directions open each field moves its own axis, so a step in both turns (0, -400)
    // into (-40, -360). This view is drawn above the row and takes the input in its place.
    ScrollView* both = addView(0, 0, 900, 600, 1, ScrollView::Direction::BOTH);
    both->setContentOffset(Vec2(0, -400));
    EXPECT_TRUE(input()->dispatchScroll(Scroll(ScrollInput::Unit::STEP, 1, 1)));
    EXPECT_EQ(both->getContentOffset(), Vec2(-40, -360));
    EXPECT_TRUE(input()->dispatchScroll(Scroll(ScrollInput::Unit::EDGE, 1, 1)));
    EXPECT_EQ(both->getContentOffset(), Vec2(-600, 0));
}

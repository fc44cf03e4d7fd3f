/*
 * Checks how a scrolling list tells a tap on a button from a drag, and where touches stop
 * counting. SetUp builds the list by hand with two buttons whose callbacks only count, so a test
 * drags from a button's centre and then reads a counter or the scroll offset. Start points come
 * from where the buttons currently sit, so they must be taken after any change of the offset.
 */
#include "engine/core/menu.h"
#include "game/ui/game_helper.h"
#include "game/ui/scroll_layer.h"
#include "game/ui/scroll_menu.h"
#include "tests/ui/ui_fixture.h"

namespace {

// A deck list of 600 points in the 388.5 x 255 view at (2, 48), top shown first,
// with a button high in the list and one straddling the view's bottom edge.
class ScrollListTest : public UiFixture {
protected:
    static constexpr float kContentHeight = 600.0f;

    void SetUp() override {
        UiFixture::SetUp();
        auto content = eng::Layer::create();
        content->setContentSize(eng::Size(388.5f, kContentHeight));
        auto top = eng::MenuItemImage::create("buy_btn.png", "buy_btn_t.png", [this](eng::Ref*) { ++fired_; });
        top->setPosition(200.0f, 500.0f);
        auto edge = eng::MenuItemImage::create("buy_btn.png", "buy_btn_t.png", [this](eng::Ref*) { ++edgeFired_; });
        edge->setPosition(200.0f, 347.0f);  // its centre 2 points above the view's bottom
        top_ = top.get();
        edge_ = edge.get();
        auto menu = ScrollMenu::createWithItems(top, {edge});
        ASSERT_TRUE(menu);
        menu->setPosition(eng::Vec2::ZERO);
        content->addChild(menu);

        auto scroll = ScrollLayer::create();
        // The starting offset is 255 - 600 = -345, which puts content y 345 on the view's bottom
        // edge and y 600 on its top edge.
        ASSERT_TRUE(scroll->CreateScroll(eng::Vec2(2.0f, 48.0f), eng::Size(388.5f, 255.0f), content.get(),
                                         content->getContentSize(), eng::ScrollView::Direction::VERTICAL,
                                         eng::Vec2(0.0f, 255.0f - kContentHeight)));
        GameHelper::getInstance()->rcScrollArea = scroll->GetScrollArea();
        scroll_ = scroll.get();
        scene_->addChild(scroll, 0, 52);
        Frames(1);
    }

    float Offset() const { return scroll_->GetScrollView()->getContentOffset().y; }

    ScrollLayer* scroll_ = nullptr;
    eng::MenuItem* top_ = nullptr;
    eng::MenuItem* edge_ = nullptr;
    int fired_ = 0;
    int edgeFired_ = 0;
};

TEST_F(ScrollListTest, ScrollAreaIsTheVisibleRectangle) {
    EXPECT_EQ(GameHelper::getInstance()->rcScrollArea, eng::Rect(2.0f, 48.0f, 388.5f, 255.0f));
    EXPECT_EQ(Offset(), 255.0f - kContentHeight) << "the top of the list first";
    EXPECT_EQ(scroll_->GetScrollView()->getContainerSize().height, kContentHeight);
}

// The limit holds for each axis by itself and includes 30: a move of (25, 25) is about 35 points
// long and still fires, while 30.5 along one axis does not.
TEST_F(ScrollListTest, ButtonFiresOnlyWithinThirtyPointsOfWhereItWentDown) {
    struct Case {
        float dx;
        float dy;
        bool fires;
    };
    // Upward moves scroll the list with the finger, so the button stays under it.
    const Case cases[] = {
        {0, 0, true},     {30, 0, true},      {-30, 0, true},      {0, 30, true},
        {30.5f, 0, false}, {-30.5f, 0, false}, {0, 30.5f, false},  {25, 25, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        // An earlier case may have scrolled the list, so the offset is put back before the
        // button's centre is taken.
        scroll_->GetScrollView()->setContentOffset(eng::Vec2(0.0f, 255.0f - kContentHeight));
        fired_ = 0;
        const eng::Vec2 start = CentreOf(top_);
        Drag(start, start + eng::Vec2(c.dx, c.dy));
        EXPECT_EQ(fired_, c.fires ? 1 : 0);
    }
}

TEST_F(ScrollListTest, ReleaseOutsideTheVisibleAreaCancels) {
    const eng::Vec2 inside = CentreOf(edge_) + eng::Vec2(0.0f, 10.0f);
    ASSERT_GT(inside.y, 48.0f);
    // The move is about 20 points, within the thirty allowed, so only leaving the visible area can
    // cancel it. The second drag shows that the same starting point does fire.
    Drag(inside, eng::Vec2(inside.x, 40.0f));  // still on the button, below the view
    EXPECT_EQ(edgeFired_, 0);
    Drag(inside, inside);
    EXPECT_EQ(edgeFired_, 1);
}

TEST_F(ScrollListTest, DragStartingOnAButtonScrollsAndDoesNotFire) {
    const float before = Offset();
    const eng::Vec2 start = CentreOf(top_);
    Drag(start, start + eng::Vec2(0.0f, 100.0f), 10);
    EXPECT_EQ(fired_, 0);
    // The list follows the finger point for point: -345 + 100 = -245, still short of the end at 0.
    EXPECT_FLOAT_EQ(Offset(), before + 100.0f);
}

TEST_F(ScrollListTest, ARemovedListHearsNoMoreTouches) {
    // Removal from the parent drops the scene's reference, so this one keeps the layer alive for
    // the last check.
    eng::RefPtr<ScrollLayer> kept(scroll_);
    const eng::Vec2 start = CentreOf(top_);
    scroll_->removeFromParent();
    Drag(start, start);
    EXPECT_EQ(fired_, 0);
    EXPECT_EQ(scroll_->GetScrollView(), nullptr);
}

}  // namespace

/*
 * Checks the node tree: order and ownership of children, boxes and coordinates, cascading colour,
 * running state and draw order, and also the rectangle grid. Small cases have results worked out
 * by hand. The re-sorting test and the grid test instead run many generated steps beside a plain
 * model and compare the two as they go; the generated values are fixed, so a failure repeats.
 * Nodes are reference counted: a local RefPtr keeps a removed node readable, while a raw pointer
 * lasts as long as some owner does.
 */
#include <algorithm>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "engine/core/rect_grid.h"

#include "engine_fixture.h"

using namespace eng;

namespace {
std::vector<int> tags(const Node* parent) {
    std::vector<int> out;
    for (const auto& c : parent->getChildren()) out.push_back(c->getTag());
    return out;
}

// Counts its updates and can run one extra step when updated.
class Probe : public Node {
public:
    void update(float) override {
        ++updates;
        if (onUpdate) onUpdate(this);
    }
    int updates = 0;
    std::function<void(Probe*)> onUpdate;
};
}  // namespace

TEST_F(EngineCoreTest, ChildrenOrderByZThenInsertion) {
    auto parent = Node::create();
    int z[] = {2, 0, 2, -1, 0};
    // Tags 1 to 5 get depths 2, 0, 2, -1, 0. Sorted by depth, with ties in order of arrival, that
    // is 4 at -1, then 2 and 5 at 0, then 1 and 3 at 2.
    for (int i = 0; i < 5; ++i) parent->addChild(Node::create(), z[i], i + 1);
    EXPECT_EQ(tags(parent), (std::vector<int>{4, 2, 5, 1, 3}));

    // Changing z moves the child behind the siblings that already have that z.
    parent->getChildByTag(2)->setLocalZOrder(2);
    EXPECT_EQ(tags(parent), (std::vector<int>{4, 5, 1, 3, 2}));
    // Setting the same z again is not a reorder.
    parent->getChildByTag(1)->setLocalZOrder(2);
    EXPECT_EQ(tags(parent), (std::vector<int>{4, 5, 1, 3, 2}));
}

TEST_F(EngineCoreTest, ChildByTagAndRemovalByTag) {
    auto parent = Node::create();
    auto a = Node::create();
    auto b = Node::create();
    parent->addChild(a, 0, 7);
    parent->addChild(b, 0, 7);
    EXPECT_EQ(parent->getChildByTag(7), a.get());
    // With two children tagged 7, both look-up and removal take the first one, so the second is
    // what is found afterwards.
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildByTag(7), b.get());
    EXPECT_EQ(a->getParent(), nullptr);
    parent->removeChildByTag(99);  // absent: nothing happens
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

TEST_F(EngineCoreTest, AddingAChildThatHasAParentIsRefused) {
    auto a = Node::create();
    auto b = Node::create();
    auto child = Node::create();
    a->addChild(child);
    b->addChild(child);
    EXPECT_EQ(child->getParent(), a.get());
    EXPECT_EQ(b->getChildrenCount(), 0u);
}

struct BoxCase {
    const char* name;
    Vec2 anchor;
    float scale;
    float rotation;
    bool ignoreAnchor;
    Rect expected;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class BoundingBoxTest : public EngineCoreTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoundingBoxTest, InParentSpace) {
    const BoxCase& c = GetParam();
    auto n = Node::create();
    // The box is asked for between the steps: each must forget the one known before.
    n->getBoundingBox();
    n->setContentSize(Size(40, 20));
    n->getBoundingBox();
    n->setPosition(100, 50);
    n->getBoundingBox();
    n->setAnchorPoint(c.anchor);
    n->getBoundingBox();
    n->setScale(c.scale);
    n->getBoundingBox();
    n->setRotation(c.rotation);
    n->getBoundingBox();
    n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
    Rect box = n->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), c.expected.getMinX(), 1e-3) << c.name;
    EXPECT_NEAR(box.getMinY(), c.expected.getMinY(), 1e-3) << c.name;
    EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-3) << c.name;
    EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-3) << c.name;
}

TEST(EngineCoreNodeTest, AKnownBoxFollowsTheOtherSetters) {
    auto n = Node::create();
    n->setContentSize(Size(40, 20));
    // The steps build on one another: setScale(1, 2) replaces the scales 2 and 3 set before it, so
    // the box becomes 40 x 40 while the position (1, 2) stays.
    const std::vector<std::pair<std::function<void()>, Rect>> steps = {
        {[&] { n->setPositionX(10); }, Rect(10, 0, 40, 20)},
        {[&] { n->setPositionY(5); }, Rect(10, 5, 40, 20)},
        {[&] { n->setPosition(Vec2(1, 2)); }, Rect(1, 2, 40, 20)},
        {[&] { n->setScaleX(2); }, Rect(1, 2, 80, 20)},
        {[&] { n->setScaleY(3); }, Rect(1, 2, 80, 60)},
        {[&] { n->setScale(1, 2); }, Rect(1, 2, 40, 40)},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        // Asking first makes the box known, so a setter that failed to mark it stale would show
        // the old one.
        n->getBoundingBox();
        steps[i].first();
        EXPECT_EQ(n->getBoundingBox(), steps[i].second) << "step " << i;
    }
}

// Centre: 100 - 20 = 80 and 50 - 10 = 40. Scale 2 doubles those distances, giving (60, 30). A
// quarter turn swaps the sides: about the centre that gives (100 - 10, 50 - 20) = (90, 30); about
// the corner the long side points down, so y is 50 - 40 = 10. With the anchor ignored, the
// unscaled corner sits at (100, 50) and the centre at (120, 60); scaling still works from the
// centre, giving (120 - 40, 60 - 20) = (80, 40).
INSTANTIATE_TEST_SUITE_P(
    EngineCore, BoundingBoxTest,
    ::testing::Values(BoxCase{"corner", Vec2(0, 0), 1, 0, false, Rect(100, 50, 40, 20)},
                      BoxCase{"centre", Vec2(0.5f, 0.5f), 1, 0, false, Rect(80, 40, 40, 20)},
                      BoxCase{"scaled about centre", Vec2(0.5f, 0.5f), 2, 0, false, Rect(60, 30, 80, 40)},
                      BoxCase{"turned a quarter", Vec2(0.5f, 0.5f), 1, 90, false, Rect(90, 30, 20, 40)},
                      BoxCase{"turned about corner", Vec2(0, 0), 1, 90, false, Rect(100, 10, 20, 40)},
                      BoxCase{"anchor ignored", Vec2(0.5f, 0.5f), 2, 0, true, Rect(80, 40, 80, 40)}),
    CaseNamer());

TEST_F(EngineCoreTest, WorldAndNodeSpaceConversion) {
    // Parent turned a quarter clockwise about its corner at (100, 100), scaled 2.
    auto parent = Node::create();
    parent->setPosition(100, 100);
    parent->setRotation(90);
    parent->setScale(2);
    auto child = Node::create();
    child->setPosition(10, 0);
    child->setContentSize(Size(4, 4));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    parent->addChild(child);

    // Local +x points down on screen after a clockwise quarter turn.
    EXPECT_TRUE(parent->convertToWorldSpace(Vec2(10, 0)).fuzzyEquals(Vec2(100, 80)));
    // The child's anchor sits at (10, 0) in the parent; scaled by 2 and turned down, that is (100,
    // 100 - 20) = (100, 80). The AR form measures from the anchor and the plain one from the
    // corner, so the same point is (2, 2) in the 4 x 4 child.
    EXPECT_TRUE(child->convertToWorldSpaceAR(Vec2::ZERO).fuzzyEquals(Vec2(100, 80)));
    EXPECT_TRUE(child->convertToNodeSpace(Vec2(100, 80)).fuzzyEquals(Vec2(2, 2)));
    for (Vec2 p : {Vec2(0, 0), Vec2(37.5f, -12), Vec2(300, 700)}) {
        EXPECT_TRUE(child->convertToWorldSpace(child->convertToNodeSpace(p)).fuzzyEquals(p, 1e-3f));
    }
}

TEST_F(EngineCoreTest, OpacityAndColourCascadeOnlyWhenEnabled) {
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 128));
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    // 128 * 128 / 255 = 64.25, stored as 64. Colour multiplies in the same way per channel, so the
    // white child shows the parent's colour unchanged.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
}

TEST_F(EngineCoreTest, EnterAndExitFollowTheRunningScene) {
    auto orphan = Node::create();
    int fired = 0;
    orphan->schedule([&](float) { ++fired; }, 0.0f, "tick");
    frames(3);
    EXPECT_EQ(fired, 0) << "a node outside the running scene does not tick";

    scene->addChild(orphan);
    EXPECT_TRUE(orphan->isRunning());
    frames(3);
    EXPECT_EQ(fired, 3);

    orphan->removeFromParentAndCleanup(false);  // kept timers, but not running
    EXPECT_FALSE(orphan->isRunning());
    frames(3);
    EXPECT_EQ(fired, 3);
    scene->addChild(orphan);
    frames(1);
    EXPECT_EQ(fired, 4);

    orphan->removeFromParent();  // with cleanup: timers are gone for good
    scene->addChild(orphan);
    frames(3);
    EXPECT_EQ(fired, 4);
}

TEST_F(EngineCoreTest, NodeRemovingItselfOrASiblingDuringUpdateIsSafe) {
    RefPtr<Probe> a(new Probe), b(new Probe), c(new Probe);
    scene->addChild(a);
    scene->addChild(b);
    scene->addChild(c);
    for (auto* p : {a.get(), b.get(), c.get()}) p->scheduleUpdate();
    Probe* rawC = c.get();
    // b drops itself and its later sibling c, then lets go of its last owner.
    b->onUpdate = [&](Probe* self) {
        rawC->removeFromParent();
        self->removeFromParent();
        b.reset();
        c.reset();
    };
    frames(2);
    EXPECT_EQ(a->updates, 2);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(EngineCoreTest, RemoveAllChildrenDetachesAndCleansUp) {
    auto parent = Node::create();
    scene->addChild(parent);
    auto child = Node::create();
    parent->addChild(child);
    // This action never ends by itself, so a count of 0 must come from the removal.
    child->runAction(RepeatForever::create(MoveBy::create(1, Vec2(1, 0))));
    parent->removeAllChildren();
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
}

TEST_F(EngineCoreTest, DrawOrderVisitsNegativeZFirstAndSkipsHidden) {
    struct Recorder : NodeVisitor {
        void visit(Node* n) override { order.push_back(n->getTag()); }
        std::vector<int> order;
    } rec;
    auto root = Node::create();
    root->setTag(0);
    root->addChild(Node::create(), 1, 1);
    root->addChild(Node::create(), -1, 2);
    auto hidden = Node::create();
    hidden->setVisible(false);
    hidden->addChild(Node::create(), 0, 4);
    root->addChild(hidden, 0, 3);
    visitInDrawOrder(root, rec);
    // The child with negative depth comes before its parent, the other one after it. Hiding 3 also
    // drops its child 4; passing true below brings both back.
    EXPECT_EQ(rec.order, (std::vector<int>{2, 0, 1}));
    rec.order.clear();
    visitInDrawOrder(root, rec, true);
    EXPECT_EQ(rec.order, (std::vector<int>{2, 0, 3, 4, 1}));
}

// Units that change depth every frame, some to the depth they had, while others
// leave (some between sorts, some just after) and join: the order is always a plain
// stable sort by depth of the order in which each joined its depth (a change of
// depth counts as joining again), and a look-up by tag finds the first of that tag.
TEST_F(EngineCoreTest, ReSortingEveryFrameKeepsAStableOrderByDepthAndArrival) {
    auto parent = Node::create();
    std::vector<Node*> arrival;  // the model: oldest first
    uint32_t seed = 12345;
    // A small repeatable generator; unsigned overflow wraps by definition. The low bits of such a
    // sequence repeat quickly, so the upper ones are used. n must not be 0.
    auto draw = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int i = 0; i < 60; ++i) {
        auto child = Node::create();
        arrival.push_back(child.get());
        parent->addChild(child, static_cast<int>(draw(8)), static_cast<int>(draw(6)));
    }
    std::vector<RefPtr<Node>> gone;  // kept alive, so a removed node can come back
    auto other = Node::create();
    for (int frame = 0; frame < 200; ++frame) {
        // Stopping at 10 keeps the list from running empty, since draw() needs a count above 0.
        for (int k = 0; k < 3 && arrival.size() > 10; ++k) {
            Node* leaving = arrival[draw(static_cast<uint32_t>(arrival.size()))];
            gone.emplace_back(leaving);
            other->removeChild(leaving);  // not its parent: nothing happens
            if (k == 0) leaving->removeFromParent();
            else parent->removeChild(leaving);
            parent->removeChild(leaving);  // twice: nothing more happens
            arrival.erase(std::find(arrival.begin(), arrival.end(), leaving));
        }
        for (int k = 0; k < 2; ++k) {
            RefPtr<Node> joining = !gone.empty() && draw(2) == 0 ? gone[draw(static_cast<uint32_t>(gone.size()))]
                                                                  : Node::create();
            if (joining->getParent() != nullptr) continue;
            // joining is a copy and keeps the node alive here. Taking the node off the list means
            // it cannot be picked again while it has a parent.
            gone.erase(std::remove(gone.begin(), gone.end(), joining), gone.end());
            arrival.push_back(joining.get());
            // C++ does not fix which of the two draws runs first; the model reads depth and tag
            // back from the node, so it agrees either way.
            parent->addChild(joining, static_cast<int>(draw(8)), static_cast<int>(draw(6)));
        }
        for (int k = 0; k < 10; ++k) {
            Node* moved = arrival[draw(static_cast<uint32_t>(arrival.size()))];
            const int z = static_cast<int>(draw(8));
            if (z == moved->getLocalZOrder()) continue;  // no change: keeps its place
            moved->setLocalZOrder(z);
            arrival.erase(std::find(arrival.begin(), arrival.end(), moved));
            arrival.push_back(moved);
        }
        if (frame % 7 == 0) parent->getChildren()[draw(static_cast<uint32_t>(arrival.size()))]->setTag(
            static_cast<int>(draw(6)));
        // arrival itself stays in order of arrival; the copy is sorted stably, so equal depths
        // keep that order.
        std::vector<Node*> expected = arrival;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Node* a, const Node* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
        // The look-up comes before the list is read below, so on frames without a new tag it has
        // to cope with depths changed since the last read.
        for (int tag = 0; tag < 6; ++tag) {
            auto first = std::find_if(expected.begin(), expected.end(), [tag](const Node* n) { return n->getTag() == tag; });
            ASSERT_EQ(parent->getChildByTag(tag), first == expected.end() ? nullptr : *first) << frame << " tag " << tag;
        }
        ASSERT_EQ(parent->getChildrenCount(), expected.size());
        std::vector<Node*> seen;
        for (const auto& c : parent->getChildren()) seen.push_back(c.get());
        ASSERT_EQ(seen, expected) << "frame " << frame;
    }
}

// The grid finds exactly what testing every rectangle finds, whatever their sizes
// and places: negative sizes, touching edges, far off, not finite.
TEST(RectGridTest, FindsWhatTestingEveryRectangleFinds) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Rect> rects = {{0, 0, 10, 10},     {10, 10, 5, 5},  {30, 0, -10, 20}, {100, 100, 0, 0},
                               {-1e6f, 0, 1, 1},   {0, 1e7f, 3, 3}, {5, 5, inf, 1},   {nan, 0, 4, 4},
                               {200, 200, 40, 40}, {21, 1, 2, 2}};
    // A crowd of small boxes, then of boxes far larger than a cell (so the cells grow).
    const size_t plain = rects.size();
    for (int i = 0; i < 200; ++i) rects.push_back(Rect(static_cast<float>((i * 37) % 300), static_cast<float>((i * 53) % 150), 14, 18));
    RectGrid grid;
    std::vector<uint32_t> found;
    for (float grow : {1.0f, 6.0f}) {
        // Only the crowd grows, from 14 x 18 to 84 x 108; the hand-picked rectangles before it
        // stay as they are.
        for (size_t i = plain; i < rects.size(); ++i) rects[i].size = Size(14 * grow, 18 * grow);
        grid.clear();
        for (size_t i = 0; i < rects.size(); ++i) grid.add(static_cast<uint32_t>(i), rects[i]);
        // The order is clear, add, build, then query. The second round reuses the same grid, so
        // clear() must leave nothing of the first.
        grid.build();
        std::vector<Rect> probes = rects;
        for (const Rect& r : std::vector<Rect>{{-5, -5, 2, 2}, {0, 0, 1e9f, 1e9f}, {nan, nan, 1, 1}, {15, 15, -20, -20}})
            probes.push_back(r);
        for (size_t p = 0; p < probes.size(); ++p) {
            std::vector<uint32_t> expected;
            // Collected by rising index and compared as whole lists, so the grid must report a
            // match once and in that order, even where a rectangle covers several cells, and must
            // replace what found held before.
            for (size_t i = 0; i < rects.size(); ++i) {
                if (rects[i].intersectsRect(probes[p])) expected.push_back(static_cast<uint32_t>(i));
            }
            grid.query(probes[p], found);
            ASSERT_EQ(found, expected) << "growth " << grow << " probe " << p;
        }
    }
    // Removes by number, with no new build. The same area was the first probe of the loop above
    // and did find rectangle 0 then.
    grid.remove(0);
    grid.query(Rect(0, 0, 10, 10), found);
    EXPECT_EQ(std::count(found.begin(), found.end(), 0u), 0) << "a removed rectangle is found no more";
}

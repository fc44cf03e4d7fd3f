/*
 * Runs actions on nodes in a scene, steps time by hand through the fixture's frames call and
 * compares the result with values worked out beforehand. Two tables cover the interpolating
 * actions and the easing curves; the tests after them cover how actions combine, how a node's
 * actions are tagged, ordered and removed, and how the memory behind them is reused. Nothing
 * advances between calls to frames, whose steps are 1/60 s unless a test passes its own length, so
 * the expected numbers follow from counting frames.
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/core/action_pool.h"
#include "engine_fixture.h"

using namespace eng;

namespace {
// Snapshot of the node properties the table compares. The rows fill it by position, so the order
// of the fields must match theirs.
struct State {
    Vec2 pos;
    float scaleX, scaleY, rotation;
    Color3B color;
    uint8_t opacity;
};

State stateOf(const Node* n) {
    return {n->getPosition(), n->getScaleX(), n->getScaleY(), n->getRotation(), n->getColor(), n->getOpacity()};
}

// Colours are compared exactly, so the rows hold rounded values, such as 128 for halfway between
// 255 and 0. Opacity may be off by one: FadeIn from 200 is at 227.5 midway and its row says 228.
void expectState(const State& got, const State& want, const char* name, const char* when) {
    EXPECT_TRUE(got.pos.fuzzyEquals(want.pos, 1e-3f))
        << name << " " << when << ": position " << got.pos.x << "," << got.pos.y;
    EXPECT_NEAR(got.scaleX, want.scaleX, 1e-4) << name << " " << when;
    EXPECT_NEAR(got.scaleY, want.scaleY, 1e-4) << name << " " << when;
    EXPECT_NEAR(got.rotation, want.rotation, 1e-3) << name << " " << when;
    EXPECT_EQ(got.color, want.color) << name << " " << when;
    EXPECT_NEAR(got.opacity, want.opacity, 1) << name << " " << when;
}
}  // namespace

// One row of the table. It holds a factory instead of an action, so the action is created inside
// the running test and not while the table is being registered.
struct InterpolationCase {
    const char* name;
    std::function<RefPtr<ActionInterval>()> make;
    State midway;
    State end;
};

void PrintTo(const InterpolationCase& c, std::ostream* os) { *os << c.name; }

class InterpolationTest : public EngineCoreTest, public ::testing::WithParamInterface<InterpolationCase> {};

// Every node starts at (100, 100), scale 1, rotation 350, white, opacity 200; each
// action lasts 1 s at 60 fps.
TEST_P(InterpolationTest, MidwayAndAtTheEnd) {
    const auto& c = GetParam();
    Node* n = addBox(100, 100, 10, 10);
    // Starting at 350 makes the short way visible: RotateTo 10 has to turn 20 degrees forward and
    // end at 370, not swing back through 340.
    n->setRotation(350);
    n->setOpacity(200);
    n->runAction(c.make());
    frames(30);
    expectState(stateOf(n), c.midway, c.name, "midway");
    // After 59 of 60 frames the action must still be running. The next frame has to finish it,
    // although 1/60 has no exact binary value and the sum of the steps may be slightly off.
    frames(29);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u) << c.name << " ends on its last frame, not before";
    frames(1);
    expectState(stateOf(n), c.end, c.name, "at the end");
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << c.name;
}

const Color3B W = Color3B::WHITE;
INSTANTIATE_TEST_SUITE_P(
    EngineCore, InterpolationTest,
    ::testing::Values(
        InterpolationCase{"MoveTo", [] { return MoveTo::create(1, Vec2(200, 0)); },
                          {Vec2(150, 50), 1, 1, 350, W, 200}, {Vec2(200, 0), 1, 1, 350, W, 200}},
        InterpolationCase{"MoveBy", [] { return MoveBy::create(1, Vec2(-40, 20)); },
                          {Vec2(80, 110), 1, 1, 350, W, 200}, {Vec2(60, 120), 1, 1, 350, W, 200}},
        InterpolationCase{"JumpBy", [] { return JumpBy::create(1, Vec2(100, 0), 30, 1); },
                          {Vec2(150, 130), 1, 1, 350, W, 200}, {Vec2(200, 100), 1, 1, 350, W, 200}},
        InterpolationCase{"JumpTo two hops", [] { return JumpTo::create(1, Vec2(100, 100), 30, 2); },
                          {Vec2(100, 100), 1, 1, 350, W, 200}, {Vec2(100, 100), 1, 1, 350, W, 200}},
        InterpolationCase{"ScaleTo", [] { return ScaleTo::create(1, 3, 0); },
                          {Vec2(100, 100), 2, 0.5f, 350, W, 200}, {Vec2(100, 100), 3, 0, 350, W, 200}},
        InterpolationCase{"ScaleBy", [] { return ScaleBy::create(1, 0.5f); },
                          {Vec2(100, 100), 0.75f, 0.75f, 350, W, 200}, {Vec2(100, 100), 0.5f, 0.5f, 350, W, 200}},
        InterpolationCase{"RotateTo the short way", [] { return RotateTo::create(1, 10); },
                          {Vec2(100, 100), 1, 1, 360, W, 200}, {Vec2(100, 100), 1, 1, 370, W, 200}},
        InterpolationCase{"RotateBy", [] { return RotateBy::create(1, 360); },
                          {Vec2(100, 100), 1, 1, 530, W, 200}, {Vec2(100, 100), 1, 1, 710, W, 200}},
        InterpolationCase{"TintTo", [] { return TintTo::create(1, 255, 0, 55); },
                          {Vec2(100, 100), 1, 1, 350, Color3B(255, 128, 155), 200},
                          {Vec2(100, 100), 1, 1, 350, Color3B(255, 0, 55), 200}},
        InterpolationCase{"TintBy", [] { return TintBy::create(1, -100, -255, 0); },
                          {Vec2(100, 100), 1, 1, 350, Color3B(205, 128, 255), 200},
                          {Vec2(100, 100), 1, 1, 350, Color3B(155, 0, 255), 200}},
        InterpolationCase{"FadeTo", [] { return FadeTo::create(1, 100); },
                          {Vec2(100, 100), 1, 1, 350, W, 150}, {Vec2(100, 100), 1, 1, 350, W, 100}},
        InterpolationCase{"FadeIn from the current opacity", [] { return FadeIn::create(1); },
                          {Vec2(100, 100), 1, 1, 350, W, 228}, {Vec2(100, 100), 1, 1, 350, W, 255}},
        InterpolationCase{"FadeOut", [] { return FadeOut::create(1); },
                          {Vec2(100, 100), 1, 1, 350, W, 100}, {Vec2(100, 100), 1, 1, 350, W, 0}},
        InterpolationCase{"EaseIn rate 2",
                          [] { return EaseIn::create(MoveBy::create(1, Vec2(100, 0)), 2); },
                          {Vec2(125, 100), 1, 1, 350, W, 200}, {Vec2(200, 100), 1, 1, 350, W, 200}},
        InterpolationCase{"EaseOut rate 2",
                          [] { return EaseOut::create(MoveBy::create(1, Vec2(100, 0)), 2); },
                          {Vec2(170.7107f, 100), 1, 1, 350, W, 200}, {Vec2(200, 100), 1, 1, 350, W, 200}},
        InterpolationCase{"EaseExponentialInOut",
                          [] { return EaseExponentialInOut::create(MoveBy::create(1, Vec2(100, 0))); },
                          {Vec2(150, 100), 1, 1, 350, W, 200}, {Vec2(200, 100), 1, 1, 350, W, 200}},
        InterpolationCase{"Spawn of move and fade",
                          [] {
                              // The parts run side by side and the whole lasts as long as the
                              // longer one: midway the fade is already done at 0 while the move
                              // has covered 25 of its 50 points.
                              return Spawn::create(MoveBy::create(1, Vec2(0, 50)), FadeTo::create(0.5f, 0));
                          },
                          {Vec2(100, 125), 1, 1, 350, W, 0}, {Vec2(100, 150), 1, 1, 350, W, 0}},
        InterpolationCase{"Repeat of a short move", [] { return Repeat::create(MoveBy::create(0.25f, Vec2(10, 0)), 4); },
                          {Vec2(120, 100), 1, 1, 350, W, 200}, {Vec2(140, 100), 1, 1, 350, W, 200}},
        InterpolationCase{"DelayTime", [] { return DelayTime::create(1); },
                          {Vec2(100, 100), 1, 1, 350, W, 200}, {Vec2(100, 100), 1, 1, 350, W, 200}}),
    CaseNamer());

// Every easing at a quarter of a 1 s move of 100 points (where in and out differ),
// and refusing to ease nothing.
TEST_F(EngineCoreTest, EveryEasingFollowsItsCurveAndRefusesANullAction) {
    using Make = std::function<RefPtr<ActionInterval>(RefPtr<ActionInterval>)>;
    struct Case {
        const char* name;
        Make make;
        float quarterX;  // 100 + 100 * eased(0.25)
    };
    // At a quarter of the time, rate 2 gives 0.25 squared = 0.0625 for EaseIn, the root 0.5 for
    // EaseOut, and half of 0.5 squared = 0.125 for EaseInOut. EaseExponentialIn gives 2^-7.5,
    // about 0.0055, EaseExponentialOut gives 1 - 2^-2.5, about 0.8232, and EaseSineInOut gives (1
    // - cos 45°) / 2, about 0.1464.
    const std::vector<Case> cases = {
        {"EaseIn", [](RefPtr<ActionInterval> a) { return EaseIn::create(a, 2); }, 106.25f},
        {"EaseOut", [](RefPtr<ActionInterval> a) { return EaseOut::create(a, 2); }, 150.0f},
        {"EaseInOut", [](RefPtr<ActionInterval> a) { return EaseInOut::create(a, 2); }, 112.5f},
        {"EaseExponentialIn", [](RefPtr<ActionInterval> a) { return EaseExponentialIn::create(a); }, 100.55243f},
        {"EaseExponentialOut", [](RefPtr<ActionInterval> a) { return EaseExponentialOut::create(a); }, 182.32233f},
        {"EaseExponentialInOut", [](RefPtr<ActionInterval> a) { return EaseExponentialInOut::create(a); }, 101.5625f},
        {"EaseSineInOut", [](RefPtr<ActionInterval> a) { return EaseSineInOut::create(a); }, 114.64466f},
    };
    for (const Case& c : cases) {
        Node* n = addBox(100, 100, 10, 10);
        n->runAction(c.make(MoveBy::create(1, Vec2(100, 0))));
        frames(15);
        EXPECT_NEAR(n->getPositionX(), c.quarterX, 1e-3) << c.name;
        // The 45 frames complete the second; whatever the curve did on the way, the move must land
        // on exactly 200.
        frames(45);
        EXPECT_FLOAT_EQ(n->getPositionX(), 200.0f) << c.name << " ends where its action ends";

        // Emptied first, so that the refusal's message is the only line left to compare.
        logLines.clear();
        EXPECT_EQ(c.make(nullptr), nullptr) << c.name;
        EXPECT_EQ(logLines, std::vector<std::string>{std::string(c.name) + ": null action"});
    }
}

TEST_F(EngineCoreTest, SequenceHandsLeftoverTimeToTheNextPartInTheSameFrame) {
    Node* n = addBox(0, 0, 1, 1);
    std::vector<std::string> calls;
    // The closing nullptr is optional and adds no part; other sequences here leave it out.
    n->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(100, 0)),
                                  CallFunc::create([&] { calls.push_back("half"); }),
                                  MoveBy::create(0.5f, Vec2(0, 100)), nullptr));
    // One frame of 0.75 s finishes the first move in 0.5 s, makes the call, which takes no time,
    // and spends the remaining 0.25 s on half of the second move, ending at (100, 50).
    frames(1, 0.75);
    EXPECT_TRUE(n->getPosition().fuzzyEquals(Vec2(100, 50)));
    EXPECT_EQ(calls, (std::vector<std::string>{"half"}));
    frames(1, 0.25);
    EXPECT_TRUE(n->getPosition().fuzzyEquals(Vec2(100, 100)));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(EngineCoreTest, ResultsDoNotDependOnHowTimeIsSliced) {
    // Plays the same endless loop under one way of slicing time and returns where the node ends.
    // The node is removed afterwards so that it is not stepped during the next run.
    auto run = [this](const std::vector<double>& slices) {
        Node* n = addBox(0, 0, 1, 1);
        // A loop takes 0.3 + 0.2 + 0.1 = 0.6 s, as Place needs no time. Place also clears what the
        // move and the jump added, so a loop hands only the last 7 points of height to the next.
        n->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(0.3f, Vec2(30, 0)), JumpBy::create(0.2f, Vec2(0, 10), 5, 1),
                             Place::create(Vec2(0, 0)), MoveBy::create(0.1f, Vec2(0, 7)))));
        for (double s : slices) frames(1, s);
        Vec2 p = n->getPosition();
        n->removeFromParent();
        return p;
    };
    std::vector<double> even(135, 1.0 / 60.0);        // 2.25 s
    std::vector<double> lumpy{0.7, 0.05, 1.0, 0.5};   // 2.25 s
    // The single 2.25 s frame has to finish three loops and enter a fourth in one step. All three
    // runs should reach (30, 18.25): 7 from the loop before, 7.5 of the jump's rise of 10 and 3.75
    // of its arc.
    Vec2 a = run(even), b = run(lumpy), c = run({2.25});
    EXPECT_TRUE(a.fuzzyEquals(b, 1e-3f)) << a.x << "," << a.y << " vs " << b.x << "," << b.y;
    EXPECT_TRUE(a.fuzzyEquals(c, 1e-3f)) << a.x << "," << a.y << " vs " << c.x << "," << c.y;
    // 2.25 s = three 0.6 s loops + 0.45 s: from (0, 7) the whole move, then 0.15 s of the jump.
    EXPECT_TRUE(a.fuzzyEquals(Vec2(30, 7 + 7.5f + 5.0f * 4 * 0.75f * 0.25f), 1e-3f)) << a.x << "," << a.y;
}

TEST_F(EngineCoreTest, MovesOnOneNodeStack) {
    Node* n = addBox(0, 0, 1, 1);
    n->runAction(MoveBy::create(1, Vec2(100, 0)));
    // Both moves add their own share of each frame. If either wrote a position reckoned from its
    // start alone, it would wipe out the other's progress.
    n->runAction(MoveBy::create(0.5f, Vec2(0, 40)));
    frames(60);
    EXPECT_TRUE(n->getPosition().fuzzyEquals(Vec2(100, 40)));
}

TEST_F(EngineCoreTest, SpeedScalesTimeAndCanChange) {
    Node* n = addBox(0, 0, 1, 1);
    auto speed = Speed::create(RepeatForever::create(MoveBy::create(1, Vec2(60, 0))), 2.0f);
    n->runAction(speed);
    // Half a second at double speed is one second for the inner move, so 60 points.
    frames(30);
    EXPECT_NEAR(n->getPositionX(), 60.0f, 1e-3);
    // The new factor counts only from here on: one second at half speed adds 30 points and leaves
    // the first 60 untouched.
    speed->setSpeed(0.5f);
    frames(60);
    EXPECT_NEAR(n->getPositionX(), 90.0f, 1e-3);
}

TEST_F(EngineCoreTest, AnimateShowsEachFrameForItsDelayAndCanRestore) {
    auto sprite = Sprite::create("man_1.png");
    scene->addChild(sprite);
    auto anim = Animation::create({"man_2.png", "man_3.png"}, 0.1f, 1);
    // Brings back the picture the sprite showed before the animation, here man_1.png, once the
    // last frame's delay is over.
    anim->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(anim));
    // The first picture appears on the first step, not after a delay. Each lasts 0.1 s, or 6
    // frames, so the second shows at frame 6 and the original returns at frame 12.
    frames(1);
    EXPECT_EQ(sprite->getPictureName(), "man_2.png");
    EXPECT_EQ(sprite->getContentSize(), Size(40, 60));
    frames(5);  // 0.1 s
    EXPECT_EQ(sprite->getPictureName(), "man_3.png");
    frames(6);
    EXPECT_EQ(sprite->getPictureName(), "man_1.png") << "restored at the end";
}

TEST_F(EngineCoreTest, ActionTagsFindAndStop) {
    Node* n = addBox(0, 0, 1, 1);
    auto walk = MoveBy::create(1, Vec2(60, 0));
    walk->setTag(14);
    auto fade = FadeOut::create(1);
    fade->setTag(15);
    n->runAction(walk);
    n->runAction(fade);
    EXPECT_EQ(n->getActionByTag(14), walk.get());
    frames(30);
    // Stopping leaves the node where it is, at half of the 60 points, and does not touch the fade
    // beside it.
    n->stopActionByTag(14);
    EXPECT_EQ(n->getActionByTag(14), nullptr);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    frames(30);
    EXPECT_NEAR(n->getPositionX(), 30.0f, 1e-3);
    EXPECT_EQ(n->getOpacity(), 0);
}

// A node can carry hundreds of actions (a hero under a crowd's blows); tags are
// kept by the list, so a tag set while running must be followed too.
TEST_F(EngineCoreTest, TagsAreFoundAmongManyActionsAndFollowAChange) {
    Node* n = addBox(0, 0, 1, 1);
    std::vector<RefPtr<Action>> moves;
    for (int i = 0; i < 12; ++i) {
        // Each move covers its own power of two, so the final position tells which moves were
        // stopped and which ran on.
        auto move = MoveBy::create(1, Vec2(static_cast<float>(1 << i), 0));
        // Actions 2, 5, 8 and 11 share tag 5; the others get 10 + i, which is unique.
        move->setTag(i % 3 == 2 ? 5 : 10 + i);
        n->runAction(move);
        moves.push_back(move);
    }
    // Among actions with the same tag, the one added first is found.
    EXPECT_EQ(n->getActionByTag(5), moves[2].get());
    moves[1]->setTag(40);  // among the first few
    moves[10]->setTag(41);  // past them
    // Tag 11 belonged to moves[1] until it became 40, so the old tag must no longer lead anywhere.
    EXPECT_EQ(n->getActionByTag(11), nullptr);
    EXPECT_EQ(n->getActionByTag(40), moves[1].get());
    EXPECT_EQ(n->getActionByTag(41), moves[10].get());
    frames(30);
    // Four actions go here and one more by tag 41, which leaves 7 of the 12.
    n->stopAllActionsByTag(5);  // 2, 5, 8 and 11
    n->stopActionByTag(41);
    EXPECT_EQ(n->getActionByTag(5), nullptr);
    EXPECT_EQ(n->getNumberOfRunningActions(), 7u);
    // The vector still owns the stopped action, so its tag may change, but the node must not find
    // it again.
    moves[2]->setTag(42);  // stopped: no longer the list's business
    EXPECT_EQ(n->getActionByTag(42), nullptr);
    frames(30);
    float want = 0;
    // The stopped moves count half, since they ran 30 of 60 frames: 4 + 32 + 256 + 1024 + 2048 =
    // 3364 gives 1682, and the other seven add 731, so 2413 in all.
    for (int i = 0; i < 12; ++i) want += static_cast<float>(1 << i) * (i % 3 == 2 || i == 10 ? 0.5f : 1.0f);
    EXPECT_NEAR(n->getPositionX(), want, 1e-2);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// A target whose last action is removed between frames steps after the others
// when it runs again; one that keeps an action keeps its place.
TEST_F(EngineCoreTest, AnEmptiedTargetRunsLastAndAPartlyEmptiedOneKeepsItsPlace) {
    std::vector<std::string> log;
    auto note = [&log](const std::string& what) { return CallFunc::create([&log, what] { log.push_back(what); }); };
    Node* a = addBox(0, 0, 1, 1);
    Node* b = addBox(0, 0, 1, 1);
    Node* c = addBox(0, 0, 1, 1);
    for (Node* n : {a, b, c}) {
        for (int tag = 1; tag <= 5; ++tag) {
            // The waits outlast the test and log nothing; they only hold each node's place in the
            // stepping order.
            auto wait = DelayTime::create(10);
            wait->setTag(tag);
            n->runAction(wait);
        }
    }
    frames(1);
    // Takes a's last action away between frames, so a loses its place, while b below loses one of
    // five and keeps its own.
    for (int tag = 1; tag <= 5; ++tag) a->stopAllActionsByTag(tag);
    b->stopAllActionsByTag(4);
    a->runAction(note("a"));
    b->runAction(note("b"));
    c->runAction(note("c"));
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c", "a"}));
    // The note has finished, which leaves the waits tagged 1, 2, 3 and 5; the look-up after it
    // shows that removing a middle one did not mix up the tags behind it.
    EXPECT_EQ(b->getNumberOfRunningActions(), 4u);
    EXPECT_EQ(b->getActionByTag(5)->getTag(), 5);
}

TEST_F(EngineCoreTest, ActionRunningOnAnotherNodeIsRefused) {
    Node* a = addBox(0, 0, 1, 1);
    Node* b = addBox(0, 0, 1, 1);
    auto move = MoveBy::create(1, Vec2(10, 0));
    EXPECT_EQ(a->runAction(move), move.get());
    // An action serves one node at a time. The refusal shows as a null return, where success
    // returns the action itself, and b is left with nothing running.
    EXPECT_EQ(b->runAction(move), nullptr);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
}

TEST_F(EngineCoreTest, RemoveSelfInASequenceEndsQuietly) {
    Node* n = addBox(0, 0, 1, 1);
    int after = 0;
    n->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(),
                                  CallFunc::create([&] { ++after; })));
    // The delay ends after about 6 frames, so several remain in which the callback could still
    // run. Leftover time would otherwise reach it in the very frame that removes the node.
    frames(10);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(after, 0) << "nothing runs once the node is gone";
}

TEST_F(EngineCoreTest, CallbackThatDestroysItsNodeMidSequenceIsSafe) {
    auto owned = Node::create();
    scene->addChild(owned);
    // Good only until the callback runs: the node is destroyed there, so nothing after the frames
    // may use this pointer.
    Node* raw = owned.get();
    int calls = 0;
    // Removing the node from its parent and dropping the last reference destroys the target while
    // its own sequence is being stepped. The sequence must therefore neither touch the node
    // afterwards nor begin the move that follows.
    raw->runAction(Sequence::create(CallFuncN::create([&](Node* self) {
                                        ++calls;
                                        self->removeFromParent();
                                        owned.reset();  // the last owner lets go inside the callback
                                    }),
                                    MoveBy::create(1, Vec2(1, 0))));
    frames(3);
    EXPECT_EQ(calls, 1);
    // Asks the manager for its total, since there is no node left to ask.
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 0u);
}

TEST_F(EngineCoreTest, ActionStartedDuringAFrameBeginsOnTheNextOne) {
    Node* n = addBox(0, 0, 1, 1);
    // The scheduled callback runs inside the first frame. Were the new move stepped in that same
    // frame, the node would already stand at 1 point instead of 0.
    n->scheduleOnce([n](float) { n->runAction(MoveBy::create(1, Vec2(60, 0))); }, 0.0f, "start");
    frames(1);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0.0f);
    frames(60);
    EXPECT_NEAR(n->getPositionX(), 60.0f, 1e-3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(EngineCoreTest, InstantActionsApplyOnTheirStep) {
    Node* n = addBox(0, 0, 1, 1);
    // None of the three parts takes time, so a single frame has to carry out the whole sequence.
    n->runAction(Sequence::create(Hide::create(), Place::create(Vec2(5, 6)), FlipX::create(true)));
    frames(1);
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(n->getPosition(), Vec2(5, 6));
    EXPECT_TRUE(n->isFlippedX());
    n->runAction(Show::create());
    frames(1);
    EXPECT_TRUE(n->isVisible());
}

// More actions on a node than its entry holds inline, removals before and inside a
// step, and most targets ending (so the entries are packed): the order of stepping,
// the look-ups and the skipping of removed actions all hold.
TEST_F(EngineCoreTest, ActionsStepInTargetThenRunOrderThroughRemovalsAndPacking) {
    std::vector<std::string> log;
    auto note = [&log](const std::string& what) { return CallFunc::create([&log, what] { log.push_back(what); }); };
    std::vector<Node*> nodes;
    for (int i = 0; i < 10; ++i) nodes.push_back(addBox(0, 0, 1, 1));
    Node* a = nodes[0];
    Node* b = nodes[1];
    // The first action goes to b, which puts b ahead of a: nodes are stepped in the order they
    // began to run actions, not in the order they joined the scene.
    b->runAction(note("b0"));
    // Sets the tag before the action starts and always runs it on a.
    auto tagged = [&](int tag, RefPtr<Action> act) {
        act->setTag(tag);
        a->runAction(act);
    };
    tagged(0, note("a0"));
    tagged(9, note("gone"));
    tagged(1, note("a1"));
    // Changes the lists while they are being stepped. It stops a later action of its own node,
    // empties a node whose turn has not come, and starts an action on a node that had none, which
    // has to wait for the next frame.
    tagged(2, CallFunc::create([&] {
        log.push_back("stopper");
        a->stopActionByTag(4);
        nodes[8]->stopAllActions();
        nodes[9]->runAction(note("late"));
    }));
    tagged(3, note("a3"));
    tagged(4, note("a4"));
    tagged(5, note("a5"));
    a->stopActionByTag(9);
    // Joins b's existing entry, so it runs right after b0 and before everything on a, although it
    // was added later.
    b->runAction(note("b1"));
    for (int i = 2; i < 9; ++i) nodes[i]->runAction(note("n" + std::to_string(i)));
    // Outlives the other actions, so that one entry has to survive while the finished ones around
    // it are cleared away.
    auto hold = MoveBy::create(1, Vec2(60, 0));
    hold->setTag(7);
    nodes[5]->runAction(hold);
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"b0", "b1", "a0", "a1", "stopper", "a3", "a5", "n2", "n3", "n4", "n5",
                                             "n6", "n7"}));
    log.clear();
    frames(1);
    EXPECT_EQ(log, std::vector<std::string>{"late"});
    // The long action is left, found after the finished entries were packed away.
    EXPECT_EQ(nodes[5]->getActionByTag(7), hold.get());
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 1u);
    nodes[5]->runAction(FadeOut::create(0.5f));
    // With the two frames before, these make 60, exactly the long move's second. The fade added on
    // the way needs only 30 of them.
    frames(58);
    EXPECT_EQ(nodes[5]->getOpacity(), 0);
    EXPECT_NEAR(nodes[5]->getPositionX(), 60.0f, 1e-3);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
}

// Actions come from chunks that are reused once every action in them is gone; one
// long-lived action keeps only its own chunk.
TEST_F(EngineCoreTest, ActionChunksAreReusedOnceEmptyAndKeptWhileInUse) {
    ActionPool& pool = ActionPool::instance();
    // The pool is shared by the whole process, so the counts are compared with this starting point
    // and not with zero.
    const size_t liveBefore = pool.live();
    // Lasts 100 s and so stays alive through all the rounds, holding on to its chunk.
    RefPtr<Action> keeper = MoveBy::create(100, Vec2(1, 0));
    Node* n = addBox(0, 0, 1, 1);
    n->runAction(keeper);
    // Enough short actions to fill several chunks, all run to their end.
    for (int i = 0; i < 2000; ++i) n->runAction(Sequence::create(DelayTime::create(0.01f), FadeTo::create(0.01f, 9)));
    frames(3);
    // Every short action has been given back after its 0.02 s; only the keeper is left.
    EXPECT_EQ(pool.live(), liveBefore + 1);
    const size_t held = pool.chunks();
    // Repeats the same load five times. If emptied chunks were not reused, the number held would
    // grow with each round.
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 2000; ++i) n->runAction(Sequence::create(DelayTime::create(0.01f), FadeTo::create(0.01f, 9)));
        frames(3);
    }
    EXPECT_LE(pool.chunks(), held) << "emptied chunks are handed out again";
    EXPECT_EQ(n->getOpacity(), 9);
    // Six rounds of 3 frames are 18 frames, or 0.3 s of a 100 s move over one point, so 0.003.
    EXPECT_NEAR(n->getPositionX(), 18.0f / 60.0f / 100.0f, 1e-5);  // the keeper went on stepping
    n->stopAllActions();
    // The node let go of the keeper in the line above; this drops the last reference, and only
    // then can its slot return to the pool.
    keeper = nullptr;
    EXPECT_EQ(pool.live(), liveBefore);
}

/*
 * Checks when node timers, per-frame updates and actions run as the fixture steps through frames.
 * A test registers callbacks on a node, advances with frames(count, dt) and compares the recorded
 * frame numbers, letters or counts. Without a dt a frame is 1/60 s, so 30 frames make the 0.5 s
 * used in several tests. Callbacks capture the test's locals by reference, so those must stay
 * alive while frames run.
 */
#include <string>
#include <vector>

#include "engine_fixture.h"

using namespace eng;

TEST_F(EngineCoreTest, HalfSecondTimerAtSixtyFpsFiresEveryThirtiethFrame) {
    Node* n = addBox(0, 0, 1, 1);
    std::vector<unsigned long long> fired;
    std::vector<float> dts;
    n->schedule([&](float dt) { fired.push_back(frameCount()); dts.push_back(dt); }, 0.5f, "tick");
    frames(91);
    EXPECT_EQ(fired, (std::vector<unsigned long long>{30, 60, 90}));
    // The callback gets the timer's interval, not the 1/60 s of the frame that made it due.
    EXPECT_EQ(dts, (std::vector<float>{0.5f, 0.5f, 0.5f}));
}

struct Slicing {
    const char* name;
    double dt;
};

void PrintTo(const Slicing& c, std::ostream* os) { *os << c.name; }

class TimerSlicingTest : public EngineCoreTest, public ::testing::WithParamInterface<Slicing> {};

TEST_P(TimerSlicingTest, TenthSecondTimerFiresOneHundredTimesInTenSeconds) {
    Node* n = addBox(0, 0, 1, 1);
    int count = 0;
    n->schedule([&](float) { ++count; }, 0.1f, "meter");
    // Adding 0.5 rounds to the nearest count: 10 / 0.016666668f is just under 600 and would be cut
    // to 599.
    int steps = static_cast<int>(10.0 / GetParam().dt + 0.5);
    frames(steps, GetParam().dt);
    EXPECT_EQ(count, 100) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(EngineCore, TimerSlicingTest,
                         ::testing::Values(Slicing{"60 fps", 1.0 / 60.0}, Slicing{"float 60 fps", 0.016666668f},
                                           Slicing{"30 fps", 1.0 / 30.0}, Slicing{"quarter second frames", 0.25},
                                           Slicing{"whole seconds", 1.0}),
                         CaseNamer());

TEST_F(EngineCoreTest, TimersFireInTimeOrderWithinALongFrame) {
    Node* n = addBox(0, 0, 1, 1);
    std::string order;
    n->schedule([&](float) { order += 'A'; }, 0.3f, "a");
    n->schedule([&](float) { order += 'B'; }, 0.5f, "b");
    frames(1, 1.0);
    EXPECT_EQ(order, "ABAAB");  // 0.3, 0.5, 0.6, 0.9, 1.0
    frames(1, 0.25);            // A's leftover 0.1 + 0.25 = 0.35: one more
    EXPECT_EQ(order, "ABAABA");
}

TEST_F(EngineCoreTest, OneShotTimerFiresOnceAfterItsDelay) {
    Node* n = addBox(0, 0, 1, 1);
    std::vector<unsigned long long> fired;
    n->scheduleOnce([&](float) { fired.push_back(frameCount()); }, 0.1f, "once");
    frames(30);
    EXPECT_EQ(fired, (std::vector<unsigned long long>{6}));
    EXPECT_FALSE(n->isScheduled("once"));
}

TEST_F(EngineCoreTest, OneShotCanScheduleItsOwnKeyAgain) {
    Node* n = addBox(0, 0, 1, 1);
    int fired = 0;
    // Named as a std::function because the lambda has to pass itself on to scheduleOnce.
    std::function<void(float)> again = [&](float) {
        // Runs 1 and 2 post the key again and run 3 does not. Ending the fired timer must not
        // remove the new one under the same key.
        if (++fired < 3) n->scheduleOnce(again, 0.0001f, "go");
    };
    n->scheduleOnce(again, 0.0001f, "go");
    frames(10);
    EXPECT_EQ(fired, 3);
}

TEST_F(EngineCoreTest, RepeatCountAndDelay) {
    Node* n = addBox(0, 0, 1, 1);
    std::vector<unsigned long long> fired;
    // The delay of 1.0 s puts the first run at frame 60, and the 2 counts the repeats after it,
    // which makes three runs. 200 frames leave room to catch a fourth at 150.
    n->schedule([&](float) { fired.push_back(frameCount()); }, 0.5f, 2, 1.0f, "r");
    frames(200);
    EXPECT_EQ(fired, (std::vector<unsigned long long>{60, 90, 120}));
}

TEST_F(EngineCoreTest, TimersChangedFromCallbacksAreHandledSafely) {
    Node* n = addBox(0, 0, 1, 1);
    std::string order;
    n->schedule(
        [&](float) {
            order += 'A';
            n->unschedule("b");                                          // b was due in the same frame
            n->schedule([&](float) { order += 'C'; }, 0.0f, "c");        // starts next frame
            n->unschedule("a");                                          // itself
        },
        0.5f, "a");
    n->schedule([&](float) { order += 'B'; }, 0.5f, "b");
    frames(30);
    EXPECT_EQ(order, "A");
    // An interval of 0 fires once a frame, so frames 31 and 32 add one C each.
    frames(2);
    EXPECT_EQ(order, "ACC");
}

TEST_F(EngineCoreTest, UpdatesRunByPriorityBeforeTimers) {
    std::string order;
    struct Upd : Node {
        std::string* out = nullptr;
        char c = 0;
        void update(float) override { *out += c; }
    };
    RefPtr<Upd> late(new Upd), early(new Upd);
    late->out = early->out = &order;
    late->c = 'L';
    early->c = 'E';
    // late joins the scene first, so E before L can come only from the priorities.
    scene->addChild(late);
    scene->addChild(early);
    late->scheduleUpdateWithPriority(5);
    early->scheduleUpdateWithPriority(-5);
    late->schedule([&](float) { order += 'T'; }, 0.0f, "t");
    frames(1);
    EXPECT_EQ(order, "ELT");
}

TEST_F(EngineCoreTest, PausedNodeKeepsItsTimeAndResumesWhereItStopped) {
    Node* n = addBox(0, 0, 1, 1);
    int fired = 0;
    n->schedule([&](float) { ++fired; }, 0.5f, "tick");
    n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    frames(20);
    n->pause();
    frames(100);
    EXPECT_EQ(fired, 0);
    // 60 units in 1 s is 1 unit a frame, so 20 frames give 20 and the 100 paused ones add nothing.
    EXPECT_FLOAT_EQ(n->getPositionX(), 20.0f);
    n->resume();
    frames(10);
    EXPECT_EQ(fired, 1);  // 20 + 10 frames
    EXPECT_FLOAT_EQ(n->getPositionX(), 30.0f);
}

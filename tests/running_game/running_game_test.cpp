/*
 * Checks what RunningGame lets through to the scene and the application: touches, the back key,
 * trips to the background and frame time. The application and the scene's listeners append words
 * to one shared string, so a single comparison proves both what arrived and in which order. The
 * host keeps the time of each step in a list of its own. The director, the clock and the installed
 * host are shared by the whole process, so the fixture sets them up before each test and puts them
 * back after it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "apps/running-game/running_game.h"
#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/node.h"
#include "engine/services/clock.h"
#include "host/host_activity.h"

namespace {

// Writes what the game hears, in order, into one log.
class StandInApp : public eng::Application {
public:
    // The log is borrowed, not owned, and has to outlive the game that holds this application.
    explicit StandInApp(std::string* log) : log_(log) {}
    bool applicationDidFinishLaunching() override {
        *log_ += "launch ";
        return true;
    }
    void applicationDidEnterBackground() override { *log_ += "background "; }
    void applicationWillEnterForeground() override { *log_ += "foreground "; }

private:
    std::string* log_;
};

class StepHost : public host::HostActivity {
public:
    // One entry per update, so the size of the list tells how many steps reached the host and its
    // values how long they were.
    void update(double dt) override { steps.push_back(dt); }
    std::vector<double> steps;
};

// Cuts the position to whole numbers, which loses nothing for the whole points used here and keeps
// the log short.
std::string Point(const eng::Touch* touch) {
    const eng::Vec2 at = touch->getLocation();
    return std::to_string(static_cast<int>(at.x)) + "," + std::to_string(static_cast<int>(at.y));
}

// One input as plain data, so a test case can be a list of them. Kinds without a position leave x
// and y at 0, and Apply does not read them.
struct Op {
    enum Kind { Began, Moved, Ended, Cancelled, Back, Background, Foreground } kind;
    float x = 0, y = 0;
};
Op Began(float x, float y) { return {Op::Began, x, y}; }
Op Moved(float x, float y) { return {Op::Moved, x, y}; }
Op Ended(float x, float y) { return {Op::Ended, x, y}; }
constexpr Op kCancelled{Op::Cancelled};
constexpr Op kBack{Op::Back};
constexpr Op kBackground{Op::Background};
constexpr Op kForeground{Op::Foreground};

// Drops what enterBackground and enterForeground return; ATripAwaySaysWhetherTheApplicationHeardIt
// checks those answers.
void Apply(RunningGame& game, const Op& op) {
    switch (op.kind) {
        case Op::Began: game.touchBegan(op.x, op.y); break;
        case Op::Moved: game.touchMoved(op.x, op.y); break;
        case Op::Ended: game.touchEnded(op.x, op.y); break;
        case Op::Cancelled: game.touchCancelled(); break;
        case Op::Back: game.backKey(); break;
        case Op::Background: game.enterBackground(); break;
        case Op::Foreground: game.enterForeground(); break;
    }
}

constexpr int64_t kClock = 1766620800;  // 2025-12-25 00:00 UTC

class RunningGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director* director = eng::Director::getInstance();
        // The reset comes first, so no scene, frame count or total time is left from an earlier
        // test. The listeners go in last, on the dispatcher of the director just prepared.
        director->reset();
        director->runWithScene(eng::Scene::create());
        eng::Clock::set(kClock);
        host::install(&host_);
        ListenToTheScene();
    }
    void TearDown() override {
        // The host is a member of the fixture, so it is uninstalled before it is destroyed.
        host::install(nullptr);
        eng::Clock::useSystem();
        eng::Director::getInstance()->reset();
    }

    // What reaches the scene goes into the same log as what the application hears.
    void ListenToTheScene() {
        eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
        auto touches = eng::EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
            log_ += "began " + Point(t) + " ";
            // Taking the touch is what brings its moves and its end to this listener.
            return true;
        };
        touches->onTouchMoved = [this](eng::Touch* t, eng::Event*) { log_ += "moved " + Point(t) + " "; };
        touches->onTouchEnded = [this](eng::Touch* t, eng::Event*) { log_ += "ended " + Point(t) + " "; };
        touches->onTouchCancelled = [this](eng::Touch*, eng::Event*) { log_ += "cancelled "; };
        events->addEventListenerWithFixedPriority(touches, 1);
        auto keys = eng::EventListenerKeyboard::create();
        keys->onKeyReleased = [this](eng::KeyCode key, eng::Event*) {
            // Other keys leave no trace in the log.
            if (key == eng::KeyCode::BACK) log_ += "back ";
        };
        events->addEventListenerWithFixedPriority(keys, 1);
    }

    // A launched game, with the launch taken off the log.
    void Start() {
        // The ASSERT below ends only this helper and not the test that called it. The log is
        // cleared so that tests compare just what happens after the launch.
        game_.start(std::make_unique<StandInApp>(&log_));
        ASSERT_EQ(log_, "launch ");
        log_.clear();
    }

    // Declared before the game, so it is destroyed after it and the application's pointer stays
    // valid throughout.
    std::string log_;
    StepHost host_;
    RunningGame game_;
};

}  // namespace

TEST_F(RunningGameTest, WhatReachesTheSceneAndTheApplication) {
    struct Case {
        const char* name;
        std::vector<Op> ops;
        const char* heard;
    };
    // In the case with the finger down, "cancelled" has to come before "background": the scene
    // loses its touch while the application is still in front. The move and end at 7,7 then belong
    // to no touch and are dropped, until the new began at 8,8.
    const Case cases[] = {
        {"a drag", {Began(10, 20), Moved(30, 40), Ended(50, 60)}, "began 10,20 moved 30,40 ended 50,60 "},
        {"a move or an end with no began before", {Moved(1, 1), Ended(2, 2), Began(3, 3), Ended(3, 3), Ended(4, 4)},
         "began 3,3 ended 3,3 "},
        {"touches and the back key while away",
         {kBackground, Began(1, 1), Moved(2, 2), Ended(2, 2), kBack, kForeground, kBack},
         "background foreground back "},
        {"the finger down is cancelled on going away, and stays up after",
         {Began(5, 5), kBackground, Moved(6, 6), kForeground, Moved(7, 7), Ended(7, 7), Began(8, 8), Ended(8, 8)},
         "began 5,5 cancelled background foreground began 8,8 ended 8,8 "},
        {"the second background saves nothing", {kBackground, kBackground, kForeground}, "background foreground "},
        {"a foreground with no background before", {kForeground, kBackground, kForeground, kForeground},
         "background foreground "},
        {"a cancel with no finger down", {kCancelled, Began(1, 1), kCancelled, kCancelled, Ended(1, 1)},
         "began 1,1 cancelled "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new game for each case, so a finger left down or a background never left cannot reach
        // the next one. The scene, its listeners and the log are shared, which is why the log is
        // cleared after the launch and again at the end.
        RunningGame game;
        game.start(std::make_unique<StandInApp>(&log_));
        log_.clear();
        for (const Op& op : c.ops) Apply(game, op);
        EXPECT_EQ(log_, c.heard);
        log_.clear();
    }
}

TEST_F(RunningGameTest, ATripAwaySaysWhetherTheApplicationHeardIt) {
    Start();
    // The answer is true only when the call changes the state: a foreground without a background,
    // or a second background, gives false and adds nothing to the log.
    EXPECT_FALSE(game_.enterForeground());
    EXPECT_TRUE(game_.enterBackground());
    EXPECT_TRUE(game_.inBackground());
    EXPECT_FALSE(game_.enterBackground());
    EXPECT_TRUE(game_.enterForeground());
    EXPECT_FALSE(game_.inBackground());
    EXPECT_EQ(log_, "background foreground ");
}

TEST_F(RunningGameTest, BeforeTheLaunchNothingReachesTheGame) {
    for (const Op& op : {Began(1, 1), Ended(1, 1), kBack, kBackground, kForeground}) Apply(game_, op);
    // An unstarted game may not pass a step on at all: neither the director's frame count nor the
    // host's list moves.
    game_.step(1.0 / 60);
    EXPECT_FALSE(game_.started());
    EXPECT_EQ(log_, "");
    EXPECT_EQ(eng::Director::getInstance()->getFrameCount(), 0u);
    EXPECT_TRUE(host_.steps.empty());

    Start();
    // The second application is never launched, or its "launch " would be in the log.
    game_.start(std::make_unique<StandInApp>(&log_));
    EXPECT_EQ(log_, "") << "a second launch";
}

TEST_F(RunningGameTest, ABrokenFrameTimeStepsNothingAndAStallIsCut) {
    Start();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double given;
        double stepped;
    };
    // A broken time becomes a step of 0.0 and not a skipped one, so the host still hears each of
    // the eight frames. 0.25 passes uncut, while 10.0 is cut to the limit.
    const Case cases[] = {
        {1.0 / 60, 1.0 / 60}, {0.0, 0.0},  {-0.5, 0.0},  {nan, 0.0},
        {inf, 0.0},           {-inf, 0.0}, {0.25, 0.25}, {10.0, RunningGame::kMaxStepSeconds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        host_.steps.clear();
        const double before = eng::Director::getInstance()->getTotalTime();
        game_.step(c.given);
        ASSERT_EQ(host_.steps.size(), 1u);
        EXPECT_EQ(host_.steps[0], c.stepped);
        // Exact comparison works because the expected value is the same addition of the same two
        // doubles.
        EXPECT_EQ(eng::Director::getInstance()->getTotalTime(), before + c.stepped);
    }
    EXPECT_EQ(eng::Director::getInstance()->getFrameCount(), std::size(cases));
    // The wall clock moves with what was stepped: half a second so far, one
    // and a half after four more stalls.
    EXPECT_EQ(eng::Clock::now(), kClock);
    // With a cut of a quarter second, the cases add up to 1/60 + 0.25 + 0.25, about 0.52 s, and
    // four more stalls make about 1.52 s. The clock gives whole seconds, so it reads 0 and then 1
    // past the start.
    for (int i = 0; i < 4; ++i) game_.step(1e9);
    EXPECT_EQ(eng::Clock::now(), kClock + 1);
}

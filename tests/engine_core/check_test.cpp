// Every call the engine refuses: caught, said with where it was caught, counted,
// and quiet when a test asks.
#include <functional>
#include <string>
#include <vector>

#include "engine/services/check.h"
#include "engine_fixture.h"

using namespace eng;

namespace {

// A bare Ref that a test can put on the stack, where no RefPtr or create() ever holds it.
struct Unowned : Ref {};

// One call the engine must refuse with exactly one report. Both tests run the rows in order
// against one scene, and some rows leave children, actions or listeners behind, so a row must not
// count on an empty scene.
struct Refusal {
    const char* name;
    std::function<void(Scene* scene)> call;
    const char* message;  // as logged before the place it was caught
    // Stops short of a line number, so edits that only shift lines in the engine keep the table
    // valid, while renaming the function or moving its file does not.
    const char* caughtIn;  // "<function>, <file>"
};

// Built on the first call and shared by both tests. It holds only lambdas and literals, no engine
// object, so it can outlive the context each test drops.
const std::vector<Refusal>& Refusals() {
    static const std::vector<Refusal> all = {
        {"a null scene to run", [](Scene*) { Director::getInstance()->runWithScene(nullptr); },
         "Director::runWithScene: null scene ignored", "runWithScene, engine/core/director.cpp"},
        {"a null scene to replace with", [](Scene*) { Director::getInstance()->replaceScene(nullptr); },
         "Director::replaceScene: null scene ignored", "replaceScene, engine/core/director.cpp"},
        {"a frame of no width", [](Scene*) { Director::getInstance()->setFrameSize(0, 10); },
         "Director::setFrameSize: bad size 0.0 x 10.0 ignored", "setFrameSize, engine/core/director.cpp"},
        {"a design size below zero",
         [](Scene*) { Director::getInstance()->setDesignResolutionSize(-1, 5, ResolutionPolicy::SHOW_ALL); },
         "Director::setDesignResolutionSize: bad size -1.0 x 5.0 ignored",
         "setDesignResolutionSize, engine/core/director.cpp"},
        {"a content scale of zero", [](Scene*) { Director::getInstance()->setContentScaleFactor(0); },
         "Director::setContentScaleFactor: bad factor 0.000 ignored", "setContentScaleFactor, engine/core/director.cpp"},
        {"a null action", [](Scene* s) { s->runAction(nullptr); }, "ActionManager: null action or target ignored",
         "addAction, engine/core/action_manager.cpp"},
        {"an action already running",
         [](Scene* s) {
             auto move = MoveBy::create(1, Vec2(1, 0));
             s->runAction(move);
             // Only this second call is refused: the first has to go through without a report, or
             // the row would count two.
             s->runAction(move);
         },
         "ActionManager: action is already running; ignored", "addAction, engine/core/action_manager.cpp"},
        {"a null listener",
         [](Scene* s) { Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(nullptr, s); },
         "EventDispatcher: null listener or node ignored",
         "addEventListenerWithSceneGraphPriority, engine/core/event_dispatcher.cpp"},
        {"a listener added twice to a node",
         [](Scene* s) {
             auto listener = EventListenerTouchOneByOne::create();
             EventDispatcher* input = Director::getInstance()->getEventDispatcher();
             input->addEventListenerWithSceneGraphPriority(listener, s);
             input->addEventListenerWithSceneGraphPriority(listener, s);
         },
         "EventDispatcher: listener already registered; ignored",
         "addEventListenerWithSceneGraphPriority, engine/core/event_dispatcher.cpp"},
        {"a listener added twice by priority",
         [](Scene*) {
             auto listener = EventListenerTouchOneByOne::create();
             EventDispatcher* input = Director::getInstance()->getEventDispatcher();
             input->addEventListenerWithFixedPriority(listener, 1);
             input->addEventListenerWithFixedPriority(listener, 1);
         },
         "EventDispatcher: listener already registered; ignored",
         "addEventListenerWithFixedPriority, engine/core/event_dispatcher.cpp"},
        {"a null child", [](Scene* s) { s->addChild(nullptr, 0); }, "Node::addChild: null child ignored",
         "addChild, engine/core/node.cpp"},
        {"a child with a parent",
         [](Scene* s) {
             auto child = Node::create();
             s->addChild(child);
             s->addChild(child);
         },
         "Node::addChild: child already has a parent; ignored", "addChild, engine/core/node.cpp"},
        {"a node as its own child", [](Scene* s) { s->addChild(s, 0); },
         "Node::addChild: a node cannot be its own child; ignored", "addChild, engine/core/node.cpp"},
        {"a scroll container with another parent",
         [](Scene* s) {
             auto container = Node::create();
             s->addChild(container);
             // The view is made without a container, so the refusal comes from setContainer;
             // create itself must report nothing.
             ScrollView::create(Size(10, 10))->setContainer(container);
         },
         "ScrollView: container already has a parent; ignored", "setContainer, engine/core/scroll_view.cpp"},
        {"a timer with no callback",
         [](Scene* s) { Director::getInstance()->getScheduler()->schedule(nullptr, s, 1.0f, false, "tick"); },
         "Scheduler: null target or callback for \"tick\" ignored", "schedule, engine/core/scheduler.cpp"},
        {"a release nobody retained",
         [](Scene*) {
             Unowned loose;
             // The object is a local, so the refusal must not delete it.
             loose.release();
         },
         "Ref::release of an object that nobody retained; ignored", "release, engine/core/ref.cpp"},
    };
    return all;
}

}  // namespace

TEST_F(EngineCoreTest, EveryRefusedCallIsSaidWithWhereItWasCaughtAndCounted) {
    Misuses& misuses = engine->misuses();
    for (const Refusal& r : Refusals()) {
        // Both records are emptied for each row, so the count and the line checked below can only
        // come from this row's call.
        misuses.clear();
        logLines.clear();
        r.call(scene.get());
        // Fatal, because front() on an empty list is undefined.
        ASSERT_EQ(misuses.count(), 1u) << r.name;
        const std::string& line = misuses.lines().front();
        // rfind from position 0 returns 0 only when the line starts with the text. The first row
        // needs "Director::runWithScene: null scene ignored (runWithScene,
        // engine/core/director.cpp:", and whatever follows the colon goes unchecked.
        EXPECT_EQ(line.rfind(std::string(r.message) + " (" + r.caughtIn + ":", 0), 0u) << r.name << ": " << line;
        // Compares the whole log, so a call that says anything besides its refusal fails here.
        EXPECT_EQ(logLines, std::vector<std::string>{line}) << r.name;
    }
}

TEST_F(EngineCoreTest, QuietRefusalsAreCountedButNotSaid) {
    Misuses& misuses = engine->misuses();
    logLines.clear();
    {
        // Works by scope: refusals stay out of the log until the closing brace.
        QuietMisuses quiet;
        for (const Refusal& r : Refusals()) r.call(scene.get());
    }
    // Nothing clears the count first, so this also needs the fixture's setup to have been refused
    // nothing.
    EXPECT_EQ(misuses.count(), Refusals().size());
    EXPECT_TRUE(logLines.empty());

    Director::getInstance()->runWithScene(nullptr);
    EXPECT_EQ(logLines.size(), 1u) << "loud again once the quiet one has gone";
    misuses.clear();
    EXPECT_EQ(misuses.count(), 0u);
    EXPECT_TRUE(misuses.lines().empty());
}

// Uses a Misuses of its own, without the fixture. Notes numbered 0 to kKept + 9 go in; the count
// covers them all, but the list stops growing at kKept, so the last ten are dropped and not the
// oldest.
TEST(Misuses, KeepTheFirstLinesAndCountEveryOne) {
    Misuses misuses;
    for (size_t i = 0; i < Misuses::kKept + 10; ++i) misuses.note("refused " + std::to_string(i));
    EXPECT_EQ(misuses.count(), Misuses::kKept + 10);
    ASSERT_EQ(misuses.lines().size(), Misuses::kKept);
    EXPECT_EQ(misuses.lines().back(), "refused " + std::to_string(Misuses::kKept - 1));
}

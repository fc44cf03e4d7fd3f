/*
 * Drives the shared director through scene changes, screen fitting, pausing, stopping and screen
 * capture. Scenes write their life events to one file-level journal, and a stub renderer reports
 * through pointers into the test's own variables, so results stay readable after the director has
 * dropped the scene or renderer. Timers, drawing and queued scene changes wait for a call to
 * frames(). The director outlives a test, so a renderer that points at locals has to be taken off
 * before the test returns.
 */
#include <string>
#include <vector>

#include "engine/platform/headless/headless_renderer.h"
#include "engine_fixture.h"

using namespace eng;

namespace {
// At file scope because the last entry comes from a destructor, when the scene has no owner left.
// It survives from test to test, so it is cleared before the first scene is made.
std::vector<std::string> journal;

class LoggedScene : public Scene {
public:
    explicit LoggedScene(std::string name) : name_(std::move(name)) { init(); }
    ~LoggedScene() override { journal.push_back(name_ + " released"); }
    void onEnter() override {
        Scene::onEnter();
        journal.push_back(name_ + " enter");
    }
    void onExit() override {
        journal.push_back(name_ + " exit");
        Scene::onExit();
    }

private:
    std::string name_;
};

class CountingRenderer : public Renderer {
public:
    explicit CountingRenderer(int* draws, std::string* captured) : draws_(draws), captured_(captured) {}
    void draw(Scene*) override { ++*draws_; }
    bool capture(const std::string& path) override {
        *captured_ = path;
        return true;
    }

private:
    int* draws_;
    std::string* captured_;
};
}  // namespace

TEST_F(EngineCoreTest, ReplaceSceneEntersTheNewOneThenExitsAndReleasesTheOld) {
    Director* d = Director::getInstance();
    d->reset();
    journal.clear();
    // The temporary leaves the director as the only owner, so "A released" appears as soon as the
    // director lets go.
    d->runWithScene(RefPtr<Scene>(new LoggedScene("A")));
    EXPECT_EQ(journal, (std::vector<std::string>{"A enter"}));

    // Asked from inside a timer of the old scene: nothing changes until the frame ends.
    Scene* a = d->getRunningScene();
    auto trigger = Node::create();
    a->addChild(trigger);
    Scene* seenDuringCallback = nullptr;
    trigger->scheduleOnce(
        [&](float) {
            d->replaceScene(RefPtr<Scene>(new LoggedScene("B")));
            seenDuringCallback = d->getRunningScene();
        },
        0.0f, "go");
    frames(1);
    EXPECT_EQ(seenDuringCallback, a);
    EXPECT_EQ(journal, (std::vector<std::string>{"A enter", "B enter", "A exit", "A released"}));
    // B was created while A was still alive, so the two addresses differ. The old scene is gone by
    // now: its pointer serves as an address, not to reach the scene.
    EXPECT_NE(d->getRunningScene(), a);
    EXPECT_FALSE(d->hasPendingScene());
}

TEST_F(EngineCoreTest, OldSceneTimersStopWhenReplaced) {
    int fired = 0;
    Node* n = addBox(0, 0, 1, 1);
    n->schedule([&](float) { ++fired; }, 0.0f, "t");
    // The fixture still holds the old scene, so the box outlives the change; its timer falls
    // silent because the scene has left, not because the node was destroyed.
    Director::getInstance()->replaceScene(Scene::create());
    frames(1);
    EXPECT_EQ(fired, 1);  // the frame of the replacement still ran the old scene
    frames(5);
    EXPECT_EQ(fired, 1);
}

struct FitCase {
    const char* name;
    Size frame;
    ResolutionPolicy policy;
    float scaleX, scaleY;
    Rect viewport;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitPolicyTest : public EngineCoreTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitPolicyTest, VisibleAreaAndScale) {
    const FitCase& c = GetParam();
    Director* d = Director::getInstance();
    d->setFrameSize(c.frame.width, c.frame.height);
    EXPECT_EQ(d->getVisibleSize(), c.frame) << "before the design size, the screen is the visible area";
    d->setDesignResolutionSize(394, 700, c.policy);
    EXPECT_EQ(d->getVisibleSize(), Size(394, 700)) << c.name;
    EXPECT_EQ(d->getVisibleOrigin(), Vec2::ZERO) << c.name;
    EXPECT_NEAR(d->getScaleX(), c.scaleX, 1e-4) << c.name;
    EXPECT_NEAR(d->getScaleY(), c.scaleY, 1e-4) << c.name;
    Rect vp = d->getViewportRect();
    EXPECT_NEAR(vp.getMinX(), c.viewport.getMinX(), 0.01) << c.name;
    EXPECT_NEAR(vp.getMinY(), c.viewport.getMinY(), 0.01) << c.name;
    EXPECT_NEAR(vp.size.width, c.viewport.size.width, 0.01) << c.name;
    EXPECT_NEAR(vp.size.height, c.viewport.size.height, 0.01) << c.name;
    // The viewport's corners are the design area's corners.
    EXPECT_TRUE(d->convertFrameToDesign(Vec2(vp.getMinX(), vp.getMaxY())).fuzzyEquals(Vec2(0, 0), 1e-2f));
    // Screen y grows downward and design y upward, so the viewport's largest y pairs with design 0
    // and its smallest with 700.
    EXPECT_TRUE(d->convertFrameToDesign(Vec2(vp.getMaxX(), vp.getMinY())).fuzzyEquals(Vec2(394, 700), 1e-2f));
}

// SHOW_ALL takes the smaller of the two ratios for both axes. For 800 x 1200 these are 800/394 =
// 2.03 and 1200/700 = 1.71, so the width is 394 * 1200/700 = 675.4 and each side bar (800 - 675.4)
// / 2 = 62.3. For 1080 x 2340 the smaller is 2.74, which leaves bars of 210.6 above and below.
INSTANTIATE_TEST_SUITE_P(
    EngineCore, FitPolicyTest,
    ::testing::Values(
        // 3:2 exactly: the game shows all, with bars left and right.
        FitCase{"ratio 1.5 show all", Size(800, 1200), ResolutionPolicy::SHOW_ALL, 1200.0f / 700, 1200.0f / 700,
                Rect((800 - 394 * 1200.0f / 700) / 2, 0, 394 * 1200.0f / 700, 1200)},
        FitCase{"ratio 1.5 exact fit", Size(800, 1200), ResolutionPolicy::EXACT_FIT, 800.0f / 394, 1200.0f / 700,
                Rect(0, 0, 800, 1200)},
        // Taller screens: the game stretches.
        FitCase{"tall exact fit", Size(1080, 2340), ResolutionPolicy::EXACT_FIT, 1080.0f / 394, 2340.0f / 700,
                Rect(0, 0, 1080, 2340)},
        FitCase{"tall show all", Size(1080, 2340), ResolutionPolicy::SHOW_ALL, 1080.0f / 394, 1080.0f / 394,
                Rect(0, (2340 - 700 * 1080.0f / 394) / 2, 1080, 700 * 1080.0f / 394)}),
    CaseNamer());

TEST_F(EngineCoreTest, PausedDirectorStillChangesScenesAndDraws) {
    Director* d = Director::getInstance();
    int draws = 0;
    std::string captured;
    d->setRenderer(std::make_unique<CountingRenderer>(&draws, &captured));
    Node* n = addBox(0, 0, 1, 1);
    n->runAction(MoveBy::create(1, Vec2(60, 0)));
    int fired = 0;
    n->schedule([&](float) { ++fired; }, 0.0f, "t");
    d->pause();
    frames(10);
    EXPECT_EQ(fired, 0);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0.0f);
    EXPECT_EQ(draws, 10);
    auto next = Scene::create();
    d->replaceScene(next);
    frames(1);
    EXPECT_EQ(d->getRunningScene(), next.get());
    d->resume();
    d->setRenderer(nullptr);
}

TEST_F(EngineCoreTest, StoppedAnimationStepsNothing) {
    Director* d = Director::getInstance();
    int fired = 0;
    addBox(0, 0, 1, 1)->schedule([&](float) { ++fired; }, 0.0f, "t");
    d->stopAnimation();
    frames(5);
    EXPECT_EQ(fired, 0);
    // The timer outlives the stop and fires once for the one frame after it: the five lost frames
    // are not made up.
    d->startAnimation();
    frames(1);
    EXPECT_EQ(fired, 1);
}

TEST_F(EngineCoreTest, ScreenCaptureGoesThroughTheRenderer) {
    Director* d = Director::getInstance();
    std::string saved;
    EXPECT_FALSE(d->captureScreen("screenshot.png", &saved)) << "no renderer";
    d->setRenderer(std::make_unique<HeadlessRenderer>());
    EXPECT_FALSE(d->captureScreen("screenshot.png", &saved)) << "headless cannot capture";
    EXPECT_TRUE(saved.empty());

    int draws = 0;
    std::string captured;
    d->setRenderer(std::make_unique<CountingRenderer>(&draws, &captured));
    FileUtils::getInstance()->setWritablePath(std::string(ZD_BINARY_DIR) + "/h1-capture");
    EXPECT_TRUE(d->captureScreen("screenshot.png", &saved));
    EXPECT_EQ(saved, std::string(ZD_BINARY_DIR) + "/h1-capture/screenshot.png");
    EXPECT_EQ(captured, saved);
    EXPECT_FALSE(d->captureScreen("../escape.png", &saved));
    d->setRenderer(nullptr);
    // The fixture resets the director but not FileUtils, so the changed path is undone here.
    FileUtils::getInstance()->reset();
}

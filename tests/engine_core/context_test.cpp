// The engine context: what dropping one takes down and in which order, what a
// second one starts from, and which one is current.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/action_pool.h"
#include "engine/core/engine.h"
#include "engine/platform/headless/headless_renderer.h"
#include "engine/services/audio.h"
#include "engine/services/clock.h"
#include "engine/services/context.h"
#include "engine/services/http_client.h"
#include "engine/services/log.h"
#include "engine/services/message_box.h"
#include "engine/services/settings_store.h"
#include "tests/engine_services/loopback_server.h"
#include "tests/engine_services/temp_dir.h"

using namespace eng;

namespace {

// What happened to a node, kept outside it.
struct Fate {
    bool exited = false;
    bool destroyed = false;
    bool savesOnExit = false;  // sets "exit" in the store as it exits
};

class WatchedNode : public Node {
public:
    static RefPtr<WatchedNode> create(Fate* fate) { return RefPtr<WatchedNode>(new WatchedNode(fate)); }
    explicit WatchedNode(Fate* fate) : fate_(fate) {}
    ~WatchedNode() override { fate_->destroyed = true; }
    void onExit() override {
        fate_->exited = true;
        if (fate_->savesOnExit) SettingsStore::instance().setString("exit", "saved");
        Node::onExit();
    }

private:
    Fate* fate_;
};

std::vector<std::string>* Capture(std::vector<std::string>* lines) {
    setLogSink([lines](const std::string& line) { lines->push_back(line); });
    return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

// A scene that is running its actions and timers, a request the server never
// answers, a reply still waiting for its frame, a value not yet flushed: the
// context goes down with all of them, in order, and ASan sees nothing.
TEST(ContextTest, DroppingOneMidGameTakesTheSceneTheWorkerAndTheStoreDownInOrder) {
    zdtest::TempDir dir;
    zdtest::LoopbackServer silent(std::nullopt);
    Fate sceneFate, childFate, heldByReply;
    childFate.savesOnExit = true;
    bool replied = false;
    std::vector<std::string> lines;
    RefPtr<Action> keptAction;  // outlives the context that made it
    {
        Context engine;
        Capture(&lines);
        Director* director = Director::getInstance();
        director->setRenderer(std::make_unique<HeadlessRenderer>());
        auto scene = Scene::create();
        auto child = WatchedNode::create(&childFate);
        child->runAction(RepeatForever::create(RotateBy::create(1.0f, 90.0f)));
        child->schedule([](float) {}, 0.1f, "tick");
        scene->addChild(child);
        scene->addChild(WatchedNode::create(&sceneFate));
        director->runWithScene(scene);
        director->step(1.0 / 60.0);
        keptAction = MoveBy::create(1.0f, Vec2(1, 0));

        ASSERT_TRUE(SettingsStore::instance().open(dir.path("settings.db")));
        SettingsStore::instance().setString("k", "buffered");

        HttpClient& http = HttpClient::instance();
        http.post(silent.url("never"), "a=1", "never", [&](const HttpResponse&) { replied = true; });
        // Refused at once, so its reply waits for a frame that never comes; it holds a node.
        RefPtr<Node> held = WatchedNode::create(&heldByReply);
        http.post("ftp://x", "", "held", [held, &replied](const HttpResponse&) { replied = true; });
        ASSERT_FALSE(http.waitIdle(0.3)) << "the silent server's request is still running";
    }
    EXPECT_TRUE(childFate.exited);
    EXPECT_TRUE(childFate.destroyed);
    EXPECT_TRUE(sceneFate.destroyed);
    EXPECT_TRUE(heldByReply.destroyed) << "the undelivered reply let go of what it held";
    EXPECT_FALSE(replied) << "a dropped context delivers no replies";
    keptAction = nullptr;  // its pool went with the context; its memory goes now

    Context next;
    ASSERT_TRUE(SettingsStore::instance().open(dir.path("settings.db")));
    EXPECT_EQ(SettingsStore::instance().getString("k"), "buffered") << "closing the store committed it";
    EXPECT_EQ(SettingsStore::instance().getString("exit"), "saved") << "the scene went before the store closed";
}

// Everything the first context was told, the second has never heard of.
TEST(ContextTest, ASecondContextSharesNothingWithTheFirst) {
    zdtest::TempDir dir;
    std::vector<std::string> firstLines;
    size_t firstChunks = 0;
    {
        Context first;
        Capture(&firstLines);
        Clock::set(1700000000);
        messageBox("text", "title");
        Director* d = Director::getInstance();
        d->setDesignResolutionSize(394, 700, ResolutionPolicy::EXACT_FIT);
        d->setContentScaleFactor(2.0f);
        d->setSearchPaths({"hd"});
        d->runWithScene(Scene::create());
        d->step(1.0 / 60.0);
        ASSERT_TRUE(FileUtils::getInstance()->setWritablePath(dir.path("data")));
        Application::setCurrentLanguageCode("ko");
        Audio::instance().setBackend(std::make_unique<SilentAudioBackend>());
        PictureRegistry::getInstance().loadManifestText(R"({"pictures": {"a.png": {"size": [1, 1]}}})");
        ASSERT_TRUE(SettingsStore::instance().open(dir.path("settings.db")));
        ParticleSystem::create("nowhere.plist");
        {
            QuietMisuses quiet;
            d->runWithScene(nullptr);
        }
        auto action = MoveBy::create(1.0f, Vec2(1, 0));
        firstChunks = ActionPool::instance().chunks();
    }
    ASSERT_GT(firstChunks, 0u);

    Context second;
    std::vector<std::string> lines;
    Capture(&lines);
    Director* d = Director::getInstance();
    EXPECT_FALSE(Clock::isFixed());
    EXPECT_TRUE(shownMessageBoxes().empty());
    EXPECT_EQ(d->getRunningScene(), nullptr);
    EXPECT_EQ(d->getFrameCount(), 0u);
    EXPECT_EQ(d->getWinSize(), Size(394, 700)) << "the frame size: no design size was set here";
    EXPECT_FLOAT_EQ(d->getContentScaleFactor(), 1.0f);
    EXPECT_TRUE(FileUtils::getInstance()->getSearchPaths().empty());
    EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), "./");
    EXPECT_EQ(Application::getCurrentLanguageCode(), "en");
    EXPECT_NE(Audio::instance().recording(), nullptr) << "the recording backend again";
    EXPECT_FALSE(PictureRegistry::getInstance().isLoaded());
    EXPECT_FALSE(SettingsStore::instance().isOpen());
    EXPECT_EQ(second.misuses().count(), 0u);
    EXPECT_EQ(ActionPool::instance().chunks(), 0u);
    EXPECT_EQ(ActionPool::instance().live(), 0u);

    log("only here");
    ParticleSystem::create("nowhere.plist");
    EXPECT_FALSE(Has(firstLines, "only here"));
    EXPECT_TRUE(Has(lines, "nowhere.plist not found")) << "said once per context, so once more here";
}

TEST(ContextTest, TheNewestLiveContextIsCurrentAndDroppingOneBringsBackTheOneBelow) {
    Context& before = Context::current();
    auto outer = std::make_unique<Context>();
    EXPECT_EQ(&Context::current(), outer.get());
    Director* outerDirector = Director::getInstance();
    {
        Context inner;
        EXPECT_TRUE(inner.isCurrent());
        EXPECT_NE(Director::getInstance(), outerDirector);
    }
    EXPECT_EQ(Director::getInstance(), outerDirector);

    // Dropped out of order: the newer one stays current, and the one below it
    // becomes what comes back after it.
    auto inner = std::make_unique<Context>();
    outer.reset();
    EXPECT_TRUE(inner->isCurrent());
    inner.reset();
    EXPECT_EQ(&Context::current(), &before) << "with none live, the default one, which stays";
}

// The HTTP worker logs from its own thread: to the context that owns it, even
// while a newer one is current.
TEST(ContextTest, AThreadBoundToAContextLogsToItWhileAnotherIsCurrent) {
    std::vector<std::string> ownerLines, currentLines;
    Context owner;
    Capture(&ownerLines);
    Context newer;
    Capture(&currentLines);
    std::thread worker([&owner] {
        Context::ThreadBinding bind(&owner);
        log("from the worker");
    });
    worker.join();
    log("from the game");
    EXPECT_EQ(ownerLines, std::vector<std::string>{"from the worker"});
    EXPECT_EQ(currentLines, std::vector<std::string>{"from the game"});
}

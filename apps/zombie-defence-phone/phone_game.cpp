/*
 * Runs the single game of the process on the thread that started it. start() opens the store,
 * installs the host, notes the calling thread as owner and launches. Input and host answers then
 * go through onGameThread(), which runs them directly on the owner's thread and queues them from
 * others; step() empties that queue before the frame. queueMutex_ guards the queue and is never
 * held while queued work or a frame runs.
 */
#include "apps/zombie-defence-phone/phone_game.h"

#include <filesystem>
#include <system_error>

#include "engine/core/director.h"
#include "engine/core/file_utils.h"
#include "engine/platform/headless/headless_renderer.h"
#include "engine/services/clock.h"
#include "engine/services/settings_store.h"
#include "game/app/application.h"
#include "game/common/kestu_common.h"
#include "game/online/ad_manager.h"
#include "game/ui/game_helper.h"
#include "host/host_activity.h"

PhoneGame& PhoneGame::instance() {
    // Never destroyed: the host it owns must not outlive the VM at exit.
    static PhoneGame* game = new PhoneGame;
    return *game;
}

void PhoneGame::fixClock(int64_t epochSeconds) { eng::Clock::set(epochSeconds); }

void PhoneGame::seedRandom(uint32_t seed) { KestuCommon::getInstance()->SetRandomSeed(seed); }

bool PhoneGame::start(std::unique_ptr<host::HostActivity> activity, const Setup& setup, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = why;
        return false;
    };
    // The steps that can refuse come before the host is installed and started_ is set, so a
    // refused start can be tried again.
    if (started_) return fail("the game is already running");
    if (setup.dataDir.empty()) return fail("no data folder was given");
    std::error_code ec;
    std::filesystem::create_directories(setup.dataDir, ec);
    // The return value of create_directories is no help here, as it is false for a folder that
    // already exists; the error code and the second look decide.
    if (ec || !std::filesystem::is_directory(setup.dataDir))
        return fail("cannot create the data folder " + setup.dataDir + (ec ? ": " + ec.message() : ""));
    if (!eng::SettingsStore::instance().open(setup.dataDir + "/settings.db"))
        return fail("cannot open the store in " + setup.dataDir);

    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setAssetRoot(setup.assetDir);
    files->setWritablePath(setup.dataDir);
    host_ = std::move(activity);
    // The installed pointer does not own the host; host_ does and must keep it.
    host::install(host_.get());
    eng::Application::setCurrentLanguageCode(setup.language.empty() ? "en" : setup.language);

    eng::Director* director = eng::Director::getInstance();
    // A renderer set earlier is kept; otherwise the headless one fills in.
    if (director->getRenderer() == nullptr) director->setRenderer(std::make_unique<eng::HeadlessRenderer>());
    if (setup.screenWidth > 0 && setup.screenHeight > 0)
        director->setFrameSize(static_cast<float>(setup.screenWidth), static_cast<float>(setup.screenHeight));

    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Set together and before the launch, so a call from another thread during the launch is
        // queued and one from this thread runs directly.
        owner_ = std::this_thread::get_id();
        started_ = true;
    }
    game_.start(std::make_unique<Application>());
    return true;
}

bool PhoneGame::step(double seconds) {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (!started_ || std::this_thread::get_id() != owner_) return false;
    }
    // Ahead of the frame, so that waiting touches already count in it.
    runQueued();
    game_.step(seconds);
    return true;
}

void PhoneGame::onGameThread(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (!started_) return;
        if (std::this_thread::get_id() != owner_) {
            queue_.push_back(std::move(work));
            return;
        }
    }
    // Outside the lock, because work may come back to onGameThread() and the mutex is not
    // recursive. A direct call does not wait for work already queued.
    work();
}

void PhoneGame::runQueued() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Takes the whole queue in one go and keeps its order. What other threads add while the
        // items run waits for the next step.
        work.swap(queue_);
    }
    for (auto& item : work) item();
}

void PhoneGame::background() {
    onGameThread([this] { game_.enterBackground(); });
}

void PhoneGame::foreground() {
    onGameThread([this] { game_.enterForeground(); });
}

void PhoneGame::backKey() {
    onGameThread([this] { game_.backKey(); });
}

void PhoneGame::touchBegan(float x, float y) {
    // The coordinates are captured by value, since the work may run after this call has returned.
    onGameThread([this, x, y] { game_.touchBegan(x, y); });
}

void PhoneGame::touchMoved(float x, float y) {
    onGameThread([this, x, y] { game_.touchMoved(x, y); });
}

void PhoneGame::touchEnded(float x, float y) {
    onGameThread([this, x, y] { game_.touchEnded(x, y); });
}

void PhoneGame::touchCancelled() {
    onGameThread([this] { game_.touchCancelled(); });
}

void PhoneGame::signInDone() {
    // The singleton is looked up inside the work, so that too happens on the game's thread.
    onGameThread([] { GameHelper::getInstance()->CheckGoogleLoginDoingStatus(); });
}

void PhoneGame::videoFinished() {
    onGameThread([] { AdManager::getInstance()->CheckVideoReward(); });
}

void PhoneGame::cloudDataLoaded() {
    onGameThread([] { GameHelper::getInstance()->CheckLoadDataForCloud(); });
}

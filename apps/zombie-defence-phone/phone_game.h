#pragma once
// The game as a phone app's managed side runs it: start-up, frame steps,
// background and foreground, the back key, touches in design points (394 x 700,
// origin bottom left) and the host's answers that arrive later. The touch and
// lifecycle rules are RunningGame's; what is the phone's own is the thread.
//
// The thread that starts the game owns it and must make every step. A call from
// any other thread is not run there: it waits, in order, for the owner's next
// step. The object lives until the process ends, like the game's singletons.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "apps/running-game/running_game.h"
#include "engine/services/context.h"

namespace host { class HostActivity; }

class PhoneGame {
public:
    struct Setup {
        std::string dataDir;   // the app's private folder: the store lives there
        std::string assetDir;  // the game's pictures, sounds and texts
        std::string language;  // the platform's language code; "" = "en"
        // The screen in pixels, which picks the fit policy at launch; 0 keeps
        // the engine's default (394 x 700).
        int screenWidth = 0;
        int screenHeight = 0;
    };

    static PhoneGame& instance();

    // Optional, before start: a fixed wall clock that then moves with the steps
    // (tests, replays; the phone keeps its own clock), and a seed for the game's
    // random draws.
    void fixClock(int64_t epochSeconds);
    void seedRandom(uint32_t seed);

    // Installs the host, opens the store in the data folder and runs the launch
    // sequence. False with a reason when the game already runs or the store
    // cannot be opened (the host is then not installed).
    bool start(std::unique_ptr<host::HostActivity> activity, const Setup& setup, std::string* error);

    // One frame of the given length (RunningGame::step): first the calls that
    // came from other threads. False (and nothing done) when the game is not
    // running or this is not its thread.
    bool step(double seconds);

    void background();
    void foreground();
    void backKey();
    void touchBegan(float x, float y);
    void touchMoved(float x, float y);
    void touchEnded(float x, float y);
    // The platform took the touch away (a system gesture, a dialog).
    void touchCancelled();
    // The host finished something the game waits for: the game checks at once
    // instead of at its next once-a-second poll.
    void signInDone();
    void videoFinished();
    void cloudDataLoaded();

private:
    PhoneGame() = default;
    // Runs work now on the owner's thread, else queues it for the next step.
    void onGameThread(std::function<void()> work);
    void runQueued();

    eng::Context engine_;  // the engine's state, current from the first call on
    std::unique_ptr<host::HostActivity> host_;
    RunningGame game_;
    std::thread::id owner_;
    bool started_ = false;

    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
};

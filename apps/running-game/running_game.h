#pragma once
// A launched game as every program drives it: which touches reach the scene,
// going to the background and coming back, the back key and the frame step.
// The desktop session and the phone's program each hold one and add only what
// is theirs around it (notices and messages, calls from other threads).
//
// One finger, in design points (394 x 700, origin bottom left). Before start()
// every call does nothing.
#include <memory>

namespace eng { class Application; }

class RunningGame {
public:
    // A frame longer than this (the app stalled) is stepped as this long.
    static constexpr double kMaxStepSeconds = 0.25;

    RunningGame();
    ~RunningGame();
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;

    // Keeps the application and runs its launch sequence.
    void start(std::unique_ptr<eng::Application> app);
    bool started() const { return app_ != nullptr; }

    // One frame: the director steps (drawn unless draw is false), the installed
    // host updates and the wall clock moves along. A time that is not a number
    // or below zero steps nothing; a longer one than kMaxStepSeconds is cut.
    void step(double seconds, bool draw = true);

    // Touches reach the scene only in the foreground, and a move or an end only
    // while a touch that began there is down.
    void touchBegan(float x, float y);
    void touchMoved(float x, float y);
    void touchEnded(float x, float y);
    // The platform took the touch away (a system gesture, a dialog).
    void touchCancelled();
    void backKey();

    // The application hears each once per trip away: true when it did, false
    // for a second background or a foreground with no background before it.
    bool enterBackground();
    bool enterForeground();
    bool inBackground() const { return background_; }

private:
    std::unique_ptr<eng::Application> app_;
    bool background_ = false;
    bool touching_ = false;
};

#pragma once
// The desktop player: the game in an SDL window (mouse = touch, Escape or
// Backspace = back key, the wheel and Page Up/Down, Home/End and the arrow keys
// scroll the open list, F11 = full screen, closing = going to the background and
// quitting), and off-screen screenshots that need no display. The window's size
// and place (and full screen) are kept in the data folder between runs.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "apps/zombie-defence/autoplay.h"
#include "apps/zombie-defence/game_session.h"
#include "apps/zombie-defence/script.h"
#include "apps/zombie-defence/window_place.h"
#include "engine/core/types.h"

struct SDL_Window;
union SDL_Event;
namespace eng::sdl { class SdlRenderer; }

// RunWindow's answer when there is no display: main runs headless instead.
constexpr int kRunWindowNoDisplay = 3;

// Opens the window and plays until it is closed, following options.scriptPath
// if given (its screenshots are of the window's frame). 0 when the game ended
// normally, 1 when it could not start, a screenshot was not written or the last
// save failed, 2 for a bad script, kRunWindowNoDisplay without a display (each
// said on stderr).
int RunWindow(const Options& options);

// Runs options.seconds of game time off-screen, following options.scriptPath if
// given, and writes options.screenshotPath (PNG). 0 on success, 1 when a picture
// could not be written or the last save failed, 2 for a bad script (said on stderr).
int RunScreenshot(const Options& options);

// The pixel size RunScreenshot draws at: the design area at one pixel per point.
constexpr int kScreenshotWidth = 394;
constexpr int kScreenshotHeight = 700;

// One open game window. RunWindow drives it in real time; tests drive it frame by
// frame with events they push themselves.
class PlayerWindow {
public:
    explicit PlayerWindow(const Options& options);
    ~PlayerWindow();
    PlayerWindow(const PlayerWindow&) = delete;
    PlayerWindow& operator=(const PlayerWindow&) = delete;

    // Opens the window where the last run left it (or full screen, or at the
    // default size), installs the renderer and the sound, starts the game.
    // 0, or RunWindow's exit code with the reason in *error.
    int Open(std::string* error);
    // Timed input, run by game time before each frame.
    void SetScript(Script script) { script_ = std::move(script); }
    // Called after every game frame the window steps (the balance report).
    void SetAfterFrame(std::function<void(const GameSession&)> afterFrame) { afterFrame_ = std::move(afterFrame); }
    // False once a screenshot of the script could not be written.
    bool ScreenshotsOk() const { return screenshotsOk_; }

    // Handles every pending event, runs the game for `seconds` of real time (times
    // the speed option, in whole 1/60 s frames) and shows the frame. False once
    // the window was closed or the game asked to quit; the game is shut down then.
    bool RunFor(double seconds);

    // Leaving and coming back (a minimized window, a hidden page): the game goes
    // to the background, which saves, and stands still until it is back.
    void GoToBackground();
    void ComeToForeground();
    bool InBackground() const { return minimized_; }
    // The back key: closes a showing video, else goes to the game.
    void BackKey();

    // Window coordinates (points, y down) to design points through the fit policy.
    eng::Vec2 WindowToDesign(int x, int y) const;
    // Design points to window coordinates (the inverse, for tests and tools).
    void DesignToWindow(const eng::Vec2& design, int* x, int* y) const;

    GameSession& Session() { return *session_; }
    SDL_Window* Window() const { return window_; }
    eng::sdl::SdlRenderer* Renderer() const { return renderer_; }
    bool Closed() const { return closed_; }

private:
    void HandleEvent(const SDL_Event& event);
    void Scroll(const SDL_Event& event);
    void SyncFrameSize();
    void KeepAspect(int width, int height);
    void ToggleFullscreen();
    // The window moved, changed size or went in or out of full screen.
    void NotePlace();
    void SavePlace();
    void Close();
    // The run was given --seconds, and that much game time has been played.
    bool RanItsSeconds() const;

    Options options_;
    Script script_;
    bool screenshotsOk_ = true;
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<AutoPlayer> autoplay_;  // --autoplay
    SDL_Window* window_ = nullptr;
    eng::sdl::SdlRenderer* renderer_ = nullptr;  // owned by the director
    bool videoInit_ = false;
    bool started_ = false;
    bool closed_ = false;
    bool touching_ = false;
    bool minimized_ = false;
    double pending_ = 0.0;  // game time not yet stepped
    std::function<void(const GameSession&)> afterFrame_;
    int lastWidth_ = 0;     // the window size KeepAspect last settled on
    int lastHeight_ = 0;
    std::string placePath_;  // empty: the place is not kept (the page, a failed start)
    WindowPlace windowed_;   // the place out of full screen, to keep while full screen
    std::optional<WindowPlace> savedPlace_;  // what the file holds
    bool placeMoved_ = false;
    double placeStillFor_ = 0.0;  // real time since the window last moved
};

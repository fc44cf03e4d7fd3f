/*
 * Plays the game in an SDL window, or off screen for a single picture. RunWindow opens a
 * PlayerWindow and hands RunFor the real time passed until it returns false. RunFor feeds events
 * to the session and cuts the time into fixed frames, each running the due script steps, then the
 * autoplayer, then the game. RunScreenshot drives a session in the same order with no real clock.
 * The Director owns the renderer while this code keeps a raw pointer, so the order of teardown
 * matters.
 */
#include "apps/zombie-defence/window.h"

#include "apps/zombie-defence/play_report.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/file_utils.h"
#include "engine/platform/sdl/sdl_audio.h"
#include "engine/platform/sdl/sdl_input.h"
#include "engine/platform/sdl/sdl_renderer.h"
#include "engine/services/audio.h"
#include "engine/services/log.h"
#include "host/desktop_host.h"

namespace {

constexpr float kDesignWidth = 394.0f;
constexpr float kDesignHeight = 700.0f;
// Real time that may pile up behind a stalled window before it is dropped.
constexpr double kMaxCatchUpSeconds = 0.25;
// The window's size against the design area's.
constexpr float kMinScale = 0.5f;
constexpr float kMaxScale = 3.0f;
// A window dragged or resized is written down once it has been still this long
// (real time), so a crash keeps it too without a write per step of the drag.
constexpr double kPlaceSettleSeconds = 0.5;

#ifndef __EMSCRIPTEN__
// A variable that is set but empty counts as not set.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && v[0] != '\0';
}
#endif

// The window's starting size: the design area as large as fits the screen.
void InitialWindowSize(int* w, int* h) {
    SDL_Rect usable{0, 0, 0, 0};
    float scale = 1.0f;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // The tighter side decides, with a tenth left free. A usable area of 1920x1040 allows 4.39
        // by width and 1.34 by height, so the window becomes 527x936.
        scale = std::min(usable.w * 0.9f / kDesignWidth, usable.h * 0.9f / kDesignHeight);
    }
    scale = std::clamp(scale, kMinScale, kMaxScale);
    *w = static_cast<int>(std::lround(kDesignWidth * scale));
    *h = static_cast<int>(std::lround(kDesignHeight * scale));
}

#ifndef __EMSCRIPTEN__
constexpr const char* kIcon = "icons/hicolor/128x128/zombie-defence.png";

// Displays that give no usable area are left out. If SDL cannot count the displays, n is negative
// and the list comes back empty.
std::vector<ScreenArea> UsableAreas() {
    std::vector<ScreenArea> areas;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect r{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) areas.push_back({r.x, r.y, r.w, r.h});
    }
    return areas;
}

// A missing icon is logged and the game goes on. SDL takes its own copy of the picture, so the
// surface is freed here.
void SetIcon(SDL_Window* window) {
    const std::string path = eng::FileUtils::getInstance()->fullPathForFilename(kIcon);
    SDL_Surface* icon = path.empty() ? nullptr : IMG_Load(path.c_str());
    if (icon == nullptr) {
        eng::log("window: no icon (%s: %s)", kIcon, path.empty() ? "not among the assets" : IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}
#endif

// Loads the script of the options (none is fine); false with the reason said.
bool LoadScriptOrSay(const Options& options, Script* script) {
    std::string error;
    if (LoadScript(options, script, &error)) return true;
    std::fprintf(stderr, "zombie-defence: %s\n", error.c_str());
    return false;
}

// Draws the running scene as it is at this moment and saves it.
bool ShootNow(eng::sdl::SdlRenderer* r, const std::string& path) {
    // Frames of a catch-up can be stepped without being drawn, so the scene is drawn anew instead
    // of capturing whatever was drawn last.
    r->draw(eng::Director::getInstance()->getRunningScene());
    if (!r->capture(path)) {
        std::fprintf(stderr, "zombie-defence: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("screenshot: %s\n", path.c_str());
    std::fflush(stdout);
    return true;
}

void PrintEndOfRun(const GameSession& session) {
    for (const std::string& line : session.EndOfRunLines()) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The window's title: the game's name in the player's language.
std::string GameName(host::DesktopHost* host) {
    const std::string fallback = "Summoner's Last Stand";
    if (host == nullptr) return fallback;
    return host->getStringFromKey("app_name", fallback).value_or(fallback);
}

void DrawVideoOverlay(eng::sdl::SdlRenderer& r, host::DesktopHost* host) {
    if (host == nullptr || !host->videoShowing()) return;
    eng::Size design = eng::Director::getInstance()->getWinSize();
    // Design y points up, so the text at cy + 18 stands above the one at cy - 24.
    r.fillRect(eng::Rect(0, 0, design.width, design.height), eng::Color4B(10, 10, 20, 235));
    float cx = design.width / 2, cy = design.height / 2;
    r.fillRect(eng::Rect(cx - 150, cy - 60, 300, 120), eng::Color4B(245, 158, 11, 255));
    r.drawText("Rewarded video", eng::Vec2(cx, cy + 18), 26, eng::Color4B(20, 20, 20, 255));
    r.drawText("simulated ad - Esc closes it", eng::Vec2(cx, cy - 24), 13, eng::Color4B(40, 40, 40, 255));
}

}  // namespace

PlayerWindow::PlayerWindow(const Options& options) : options_(options) {}

// Undoes Open from any point it reached, which is why each part is tested first. Close saves while
// the session and window still exist; the session goes next, then the renderer, and the window it
// draws to after that. A renderer that someone else has since given the Director is left alone.
PlayerWindow::~PlayerWindow() {
    Close();
    session_.reset();
    eng::Director* director = eng::Director::getInstance();
    if (renderer_ != nullptr && director->getRenderer() == renderer_) director->setRenderer(nullptr);
    renderer_ = nullptr;
    if (started_) eng::Audio::instance().setBackend(nullptr);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last user of SDL ends it, which also lets go of its desktop-bus link.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// Returns 0, kRunWindowNoDisplay when there is no display or window to be had, or 1 for other
// failures. What was made before a failure stays for the destructor to take down.
int PlayerWindow::Open(std::string* error) {
    auto fail = [&](int code, const std::string& why) {
        if (error != nullptr) *error = why;
        return code;
    };
    // An explicit SDL_VIDEODRIVER is the caller's choice; otherwise a display is
    // needed (a page always has its canvas).
#ifndef __EMSCRIPTEN__
    if (!EnvSet("SDL_VIDEODRIVER") && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) {
        return fail(kRunWindowNoDisplay, "no display (DISPLAY and WAYLAND_DISPLAY are unset)");
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return fail(kRunWindowNoDisplay, std::string("no display (") + SDL_GetError() + ")");
    }
    videoInit_ = true;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = 0, h = 0;
    InitialWindowSize(&w, &h);
    bool fullscreen = options_.fullscreen;
    // The page's canvas is sized by the page.
#ifndef __EMSCRIPTEN__
    const std::string placePath = (options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir) + "/" + kWindowPlaceFile;
    savedPlace_ = LoadWindowPlace(placePath);
    if (savedPlace_) {
        // Either source can ask for full screen, so a kept full-screen state holds even without
        // the option, and even when the kept place fits no display.
        fullscreen = fullscreen || savedPlace_->fullscreen;
        const int minWidth = static_cast<int>(std::lround(kDesignWidth * kMinScale));
        if (auto fitted = FitWindowPlace(*savedPlace_, UsableAreas(), kDesignHeight / kDesignWidth, minWidth)) {
            x = fitted->x, y = fitted->y, w = fitted->width, h = fitted->height;
        } else {
            eng::log("window: the place kept in %s is on no display now; the window opens at its default place",
                     placePath.c_str());
        }
    }
#endif
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("", x, y, w, h, flags);
    if (window_ == nullptr) return fail(kRunWindowNoDisplay, std::string("no window (") + SDL_GetError() + ")");
    // The windowed size, also when it opens full screen.
    lastWidth_ = w;
    lastHeight_ = h;
    // x and y may still be SDL's centring marker here and not real coordinates; the branches below
    // replace it before the place can be saved.
    windowed_ = WindowPlace{x, y, w, h, false};
    if (!fullscreen) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
    } else if (x == SDL_WINDOWPOS_CENTERED) {
        // A full-screen window has no windowed position to ask for, so the centred one is worked
        // out. A width of 527 in a usable area 1920 wide from x = 0 gives x = 696.
        SDL_Rect usable{0, 0, 0, 0};
        SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &usable);
        windowed_.x = usable.x + (usable.w - w) / 2;
        windowed_.y = usable.y + (usable.h - h) / 2;
    }
    auto renderer = eng::sdl::SdlRenderer::createForWindow(window_);
    if (!renderer) return fail(1, "no renderer for the window");
    // The raw pointer is taken before ownership moves to the Director; afterwards the local
    // unique_ptr is empty.
    renderer_ = renderer.get();
    eng::Director* director = eng::Director::getInstance();
    director->setRenderer(std::move(renderer));
    // The game measures the screen before it sets its design resolution.
    SyncFrameSize();

    eng::Audio::instance().setBackend(std::make_unique<eng::sdl::SdlAudioBackend>());
    session_ = std::make_unique<GameSession>(options_);
    AutoplayPolicy policy;
    // Without a policy that parses, autoplay_ stays null and RunFor leaves the play to the mouse
    // and the script.
    if (ParseAutoplayPolicy(options_.autoplay, &policy)) autoplay_ = std::make_unique<AutoPlayer>(policy);
    started_ = true;
    std::string why;
    if (!session_->start(&why)) return fail(1, why);
    host::DesktopHost* host = session_->desktopHost();
    SDL_SetWindowTitle(window_, GameName(host).c_str());
#ifndef __EMSCRIPTEN__
    SetIcon(window_);
    // Set only once the session has started. Until then SavePlace returns at once, so a failed
    // start does not overwrite the kept place.
    placePath_ = placePath;
#endif
    // The overlay holds the raw host pointer got from the session, so it must not be drawn once
    // that host is gone.
    renderer_->setOverlay([host](eng::sdl::SdlRenderer& r) { DrawVideoOverlay(r, host); });
    renderer_->present();
    return 0;
}

// Returns false once the run is over, whether by the player, the game or the time limit; the
// caller must then stop its loop. `seconds` is real time since the last call.
bool PlayerWindow::RunFor(double seconds) {
    if (closed_ || !session_) return false;
    SDL_Event event;
    while (!closed_ && SDL_PollEvent(&event)) HandleEvent(event);
    if (!closed_ && session_->quitRequested()) Close();
    if (closed_) return false;
    const Script::Shooter shoot = [this](const ScriptStep& step) { return ShootNow(renderer_, step.file); };
    // Time spent minimized is not added to pending_, so the game does not race to catch up when
    // the window returns.
    if (!minimized_) {
        const double speed = std::max(0.0, options_.speed);
        // At speed 1 a stall of 2 s leaves 0.25 s, which is 15 frames. At speed 4 the limit grows
        // to 1 s, or 60 frames, so that fast play is not cut short by it.
        pending_ = std::min(pending_ + seconds * speed, kMaxCatchUpSeconds * std::max(1.0, speed));
        // A hair of tolerance so 1/60 s of real time is exactly one frame.
        while (pending_ >= GameSession::kFrameSeconds - 1e-9 && !RanItsSeconds()) {
            // Script steps come before the autoplayer and the frame, so the frame that starts at a
            // step's time already sees its input.
            if (!script_.RunDue(session_->gameTime(), session_.get(), shoot)) screenshotsOk_ = false;
            // The autoplayer keeps its hands off while the mouse is down.
            if (autoplay_ && !touching_) autoplay_->BeforeFrame(session_.get());
            pending_ -= GameSession::kFrameSeconds;
            // Only the frame that is shown is drawn: drawing every frame of a
            // catch-up made a slow screen slower still.
            session_->stepFrame(pending_ < GameSession::kFrameSeconds - 1e-9);
            if (afterFrame_) afterFrame_(*session_);
        }
        // The tolerance in the loop can leave a tiny negative rest, which is dropped.
        pending_ = std::max(0.0, pending_);
    }
    if (RanItsSeconds()) {
        // The script's lines at the last moment run, as a headless run's do.
        if (!script_.RunDue(session_->gameTime(), session_.get(), shoot)) screenshotsOk_ = false;
        Close();
        return false;
    }
    // The still time adds up in real seconds, whatever the game speed, and NotePlace sets it back
    // to zero on each move, so a long drag ends in one write.
    if (placeMoved_ && (placeStillFor_ += seconds) >= kPlaceSettleSeconds) SavePlace();
    renderer_->present();
    return true;
}

void PlayerWindow::HandleEvent(const SDL_Event& event) {
    host::DesktopHost* host = session_->desktopHost();
    const bool video = host != nullptr && host->videoShowing();
    switch (event.type) {
        case SDL_QUIT:
            Close();
            break;
        case SDL_WINDOWEVENT:
            // Events of another window are passed over.
            if (event.window.windowID != SDL_GetWindowID(window_)) break;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: Close(); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // The shape is corrected first, then the frame size is read from the window,
                    // then the place is noted. A size set by KeepAspect brings another event of
                    // this kind, which goes through the same steps.
                    KeepAspect(event.window.data1, event.window.data2);
                    SyncFrameSize();
                    NotePlace();
                    break;
                case SDL_WINDOWEVENT_MOVED: NotePlace(); break;
                case SDL_WINDOWEVENT_MINIMIZED: GoToBackground(); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED: ComeToForeground(); break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // The video covers the screen on the phone: the game gets no touches.
            if (event.button.button != SDL_BUTTON_LEFT || video || touching_) break;
            // touching_ pairs each press with one release. Moves without a press are dropped, and
            // a second press while one is held is ignored.
            touching_ = true;
            {
                eng::Vec2 p = WindowToDesign(event.button.x, event.button.y);
                session_->touchBegan(p.x, p.y);
            }
            break;
        case SDL_MOUSEMOTION:
            if (!touching_) break;
            {
                eng::Vec2 p = WindowToDesign(event.motion.x, event.motion.y);
                session_->touchMoved(p.x, p.y);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            // A video does not hold back the release: a touch begun before the video opened must
            // still end, or the game would think the finger is down.
            if (event.button.button != SDL_BUTTON_LEFT || !touching_) break;
            touching_ = false;
            {
                eng::Vec2 p = WindowToDesign(event.button.x, event.button.y);
                session_->touchEnded(p.x, p.y);
            }
            break;
        case SDL_KEYDOWN:
#ifndef __EMSCRIPTEN__
            // The page leaves F11 to the browser.
            if (event.key.keysym.sym == SDLK_F11) {
                // Holding the key sends repeats, which would flip the window back and forth.
                if (event.key.repeat == 0) ToggleFullscreen();
                break;
            }
#endif
            if (!video) Scroll(event);
            break;
        case SDL_MOUSEWHEEL:
            if (!video) Scroll(event);
            break;
        case SDL_KEYUP:
            if (event.key.repeat != 0) break;
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_BACKSPACE ||
                event.key.keysym.sym == SDLK_AC_BACK) {
                // Sent on during a video too, since BackKey is what closes it.
                BackKey();
            }
            break;
        default:
            break;
    }
}

void PlayerWindow::Scroll(const SDL_Event& event) {
    eng::ScrollInput input;
    // TranslateScroll says whether the event is a scroll at all, so every key press can be passed
    // in.
    if (session_->inBackground() || !eng::sdl::TranslateScroll(event, &input)) return;
    if (event.type == SDL_MOUSEWHEEL) {
        int x = 0, y = 0;
#if SDL_VERSION_ATLEAST(2, 26, 0)
        x = event.wheel.mouseX;
        y = event.wheel.mouseY;
#else
        // Before SDL 2.26 a wheel event carries no mouse position, so the present one is asked
        // for.
        SDL_GetMouseState(&x, &y);
#endif
        // Only the wheel has a place on the screen; a scroll from the keyboard goes out without
        // one.
        input.hasLocation = true;
        input.location = WindowToDesign(x, y);
    }
    eng::Director::getInstance()->getEventDispatcher()->dispatchScroll(input);
}

// The flag lets one call through for each change, so repeated window events do not send the
// session to the background twice. ComeToForeground mirrors it, and maximizing a window that was
// not minimized does nothing there.
void PlayerWindow::GoToBackground() {
    if (minimized_ || !session_) return;
    minimized_ = true;
    session_->enterBackground();
}

void PlayerWindow::ComeToForeground() {
    if (!minimized_ || !session_) return;
    minimized_ = false;
    session_->enterForeground();
}

void PlayerWindow::BackKey() {
    if (closed_ || !session_) return;
    host::DesktopHost* host = session_->desktopHost();
    // Back on a video closes it early, as on the phone: nothing is earned.
    if (host != nullptr && host->videoShowing()) {
        host->closeVideo();
    } else {
        session_->backKey();
    }
}

void PlayerWindow::SyncFrameSize() {
    if (renderer_ == nullptr) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(window_), &w, &h);
    // A window with no area keeps the last frame size, which also avoids dividing by zero below.
    if (w <= 0 || h <= 0) return;
    // Full screen or maximized, the window has the screen's shape: the frame keeps
    // the design's (the game picked its fit for it at launch) and the renderer
    // centres it between bars. A window at the design's shape, give or take a
    // pixel, is all frame.
    const double ratio = static_cast<double>(h) / w, design = kDesignHeight / kDesignWidth;
    // The side that is too long is cut to the design's shape of about 1.777. An output of
    // 1920x1080 has the ratio 0.5625, so the height stays and the width becomes 608.
    if (ratio > design * 1.01) {
        h = static_cast<int>(std::lround(w * design));
    } else if (ratio < design / 1.01) {
        w = static_cast<int>(std::lround(h / design));
    }
    // Renderer and Director must be given the same size, because WindowToDesign scales by the
    // renderer's and then converts by the Director's.
    renderer_->resize(w, h);
    eng::Director::getInstance()->setFrameSize(static_cast<float>(w), static_cast<float>(h));
}

void PlayerWindow::KeepAspect(int width, int height) {
    Uint32 flags = SDL_GetWindowFlags(window_);
    // A window in these states has its shape from the screen, and SyncFrameSize deals with the
    // bars instead.
    if ((flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0) return;
    // Follow the side the player dragged and fit the other one to the design ratio,
    // staying on the screen.
    const bool followWidth =
        std::abs(width - lastWidth_) * kDesignHeight >= std::abs(height - lastHeight_) * kDesignWidth;
    // The test above compares each side's change relative to the design's side. From 394x700
    // dragged to 494x700 the width leads, and the height becomes 878.
    int w = width, h = height;
    if (followWidth) {
        h = static_cast<int>(std::lround(width * kDesignHeight / kDesignWidth));
    } else {
        w = static_cast<int>(std::lround(height * kDesignWidth / kDesignHeight));
    }
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &usable) == 0 && usable.h > 0 &&
        h > usable.h) {
        // With 800 points of usable height, a taller window is cut to 800 and its width follows to
        // 450.
        h = usable.h;
        w = static_cast<int>(std::lround(h * kDesignWidth / kDesignHeight));
    }
    lastWidth_ = w;
    lastHeight_ = h;
    // Setting the size brings a new size event. The one-pixel allowance lets the fitted size pass
    // there, so the two do not chase each other.
    if (std::abs(w - width) > 1 || std::abs(h - height) > 1) SDL_SetWindowSize(window_, w, h);
}

void PlayerWindow::ToggleFullscreen() {
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes this bit, so one test covers both kinds of full
    // screen.
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    NotePlace();  // the windowed place to come back to
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        eng::log("window: cannot %s full screen: %s", full ? "leave" : "go", SDL_GetError());
        return;
    }
    // Back at the windowed place, also where the video driver does not restore it.
    if (full) {
        SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        // KeepAspect measures the next drag from these, so they must match the size just restored.
        lastWidth_ = windowed_.width;
        lastHeight_ = windowed_.height;
    }
    SyncFrameSize();
    NotePlace();
}

// Restarts the settle timer in every state, but reads the place just when the window is an
// ordinary one; otherwise windowed_ keeps the last place to come back to.
void PlayerWindow::NotePlace() {
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) == 0) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
    }
    placeMoved_ = true;
    placeStillFor_ = 0.0;
}

void PlayerWindow::SavePlace() {
    if (placePath_.empty() || window_ == nullptr) return;
    NotePlace();
    // Must follow NotePlace, which sets the flag. A failed write is not repeated every frame;
    // savedPlace_ keeps its old value then, so the next move or the close tries again.
    placeMoved_ = false;
    WindowPlace place = windowed_;
    place.fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (savedPlace_ && *savedPlace_ == place) return;
    if (SaveWindowPlace(placePath_, place)) savedPlace_ = place;
}

eng::Vec2 PlayerWindow::WindowToDesign(int x, int y) const {
    // The sizes start at 1 and the divisors are held at 1 or more, so a failed query or an empty
    // window does not divide by zero.
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(SDL_GetRenderer(window_), &pw, &ph);
    // Window points to the window's pixels, then to the frame's where it is shown.
    const SDL_Rect shown = renderer_->shownRect();
    // On a high-density screen a window 394 wide may have 788 pixels, so x = 100 becomes 200. The
    // bars are taken off next: with a 608-pixel frame shown from 656, pixel 960 is 304, the middle
    // of the frame.
    const float px = static_cast<float>(x) * pw / std::max(1, ww), py = static_cast<float>(y) * ph / std::max(1, wh);
    eng::Vec2 pixel((px - shown.x) * renderer_->width() / std::max(1, shown.w),
                    (py - shown.y) * renderer_->height() / std::max(1, shown.h));
    return eng::Director::getInstance()->convertFrameToDesign(pixel);
}

// The way back of WindowToDesign. Design y grows upwards and window y downwards, so y is taken
// from the viewport's lower edge.
void PlayerWindow::DesignToWindow(const eng::Vec2& design, int* x, int* y) const {
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(SDL_GetRenderer(window_), &pw, &ph);
    const SDL_Rect shown = renderer_->shownRect();
    eng::Director* d = eng::Director::getInstance();
    eng::Rect vp = d->getViewportRect();
    float px = shown.x + (vp.getMinX() + design.x * d->getScaleX()) * shown.w / std::max(1, renderer_->width());
    float py = shown.y + (vp.getMaxY() - design.y * d->getScaleY()) * shown.h / std::max(1, renderer_->height());
    *x = static_cast<int>(std::lround(px * ww / std::max(1, pw)));
    *y = static_cast<int>(std::lround(py * wh / std::max(1, ph)));
}

bool PlayerWindow::RanItsSeconds() const {
    // Zero or fewer seconds means no limit. Half a frame of slack absorbs the rounding of added
    // frame times, so a limit of 1 s ends after 60 frames and not 61.
    return options_.seconds > 0 && session_ && session_->gameTime() >= options_.seconds - GameSession::kFrameSeconds / 2;
}

// The flag is set first, so the destructor's call after an earlier Close does nothing. The session
// is shut down but kept, because RunWindow still reads it for the report and the exit code.
void PlayerWindow::Close() {
    if (closed_) return;
    closed_ = true;
    SavePlace();
    // Closing the window is leaving the app: it goes to the background, which saves.
    if (session_) session_->shutdown();
}

int RunWindow(const Options& options) {
    if (!options.screenshotPath.empty()) return RunScreenshot(options);
    Script script;
    if (!LoadScriptOrSay(options, &script)) return 2;
    std::string error;
    PlayReport report;
    // The script and the report file are settled before the window opens, so a bad path ends the
    // run without one flashing up.
    if (!options.reportPath.empty() && !report.Open(options.reportPath, &error)) {
        std::fprintf(stderr, "zombie-defence: %s\n", error.c_str());
        return 2;
    }
    PlayerWindow window(options);
    window.SetScript(std::move(script));
    // The callback refers to the local report, which is declared before the window and so outlives
    // it.
    window.SetAfterFrame([&report](const GameSession& session) { report.AfterFrame(session); });
    int rc = window.Open(&error);
    if (rc != 0) {
        std::fprintf(stderr, "zombie-defence: %s%s\n", error.c_str(),
                     rc == kRunWindowNoDisplay ? "; running headless" : "");
        return rc;
    }
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    for (;;) {
        Uint64 now = SDL_GetPerformanceCounter();
        // Measured from one turn's start to the next, so drawing and sleeping both count as time
        // passed.
        double elapsed = static_cast<double>(now - last) / frequency;
        last = now;
        if (!window.RunFor(elapsed)) break;
        // Without vsync the loop would spin; sleep out the rest of the frame.
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
        if (spent < GameSession::kFrameSeconds) {
            // A sleep may last longer than asked, so a tenth is left over. With 4 ms spent of a
            // 16.7 ms frame it asks for 11 ms.
            SDL_Delay(static_cast<Uint32>((GameSession::kFrameSeconds - spent) * 1000.0 * 0.9));
        }
    }
    report.Close(window.Session());
    PrintEndOfRun(window.Session());
    return ExitCodeAfterLastSave(window.Session(), window.ScreenshotsOk() ? 0 : 1);
}

// Plays options.seconds of game time as fast as the machine allows, saves the last picture and
// returns 0, 1 or 2, or what ExitCodeAfterLastSave makes of it.
int RunScreenshot(const Options& options) {
    if (options.screenshotPath.empty()) {
        std::fprintf(stderr, "zombie-defence: --screenshot needs a file name\n");
        return 1;
    }
    Script script;
    if (!LoadScriptOrSay(options, &script)) return 2;
    const ScriptStep* last = script.LastScreenshot();
    // The limit matches RunDue's at the final moment. With --seconds 10 a screenshot at 10 is
    // taken and one at 10.01 is refused. Steps are in time order, so testing the last one covers
    // the rest.
    if (last != nullptr && last->at >= options.seconds + GameSession::kFrameSeconds / 2) {
        std::fprintf(stderr, "zombie-defence: %s: line %d: the screenshot at %g s comes after the end of the run (--seconds %g)\n",
                     options.scriptPath.c_str(), last->line, last->at, options.seconds);
        return 2;
    }
    auto renderer = eng::sdl::SdlRenderer::createOffscreen(kScreenshotWidth, kScreenshotHeight);
    if (!renderer) {
        std::fprintf(stderr, "zombie-defence: no off-screen renderer\n");
        return 1;
    }
    eng::sdl::SdlRenderer* r = renderer.get();
    eng::Director* director = eng::Director::getInstance();
    director->setFrameSize(kScreenshotWidth, kScreenshotHeight);
    director->setRenderer(std::move(renderer));
    std::unique_ptr<AutoPlayer> player;
    AutoplayPolicy policy;
    if (ParseAutoplayPolicy(options.autoplay, &policy)) player = std::make_unique<AutoPlayer>(policy);
    int rc = 0;
    {
        // The inner block ends the session before the renderer is taken from the Director below.
        GameSession session(options);
        std::string error;
        if (!session.start(&error)) {
            std::fprintf(stderr, "zombie-defence: %s\n", error.c_str());
            rc = 1;
        } else {
            const Script::Shooter shoot = [r](const ScriptStep& step) { return ShootNow(r, step.file); };
            const long frames = std::lround(std::max(0.0, options.seconds) / GameSession::kFrameSeconds);
            for (long i = 0; i < frames && !session.quitRequested(); ++i) {
                if (!script.RunDue(session.gameTime(), &session, shoot)) rc = 1;
                if (player) player->BeforeFrame(&session);
                session.stepFrame();
            }
            // Zero seconds still shows the first frame.
            if (r->framesDrawn() == 0) session.stepFrame();
            // The loop runs steps at the start of each frame, so those due at the very end need
            // this call, before the final picture is taken.
            if (!script.RunDue(session.gameTime(), &session, shoot)) rc = 1;
            if (!ShootNow(r, options.screenshotPath)) rc = 1;
            // Shutting down comes before the closing lines and the exit code, which takes the last
            // save into account.
            session.shutdown();
            PrintEndOfRun(session);
            rc = ExitCodeAfterLastSave(session, rc);
        }
    }
    if (director->getRenderer() == r) director->setRenderer(nullptr);
    return rc;
}

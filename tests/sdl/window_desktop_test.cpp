// The desktop window's own behaviour, driven through SDL events the test pushes
// itself under SDL's off-screen video driver (no display needed): the wheel and the
// scrolling keys on the open list, F11, the size and place kept in the data folder,
// the icon.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/zombie-defence/window.h"
#include "apps/zombie-defence/window_place.h"
#include "engine/core/director.h"
#include "engine/core/menu.h"
#include "engine/core/scroll_view.h"
#include "engine/platform/sdl/sdl_renderer.h"
#include "engine/services/log.h"
#include "engine/services/settings_store.h"
#include "game/battle/game.h"
#include "game/persistence/game_helper_data.h"
#include "game/ui/game_helper.h"
#include "tests/sdl/window_events.h"

namespace fs = std::filesystem;

namespace {

constexpr double kRatio = 700.0 / 394.0;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The first visible scroll view in the subtree, drawn last first.
eng::ScrollView* FindOpenList(eng::Node* node) {
    if (node == nullptr || !node->isVisible()) return nullptr;
    const auto& children = node->getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (eng::ScrollView* found = FindOpenList(it->get())) return found;
    }
    return dynamic_cast<eng::ScrollView*>(node);
}

class DesktopWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Off-screen video in this process; SDL's own software renderer, no desktop
        // bus: nothing that keeps memory past the end for the leak checker.
        for (const auto& [name, value] : {std::pair<const char*, const char*>{"SDL_VIDEODRIVER", "offscreen"},
                                         {"SDL_AUDIODRIVER", "dummy"},
                                         {"SDL_RENDER_DRIVER", "software"},
                                         {"SDL_FRAMEBUFFER_ACCELERATION", "0"},
                                         {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}}) {
            setenv(name, value, 0);  // a driver named outside wins (e.g. x11 under xvfb-run)
        }
        data_ = fs::temp_directory_path() / ("zd_window_desktop_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data_);
        fs::create_directories(data_);
        previousSink_ = eng::setLogSink([this](const std::string& line) {
            if (line.rfind("window:", 0) == 0) windowLines_.push_back(line);
        });
        eng::Director::getInstance()->reset();
    }
    void TearDown() override {
        window_.reset();
        eng::SettingsStore::instance().close();
        eng::Director::getInstance()->reset();
        eng::setLogSink(previousSink_);
        fs::remove_all(data_);
    }

    Options TestOptions() const {
        Options o;
        o.dataDir = data_.string();
        o.seed = 7;
        o.clock = 1700000000;
        o.lang = "en";
        return o;
    }
    fs::path PlaceFile() const { return data_ / kWindowPlaceFile; }

    // Opens a window of these options (one at a time; the last one is closed first).
    PlayerWindow& Open(const Options& options) {
        window_.reset();
        eng::SettingsStore::instance().close();
        eng::Director::getInstance()->reset();
        window_ = std::make_unique<PlayerWindow>(options);
        std::string error;
        EXPECT_EQ(window_->Open(&error), 0) << error;
        return *window_;
    }
    void CloseByTheWindowManager() {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window_->Window());
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&e);
        EXPECT_FALSE(window_->RunFor(GameSession::kFrameSeconds));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(window_->RunFor(GameSession::kFrameSeconds));
    }
    Uint32 Id() const { return SDL_GetWindowID(window_->Window()); }
    void Key(SDL_Keycode sym) { PushKey(*window_, sym); }
    // One wheel event at a design point; notches > 0 away from the player (up).
    void Wheel(const eng::Vec2& at, float notches) {
        int x = 0, y = 0;
        window_->DesignToWindow(at, &x, &y);
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = Id();
        e.wheel.y = static_cast<Sint32>(notches);
        e.wheel.preciseY = notches;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouseX = x;
        e.wheel.mouseY = y;
        SDL_PushEvent(&e);
    }
    void Click(const eng::Vec2& at) { PushClick(*window_, at); }
    // What a window manager says after the player dragged the window.
    void Moved() {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = Id();
        e.window.event = SDL_WINDOWEVENT_MOVED;
        SDL_GetWindowPosition(window_->Window(), &e.window.data1, &e.window.data2);
        SDL_PushEvent(&e);
    }
    bool Fullscreen() const { return (SDL_GetWindowFlags(window_->Window()) & SDL_WINDOW_FULLSCREEN) != 0; }
    WindowPlace Place() const {
        WindowPlace p;
        SDL_GetWindowPosition(window_->Window(), &p.x, &p.y);
        SDL_GetWindowSize(window_->Window(), &p.width, &p.height);
        p.fullscreen = Fullscreen();
        return p;
    }

    // A battle past its opening guides, with the list of main button `button`
    // opened by a click on that button.
    eng::ScrollView* OpenList(int button) {
        GameHelperData* guides = GameHelper::getInstance()->GetGameHelperData();
        guides->bFirstStart = guides->bFirstStart2 = guides->bCheckBtn = true;
        guides->bFirstSkillMan = guides->bFirstSkillWoman = true;
        guides->bFirstup = guides->bFirstsu = guides->bFirsttr = guides->bFirstmi = guides->bFirstsh = true;
        guides->bShopF = true;
        guides->bReviewOK = true;
        eng::Director::getInstance()->replaceScene(Game::createScene());
        Frames(240);  // past the stage banner
        Game* game = Game::Current();
        if (game == nullptr) return nullptr;
        eng::Node* bar = game->getChildByTag(50);
        if (bar == nullptr) return nullptr;
        eng::Node* item = nullptr;
        for (const auto& child : bar->getChildren()) {
            if (auto* menu = dynamic_cast<eng::Menu*>(child.get())) item = menu->getChildByTag(button);
        }
        if (item == nullptr) return nullptr;
        const eng::Size size = item->getContentSize();
        Click(item->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2)));
        Frames(10);
        return FindOpenList(game);
    }

    fs::path data_;
    std::unique_ptr<PlayerWindow> window_;
    std::vector<std::string> windowLines_;
    eng::LogSink previousSink_;
};

// A list taller than its view: the wheel over it (or anywhere, when it is the list
// that is open), Page Up/Down, Home/End and the arrows move it within its content,
// each by its own amount; a modal popup keeps them from it, as it keeps touches.
TEST_F(DesktopWindowTest, TheWheelAndTheKeysScrollTheOpenList) {
    Open(TestOptions());
    eng::ScrollView* list = OpenList(3);  // the treasures
    ASSERT_NE(list, nullptr);
    const float top = list->getMinContainerOffset().y;
    const float end = list->getMaxContainerOffset().y;
    const float page = list->getViewSize().height - eng::ScrollView::kScrollStep;
    ASSERT_LT(top, end - page) << "the list is longer than a page";
    ASSERT_FLOAT_EQ(list->getContentOffset().y, top) << "a list opens at its top";
    const eng::Rect view = list->getViewRect();
    const eng::Vec2 overList(view.getMidX(), view.getMidY());
    const eng::Vec2 overRoad(200, 500);

    struct Step {
        const char* what;
        std::function<void()> input;
        float expected;  // the container's y offset after it
    };
    const float step = eng::ScrollView::kScrollStep;
    const Step steps[] = {
        {"a notch down over the list", [&] { Wheel(overList, -1); }, top + step},
        {"two more over the road", [&] { Wheel(overRoad, -2); }, top + 3 * step},
        {"five up: back to the top, no further", [&] { Wheel(overList, 5); }, top},
        {"Page Down", [&] { Key(SDLK_PAGEDOWN); }, top + page},
        {"Down", [&] { Key(SDLK_DOWN); }, top + page + step},
        {"Up", [&] { Key(SDLK_UP); }, top + page},
        {"End", [&] { Key(SDLK_END); }, end},
        {"Page Down at the end", [&] { Key(SDLK_PAGEDOWN); }, end},
        {"Down at the end", [&] { Key(SDLK_DOWN); }, end},
        {"Page Up", [&] { Key(SDLK_PAGEUP); }, end - page},
        {"Home", [&] { Key(SDLK_HOME); }, top},
        {"Up at the top", [&] { Key(SDLK_UP); }, top},
        {"Left: not a way this list goes", [&] { Key(SDLK_LEFT); }, top},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.input();
        Frames(1);
        const float y = list->getContentOffset().y;
        EXPECT_FLOAT_EQ(y, std::clamp(s.expected, top, end));
        EXPECT_GE(y, top);
        EXPECT_LE(y, end);
        EXPECT_FLOAT_EQ(list->getContentOffset().x, 0.0f);
    }

    // The picture of a list the wheel scrolled.
    Wheel(overList, -3);
    Frames(1);
    EXPECT_FLOAT_EQ(list->getContentOffset().y, top + 3 * step);
    const fs::path shots = fs::path(ZD_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    eng::sdl::SdlRenderer* r = window_->Renderer();
    r->draw(eng::Director::getInstance()->getRunningScene());
    EXPECT_TRUE(r->capture((shots / "window_list_wheel.png").string()));

    // The pause popup covers the list: neither the keys nor the wheel reach it.
    Key(SDLK_ESCAPE);
    Frames(5);
    Game* game = Game::Current();
    ASSERT_NE(game->getChildByTag(5), nullptr) << "Escape opens the pause popup";
    Key(SDLK_END);
    Wheel(overList, -1);
    Frames(1);
    EXPECT_FLOAT_EQ(list->getContentOffset().y, top + 3 * step);
    Key(SDLK_ESCAPE);
    Frames(5);
    ASSERT_EQ(game->getChildByTag(5), nullptr);
    Key(SDLK_END);
    Frames(1);
    EXPECT_FLOAT_EQ(list->getContentOffset().y, end);
}

// F11 goes full screen and back; the picture keeps the design ratio inside the
// screen (letterboxed) and clicks still land where they are aimed. --fullscreen
// starts there.
TEST_F(DesktopWindowTest, F11TogglesFullScreenAndThePictureKeepsItsShape) {
    Open(TestOptions());
    const WindowPlace windowed = Place();
    ASSERT_FALSE(windowed.fullscreen);
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "full screen" : "back in the window");
        Key(SDLK_F11);
        Frames(2);
        EXPECT_EQ(Fullscreen(), full);
        eng::Director* d = eng::Director::getInstance();
        EXPECT_EQ(d->getFrameSize().width, static_cast<float>(window_->Renderer()->width()));
        EXPECT_EQ(d->getFrameSize().height, static_cast<float>(window_->Renderer()->height()));
        const eng::Rect vp = d->getViewportRect();
        EXPECT_NEAR(vp.size.height / vp.size.width, kRatio, 0.01);
        EXPECT_LE(vp.size.width, d->getFrameSize().width + 0.5f);
        EXPECT_LE(vp.size.height, d->getFrameSize().height + 0.5f);
        // The frame is centred in the window at the design's shape: the middle of
        // the window is the middle of the design area, its top edge the top.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_->Window(), &ww, &wh);
        const SDL_Rect shown = window_->Renderer()->shownRect();
        EXPECT_NEAR(static_cast<double>(shown.h) / shown.w, kRatio, 0.01);
        EXPECT_EQ(shown.x, (ww - shown.w) / 2) << "as many pixels of bar on each side";
        if (full) {
            EXPECT_GT(shown.x, 0) << "bars beside the picture on a landscape screen";
        }
        const eng::Vec2 middle = window_->WindowToDesign(ww / 2, wh / 2);
        EXPECT_NEAR(middle.x, 197, 1.5);
        EXPECT_NEAR(middle.y, 350, 1.5);
        EXPECT_NEAR(window_->WindowToDesign(shown.x, 0).x, 0, 1.5);
        EXPECT_NEAR(window_->WindowToDesign(shown.x, 0).y, 700, 1.5);
        int x = 0, y = 0;
        window_->DesignToWindow(eng::Vec2(100, 600), &x, &y);
        const eng::Vec2 back = window_->WindowToDesign(x, y);
        EXPECT_NEAR(back.x, 100, 2);
        EXPECT_NEAR(back.y, 600, 2);
    }
    EXPECT_EQ(Place(), windowed) << "back at its size and place";

    Options full = TestOptions();
    full.fullscreen = true;
    Open(full);
    EXPECT_TRUE(Fullscreen());
    Key(SDLK_F11);
    Frames(2);
    EXPECT_FALSE(Fullscreen());
    EXPECT_NEAR(static_cast<double>(Place().height) / Place().width, kRatio, 0.01);
}

// The size and place (and full screen) come back on the next run: written when the
// window is closed, and once it is still after a move (a crash keeps it too).
TEST_F(DesktopWindowTest, TheSizeAndPlaceAreKeptBetweenRuns) {
    Open(TestOptions());
    EXPECT_EQ(windowLines_.size(), 1u) << "the first run says once that there is nothing kept";
    const WindowPlace moved{120, 40, 300, 533, false};
    SDL_SetWindowSize(window_->Window(), moved.width, moved.height);
    SDL_SetWindowPosition(window_->Window(), moved.x, moved.y);
    Moved();
    Frames(1);
    EXPECT_FALSE(fs::exists(PlaceFile())) << "not at every step of a drag";
    Frames(40);  // still for more than half a second
    std::optional<WindowPlace> kept = LoadWindowPlace(PlaceFile().string());
    ASSERT_TRUE(kept.has_value()) << ReadAll(PlaceFile());
    EXPECT_EQ(*kept, moved);
    CloseByTheWindowManager();

    windowLines_.clear();
    Open(TestOptions());
    EXPECT_EQ(Place(), moved);
    EXPECT_TRUE(windowLines_.empty()) << windowLines_.front();
    // Full screen is kept too, with the windowed place to come back to.
    Key(SDLK_F11);
    Frames(2);
    ASSERT_TRUE(Fullscreen());
    CloseByTheWindowManager();
    kept = LoadWindowPlace(PlaceFile().string());
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(*kept, (WindowPlace{moved.x, moved.y, moved.width, moved.height, true}));

    Open(TestOptions());
    EXPECT_TRUE(Fullscreen());
    Key(SDLK_F11);
    Frames(2);
    EXPECT_EQ(Place(), moved);
}

// A file that is damaged, or names a place on no display there is now, opens the
// window at its default size and place, said in one log line.
TEST_F(DesktopWindowTest, ADamagedOrStrandedPlaceFallsBackToTheDefault) {
    Open(TestOptions());
    const WindowPlace fallback = Place();
    CloseByTheWindowManager();
    const char* const files[] = {
        "",
        "not json",
        "[1, 2]",
        "{\"x\": 10, \"y\": 10, \"width\": 300}",
        "{\"x\": 10, \"y\": 10, \"width\": 0, \"height\": 533}",
        "{\"x\": 10, \"y\": 10, \"width\": 300, \"height\": \"533\"}",
        "{\"x\": 10.5, \"y\": 10, \"width\": 300, \"height\": 533}",
        "{\"x\": 10, \"y\": 10, \"width\": 300, \"height\": 533, \"fullscreen\": 1}",
        "{\"x\": 10, \"y\": 10, \"width\": 1e300, \"height\": 533}",
        "{\"x\": 50000, \"y\": 50000, \"width\": 300, \"height\": 533}",  // a monitor unplugged
        "{\"x\": -2000, \"y\": 10, \"width\": 300, \"height\": 533}",
    };
    for (const char* text : files) {
        SCOPED_TRACE(text);
        std::ofstream(PlaceFile()) << text;
        windowLines_.clear();
        Open(TestOptions());
        EXPECT_EQ(Place(), fallback);
        EXPECT_EQ(windowLines_.size(), 1u);
        CloseByTheWindowManager();
    }
    // The file is whole again after the run.
    EXPECT_TRUE(LoadWindowPlace(PlaceFile().string()).has_value()) << ReadAll(PlaceFile());
}

// The window shows the game's icon; an asset folder without it still plays, with
// one log line.
TEST_F(DesktopWindowTest, AMissingIconIsALogLineNotAFailure) {
    Open(TestOptions());
    EXPECT_TRUE(std::none_of(windowLines_.begin(), windowLines_.end(),
                             [](const std::string& l) { return l.find("icon") != std::string::npos; }));
    window_.reset();

    const char* assets = std::getenv("ZD_ASSETS");
    ASSERT_NE(assets, nullptr);
    const fs::path root = data_ / "assets_without_icons";
    fs::create_directories(root);
    for (const auto& entry : fs::directory_iterator(assets)) {
        if (entry.path().filename() != "icons") fs::create_directory_symlink(entry.path(), root / entry.path().filename());
    }
    setenv("ZD_ASSETS", root.c_str(), 1);
    windowLines_.clear();
    Options options = TestOptions();
    options.dataDir = (data_ / "store").string();
    Open(options);
    setenv("ZD_ASSETS", assets, 1);
    EXPECT_EQ(std::count_if(windowLines_.begin(), windowLines_.end(),
                            [](const std::string& l) { return l.find("no icon") != std::string::npos; }),
              1);
    Frames(2);
}

// --- the kept place, without a window ------------------------------------------------

TEST(WindowPlaceTest, FitsTheDisplaysThereAreNow) {
    // A monitor to the left of the main one, both with a panel at the top.
    const std::vector<ScreenArea> two = {{0, 30, 1920, 1050}, {-1280, 30, 1280, 994}};
    const int minWidth = 197;
    struct Case {
        const char* name;
        WindowPlace kept;
        std::optional<WindowPlace> fitted;
    };
    const Case cases[] = {
        {"on the main monitor", {100, 60, 394, 700, false}, WindowPlace{100, 60, 394, 700, false}},
        {"on the left one", {-1000, 100, 394, 700, true}, WindowPlace{-1000, 100, 394, 700, true}},
        {"over the edge: onto the one it overlaps most", {-100, 100, 394, 700, false},
         WindowPlace{0, 100, 394, 700, false}},
        {"under the panel: down below it", {100, 0, 394, 700, false}, WindowPlace{100, 30, 394, 700, false}},
        {"taller than its monitor: shrunk at the ratio", {-1200, 30, 600, 1066, false},
         WindowPlace{-1200, 30, 559, 994, false}},
        {"a ratio edited by hand: brought back", {100, 60, 394, 394, false}, WindowPlace{100, 60, 394, 700, false}},
        {"a rounding off the ratio: kept as it is", {100, 60, 395, 701, false}, WindowPlace{100, 60, 395, 701, false}},
        {"too small to use", {100, 60, 20, 36, false}, WindowPlace{100, 60, 197, 350, false}},
        {"on no monitor now", {4000, 60, 394, 700, false}, std::nullopt},
        {"touching an edge only", {1920, 60, 394, 700, false}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<WindowPlace> got = FitWindowPlace(c.kept, two, kRatio, minWidth);
        ASSERT_EQ(got.has_value(), c.fitted.has_value());
        if (got) {
            EXPECT_EQ(got->x, c.fitted->x);
            EXPECT_EQ(got->y, c.fitted->y);
            EXPECT_EQ(got->width, c.fitted->width);
            EXPECT_EQ(got->height, c.fitted->height);
            EXPECT_EQ(got->fullscreen, c.fitted->fullscreen);
        }
    }
    EXPECT_FALSE(FitWindowPlace({0, 0, 394, 700, false}, {}, kRatio, minWidth).has_value()) << "no display at all";
}

TEST(WindowPlaceTest, RoundTripsThroughItsFile) {
    const fs::path dir = fs::temp_directory_path() / ("zd_window_place_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path file = dir / "deeper" / kWindowPlaceFile;
    for (const WindowPlace& p : {WindowPlace{-1280, 30, 560, 994, true}, WindowPlace{0, 0, 197, 350, false}}) {
        ASSERT_TRUE(SaveWindowPlace(file.string(), p));
        const std::optional<WindowPlace> back = LoadWindowPlace(file.string());
        ASSERT_TRUE(back.has_value()) << ReadAll(file);
        EXPECT_EQ(*back, p);
    }
    // Written before full screen was kept: windowed.
    std::ofstream(file) << "{\"x\": 1, \"y\": 2, \"width\": 300, \"height\": 533}";
    ASSERT_TRUE(LoadWindowPlace(file.string()).has_value());
    EXPECT_FALSE(LoadWindowPlace(file.string())->fullscreen);
    fs::remove_all(dir);
}

}  // namespace

// The desktop player: off-screen screenshots of the game's scenes, and the real
// window under a virtual display driven by SDL events the test pushes itself.
#include "apps/zombie-defence/window.h"
#include "apps/zombie-defence/notice_view.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>

#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"
#include "engine/platform/sdl/sdl_renderer.h"
#include "engine/services/settings_store.h"
#include "game/app/intro.h"
#include "game/app/main_scene.h"
#include "game/battle/game.h"
#include "game/economy/stat_manager.h"
#include "game/persistence/game_data.h"
#include "game/persistence/game_helper_data.h"
#include "game/persistence/stat_data.h"
#include "game/ui/game_helper.h"
#include "host/desktop_host.h"
#include "tests/sdl/offscreen_session.h"
#include "tests/sdl/window_events.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kClock = 1700000000;  // a fixed wall clock
const char* const kSaveKeys[] = {"H_D", "C_D", "M_D", "A_D", "S_D", "Q_D", "T_D", "R_D", "I_D", "SH_D", "G_D"};

fs::path FreshDir(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("zd_sdl_player_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

Options TestOptions(const fs::path& dataDir) {
    Options o;
    o.dataDir = dataDir.string();
    o.seed = 7;
    o.clock = kClock;
    o.lang = "en";
    return o;
}

Game* FindGame() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (scene == nullptr) return nullptr;
    for (const auto& child : scene->getChildren()) {
        if (auto* game = dynamic_cast<Game*>(child.get())) return game;
    }
    return nullptr;
}

// Checks a saved screenshot: the expected size, and a picture rather than one colour.
void ExpectPicture(const fs::path& path) {
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    ASSERT_NE(loaded, nullptr) << path << ": " << IMG_GetError();
    SDL_Surface* img = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->w, kScreenshotWidth) << path;
    EXPECT_EQ(img->h, kScreenshotHeight) << path;
    std::set<uint32_t> colours;
    for (int y = 0; y < img->h; y += 3) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(img->pixels) + y * img->pitch);
        for (int x = 0; x < img->w; x += 3) colours.insert(row[x] & 0xffffff);
    }
    SDL_FreeSurface(img);
    EXPECT_GE(colours.size(), 8u) << path << " is (nearly) a single colour";
}

fs::path ScreenshotDir() {
    fs::path dir = fs::path(ZD_BINARY_DIR) / "screenshots";
    fs::create_directories(dir);
    return dir;
}

// Plays the game off-screen and photographs each scene the game has.
class ScreenshotTest : public OffscreenSessionTest {
protected:
    void ShootAndCheck(const std::string& name) {
        Shoot(name);
        ExpectPicture(ScreenshotDir() / (name + ".png"));
    }
};

TEST_F(ScreenshotTest, EveryScene) {
    Run(1.0);
    ShootAndCheck("launch");
    struct SceneShot {
        const char* name;
        eng::RefPtr<eng::Scene> (*make)();
        double seconds;
    };
    const SceneShot shots[] = {
        {"intro", &Intro::createScene, 1.5},
        {"title", &Main::createScene, 2.0},
        {"battle", &Game::createScene, 3.0},
        {"battle_10s", nullptr, 7.0},
    };
    for (const SceneShot& s : shots) {
        if (s.make != nullptr) eng::Director::getInstance()->replaceScene(s.make());
        Run(s.seconds);
        ShootAndCheck(s.name);
    }
}

TEST(RunScreenshotTest, WritesThePngOfTheCommandLine) {
    fs::path data = FreshDir("cli");
    eng::Director::getInstance()->reset();
    Options options = TestOptions(data);
    options.seconds = 2.0;
    options.screenshotPath = (ScreenshotDir() / "command_line.png").string();
    fs::remove(options.screenshotPath);
    EXPECT_EQ(RunScreenshot(options), 0);
    ExpectPicture(options.screenshotPath);
    // Every record was saved at the end, as after any run.
    eng::SettingsStore& store = eng::SettingsStore::instance();
    store.close();
    ASSERT_TRUE(store.open((data / "settings.db").string()));
    for (const char* key : kSaveKeys) EXPECT_TRUE(store.hasKey(key)) << key;
    store.close();

    options.screenshotPath = (data / "missing_folder" / "x.png").string();
    EXPECT_EQ(RunScreenshot(options), 1);
    eng::Director::getInstance()->reset();
    fs::remove_all(data);
}

// The off-screen run plays with the autoplayer as the window does: from a fresh
// store through the intro and the title into a battle that kills.
TEST(RunScreenshotTest, TheAutoplayerPlaysTheOffScreenRunToo) {
    fs::path data = FreshDir("autoplay_shot");
    eng::Director::getInstance()->reset();
    Options options = TestOptions(data);
    options.seconds = 90.0;
    options.autoplay = "greedy";
    options.summary = true;
    options.screenshotPath = (ScreenshotDir() / "autoplay.png").string();
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunScreenshot(options), 0);
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    ExpectPicture(options.screenshotPath);
    long kills = 0;
    const size_t at = out.find("kills ");
    ASSERT_NE(at, std::string::npos) << out;
    kills = std::strtol(out.c_str() + at + 6, nullptr, 10);
    EXPECT_GT(kills, 0) << out;
    eng::Director::getInstance()->reset();
    fs::remove_all(data);
}

fs::path WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
    return path;
}

// A script's screenshot lines photograph the moments they name, any number a run,
// besides the picture at the end; a picture that cannot be taken is an error.
TEST(RunScreenshotTest, ScriptLinesTakePicturesOfTheirMoments) {
    const fs::path data = FreshDir("script_shots");
    const fs::path logo = ScreenshotDir() / "script_logo.png";
    const fs::path title = ScreenshotDir() / "script_title.png";
    const fs::path battle = ScreenshotDir() / "script_battle.png";
    for (const fs::path& p : {logo, title, battle}) fs::remove(p);
    Options options = TestOptions(data / "store");
    options.seconds = 21;
    options.screenshotPath = battle.string();
    options.scriptPath = WriteText(data / "shots.txt", "1 screenshot " + logo.string() + "\n15 touch 197 95\n" +
                                                           "15.2 screenshot " + title.string() + "\n15.5 touch 197 85\n")
                             .string();
    eng::Director::getInstance()->reset();
    ASSERT_EQ(RunScreenshot(options), 0);
    for (const fs::path& p : {logo, title, battle}) ExpectPicture(p);
    std::ifstream a(logo, std::ios::binary), b(title, std::ios::binary);
    const std::string logoBytes((std::istreambuf_iterator<char>(a)), {});
    const std::string titleBytes((std::istreambuf_iterator<char>(b)), {});
    EXPECT_NE(logoBytes, titleBytes) << "two moments, two pictures";

    struct Case {
        const char* script;
        int exitCode;
    };
    const Case cases[] = {
        {"30 screenshot late.png\n", 2},  // after the end of a 21 s run: never taken
        {"1 screenshot\n", 2},            // no file
        {"1 screenshot /nonexistent_folder/x.png\n", 1},
    };
    for (const Case& c : cases) {
        options.scriptPath = WriteText(data / "case.txt", c.script).string();
        options.dataDir = (data / "case_store").string();
        fs::remove_all(options.dataDir);
        eng::Director::getInstance()->reset();
        EXPECT_EQ(RunScreenshot(options), c.exitCode) << c.script;
        // A refused script starts nothing.
        if (c.exitCode == 2) {
            EXPECT_FALSE(fs::exists(options.dataDir)) << c.script;
        }
    }
    eng::Director::getInstance()->reset();
    fs::remove_all(data);
}

// --- the window under a virtual display -------------------------------------------

// What the window test does inside xvfb-run (a child run of this program).
void WindowScenario() {
    fs::path data = FreshDir("window");
    eng::Director::getInstance()->reset();
    {
        PlayerWindow window(TestOptions(data));
        // A script runs in the window too; its screenshot is the window's frame.
        const fs::path shot = data / "window_shot.png";
        Script script;
        std::string error;
        ASSERT_TRUE(script.Parse("0.25 screenshot " + shot.string() + "\n", &error)) << error;
        window.SetScript(std::move(script));
        ASSERT_EQ(window.Open(&error), 0) << error;
        ASSERT_NE(window.Window(), nullptr);
        EXPECT_STREQ(SDL_GetWindowTitle(window.Window()), "Summoner's Last Stand") << "the game's name";
        // The window keeps the design ratio.
        int w = 0, h = 0;
        SDL_GetWindowSize(window.Window(), &w, &h);
        EXPECT_NEAR(static_cast<double>(h) / w, 700.0 / 394.0, 0.01);
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) ASSERT_TRUE(window.RunFor(GameSession::kFrameSeconds));
        };
        const Uint32 id = SDL_GetWindowID(window.Window());
        auto click = [&](float x, float y) { PushClick(window, eng::Vec2(x, y)); };
        auto key = [&](SDL_Keycode sym) { PushKey(window, sym); };
        // Window points map back to the same design points.
        int wx = 0, wy = 0;
        window.DesignToWindow(eng::Vec2(100, 600), &wx, &wy);
        eng::Vec2 back = window.WindowToDesign(wx, wy);
        EXPECT_NEAR(back.x, 100, 2);
        EXPECT_NEAR(back.y, 600, 2);

        frames(30);
        EXPECT_TRUE(window.ScreenshotsOk());
        // A slow frame is caught up: every frame owed is stepped, only the shown one drawn.
        {
            const auto drawn = window.Renderer()->framesDrawn();
            const int64_t stepped = window.Session().frameCount();
            ASSERT_TRUE(window.RunFor(0.1));
            EXPECT_EQ(window.Session().frameCount() - stepped, 6);
            EXPECT_EQ(window.Renderer()->framesDrawn() - drawn, 1u);
        }
        {
            SDL_Surface* img = IMG_Load(shot.string().c_str());
            ASSERT_NE(img, nullptr) << shot << ": " << IMG_GetError();
            EXPECT_EQ(img->w, window.Renderer()->width());
            SDL_FreeSurface(img);
        }
        // Resized to another shape, the window takes the design ratio back and the
        // frame follows its pixels.
        SDL_SetWindowSize(window.Window(), w + 200, h);
        for (int i = 0; i < 30; ++i) {
            frames(1);
            SDL_Delay(5);
        }
        int rw = 0, rh = 0;
        SDL_GetWindowSize(window.Window(), &rw, &rh);
        EXPECT_NEAR(static_cast<double>(rh) / rw, 700.0 / 394.0, 0.01) << rw << "x" << rh;
        EXPECT_NE(rw, w);
        EXPECT_EQ(eng::Director::getInstance()->getFrameSize().width, static_cast<float>(window.Renderer()->width()));
        EXPECT_EQ(eng::Director::getInstance()->getFrameSize().height, static_cast<float>(window.Renderer()->height()));
        // A player past the opening tutorial, so no guide window covers the road.
        GameHelperData* guides = GameHelper::getInstance()->GetGameHelperData();
        ASSERT_NE(guides, nullptr);
        guides->bFirstStart = guides->bFirstStart2 = guides->bCheckBtn = true;
        guides->bFirstSkillMan = guides->bFirstSkillWoman = true;
        eng::Director::getInstance()->replaceScene(Game::createScene());
        frames(240);  // past the stage banner
        ASSERT_FALSE(GameHelper::getInstance()->bPopupOpen);
        Game* game = FindGame();
        ASSERT_NE(game, nullptr);
        eng::Sprite* man = game->GetMan();
        ASSERT_NE(man, nullptr);
        // The click reaches the game as one touch at the design point clicked.
        std::vector<eng::Vec2> began;
        auto spy = eng::EventListenerTouchOneByOne::create();
        spy->onTouchBegan = [&](eng::Touch* t, eng::Event*) { return began.push_back(t->getLocation()), false; };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(spy, -100);
        const eng::Vec2 before = man->getPosition();
        const eng::Vec2 target(before.x + 90, 440);
        click(target.x, target.y);
        frames(120);
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(spy);
        ASSERT_EQ(began.size(), 1u);
        EXPECT_LT(began[0].distance(target), 2.0f);
        // He walks towards the point (zombies on the way may stop him early).
        EXPECT_LT(man->getPosition().distance(target), before.distance(target) - 10.0f)
            << "a click on the road moves the man";

        // Escape and Backspace reach the game as the back key, once per press.
        int backs = 0;
        auto listener = eng::EventListenerKeyboard::create();
        listener->onKeyReleased = [&](eng::KeyCode k, eng::Event*) { backs += k == eng::KeyCode::BACK; };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        key(SDLK_ESCAPE);
        frames(10);
        EXPECT_EQ(backs, 1);
        EXPECT_NE(game->getChildByTag(5), nullptr) << "Escape opens the pause popup";
        key(SDLK_BACKSPACE);  // the second back closes it again
        frames(10);
        EXPECT_EQ(backs, 2);
        EXPECT_EQ(game->getChildByTag(5), nullptr);

        // A rewarded video covers the game: touches do not reach it and the back key
        // closes the video early (nothing earned) instead of reaching the game.
        host::DesktopHost* host = window.Session().desktopHost();
        ASSERT_NE(host, nullptr);
        host->ShowVideoAd("test");
        frames(1);
        ASSERT_TRUE(host->videoShowing());
        int touches = 0;
        auto touchSpy = eng::EventListenerTouchOneByOne::create();
        touchSpy->onTouchBegan = [&](eng::Touch*, eng::Event*) { return ++touches, false; };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(touchSpy, -100);
        click(200, 450);
        key(SDLK_ESCAPE);
        frames(2);
        EXPECT_EQ(touches, 0);
        EXPECT_FALSE(host->videoShowing());
        EXPECT_EQ(host->GetVideoRewardStatus().value_or(""), "0");
        EXPECT_EQ(backs, 2);
        click(200, 450);
        frames(2);
        EXPECT_EQ(touches, 1);
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(touchSpy);
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);

        // The rank button's answer shows in the window, not only in the log.
        host->ShowLeaderboard();
        frames(2);
        EXPECT_NE(eng::Director::getInstance()->getRunningScene()->getChildByTag(NoticeView::kTag), nullptr);

        // A balance changed in memory only: closing the window must write it.
        StatManager::getInstance()->GetStatData()->nGold = 987654321;
        SDL_Event quit{};
        quit.type = SDL_WINDOWEVENT;
        quit.window.windowID = id;
        quit.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&quit);
        EXPECT_FALSE(window.RunFor(GameSession::kFrameSeconds));
        EXPECT_TRUE(window.Closed());
        EXPECT_TRUE(window.Session().inBackground());

        // Read back from the file itself (the store reopened), through the game's decoder.
        eng::SettingsStore& store = eng::SettingsStore::instance();
        store.close();
        ASSERT_TRUE(store.open((data / "settings.db").string()));
        for (const char* key : kSaveKeys) EXPECT_TRUE(store.hasKey(key)) << key;
        EXPECT_NE(GameData::getInstance()->GetDataStr("T_D").find("987654321"), std::string::npos);
    }
    eng::SettingsStore::instance().close();
    eng::Director::getInstance()->reset();
    fs::remove_all(data);
}

TEST(PlayerWindowTest, UnderAVirtualDisplayClicksMoveTheManEscapePausesClosingSaves) {
    if (std::getenv("ZD_WINDOW_SCENARIO") != nullptr) {
        WindowScenario();
        return;
    }
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    std::string self = fs::read_symlink("/proc/self/exe").string();
    // Under the leak checker the child stays clear of two libraries that keep memory to
    // the end of the process: libdbus (no desktop bus to autolaunch) and Mesa's
    // software OpenGL (SDL's own software renderer, also for the window surface).
    std::string command =
        "ZD_WINDOW_SCENARIO=1 SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=disabled: "
        "SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 "
        "xvfb-run -a -s '-screen 0 1280x1024x24' '" + self +
        "' --gtest_filter=PlayerWindowTest.UnderAVirtualDisplay* 2>&1";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), child)) output.append(buf.data(), n);
    int status = pclose(child);
    EXPECT_EQ(status, 0) << output;
}

TEST(PlayerWindowTest, WithoutADisplayItAsksToRunHeadless) {
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    std::string driver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    fs::path data = FreshDir("nodisplay");
    Options options = TestOptions(data);
    EXPECT_EQ(RunWindow(options), kRunWindowNoDisplay);
    // Nothing was started, so nothing was written.
    EXPECT_FALSE(fs::exists(data / "settings.db"));
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    if (!driver.empty()) setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
    fs::remove_all(data);
}

}  // namespace

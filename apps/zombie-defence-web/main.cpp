// zombie-defence in a browser page: the desktop player's window on the page's
// canvas, stepped by the browser's animation frames. page.js mounts the store's
// folder on IndexedDB before main runs and gives the options as arguments.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "apps/zombie-defence/game_session.h"
#include "apps/zombie-defence/script.h"
#include "apps/zombie-defence/window.h"
#include "engine/core/font_registry.h"
#include "engine/services/context.h"
#include "engine/services/log.h"
#include "engine/services/settings_store.h"

namespace {

constexpr const char* kAssets = "/assets";
constexpr const char* kPageFont = "/assets/fonts/NanumGothic.ttf";
constexpr double kDesignWidth = 394.0;
constexpr double kDesignHeight = 700.0;

struct Page {
    std::unique_ptr<PlayerWindow> window;
    double lastMs = 0.0;
    uint64_t syncedCommits = 0;
    bool ended = false;
};

Page* gPage = nullptr;

// Copies the store's folder to IndexedDB. Between frames no transaction is
// open, so what lands there is always a whole store.
EM_JS(void, zd_sync_store, (), { if (Module.zdSyncStore) Module.zdSyncStore(); });
EM_JS(void, zd_game_ended, (int code), { if (Module.zdGameEnded) Module.zdGameEnded(code); });

// The canvas as large as the viewport allows at the game's aspect; SDL makes
// its pixels the device's (a high-DPI window), so it is sharp on a phone.
void FitCanvas() {
    if (gPage == nullptr || !gPage->window || gPage->window->Window() == nullptr) return;
    const double width = EM_ASM_DOUBLE({ return window.innerWidth; });
    const double height = EM_ASM_DOUBLE({ return window.innerHeight; });
    const double scale = std::min(width / kDesignWidth, height / kDesignHeight);
    const int w = std::max(1, static_cast<int>(std::floor(kDesignWidth * scale)));
    const int h = std::max(1, static_cast<int>(std::floor(kDesignHeight * scale)));
    SDL_SetWindowSize(gPage->window->Window(), w, h);
    // SDL leaves the element's size to the page once it has been styled.
    emscripten_set_element_css_size("#canvas", w, h);
}

// The packed folder holds one copy of each set of identical files, to keep the
// download small; aliases.txt names the others ("PATH<TAB>KEPT"), and a link
// for each lets every name the game asks for open as before.
void LinkAliases() {
    namespace fs = std::filesystem;
    const fs::path root = kAssets;
    std::ifstream list(root / "aliases.txt");
    std::string line;
    while (std::getline(list, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const fs::path path = root / line.substr(0, tab);
        const fs::path kept = root / line.substr(tab + 1);
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        fs::create_symlink(kept.lexically_relative(path.parent_path()), path, error);
        if (error) std::fprintf(stderr, "zombie-defence: cannot link %s: %s\n", path.c_str(), error.message().c_str());
    }
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
    FitCanvas();
    return EM_FALSE;
}

void SyncIfSaved() {
    const uint64_t commits = eng::SettingsStore::instance().syncCount();
    if (commits == gPage->syncedCommits) return;
    gPage->syncedCommits = commits;
    zd_sync_store();
}

void End(int code) {
    if (gPage->ended) return;
    gPage->ended = true;
    emscripten_cancel_main_loop();
    gPage->window.reset();  // shuts the game down, which saves
    zd_sync_store();
    zd_game_ended(code);
}

void Frame() {
    const double now = emscripten_get_now();
    const double elapsed = gPage->lastMs > 0.0 ? (now - gPage->lastMs) / 1000.0 : GameSession::kFrameSeconds;
    gPage->lastMs = now;
    PlayerWindow& window = *gPage->window;
    const bool running = window.RunFor(elapsed);
    SyncIfSaved();
    if (!running) End(window.ScreenshotsOk() ? 0 : 1);
}

void Hide() {
    if (gPage == nullptr || gPage->ended || !gPage->window) return;
    gPage->window->GoToBackground();
    SyncIfSaved();
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (gPage == nullptr || gPage->ended || !gPage->window) return EM_FALSE;
    if (event->hidden) {
        Hide();
    } else {
        gPage->lastMs = 0.0;  // the time away is not played
        gPage->window->ComeToForeground();
    }
    return EM_FALSE;
}

// One of the session's dumps as lines of text, kept in *text for the page to read.
const char* Joined(std::vector<std::string> (GameSession::*dump)() const, std::string* text) {
    text->clear();
    if (gPage == nullptr || !gPage->window) return text->c_str();
    for (const std::string& line : (gPage->window->Session().*dump)()) *text += line + "\n";
    return text->c_str();
}

}  // namespace

extern "C" {

// The page calls these: the browser's back, the page going away, and what the
// tests read back.
EMSCRIPTEN_KEEPALIVE void zd_web_back() {
    if (gPage != nullptr && !gPage->ended && gPage->window) gPage->window->BackKey();
}

EMSCRIPTEN_KEEPALIVE void zd_web_hide() { Hide(); }

EMSCRIPTEN_KEEPALIVE const char* zd_web_records() {
    static std::string text;
    return Joined(&GameSession::DumpRecords, &text);
}

EMSCRIPTEN_KEEPALIVE const char* zd_web_summary() {
    static std::string text;
    text = gPage != nullptr && gPage->window ? gPage->window->Session().Summary() : "";
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* zd_web_scene() {
    static std::string text;
    return Joined(&GameSession::DumpScene, &text);
}

EMSCRIPTEN_KEEPALIVE double zd_web_game_time() {
    return gPage != nullptr && gPage->window ? gPage->window->Session().gameTime() : 0.0;
}

}  // extern "C"

int main(int argc, char** argv) {
    // The page's main never returns (the browser steps its frames): the engine's
    // state lives as long as the page.
    static eng::Context engine;
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, &options, &error) || !ChooseServer(&options, nullptr, &error)) {
        std::fprintf(stderr, "zombie-defence: %s\n", error.c_str());
        zd_game_ended(2);
        return 2;
    }
    eng::setLogVerbose(options.verbose);
    Script script;
    if (!LoadScript(options, &script, &error)) {
        std::fprintf(stderr, "zombie-defence: %s\n", error.c_str());
        zd_game_ended(2);
        return 2;
    }
    LinkAliases();
    // A page has no system fonts: the ones it ships stand in for them.
    eng::FontRegistry& fonts = eng::FontRegistry::getInstance();
    fonts.setSystemFontDirs({});
    fonts.setDefaultSystemFont(kPageFont);
    fonts.setFallbackFont(kPageFont);
    static Page page;
    gPage = &page;
    page.window = std::make_unique<PlayerWindow>(options);
    page.window->SetScript(std::move(script));
    const int rc = page.window->Open(&error);
    if (rc != 0) {
        std::fprintf(stderr, "zombie-defence: %s\n", error.c_str());
        End(1);
        return 1;
    }
    FitCanvas();
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnResize);
    page.syncedCommits = eng::SettingsStore::instance().syncCount();
    zd_sync_store();  // a first launch's defaults
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    // 0: the browser's animation frames; the loop never returns here.
    emscripten_set_main_loop(Frame, 0, 1);
    return 0;
}

// zombie-defence: the desktop player, or with --headless the headless runner.
#include <sys/stat.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "apps/zombie-defence/asset_root.h"
#include "apps/zombie-defence/game_session.h"
#include "apps/zombie-defence/headless_runner.h"
#include "apps/zombie-defence/save_transfer.h"
#include "engine/services/context.h"
#include "engine/services/files.h"
#include "engine/services/log.h"
#include "host/desktop_host.h"
#ifdef ZD_HAVE_WINDOW
#include "apps/zombie-defence/window.h"
#endif

namespace {

// A language named with --lang that has no texts: the game plays in English and
// says so once. The locale's language is not said: a program without a
// translation plays in English, as any other.
void SayWhenThereAreNoTexts(const std::string& language) {
    const std::string root = FindAssetRoot();
    // Without the English texts the assets are broken, which the game says itself.
    if (language.empty() || host::DesktopHost::TextsFile(root, "en").empty() ||
        !host::DesktopHost::TextsFile(root, language).empty())
        return;
    std::cerr << "zombie-defence: --lang " << language
              << ": the game has no texts in that language; it plays in English\n";
}

// What a window's option given where no window is shown would be: ignored. Said instead.
std::string WindowOnlyOptionRefused(const Options& options) {
    const char* mode = options.headless ? "--headless" : !options.screenshotPath.empty() ? "--screenshot" : nullptr;
    if (mode == nullptr) return std::string();
    // Off-screen runs step whole frames as fast as they can: no speed to set.
    if (options.speed != 1.0) return std::string("--speed is for the window; it cannot be used with ") + mode;
    if (options.fullscreen) return std::string("--fullscreen is for the window; it cannot be used with ") + mode;
    if (!options.reportPath.empty() && !options.headless)
        return "--report is written by headless runs; it cannot be used with --screenshot";
    return std::string();
}

// The window could not be had: play headless, and say so when that plays nothing.
int FallBackToHeadless(Options options, const std::string& whyNoPixels) {
    // Options comes in by value, so turning on headless here leaves the caller's copy alone.
    options.headless = true;
    if (options.seconds <= 0)
        std::cerr << "zombie-defence: without --seconds the headless run ends at once (try --seconds 60 --summary)\n";
    return RunHeadless(options, whyNoPixels);
}

}  // namespace

int main(int argc, char** argv) {
    // What the game makes is its player's alone: the store and its side files
    // (SQLite gives them the mode the umask leaves), the host's files, the copies
    // kept aside, an exported save.
    umask(077);
    // The engine's state for the whole run; it goes down in order when main returns.
    eng::Context engine;
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, &options, &error)) {
        std::cerr << RefusalText(error);
        return 2;
    }
    if (options.help || options.version) {
        std::cout << (options.help ? UsageText() : VersionText());
        return 0;
    }
    if (!ChooseServer(&options, std::getenv(kServerEnv), &error)) {
        std::cerr << RefusalText(error);
        return 2;
    }
    eng::setLogVerbose(options.verbose);
    const std::string languageAsked = options.lang;
    if (options.lang.empty()) options.lang = LanguageFromEnvironment();
    std::string unread, pem;
    if (!options.serverCa.empty() && !eng::readFile(options.serverCa, &pem, &unread)) {
        std::cerr << "zombie-defence: --server-ca: cannot read " << options.serverCa << ": " << unread << "\n";
        return 2;
    }
    if (!options.exportSavePath.empty() && !options.importSavePath.empty()) {
        std::cerr << "zombie-defence: --export-save and --import-save cannot be used together\n";
        return 2;
    }
    if (options.force && options.exportSavePath.empty()) {
        std::cerr << "zombie-defence: --force is for --export-save\n";
        return 2;
    }
    if (!options.exportSavePath.empty()) return RunExportSave(options);
    if (!options.importSavePath.empty()) return RunImportSave(options);
    if (!options.screenshotPath.empty() && options.headless) {
        std::cerr << "zombie-defence: --screenshot cannot be used with --headless\n";
        return 2;
    }
    if (const std::string why = WindowOnlyOptionRefused(options); !why.empty()) {
        std::cerr << "zombie-defence: " << why << "\n";
        return 2;
    }
    SayWhenThereAreNoTexts(languageAsked);
    InstallQuitSignals();
    if (options.headless) return RunHeadless(options);

#ifdef ZD_HAVE_WINDOW
    if (!options.screenshotPath.empty()) return RunScreenshot(options);
    const int code = RunWindow(options);
    if (code != kRunWindowNoDisplay) return code;
    // RunWindow has said that there is no display.
    return FallBackToHeadless(options, "there is no display (--screenshot needs none)");
#else
    if (!options.screenshotPath.empty()) {
        std::cerr << "zombie-defence: this build has no window to take --screenshot with\n";
        return 2;
    }
    std::cerr << "zombie-defence: this build has no window; running headless\n";
    return FallBackToHeadless(options, "this build has no window");
#endif
}

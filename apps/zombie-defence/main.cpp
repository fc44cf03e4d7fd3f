// zombie-defence: the desktop player, or with --headless the headless runner.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "apps/zombie-defence/game_session.h"
#include "apps/zombie-defence/headless_runner.h"
#include "apps/zombie-defence/save_transfer.h"
#include "engine/services/log.h"
#ifdef ZD_HAVE_WINDOW
#include "apps/zombie-defence/window.h"
#endif

namespace {

// The window could not be had: play headless, and say so when that plays nothing.
int FallBackToHeadless(Options options, const std::string& whyNoPixels) {
    options.headless = true;
    if (options.seconds <= 0)
        std::cerr << "zombie-defence: without --seconds the headless run ends at once (try --seconds 60 --summary)\n";
    return RunHeadless(options, whyNoPixels);
}

}  // namespace

int main(int argc, char** argv) {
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
    if (options.lang.empty()) options.lang = LanguageFromEnvironment();
    if (!options.serverCa.empty() && !std::ifstream(options.serverCa)) {
        std::cerr << "zombie-defence: --server-ca: cannot read " << options.serverCa << "\n";
        return 2;
    }
    if (!options.exportSavePath.empty() && !options.importSavePath.empty()) {
        std::cerr << "zombie-defence: --export-save and --import-save cannot be used together\n";
        return 2;
    }
    if (!options.exportSavePath.empty()) return RunExportSave(options);
    if (!options.importSavePath.empty()) return RunImportSave(options);
    if (!options.screenshotPath.empty() && options.headless) {
        std::cerr << "zombie-defence: --screenshot cannot be used with --headless\n";
        return 2;
    }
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

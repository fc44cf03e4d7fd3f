#include "apps/zombie-defence/game_session.h"

#include "apps/zombie-defence/autoplay.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

bool ParseInt64(const std::string& text, int64_t* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0') return false;
    *out = static_cast<int64_t>(v);
    return true;
}

}  // namespace

bool ParseFiniteNumber(const std::string& text, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || end == text.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/zombie-defence";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share/zombie-defence";
    return "zombie-defence-data";
}

bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
    Options parsed;
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = why;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasInlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                hasInlineValue = true;
            }
        }
        auto takeValue = [&](std::string* out) {
            if (hasInlineValue) {
                *out = value;
                return true;
            }
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };

        std::string v;
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
        } else if (arg == "--headless") {
            if (hasInlineValue) return fail("--headless takes no value");
            parsed.headless = true;
        } else if (arg == "--dump-records") {
            if (hasInlineValue) return fail("--dump-records takes no value");
            parsed.dumpRecords = true;
        } else if (arg == "--dump-scene") {
            if (hasInlineValue) return fail("--dump-scene takes no value");
            parsed.dumpScene = true;
        } else if (arg == "--seconds") {
            double s = 0;
            if (!takeValue(&v) || !ParseFiniteNumber(v, &s) || s < 0 || s > 1e7)
                return fail("--seconds needs a number of seconds from 0 to 10000000");
            parsed.seconds = s;
        } else if (arg == "--speed") {
            double s = 0;
            if (!takeValue(&v) || !ParseFiniteNumber(v, &s) || s <= 0 || s > 1000)
                return fail("--speed needs a factor above 0 and at most 1000");
            parsed.speed = s;
        } else if (arg == "--seed") {
            int64_t s = 0;
            if (!takeValue(&v) || !ParseInt64(v, &s) || s < 0 || s > std::numeric_limits<uint32_t>::max())
                return fail("--seed needs a whole number from 0 to 4294967295");
            parsed.seed = static_cast<uint32_t>(s);
        } else if (arg == "--clock") {
            int64_t s = 0;
            if (!takeValue(&v) || !ParseInt64(v, &s) || s < 0)
                return fail("--clock needs whole seconds since the epoch");
            parsed.clock = s;
        } else if (arg == "--autoplay") {
            AutoplayPolicy policy;
            if (!takeValue(&v) || !ParseAutoplayPolicy(v, &policy)) return fail("--autoplay needs idle, greedy or engaged");
            parsed.autoplay = v;
        } else if (arg == "--report") {
            if (!takeValue(&v) || v.empty()) return fail(arg + " needs a value");
            parsed.reportPath = v;
        } else if (arg == "--data-dir" || arg == "--lang" || arg == "--country" || arg == "--script" ||
                   arg == "--screenshot") {
            if (!takeValue(&v) || v.empty()) return fail(arg + " needs a value");
            if (arg == "--data-dir") parsed.dataDir = v;
            else if (arg == "--lang") parsed.lang = v;
            else if (arg == "--country") parsed.country = v;
            else if (arg == "--script") parsed.scriptPath = v;
            else parsed.screenshotPath = v;
        } else {
            return fail("unknown option: " + std::string(argv[i]));
        }
    }
    *options = parsed;
    return true;
}

std::string UsageText() {
    return "usage: zombie-defence [--headless] [options]\n"
           "  --seconds N        game time to run, in 1/60 s frames\n"
           "  --data-dir DIR     where the store lives (created if missing)\n"
           "  --seed S           seeds the game's random numbers\n"
           "  --clock EPOCH      the wall clock at start; it then moves with game time\n"
           "  --lang CODE        the language the host reports\n"
           "  --country CODE     the country the host reports\n"
           "  --script FILE      timed input: SECONDS touch X Y | drag X1 Y1 X2 Y2 | back |\n"
           "                     background | foreground | clock +-DELTA\n"
           "  --dump-records     at exit, print every stored record\n"
           "  --dump-scene       at exit, print the running scene's node tree\n"
           "  --autoplay POLICY  a player touches the screen: idle | greedy | engaged\n"
           "  --report FILE      headless: one CSV row of progress per game minute\n"
           "  --screenshot FILE  window: run --seconds off-screen and save a PNG\n"
           "  --speed X          window: game time runs X times faster\n";
}

#include "apps/zombie-defence/game_session.h"
#include "host/desktop_host.h"

#include "apps/zombie-defence/autoplay.h"

#include <cerrno>
#include <cmath>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <limits>

#include "engine/services/clock.h"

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

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8, written as four decimal parts.
    if (host.rfind("127.", 0) != 0) return false;
    int parts = 0;
    size_t start = 0;
    for (;;) {
        const size_t dot = host.find('.', start);
        const std::string part = host.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(part) > 255)
            return false;
        ++parts;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts == 4;
}

// A fault file names the faults one a line (or comma-separated); returns them as one list.
bool ReadFaultFile(const std::string& path, std::string* list) {
    std::ifstream file(path);
    if (!file) return false;
    list->clear();
    std::string line;
    while (std::getline(file, line)) {
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (line.empty()) continue;
        if (!list->empty()) *list += ',';
        *list += line;
    }
    return true;
}

}  // namespace

bool ChooseServer(Options* options, const char* environmentValue, std::string* error) {
    const bool fromOption = !options->server.empty();
    std::string url = fromOption ? options->server : (environmentValue != nullptr ? environmentValue : "");
    if (url.empty()) return true;
    const std::string source = fromOption ? "--server" : kServerEnv;
    auto fail = [&](const std::string& why, bool showAddress = true) {
        if (error != nullptr) *error = source + ": " + why + (showAddress ? ": " + url : std::string());
        return false;
    };
    const std::string lower = Lower(url);
    const bool https = lower.rfind("https://", 0) == 0;
    if (!https && lower.rfind("http://", 0) != 0) return fail("the address must start with https://");
    const size_t hostStart = https ? 8 : 7;
    const size_t hostEnd = std::min(url.find('/', hostStart), url.size());
    const std::string authority = lower.substr(hostStart, hostEnd - hostStart);
    if (url.find_first_of("?#") != std::string::npos) return fail("the address takes no query or fragment");
    // A name and password in the address would travel and be logged in the clear.
    if (authority.find('@') != std::string::npos) return fail("the address takes no user name or password", false);
    const size_t portColon = authority.rfind(':');
    const std::string host = (portColon != std::string::npos && authority.find(']', portColon) == std::string::npos)
                                 ? authority.substr(0, portColon)
                                 : authority;
    if (host.empty()) return fail("the address names no host");
    if (!https && !IsLoopbackHost(host)) return fail("plain http is only for a loopback address; use https");
    if (url.back() != '/') url += '/';
    options->server = url;
    return true;
}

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
        } else if (arg == "--summary") {
            if (hasInlineValue) return fail("--summary takes no value");
            parsed.summary = true;
        } else if (arg == "--verbose") {
            if (hasInlineValue) return fail("--verbose takes no value");
            parsed.verbose = true;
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
            if (!takeValue(&v) || !ParseInt64(v, &s) || s < eng::Clock::kEarliest || s > eng::Clock::kLatest)
                return fail("--clock needs whole seconds since the epoch, from 0 (1970) to " +
                            std::to_string(eng::Clock::kLatest) + " (the end of 9999)");
            parsed.clock = s;
        } else if (arg == "--autoplay") {
            AutoplayPolicy policy;
            if (!takeValue(&v) || !ParseAutoplayPolicy(v, &policy)) return fail("--autoplay needs idle, greedy or engaged");
            parsed.autoplay = v;
        } else if (arg == "--report") {
            if (!takeValue(&v) || v.empty()) return fail(arg + " needs a value");
            parsed.reportPath = v;
        } else if (arg == "--server" || arg == "--server-ca") {
            if (!takeValue(&v) || v.empty()) return fail(arg + " needs a value");
            (arg == "--server" ? parsed.server : parsed.serverCa) = v;
        } else if (arg == "--host-faults") {
            host::HostFaults faults;
            std::string why;
            if (!takeValue(&v)) return fail("--host-faults needs a list");
            if (v.rfind('@', 0) == 0 && !ReadFaultFile(v.substr(1), &v))
                return fail("--host-faults: cannot read " + v.substr(1));
            if (!host::ParseHostFaults(v, &faults, &why)) return fail("--host-faults: " + why);
            parsed.hostFaults = v;
        } else if (arg == "--export-save" || arg == "--import-save") {
            if (!takeValue(&v) || v.empty()) return fail(arg + " needs a file name");
            (arg == "--export-save" ? parsed.exportSavePath : parsed.importSavePath) = v;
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
           "  --seconds N        game time to run, in seconds (stepped in 1/60 s frames)\n"
           "  --data-dir DIR     where the store lives (created if missing)\n"
           "  --seed S           seeds the game's random numbers\n"
           "  --clock EPOCH      the wall clock at start; it then moves with game time\n"
           "  --lang CODE        the language the host reports\n"
           "  --country CODE     the country the host reports\n"
           "  --script FILE      timed input: SECONDS touch X Y | drag X1 Y1 X2 Y2 | back |\n"
           "                     background | foreground | clock +-DELTA | screenshot FILE\n"
           "  --dump-records     at exit, print every stored record\n"
           "  --dump-scene       at exit, print the running scene's node tree\n"
           "  --autoplay POLICY  a player touches the screen: idle | greedy | engaged\n"
           "  --report FILE      headless: one CSV row of progress per game minute\n"
           "  --summary          at exit, print one line: stage, kills, gold, gems, devil\n"
           "  --screenshot FILE  window: run --seconds off-screen and save a PNG\n"
           "  --speed X          window: game time runs X times faster\n"
           "  --verbose          log lines on standard error (errors always show)\n"
           "  --server URL       the game server (https, or http on loopback); else $ZD_GAME_SERVER\n"
           "  --server-ca FILE   also trust this certificate authority for the game server\n"
           "  --host-faults LIST the simulated services fail: sign-in,no-video,video-closed,cloud\n"
           "                     (or @FILE: the names one a line)\n"
           "  --export-save FILE write every record to FILE (a text file), then exit\n"
           "  --import-save FILE check FILE whole and make it the store (the old one kept\n"
           "                     aside as settings.db.before-import-TIME), then exit\n";
}

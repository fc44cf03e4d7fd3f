/*
 * Turns the command line and the environment into a checked Options. ParseOptions builds a table
 * with GameOptions whose entries write into a scratch Options, and copies that out only when the
 * command line is accepted. ChooseServer works on the result afterwards, because the environment's
 * address counts only when the option left the server empty; it checks the address with
 * IsLoopbackHost and CurlRefuses. The help, version and refusal texts come from the same table, so
 * an option is added in one place.
 */
#include "apps/zombie-defence/game_session.h"
#include "host/desktop_host.h"

#include "apps/cli/option_table.h"
#include "apps/zombie-defence/autoplay.h"

#include <cerrno>
#include <cmath>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <sstream>

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif

#include "engine/services/clock.h"
#include "engine/services/files.h"

namespace {

std::string Lower(std::string text) {
    // The cast to unsigned char is needed: std::tolower is undefined for a negative value, which a
    // byte above 127 can be where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Expects the host in lower case and without its port; an IPv6 address keeps its brackets.
bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8, written as four decimal parts.
    if (host.rfind("127.", 0) != 0) return false;
    int parts = 0;
    size_t start = 0;
    for (;;) {
        const size_t dot = host.find('.', start);
        const std::string part = host.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // The order matters: std::stoi runs only on one to three digits, so it can neither throw
        // nor overflow.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(part) > 255)
            return false;
        ++parts;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts == 4;
}

// A fault file names the faults one a line (or comma-separated); returns them as
// one list, or false with the reason the file cannot be read in *why.
bool ReadFaultFile(const std::string& path, std::string* list, std::string* why) {
    // *list is cleared only after the read succeeds. On failure it keeps what the caller had, and
    // --host-faults builds its message from that.
    std::string text;
    if (!eng::readFile(path, &text, why)) return false;
    list->clear();
    std::istringstream file(text);
    std::string line;
    while (std::getline(file, line)) {
        // Drops trailing blanks and the carriage return of a Windows line ending. On a line of
        // blanks find_last_not_of gives npos, npos + 1 wraps to 0, and the whole line is erased
        // and then skipped.
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (line.empty()) continue;
        if (!list->empty()) *list += ',';
        *list += line;
    }
    return true;
}

// Why libcurl, which is what connects, cannot take the address; "" when it
// reads it as above. A host it read differently could slip past the loopback rule.
std::string CurlRefuses(const std::string& url, const std::string& host) {
#ifdef __EMSCRIPTEN__
    (void)url;
    (void)host;
    return "";
#else
    // The handle is owned here, so every path after the null check has to reach the two clean-up
    // calls at the end.
    CURLU* parsed = curl_url();
    if (parsed == nullptr) return "no memory to read the address";
    std::string why;
    const CURLUcode code = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0);
    char* curlHost = nullptr;
    if (code != CURLUE_OK) {
        why = curl_url_strerror(code);
        // The reason is shown after "--server: " or the variable's name, so its first letter is
        // made small.
        why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
    } else if (curl_url_get(parsed, CURLUPART_HOST, &curlHost, 0) != CURLUE_OK || Lower(curlHost) != host) {
        why = "libcurl reads another host in it";
    }
    // curlHost is still null when libcurl refused the address, which curl_free accepts.
    curl_free(curlHost);
    curl_url_cleanup(parsed);
    return why;
#endif
}

}  // namespace

// With no address from either source this succeeds and leaves server empty, which means offline.
// On a refusal *options stays as it was.
bool ChooseServer(Options* options, const char* environmentValue, std::string* error) {
    const bool fromOption = !options->server.empty();
    std::string url = fromOption ? options->server : (environmentValue != nullptr ? environmentValue : "");
    if (url.empty()) return true;
    const std::string source = fromOption ? "--server" : kServerEnv;
    // Each refusal goes through here, so the reason names where the address came from. With
    // showAddress false the address itself stays out of the message.
    auto fail = [&](const std::string& why, bool showAddress = true) {
        if (error != nullptr) *error = source + ": " + why + (showAddress ? ": " + url : std::string());
        return false;
    };
    // Lower-casing keeps the length, so positions found in url fit lower too. Scheme and host are
    // compared in lower case, while the stored address keeps the case it was given in.
    const std::string lower = Lower(url);
    const bool https = lower.rfind("https://", 0) == 0;
    if (!https && lower.rfind("http://", 0) != 0) return fail("the address must start with https://");
    const size_t hostStart = https ? 8 : 7;
    // Without a slash after the host, find gives npos, the largest size_t, and min then picks the
    // end of the text.
    const size_t hostEnd = std::min(url.find('/', hostStart), url.size());
    const std::string authority = lower.substr(hostStart, hostEnd - hostStart);
    if (url.find_first_of("?#") != std::string::npos) return fail("the address takes no query or fragment");
    // A name and password in the address would travel and be logged in the clear.
    if (authority.find('@') != std::string::npos) return fail("the address takes no user name or password", false);
    // The last colon starts a port only when no "]" follows it: "[::1]" is a host as a whole,
    // while "[::1]:8080" splits into "[::1]" and "8080".
    const size_t portColon = authority.rfind(':');
    const std::string host = (portColon != std::string::npos && authority.find(']', portColon) == std::string::npos)
                                 ? authority.substr(0, portColon)
                                 : authority;
    if (host.empty()) return fail("the address names no host");
    if (!https && !IsLoopbackHost(host)) return fail("plain http is only for a loopback address; use https");
    if (const std::string why = CurlRefuses(url, host); !why.empty()) return fail(why);
    // The browser build has no libcurl to say so.
    const std::string port = host.size() < authority.size() ? authority.substr(host.size() + 1) : "";
    // A port left out, or a colon with nothing after it, gives an empty text and skips the range
    // test.
    int64_t portNumber = 0;
    if (!port.empty() && !cli::ParseWhole(port, 1, 65535, &portNumber))
        return fail("the port must be a number from 1 to 65535");
    if (url.back() != '/') url += '/';
    options->server = url;
    return true;
}

bool ParseFiniteNumber(const std::string& text, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on overflow but does not clear it, so a value left by an earlier call
    // would make a good number fail.
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // The whole text must be used up: "60s" stops at the "s" and is refused. strtod reads "inf"
    // and "nan" without an error, so isfinite has to catch them. *out is written only on success.
    if (errno != 0 || end == text.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME counts as unset, as the XDG base directory rules ask.
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/zombie-defence";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share/zombie-defence";
    // With neither variable usable, the folder is relative to the working directory.
    return "zombie-defence-data";
}


std::string LanguageFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // An empty variable counts as unset. The first one with a value settles the answer even
        // when it names no language: LC_ALL=C with LANG=ko_KR.UTF-8 gives "".
        const char* value = std::getenv(name);
        if (value == nullptr || value[0] == '\0') continue;
        // language[_territory][.codeset][@modifier]; "C" and "POSIX" name none.
        std::string language(value);
        // A bare "ko" has none of these marks, so find_first_of gives npos and substr keeps it
        // whole; "C.UTF-8" is cut to "C".
        language = language.substr(0, language.find_first_of("_.@"));
        if (language == "C" || language == "POSIX" || language.empty()) return "";
        for (char c : language) {
            if (!std::isalpha(static_cast<unsigned char>(c))) return "";
        }
        return Lower(language);
    }
    return "";
}

namespace {

// The game's command line; the options' values land in *into.
cli::OptionTable GameOptions(Options* into) {
    // The table's entries keep pointers and references into *into, so it must outlive the returned
    // table.
    Options& o = *into;
    // Makes a range-checked setter. The bounds and the target pointer are captured by copy because
    // the setter is called after this function has returned. lowIncluded decides the lower edge:
    // --seconds takes 0, --speed refuses it.
    auto number = [](double low, bool lowIncluded, double high, double* out) {
        return [=](const std::string& text, std::string*) {
            double v = 0;
            if (!ParseFiniteNumber(text, &v) || v < low || (v == low && !lowIncluded) || v > high) return false;
            *out = v;
            return true;
        };
    };
    cli::Program program;
    program.name = "zombie-defence";
    program.usage = {"[--headless] [OPTION]...", "--export-save=FILE [--force] [--data-dir=DIR]",
                     "--import-save=FILE [--data-dir=DIR]"};
    program.description =
        "An idle zombie-defence game: a swordsman and a magician hold the summoner's magic circle against waves of "
        "zombies. It plays in a window, or with --headless without one for a set game time (for scripted runs and "
        "measurements). Its progress is kept in a data folder.";
    program.environment = {
        {"LC_ALL, LC_MESSAGES, LANG",
         "the language when --lang is not given: the first one set (ko_KR.UTF-8 plays in Korean; C in English)"},
        {"ZD_GAME_SERVER", "the game server when --server is not given"},
        {"ZD_ASSETS", "the folder of the game's pictures, sounds and texts, instead of the installed one"},
        {"XDG_DATA_HOME", "the default data folder is $XDG_DATA_HOME/zombie-defence (else "
                          "~/.local/share/zombie-defence)"},
    };
    std::vector<cli::Option> options = {
        cli::Flag("headless", "no window: run the game with the headless backend for --seconds", &o.headless),
        cli::Value("seconds", "N", "a number of seconds from 0 to 10000000",
                   "game time to run, in seconds (stepped in 1/60 s frames); headless and --screenshot",
                   number(0, true, 1e7, &o.seconds)),
        cli::Text("data-dir", "DIR", "a folder", "where the store lives (created if missing)", &o.dataDir),
        cli::Value("seed", "S", "a whole number from 0 to 4294967295", "seeds the game's random numbers",
                   [&o](const std::string& text, std::string*) {
                       // Parsed as 64 bits so that the full unsigned 32-bit range fits; the range
                       // check makes the cast below lossless.
                       int64_t v = 0;
                       if (!cli::ParseWhole(text, 0, std::numeric_limits<uint32_t>::max(), &v)) return false;
                       o.seed = static_cast<uint32_t>(v);
                       return true;
                   }),
        cli::Value("clock", "EPOCH",
                   "whole seconds since the epoch, from 0 (1970) to " + std::to_string(eng::Clock::kLatest) +
                       " (the end of 9999)",
                   "the wall clock at start, in seconds since the epoch; it then moves with game time",
                   [&o](const std::string& text, std::string*) {
                       int64_t v = 0;
                       if (!cli::ParseWhole(text, eng::Clock::kEarliest, eng::Clock::kLatest, &v)) return false;
                       o.clock = v;
                       return true;
                   }),
        cli::Text("lang", "CODE", "a language code",
                  "the language the host reports (en, ko); else the environment's (below)", &o.lang),
        cli::Text("country", "CODE", "a country code", "the country the host reports", &o.country),
        cli::Text("script", "FILE", "a file",
                  "timed input, one step a line: SECONDS touch X Y | drag X1 Y1 X2 Y2 | back | background | "
                  "foreground | clock +-DELTA | screenshot FILE",
                  &o.scriptPath),
        cli::Flag("dump-records", "at exit, print every stored record", &o.dumpRecords),
        cli::Flag("dump-scene", "at exit, print the running scene's node tree", &o.dumpScene),
        cli::Value("autoplay", "POLICY", "idle, greedy or engaged",
                   "a player touches the screen: idle, greedy or engaged",
                   [&o](const std::string& text, std::string*) {
                       // The policy is parsed only to refuse an unknown name now. The text is what
                       // is stored, and RunHeadless parses it again to create the player.
                       AutoplayPolicy policy;
                       if (!ParseAutoplayPolicy(text, &policy)) return false;
                       o.autoplay = text;
                       return true;
                   }),
        cli::Text("report", "FILE", "a file name", "headless: one CSV row of progress per game minute",
                  &o.reportPath),
        cli::Flag("summary", "at exit, print one line: stage, kills, gold, gems, devil", &o.summary),
        cli::Text("screenshot", "FILE", "a file name", "window: run --seconds off-screen and save a PNG",
                  &o.screenshotPath),
        cli::Value("speed", "X", "a factor above 0 and at most 1000", "window: game time runs X times faster",
                   number(0, false, 1000, &o.speed)),
        cli::Flag("fullscreen", "window: start full screen (F11 toggles)", &o.fullscreen),
        cli::Flag("verbose", "log lines on standard error (errors always show)", &o.verbose),
        cli::Text("server", "URL", "an address",
                  "the game server (https, or http on loopback); else $ZD_GAME_SERVER; none: offline", &o.server),
        cli::Text("server-ca", "FILE", "a file", "also trust this certificate authority for the game server",
                  &o.serverCa),
        cli::Value("host-faults", "LIST", "a list",
                   "the simulated services fail, comma-separated: sign-in, no-video, video-closed, cloud (or "
                   "@FILE: the names one a line)",
                   [&o](const std::string& text, std::string* why) {
                       // An empty value is fine here: list[0] of an empty std::string is the null
                       // character, so it is not taken for "@FILE".
                       std::string list = text, unread;
                       if (list[0] == '@' && !ReadFaultFile(list.substr(1), &list, &unread)) {
                           *why = "--host-faults: cannot read " + list.substr(1) + ": " + unread;
                           return false;
                       }
                       // Parsed only as a check, with the result dropped, so that a misspelt fault
                       // is refused on the command line.
                       host::HostFaults faults;
                       std::string problem;
                       if (!host::ParseHostFaults(list, &faults, &problem)) {
                           *why = "--host-faults: " + problem;
                           return false;
                       }
                       // For "@FILE" this stores the names read from the file, joined by commas,
                       // so later users of hostFaults need not open it.
                       o.hostFaults = list;
                       return true;
                   }),
        cli::Text("export-save", "FILE", "a file name", "write every record to FILE (a text file), then exit",
                  &o.exportSavePath),
        cli::Flag("force", "with --export-save: replace an existing file", &o.force),
        cli::Text("import-save", "FILE", "a file name",
                  "check FILE whole and make it the store (the old one kept aside as "
                  "settings.db.before-import-TIME), then exit",
                  &o.importSavePath),
    };
    return cli::OptionTable(std::move(program), std::move(options));
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
    Options parsed;
    // The table is a temporary that writes into parsed, never into *options; a refusal returns
    // before the copy below, so the caller's values survive it.
    switch (GameOptions(&parsed).parse(argc, argv, error)) {
        case cli::Parsed::kRefused: return false;
        // No entry in the table sets help or version. The parser reports them as outcomes, and
        // they become the flags that main tests before it does anything else with the options.
        case cli::Parsed::kHelp: parsed.help = true; break;
        case cli::Parsed::kVersion: parsed.version = true; break;
        case cli::Parsed::kRun: break;
    }
    *options = parsed;
    return true;
}

std::string UsageText() {
    // The table needs an Options to point at even though nothing is parsed here; it is thrown away
    // afterwards.
    Options unused;
    return GameOptions(&unused).help();
}

std::string VersionText() {
    Options unused;
    return GameOptions(&unused).version();
}

std::string RefusalText(const std::string& error) {
    // Serves refusals from ChooseServer as well as ParseOptions, so it builds its own table
    // instead of relying on one from an earlier parse.
    Options unused;
    return GameOptions(&unused).refusal(error);
}

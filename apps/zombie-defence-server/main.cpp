// zombie-defence-server: the reference game server. Not the studio's
// production server: it shows what the game expects and lets it be tested.
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "apps/zombie-defence-server/game_server.h"

namespace {

const char* kUsage =
    "usage: zombie-defence-server --data-dir DIR | --postgres CONN [--port N] [--listen ADDR] [--cert FILE --key FILE]\n"
    "       zombie-defence-server --data-dir DIR --gift USER GIFT\n"
    "       zombie-defence-server --data-dir DIR --users\n"
    "  --port N         the port to serve (0 or none: a free one); the port is the first line printed\n"
    "  --listen ADDR    the address to serve on (default 127.0.0.1, loopback only)\n"
    "  --cert, --key    PEM certificate and key: serve HTTPS\n"
    "  --gift USER GIFT queue a gift (Gem_50, Devil_7, adskip, skill_package, gem_package,\n"
    "                   monster_package) for the user's next time check, and exit\n"
    "  --users          print every user seen: id, stage, level, gem, devil\n"
    "  --postgres CONN  keep the data in PostgreSQL (a libpq connection string without a\n"
    "                   password; use PGPASSFILE or ~/.pgpass) instead of DIR/server.db\n"
    "  --clock EPOCH    answer this fixed time instead of the clock (repeatable test runs)\n"
    "  --ad-type N      the ad type sent with every time reply (default 1)\n"
    "  --reply-fault F  test clients: every time reply is a 500, a stall, garbage or oversized\n"
    "  --allow-origin O let browser pages from origin O (scheme://host[:port], as in their\n"
    "                   Origin header) read the replies; repeatable; none: no CORS headers\n";

int Usage(const std::string& why) {
    std::cerr << "zombie-defence-server: " << why << "\n" << kUsage;
    return 2;
}

bool ParseNumber(const std::string& text, long long low, long long high, long long* out) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || errno != 0 || *end != '\0' || value < low || value > high) return false;
    *out = value;
    return true;
}

bool KnownGift(const std::string& gift) {
    for (const char* name : {"adskip", "skill_package", "gem_package", "monster_package"}) {
        if (gift == name) return true;
    }
    return gift.rfind("Gem_", 0) == 0 || gift.rfind("Devil_", 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    ServerSettings settings;
    std::string dataDir, giftUser, gift, postgres;
    bool listUsers = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--data-dir") {
            if (!value(&dataDir)) return Usage("--data-dir needs a folder");
        } else if (arg == "--port") {
            if (!value(&v) || !ParseNumber(v, 0, 65535, &n)) return Usage("--port needs a number from 0 to 65535");
            settings.port = static_cast<int>(n);
        } else if (arg == "--listen") {
            if (!value(&settings.listen)) return Usage("--listen needs an address");
        } else if (arg == "--cert") {
            if (!value(&settings.certFile)) return Usage("--cert needs a file");
        } else if (arg == "--key") {
            if (!value(&settings.keyFile)) return Usage("--key needs a file");
        } else if (arg == "--clock") {
            if (!value(&v) || !ParseNumber(v, 1, 253402300799, &n)) return Usage("--clock needs seconds since the epoch");
            settings.clock = n;
        } else if (arg == "--ad-type") {
            if (!value(&v) || !ParseNumber(v, 0, 1000000, &n)) return Usage("--ad-type needs a whole number");
            settings.adType = static_cast<int>(n);
        } else if (arg == "--reply-fault") {
            if (!value(&settings.replyFault) ||
                (settings.replyFault != "500" && settings.replyFault != "stall" && settings.replyFault != "garbage" &&
                 settings.replyFault != "oversized"))
                return Usage("--reply-fault is one of 500, stall, garbage, oversized");
        } else if (arg == "--allow-origin") {
            if (!value(&v)) return Usage("--allow-origin needs an origin such as http://127.0.0.1:8080");
            std::string why;
            const std::optional<std::string> origin = BrowserOrigin(v, &why);
            if (!origin) return Usage("--allow-origin " + v + ": " + why);
            settings.allowedOrigins.push_back(*origin);
        } else if (arg == "--gift") {
            if (!value(&giftUser) || !value(&gift)) return Usage("--gift needs a user and a gift");
            if (!ValidUserId(giftUser)) return Usage("--gift: a user id is 1 to 128 visible characters");
            if (!ValidGift(gift)) return Usage("--gift: a gift is 1 to 32 letters, digits and _");
        } else if (arg == "--postgres") {
            if (!value(&postgres)) return Usage("--postgres needs a connection string");
            // A password here would show in every process list.
            if (ConninfoHasPassword(postgres))
                return Usage("--postgres: keep the password in PGPASSFILE or ~/.pgpass, not on the command line");
        } else if (arg == "--users") {
            listUsers = true;
        } else {
            return Usage("unknown option: " + arg);
        }
    }
    if (dataDir.empty() && postgres.empty()) return Usage("--data-dir or --postgres is required");
    if (settings.certFile.empty() != settings.keyFile.empty()) return Usage("--cert and --key go together");

    std::string error;
    std::unique_ptr<ServerStore> store;
    if (!postgres.empty()) {
        store = OpenPostgresStore(postgres, &error);
    } else {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        store = OpenSqliteStore(dataDir, &error);
    }
    if (!store) {
        LogToStderr(Severity::kError, "zombie-defence-server: " + error);
        return 1;
    }

    if (!gift.empty()) {
        if (!store->QueueGift(giftUser, gift, static_cast<int64_t>(std::time(nullptr)))) {
            std::cerr << "zombie-defence-server: cannot queue the gift\n";
            return 1;
        }
        if (!KnownGift(gift)) std::cerr << "zombie-defence-server: the game grants nothing for " << gift << "\n";
        std::cout << "queued " << gift << " for " << giftUser << "\n";
        return 0;
    }
    if (listUsers) {
        const auto users = store->Users();
        if (!users) {
            std::cerr << "zombie-defence-server: cannot read the users\n";
            return 1;
        }
        for (const PlayerProgress& p : *users)
            std::cout << p.userId << " " << p.stage << " " << p.level << " " << p.gem << " " << p.devil << "\n";
        return 0;
    }

    // Signals are taken by one thread that stops the server cleanly.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    GameServer server(*store, settings);
    if (!server.Bind(&error)) {
        LogToStderr(Severity::kError, "zombie-defence-server: " + error);
        return 1;
    }
    std::cout << server.port() << std::endl;
    const bool tls = !settings.certFile.empty();
    ServerLog(std::string("serving ") + (tls ? "https" : "http") + "://" + settings.listen + ":" +
              std::to_string(server.port()) + "/ with data in " +
              (postgres.empty() ? dataDir : "PostgreSQL"),
              Severity::kNotice);
    if (!tls && settings.listen != "127.0.0.1" && settings.listen != "::1" && settings.listen != "localhost")
        ServerLog("warning: plain http off loopback; the game only talks https to other addresses", Severity::kWarning);

    std::thread waiter([&] {
        int signal = 0;
        sigwait(&signals, &signal);
        if (signal != 0) ServerLog("stopping on signal " + std::to_string(signal), Severity::kNotice);
        server.Stop();
    });
    const bool served = server.Serve();
    // The waiter may still wait: wake it with a signal of our own.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    ServerLog("stopped", Severity::kNotice);
    return served ? 0 : 1;
}

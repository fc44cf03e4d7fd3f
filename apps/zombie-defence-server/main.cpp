// zombie-defence-server: the reference game server. Not the studio's
// production server: it shows what the game expects and lets it be tested.
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

#include "apps/cli/option_table.h"
#include "apps/zombie-defence-server/game_server.h"

namespace {

// What the command line asks for.
struct Command {
    ServerSettings settings;
    std::string dataDir, giftUser, gift, postgres;
    // Left empty when the option is absent, so main can tell "not given" from a given 8, which is
    // also the default.
    std::optional<int> postgresPool;
    bool listUsers = false;
};

// The handlers built here keep pointers and references into *into and write there when they run.
// The Command must therefore outlive the table, and main declares it first for that reason. A
// handler that returns false leaves its target as it was.
cli::OptionTable ServerOptions(Command* into) {
    Command& c = *into;
    // Makes a handler for a whole number in low..high. It copies low, high and the target pointer,
    // so the handler still works after ServerOptions has returned.
    auto whole = [](int64_t low, int64_t high, auto* out) {
        return [=](const std::string& text, std::string*) {
            int64_t n = 0;
            // The range is checked before the cast to the target's type, so low and high must fit
            // that type. With 0 to 65535, "65535" is stored, while "65536" is refused and the old
            // value stays.
            if (!cli::ParseWhole(text, low, high, &n)) return false;
            *out = static_cast<std::remove_reference_t<decltype(*out)>>(n);
            return true;
        };
    };
    cli::Program program;
    program.name = "zombie-defence-server";
    program.usage = {"--data-dir=DIR | --postgres=CONN [OPTION]...",
                     "--data-dir=DIR --gift USER GIFT", "--data-dir=DIR --users"};
    program.description =
        "The reference game server of Summoner's Last Stand: it answers the game's time checks, with the gifts queued for "
        "the player, and keeps the progress each player uploads, in SQLite or PostgreSQL, over HTTP or HTTPS. It "
        "shows what the game expects of its server and lets that be tested; it is not the studio's production "
        "server. The port it serves is the first line on standard output; its log lines go to standard error.";
    program.environment = {{"PGPASSFILE", "the password file for --postgres (libpq's; default ~/.pgpass)"}};
    std::vector<cli::Option> options = {
        cli::Text("data-dir", "DIR", "a folder", "keep the data in DIR/server.db (SQLite; DIR is made if missing)",
                  &c.dataDir),
        cli::Value("postgres", "CONN", "a connection string",
                   "keep the data in PostgreSQL instead (a libpq connection string without a password; use "
                   "PGPASSFILE or ~/.pgpass)",
                   [&c](const std::string& text, std::string* why) {
                       // A password here would show in every process list.
                       if (ConninfoHasPassword(text)) {
                           *why = "--postgres: keep the password in PGPASSFILE or ~/.pgpass, not on the command line";
                           return false;
                       }
                       c.postgres = text;
                       return true;
                   }),
        cli::Value("postgres-pool", "N", "a number from 1 to 256",
                   "the connections to PostgreSQL this server holds at most, each for one request at a time "
                   "(default " + std::to_string(kDefaultPostgresConnections) +
                       "); the database sees one more for health checks",
                   [&c](const std::string& text, std::string*) {
                       int64_t n = 0;
                       // Both ends count: 1 and 256 are taken, 0 and 257 are refused. A pool of
                       // zero could serve no request, and OpenPostgresStore turns it down as well.
                       if (!cli::ParseWhole(text, 1, 256, &n)) return false;
                       c.postgresPool = static_cast<int>(n);
                       return true;
                   }),
        cli::Value("port", "N", "a number from 0 to 65535",
                   "the port to serve (0 or none: a free one); the port is the first line printed",
                   whole(0, 65535, &c.settings.port)),
        cli::Text("listen", "ADDR", "an address", "the address to serve on (default 127.0.0.1, loopback only)",
                  &c.settings.listen),
        cli::Value("max-connections", "N", "a number from 1 to 100000",
                   "the connections open at once, over which new ones are closed unread (default 1024)",
                   whole(1, 100000, &c.settings.limits.total)),
        cli::Value("max-connections-per-address", "N", "a number from 1 to 100000",
                   "the connections open at once from one client address (default 64); behind a proxy, its own "
                   "address counts for every player",
                   whole(1, 100000, &c.settings.limits.perAddress)),
        cli::Text("cert", "FILE", "a file", "a PEM certificate: serve HTTPS (with --key)", &c.settings.certFile),
        cli::Text("key", "FILE", "a file", "the PEM private key of --cert", &c.settings.keyFile),
        {"gift", "USER GIFT", "a user and a gift",
         "queue a gift (Gem_50, Devil_7, adskip, skill_package, gem_package, monster_package) for the user's next "
         "time check, and exit",
         [&c](const std::vector<std::string>& values, std::string* why) {
             // values[0] is USER and values[1] is GIFT, as in the option's "USER GIFT". The user
             // is checked first, so when both are bad only the user id is reported.
             if (!ValidUserId(values[0])) *why = "--gift: a user id is 1 to 128 visible characters";
             else if (!ValidGift(values[1])) *why = "--gift: a gift is 1 to 32 letters, digits and _";
             // An empty reason means both checks passed, so *why has to be empty on entry. Both
             // values are stored only after that, so a bad gift leaves no user behind.
             if (!why->empty()) return false;
             c.giftUser = values[0];
             c.gift = values[1];
             return true;
         }},
        cli::Flag("users", "print every user seen: id, stage, level, gem, devil, and exit", &c.listUsers),
        cli::Value("clock", "EPOCH", "seconds since the epoch",
                   "answer this fixed time instead of the clock (repeatable test runs)",
                   [&c](const std::string& text, std::string*) {
                       int64_t n = 0;
                       if (!cli::ParseWhole(text, 1, 253402300799, &n)) return false;
                       c.settings.clock = n;
                       return true;
                   }),
        cli::Value("ad-type", "N", "a whole number", "the ad type sent with every time reply (default 1)",
                   whole(0, 1000000, &c.settings.adType)),
        cli::Value("reply-fault", "F", "one of 500, stall, garbage, oversized",
                   "test clients: every time reply is a 500, a stall, garbage or oversized",
                   [&c](const std::string& text, std::string*) {
                       // The match is exact and case matters: "stall" is taken, "Stall" is
                       // refused.
                       if (text != "500" && text != "stall" && text != "garbage" && text != "oversized") return false;
                       c.settings.replyFault = text;
                       return true;
                   }),
        cli::Value("allow-origin", "ORIGIN", "an origin such as http://127.0.0.1:8080",
                   "let browser pages from ORIGIN (scheme://host[:port], as in their Origin header) read the "
                   "replies; repeatable; none: no CORS headers",
                   [&c](const std::string& text, std::string* why) {
                       // BrowserOrigin puts its reason in *why, and the refusal below sets the
                       // option and the text given in front of it. What it returns is kept, not
                       // the text as typed.
                       const std::optional<std::string> origin = BrowserOrigin(text, why);
                       if (!origin) {
                           *why = "--allow-origin " + text + ": " + *why;
                           return false;
                       }
                       // Each use of the option adds one entry, in the order given. An origin
                       // given twice is listed twice.
                       c.settings.allowedOrigins.push_back(*origin);
                       return true;
                   }),
    };
    return cli::OptionTable(std::move(program), std::move(options));
}

// Decides only whether --gift prints a warning; the gift is queued either way. The four fixed
// names must match whole. For the other two kinds the prefix alone counts: "Gem_50" matches
// because "Gem_" is found at position 0, "My_Gem_50" does not, and what follows the prefix is not
// looked at.
bool KnownGift(const std::string& gift) {
    for (const char* name : {"adskip", "skill_package", "gem_package", "monster_package"}) {
        if (gift == name) return true;
    }
    return gift.rfind("Gem_", 0) == 0 || gift.rfind("Devil_", 0) == 0;
}

}  // namespace

// Parses the command line, checks the options against each other, opens the store, then does one
// of three things: queues a gift, lists the users, or serves until stopped. The first two return
// before any socket is bound. The exit code is 0 on success, 1 when the store or the server fails,
// and cli::kUsageExit for a bad command line.
int main(int argc, char** argv) {
    Command command;
    const cli::OptionTable options = ServerOptions(&command);
    std::string refused;
    switch (options.parse(argc, argv, &refused)) {
        case cli::Parsed::kRefused: std::cerr << options.refusal(refused); return cli::kUsageExit;
        case cli::Parsed::kHelp: std::cout << options.help(); return 0;
        case cli::Parsed::kVersion: std::cout << options.version(); return 0;
        case cli::Parsed::kRun: break;
    }
    // For rules that span several options, which a handler seeing one option cannot check. It
    // prints the refusal and gives the exit code to return.
    auto usage = [&](const std::string& why) {
        std::cerr << options.refusal(why);
        return cli::kUsageExit;
    };
    ServerSettings& settings = command.settings;
    const std::string &dataDir = command.dataDir, &giftUser = command.giftUser, &gift = command.gift,
                      &postgres = command.postgres;
    const bool listUsers = command.listUsers;
    const int pool = command.postgresPool.value_or(kDefaultPostgresConnections);
    // One of the two is enough. When both are given PostgreSQL is used, and the folder is neither
    // made nor opened.
    if (dataDir.empty() && postgres.empty()) return usage("--data-dir or --postgres is required");
    // The two sides differ when exactly one of the files is named. Both named means HTTPS, neither
    // means HTTP.
    if (settings.certFile.empty() != settings.keyFile.empty()) return usage("--cert and --key go together");
    // Tests whether the option was given, not its value, so a pool of 8 without --postgres is
    // refused although 8 is the default.
    if (command.postgresPool && postgres.empty()) return usage("--postgres-pool goes with --postgres");

    // The store is the players' alone: a folder made here is 700, the files in it 600.
    umask(077);
    std::string error;
    std::unique_ptr<ServerStore> store;
    if (!postgres.empty()) {
        store = OpenPostgresStore(postgres, &error, pool);
    } else {
        // With an error_code the call does not throw. A folder that cannot be made shows up right
        // after, when server.db cannot be opened in it, and is reported there.
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        store = OpenSqliteStore(dataDir, &error);
    }
    if (!store) {
        LogToStderr(Severity::kError, "zombie-defence-server: " + error);
        return 1;
    }

    if (!gift.empty()) {
        // The queueing time is the real clock even when --clock is given, since --clock only fills
        // the server's settings.
        if (!store->QueueGift(giftUser, gift, static_cast<int64_t>(std::time(nullptr)))) {
            std::cerr << "zombie-defence-server: cannot queue the gift\n";
            return 1;
        }
        // Comes after the queueing: an unknown name gets a warning, but the gift stays queued and
        // the exit code is still 0.
        if (!KnownGift(gift)) std::cerr << "zombie-defence-server: the game grants nothing for " << gift << "\n";
        std::cout << "queued " << gift << " for " << giftUser << "\n";
        return 0;
    }
    if (listUsers) {
        const auto users = store->Users();
        // No value means the read failed. A store without users gives an empty list, which prints
        // nothing and exits with 0.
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
    // Must come before any thread is started, because new threads inherit this mask. A thread with
    // SIGTERM unblocked could receive it, and its default action would end the process without
    // Stop. sigwait also needs the signals blocked.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed then fails with an error in that call instead
    // of killing the whole server.
    signal(SIGPIPE, SIG_IGN);

    // The server works on *store, which is declared earlier and so is destroyed after it.
    GameServer server(*store, settings);
    if (!server.Bind(&error)) {
        LogToStderr(Severity::kError, "zombie-defence-server: " + error);
        return 1;
    }
    // Printed after Bind, when a free port asked for with 0 has become a real number. std::endl
    // flushes, so a program reading this through a pipe gets the port at once.
    std::cout << server.port() << std::endl;
    const bool tls = !settings.certFile.empty();
    ServerLog(std::string("serving ") + (tls ? "https" : "http") + "://" + settings.listen + ":" +
              std::to_string(server.port()) + "/ with data in " +
              (postgres.empty() ? dataDir : "PostgreSQL, on up to " + std::to_string(pool) + " connections"),
              Severity::kNotice);
    if (!tls && settings.listen != "127.0.0.1" && settings.listen != "::1" && settings.listen != "localhost")
        ServerLog("warning: plain http off loopback; the game only talks https to other addresses", Severity::kWarning);

    // The thread uses signals and server by reference, so it is joined before main returns. If
    // sigwait fails, signal stays 0, nothing is logged, and the server is stopped all the same.
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&signals, &signal);
        if (signal != 0) ServerLog("stopping on signal " + std::to_string(signal), Severity::kNotice);
        server.Stop();
    });
    // Blocks while the server runs. If it returns by itself, the waiter wakes only through the
    // SIGTERM below, so the log then names that signal too and Stop is called after Serve has
    // ended.
    const bool served = server.Serve();
    // The waiter may still wait: wake it with a signal of our own.
    pthread_kill(waiter.native_handle(), SIGTERM);
    // A std::thread destroyed while still joinable ends the program, so this join is needed on the
    // failure path too.
    waiter.join();
    ServerLog("stopped", Severity::kNotice);
    return served ? 0 : 1;
}

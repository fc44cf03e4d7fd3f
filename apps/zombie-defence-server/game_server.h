#pragma once
// The game server's two endpoints over HTTP or HTTPS:
//   POST GetServerTime.php   userid, app ("brane"), g_date [, gift_ack]
//     -> {"currentTime":<s>,"adtype":<n>,"gift":"<gift or NO>"[,"gift_id":<id>]}
//   POST BraneInsertData.php userid, stage, level, gem, devil, u_date [, gift_ack]
//     -> {"result":"OK"}
// Bodies are form-encoded; a bad field is a 400, a store failure a 500.
// A game that sends gift_ack (the id of the last gift it has stored, 0 for
// none) gets each gift with its "gift_id", again and again until it names that
// id; to a game that does not, a gift is handed out once, with no id.
// GET /health is a 200 while the store answers and a 503 while it does not,
// for a service manager or a load balancer; probes are not logged.
// Browser pages from the allowed origins may call them all (CORS).
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/zombie-defence-server/connection_guard.h"
#include "apps/zombie-defence-server/server_store.h"

namespace httplib {
class Server;
}

struct ServerSettings {
    std::string listen = "127.0.0.1";
    int port = 0;                   // 0: any free port
    std::string certFile, keyFile;  // both set: HTTPS
    std::optional<int64_t> clock;   // a fixed server time, for repeatable runs
    int adType = 1;
    // For testing clients: every time reply goes wrong this way
    // ("500", "stall", "garbage", "oversized"); empty: none.
    std::string replyFault;
    // Origins (as BrowserOrigin gives them) whose pages may read the replies.
    std::vector<std::string> allowedOrigins;
    ConnectionLimits limits;
};

class GameServer {
public:
    GameServer(ServerStore& store, ServerSettings settings);
    ~GameServer();

    // Binds; false with a reason in *error. port() is then the bound port.
    bool Bind(std::string* error);
    int port() const { return port_; }
    // Serves until Stop(); false when serving failed.
    bool Serve();
    // From any thread.
    void Stop();

private:
    int64_t Now() const;
    bool Allows(const std::string& origin) const;
    void Install();

    ServerStore& store_;
    ServerSettings settings_;
    std::unique_ptr<httplib::Server> http_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> serving_{false};
    std::atomic<bool> healthy_{true};  // as the last health probe found the store
};

// True for a user id the server accepts: 1 to 128 visible ASCII characters.
bool ValidUserId(const std::string& id);
// True for a gift text an admin may queue: 1 to 32 letters, digits and "_".
bool ValidGift(const std::string& gift);
// An origin as a browser writes it in its Origin header: http or https, a
// host, a port unless the scheme's own, no path; scheme and host lowercased.
// Nothing, with the reason in *why, for anything else, "*" included.
std::optional<std::string> BrowserOrigin(const std::string& text, std::string* why);
// Syslog's levels, as the journal reads them from a "<N>" before a line.
enum class Severity { kError = 3, kWarning = 4, kNotice = 5, kInfo = 6, kDebug = 7 };
// Text for standard error at this severity. When standard error is the
// journal (systemd names it in $JOURNAL_STREAM) each line is led by its level;
// elsewhere the text is written as it is.
void LogToStderr(Severity severity, const std::string& text);
// A line for the server's log on standard error, stamped with UTC time (but on
// the journal, which stamps lines itself).
void ServerLog(const std::string& line, Severity severity = Severity::kInfo);

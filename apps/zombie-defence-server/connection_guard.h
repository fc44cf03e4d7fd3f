#pragma once
// How the game server holds its connections, so that a few clients that send
// slowly or not at all stall no player: each request must arrive whole (headers
// and body) within a deadline of its connection's start or of the reply before
// it; one client address may hold only so many connections, and all of them
// together only so many more; and each open connection waits on a thread of its
// own, never on a worker another player needs.
#include <chrono>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

struct ConnectionLimits {
    int total = 1024;      // connections open at once
    int perAddress = 64;   // of those, from one client address
    std::chrono::milliseconds requestDeadline{5000};
};

// An HTTP server, or HTTPS with a PEM certificate and key when both are given
// (is_valid() then says whether they could be used), that holds its
// connections to the limits. A connection over a limit is closed unread.
std::unique_ptr<httplib::Server> MakeGuardedServer(const ConnectionLimits& limits, const std::string& certFile,
                                                   const std::string& keyFile);

// Binds the server to host:port (0: a free one) with a listen backlog for
// bursts of connections, and so that no second server can bind the same port
// (the library's own binding lets several share it). The port bound, or -1 with
// the reason in *error.
int BindExclusive(httplib::Server& server, const std::string& host, int port, std::string* error);

// The reference server while other connections hold it open sending little or
// nothing: the game's two requests go on, the hogs are closed at the server's
// request deadline, and no address (nor all of them) holds more connections
// than the server allows.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/engine_services/temp_dir.h"
#include "tests/server/server_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr auto kDeadline = seconds(5);   // the server's: a whole request within this of the connection's start
constexpr auto kLineEvery = seconds(2);  // a slow client's pace, well inside the library's read timeout
// Generous, so that a busy machine never fails the test: the checks are that
// hogs are closed at all, and that the game is answered.
constexpr auto kCloseWait = kDeadline + seconds(10);

const std::string kTimeBody = "userid=player&app=brane&g_date=1700000005";
const std::string kInsertBody = "userid=player&stage=3&level=2&gem=10&devil=1&u_date=1700000005";

// A connection to the server from `source`: every address of 127.0.0.0/8 is this
// machine, so each stands for a client address of its own. -1 when it failed.
int Connect(const std::string& source, int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{}, to{};
    from.sin_family = to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    const timeval limit{5, 0};  // bounds the connect, each send and each read
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    return fd;
}

// True once the server has closed the connection (what it sent before is read
// and dropped); false when it is still open after `wait`.
bool ClosedWithin(int fd, Clock::duration wait) {
    const Clock::time_point end = Clock::now() + wait;
    char buffer[512];
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(std::max<int64_t>(left, 0))) <= 0) return false;
        const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
    }
}

// One whole POST on a connection of its own from `source`: the reply's status, or -1.
int Post(const std::string& source, int port, const std::string& path, const std::string& body) {
    const int fd = Connect(source, port);
    if (fd < 0) return -1;
    const std::string request = "POST /" + path +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    std::string reply;
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[1024];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    int status = -1;
    return std::sscanf(reply.c_str(), "HTTP/1.1 %d", &status) == 1 ? status : -1;
}

// The game's two requests in turn, each timed, until `end` or `most` of them.
struct GameRequests {
    std::vector<double> millis;  // of those answered 200
    int failed = 0;

    void Run(const std::function<int(const std::string&, const std::string&)>& post, Clock::time_point end, int most) {
        for (int i = 0; i < most && Clock::now() < end; ++i) {
            const bool time = i % 2 == 0;
            const Clock::time_point start = Clock::now();
            const int status = post(time ? "GetServerTime.php" : "BraneInsertData.php", time ? kTimeBody : kInsertBody);
            const std::chrono::duration<double, std::milli> took = Clock::now() - start;
            if (status == 200) millis.push_back(took.count());
            else ++failed;
            // A player's pace is far slower; this keeps the requests coming without queueing them.
            std::this_thread::sleep_for(milliseconds(5));
        }
    }
    double Percentile(double p) {
        if (millis.empty()) return 0;
        std::sort(millis.begin(), millis.end());
        return millis[std::min(millis.size() - 1, static_cast<size_t>(p / 100 * static_cast<double>(millis.size())))];
    }
};

// What a slow client sends: its start at once, then a piece every kLineEvery.
struct Trickle {
    std::string start, piece;
};
const Trickle kSlowHeaders = {"POST /GetServerTime.php HTTP/1.1\r\nHost: 127.0.0.1\r\n", "X-Slow: 1\r\n"};
// The header of a TLS handshake record of 512 bytes, then its bytes one by one.
const Trickle kSlowHandshake = {std::string("\x16\x03\x01\x02\x00", 5), std::string(1, '\x01')};

// Connections that send nothing (idle) or trickle (slow), from ten client
// addresses; each the server closes is opened again while the hogs run, up to
// a bound.
class Hogs {
public:
    Hogs(int port, int idle, int slow, Trickle trickle) : port_(port), trickle_(std::move(trickle)) {
        for (int i = 0; i < idle + slow; ++i) {
            hogs_.push_back({-1, i >= idle, "127.0.0." + std::to_string(2 + i % 10), {}, {}});
            Open(hogs_.back());
        }
    }
    ~Hogs() {
        for (const Hog& h : hogs_) {
            if (h.fd >= 0) close(h.fd);
        }
    }

    // Until `end`, each hog the server closes opened again (up to a bound).
    void RunUntil(Clock::time_point end) { Run(end, true); }
    // How many the server leaves open for `wait` after that, the slow ones still sending.
    int Unclosed(Clock::duration wait) {
        Run(Clock::now() + wait, false);
        return static_cast<int>(std::count_if(hogs_.begin(), hogs_.end(), [](const Hog& h) { return h.fd >= 0; }));
    }

    size_t opened() const { return opened_; }
    size_t refused() const { return refused_; }
    size_t closedByServer() const { return closed_; }
    double longestHeldSeconds() const { return std::chrono::duration<double>(longest_).count(); }

private:
    struct Hog {
        int fd;
        bool slow;
        std::string source;
        Clock::time_point opened, nextLine;
    };
    void Run(Clock::time_point end, bool reopen) {
        const size_t mostOpens = hogs_.size() * 6;
        std::vector<pollfd> polled(hogs_.size());
        while (Clock::now() < end) {
            for (size_t i = 0; i < hogs_.size(); ++i) polled[i] = {hogs_[i].fd, POLLIN, 0};  // -1: skipped
            if (std::none_of(hogs_.begin(), hogs_.end(), [](const Hog& h) { return h.fd >= 0; })) return;
            poll(polled.data(), polled.size(), 100);
            const Clock::time_point now = Clock::now();
            for (size_t i = 0; i < hogs_.size(); ++i) {
                Hog& h = hogs_[i];
                if (h.fd >= 0 && polled[i].revents != 0 && ClosedWithin(h.fd, milliseconds(0))) {
                    Closed(h);
                    if (reopen && opened_ < mostOpens) Open(h);
                } else if (h.fd >= 0 && h.slow && now >= h.nextLine) {
                    send(h.fd, trickle_.piece.data(), trickle_.piece.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                    h.nextLine = now + kLineEvery;
                }
            }
        }
    }
    void Open(Hog& h) {
        h.fd = Connect(h.source, port_);
        ++opened_;
        if (h.fd < 0) {
            ++refused_;
            return;
        }
        h.opened = Clock::now();
        h.nextLine = h.opened + kLineEvery;
        if (h.slow) send(h.fd, trickle_.start.data(), trickle_.start.size(), MSG_NOSIGNAL);
    }
    void Closed(Hog& h) {
        longest_ = std::max(longest_, Clock::now() - h.opened);
        ++closed_;
        close(h.fd);
        h.fd = -1;
    }

    int port_;
    Trickle trickle_;
    std::vector<Hog> hogs_;
    size_t opened_ = 0, refused_ = 0, closed_ = 0;
    Clock::duration longest_{};
};

class ServerSlowClientsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
    }

    // The hogs on the server while the game's requests go on for `seconds`; every
    // game request answered, every hog closed by the server; the figures printed.
    void HoldOff(const zdtest::ServerProcess& server, int idle, int slow, const Trickle& trickle, int seconds,
                 const std::function<int(const std::string&, const std::string&)>& post, const std::string& what) {
        Hogs hogs(server.port(), idle, slow, trickle);
        const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
        std::thread holding([&] { hogs.RunUntil(end); });
        GameRequests game;
        game.Run(post, end, 20000);
        holding.join();
        const int unclosed = hogs.Unclosed(kCloseWait);
        std::printf("slow clients (%s): %d idle and %d slow held open for %d s; %zu game requests answered, "
                    "%d not; p50 %.1f ms, p99 %.1f ms, max %.1f ms; hogs opened %zu (%zu refused), closed by the "
                    "server %zu, longest held %.1f s\n",
                    what.c_str(), idle, slow, seconds, game.millis.size(), game.failed, game.Percentile(50),
                    game.Percentile(99), game.Percentile(100), hogs.opened(), hogs.refused(),
                    hogs.closedByServer(), hogs.longestHeldSeconds());
        EXPECT_EQ(game.failed, 0) << "every request of the game is answered";
        EXPECT_GT(game.millis.size(), 10u);
        EXPECT_EQ(hogs.refused(), 0u) << "the hogs stay inside the server's limits";
        EXPECT_EQ(unclosed, 0) << "the server closes every connection that sends no whole request";
        EXPECT_GE(hogs.closedByServer(), static_cast<size_t>(idle + slow));
    }

    zdtest::TempDir dir_;
};

TEST_F(ServerSlowClientsTest, TwoHundredIdleAndFiftySlowConnectionsHoldUpNoPlayer) {
    zdtest::ServerProcess server(ZD_SERVER_PROGRAM, {"--data-dir", dir_.path("data")}, dir_.path("log.txt"));
    ASSERT_GT(server.port(), 0);
    const int port = server.port();
    HoldOff(server, 200, 50, kSlowHeaders, 12,
            [port](const std::string& path, const std::string& body) { return Post("127.0.0.1", port, path, body); },
            "http");
}

TEST_F(ServerSlowClientsTest, ConnectionsThatNeverFinishTheirHandshakeHoldUpNoPlayerOverHttps) {
    const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
                                " -subj /CN=127.0.0.1 -keyout " + dir_.path("key.pem") + " -out " +
                                dir_.path("cert.pem") + " 2>" + dir_.path("openssl.txt");
    ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make a test certificate";
    zdtest::ServerProcess server(ZD_SERVER_PROGRAM,
                                 {"--data-dir", dir_.path("data"), "--cert", dir_.path("cert.pem"), "--key",
                                  dir_.path("key.pem")},
                                 dir_.path("log.txt"));
    ASSERT_GT(server.port(), 0);
    const int port = server.port();
    HoldOff(server, 40, 10, kSlowHandshake, 8,
            [port](const std::string& path, const std::string& body) {
                // What is tried here is the connection, not the certificate.
                httplib::SSLClient client("127.0.0.1", port);
                client.enable_server_certificate_verification(false);
                client.set_connection_timeout(5);
                client.set_read_timeout(5);
                const httplib::Result r = client.Post("/" + path, body, "application/x-www-form-urlencoded");
                return r ? r->status : -1;
            },
            "https");
}

TEST_F(ServerSlowClientsTest, ConnectionsOverALimitAreClosedAtOnceAndTheRestServed) {
    struct Case {
        const char* what;
        std::vector<std::string> limit;
        std::vector<std::string> held;  // the client addresses of the connections held open
        std::string over;               // the address of one more
        int othersGet;                  // the status a game on 127.0.0.1 gets meanwhile (-1: closed unanswered)
    };
    const std::vector<Case> cases = {
        {"per address", {"--max-connections-per-address", "4"},
         {"127.0.0.2", "127.0.0.2", "127.0.0.2", "127.0.0.2"}, "127.0.0.2", 200},
        {"in all", {"--max-connections", "4"}, {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}, "127.0.0.6", -1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--data-dir", dir_.path("data")};
        args.insert(args.end(), c.limit.begin(), c.limit.end());
        zdtest::ServerProcess server(ZD_SERVER_PROGRAM, args, dir_.path("log.txt"));
        ASSERT_GT(server.port(), 0);
        std::vector<int> held;
        for (const std::string& source : c.held) held.push_back(Connect(source, server.port()));
        ASSERT_TRUE(std::none_of(held.begin(), held.end(), [](int fd) { return fd < 0; })) << c.what;
        // Closed unread, well before the request deadline would close it.
        const int over = Connect(c.over, server.port());
        EXPECT_TRUE(ClosedWithin(over, seconds(3))) << c.what;
        close(over);
        for (const int fd : held) EXPECT_FALSE(ClosedWithin(fd, milliseconds(0))) << c.what << ": kept";
        EXPECT_EQ(Post("127.0.0.1", server.port(), "GetServerTime.php", kTimeBody), c.othersGet) << c.what;

        // Once one is closed, the server notices and takes another.
        close(held.back());
        held.pop_back();
        int status = -1;
        for (int i = 0; i < 50 && status != 200; ++i) {
            std::this_thread::sleep_for(milliseconds(50));
            status = Post(c.over, server.port(), "GetServerTime.php", kTimeBody);
        }
        EXPECT_EQ(status, 200) << c.what;
        for (const int fd : held) close(fd);
    }
    const std::string log = zdtest::ReadText(dir_.path("log.txt"));
    EXPECT_NE(log.find("refused 1 connection, the last from 127.0.0.2: 4 open from there"), std::string::npos) << log;
    EXPECT_NE(log.find("refused 1 connection, the last from 127.0.0.6: 4 connections open in all"), std::string::npos)
        << log;
}

}  // namespace

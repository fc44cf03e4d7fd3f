// load_players: simulated players against a game server on loopback. Each
// player is a user id that does what the game does: a time check and an
// upload when it starts, then an upload each time it goes to the background
// and a time check each time it comes back, with a pause between (a player's
// pace, compressed). Every player starts within the first --ramp-ms: the burst
// of a start-up. A request is a connection of its own, as the game's are.
// Gifts handed out are acknowledged with gift_ack on the player's next request.
// Bounded by --seconds and --requests; prints requests a second and latency
// percentiles per endpoint, and the gifts delivered and acknowledged. With
// --threads N the players are shared among N loops, so that the generator is
// not what limits a target that answers more than one processor can ask.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "apps/zombie-defence-server/server_store.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int port = 0;
    int players = 1000;
    double seconds = 20;
    long requests = 200000;
    double thinkMs = 1000;  // the mean pause between a player's requests after the first two
    double rampMs = 200;
    unsigned seed = 1;
    int threads = 1;
    std::string prefix = "load";
    double timeoutMs = 10000;
    // With a store: queue gifts or print its tally instead of playing.
    std::string dataDir, postgres;
    int queue = 0;
    bool tally = false;
};

enum Endpoint { kTime = 0, kUpload = 1 };
constexpr const char* kPaths[] = {"/GetServerTime.php", "/BraneInsertData.php"};
constexpr const char* kNames[] = {"time check", "upload"};

struct Player {
    std::string user;
    int fd = -1;
    int step = 0;  // 0: the start's time check, 1: its upload, then uploads and time checks in turn
    Endpoint endpoint = kTime;
    std::string out;
    size_t sent = 0;
    std::string in;
    Clock::time_point began;
    int64_t giftAck = 0;  // the last gift id received, named on the next request
    int64_t stage = 1;
};

struct Tally {
    std::vector<uint32_t> micros[2];
    long errors[2] = {0, 0};
    long done = 0;
    std::set<int64_t> delivered, acknowledged;
    long deliveredNoId = 0;
};

bool ParseArgs(int argc, char** argv, Options* o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char* v = argv[i + 1];
        if (key == "--port") o->port = std::atoi(v);
        else if (key == "--players") o->players = std::atoi(v);
        else if (key == "--seconds") o->seconds = std::atof(v);
        else if (key == "--requests") o->requests = std::atol(v);
        else if (key == "--think-ms") o->thinkMs = std::atof(v);
        else if (key == "--ramp-ms") o->rampMs = std::atof(v);
        else if (key == "--seed") o->seed = static_cast<unsigned>(std::atol(v));
        else if (key == "--threads") o->threads = std::atoi(v);
        else if (key == "--prefix") o->prefix = v;
        else if (key == "--data-dir") o->dataDir = v;
        else if (key == "--postgres") o->postgres = v;
        else if (key == "--queue-gifts") o->queue = std::atoi(v);
        else if (key == "--tally") o->tally = std::string(v) == "1";
        else return false;
    }
    if (!o->dataDir.empty() || !o->postgres.empty()) return argc % 2 == 1 && (o->queue > 0 || o->tally);
    return argc % 2 == 1 && o->port > 0 && o->players > 0 && o->seconds > 0 && o->seconds <= 600 &&
           o->requests > 0 && o->threads >= 1 && o->threads <= 64 && o->threads <= o->players;
}

std::string Form(Player& p, int64_t now) {
    std::string body = "userid=" + p.user;
    if (p.endpoint == kTime) {
        body += "&app=brane&g_date=" + std::to_string(now);
    } else {
        body += "&stage=" + std::to_string(p.stage) + "&level=" + std::to_string(p.stage / 10 + 1) +
                "&gem=" + std::to_string(p.stage * 3) + "&devil=" + std::to_string(p.stage % 7) +
                "&u_date=" + std::to_string(now);
    }
    body += "&gift_ack=" + std::to_string(p.giftAck);
    return std::string("POST ") + kPaths[p.endpoint] +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Connection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A whole reply in `in`: its status and body, or false while more is to come.
bool WholeReply(const std::string& in, int* status, std::string* body) {
    const size_t end = in.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    *status = in.size() > 12 ? std::atoi(in.c_str() + 9) : 0;
    size_t length = 0;
    for (size_t at = in.find("\r\n"); at < end; at = in.find("\r\n", at + 2)) {
        if (strncasecmp(in.c_str() + at + 2, "Content-Length:", 15) == 0)
            length = std::strtoul(in.c_str() + at + 17, nullptr, 10);
    }
    if (in.size() < end + 4 + length) return false;
    *body = in.substr(end + 4, length);
    return true;
}

int64_t JsonNumber(const std::string& body, const char* key) {
    const size_t at = body.find(key);
    return at == std::string::npos ? 0 : std::atoll(body.c_str() + at + std::strlen(key));
}

// Queues one gift for each of the first `queue` players, or prints the store's tally.
int UseStore(const Options& o) {
    std::string error;
    const std::unique_ptr<ServerStore> store =
        o.postgres.empty() ? OpenSqliteStore(o.dataDir, &error) : OpenPostgresStore(o.postgres, &error);
    if (!store) {
        std::fprintf(stderr, "load_players: %s\n", error.c_str());
        return 1;
    }
    const char* gifts[] = {"Gem_50", "Devil_7", "adskip", "gem_package"};
    for (int i = 0; i < o.queue; ++i) {
        if (!store->QueueGift(o.prefix + std::to_string(i), gifts[i % 4], static_cast<int64_t>(time(nullptr)))) {
            std::fprintf(stderr, "load_players: cannot queue a gift\n");
            return 1;
        }
    }
    if (o.tally) {
        const std::optional<GiftTally> t = store->Gifts("");
        if (!t) return 1;
        std::printf("store: gifts queued %lld, acknowledged %lld, owed %lld, delivered once %lld\n",
                    static_cast<long long>(t->queued), static_cast<long long>(t->acknowledged),
                    static_cast<long long>(t->owed), static_cast<long long>(t->deliveredOnce));
    }
    return 0;
}

double Percentile(std::vector<uint32_t>& v, double q) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k] / 1000.0;
}

// One loop's players, [first, first + count) of them, until the bounds: what they saw.
Tally Play(const Options& o, int first, int count, long requests, unsigned seed, Clock::time_point start) {
    std::mt19937_64 rng(seed);
    std::exponential_distribution<double> think(1.0 / std::max(o.thinkMs, 0.001));
    std::uniform_real_distribution<double> ramp(0, o.rampMs);
    std::vector<Player> players(static_cast<size_t>(count));
    // When each idle player sends next.
    using Due = std::pair<Clock::time_point, size_t>;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> due;
    const Clock::time_point stopAt = start + std::chrono::microseconds(static_cast<int64_t>(o.seconds * 1e6));
    for (size_t i = 0; i < players.size(); ++i) {
        players[i].user = o.prefix + std::to_string(first + static_cast<int>(i));
        due.push({start + std::chrono::microseconds(static_cast<int64_t>(ramp(rng) * 1000)), i});
    }
    const int ep = epoll_create1(0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(o.port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    Tally t;
    long begun = 0, open = 0;
    auto finish = [&](size_t i, bool ok) {
        Player& p = players[i];
        epoll_ctl(ep, EPOLL_CTL_DEL, p.fd, nullptr);
        close(p.fd);
        p.fd = -1;
        --open;
        const auto now = Clock::now();
        int status = 0;
        std::string body;
        ok = ok && WholeReply(p.in, &status, &body) && status == 200;
        if (!ok) {
            ++t.errors[p.endpoint];
        } else {
            t.micros[p.endpoint].push_back(static_cast<uint32_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(now - p.began).count()));
            ++t.done;
            // The request named the last gift: now the server has its acknowledgement.
            if (p.giftAck != 0) t.acknowledged.insert(p.giftAck);
            if (p.endpoint == kTime && body.find("\"gift\":\"NO\"") == std::string::npos) {
                const int64_t id = JsonNumber(body, "\"gift_id\":");
                if (id > 0) {
                    t.delivered.insert(id);
                    p.giftAck = id;
                } else {
                    ++t.deliveredNoId;
                }
            }
            ++p.stage;
        }
        // The start's upload follows its time check at once; later steps after a pause.
        ++p.step;
        const double pause = p.step == 1 && ok ? 0 : think(rng);
        due.push({now + std::chrono::microseconds(static_cast<int64_t>(pause * 1000)), i});
    };
    auto begin = [&](size_t i) {
        Player& p = players[i];
        p.endpoint = p.step == 0 ? kTime : p.step == 1 ? kUpload : (p.step % 2 == 0 ? kUpload : kTime);
        p.out = Form(p, static_cast<int64_t>(time(nullptr)));
        p.sent = 0;
        p.in.clear();
        p.began = Clock::now();
        p.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const int one = 1;
        setsockopt(p.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ++begun;
        ++open;
        if (connect(p.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
            epoll_event e{EPOLLOUT, {.u64 = i}};
            epoll_ctl(ep, EPOLL_CTL_ADD, p.fd, &e);
            return finish(i, false);
        }
        epoll_event e{EPOLLOUT | EPOLLIN, {.u64 = i}};
        epoll_ctl(ep, EPOLL_CTL_ADD, p.fd, &e);
    };

    std::vector<epoll_event> events(1024);
    char buffer[8192];
    const auto timeout = std::chrono::microseconds(static_cast<int64_t>(o.timeoutMs * 1000));
    Clock::time_point lastTimeoutSweep = start;
    for (;;) {
        const auto now = Clock::now();
        const bool stopping = now >= stopAt || begun >= requests;
        if (stopping && open == 0) break;
        // Past the bounds only the requests under way are finished.
        while (!stopping && !due.empty() && due.top().first <= now && begun < requests) {
            const size_t i = due.top().second;
            due.pop();
            begin(i);
        }
        if (now - lastTimeoutSweep > std::chrono::milliseconds(100)) {
            lastTimeoutSweep = now;
            for (size_t i = 0; i < players.size(); ++i)
                if (players[i].fd >= 0 && now - players[i].began > timeout) finish(i, false);
            if (now > stopAt + timeout) break;
        }
        int wait = 100;
        if (!stopping && !due.empty())
            wait = static_cast<int>(std::clamp<int64_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(due.top().first - now).count(), 0, 100));
        const int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), wait);
        for (int k = 0; k < n; ++k) {
            const size_t i = events[k].data.u64;
            Player& p = players[i];
            if (p.fd < 0) continue;
            if ((events[k].events & EPOLLOUT) && p.sent < p.out.size()) {
                const ssize_t w = send(p.fd, p.out.data() + p.sent, p.out.size() - p.sent, MSG_NOSIGNAL);
                if (w < 0 && errno != EAGAIN) {
                    finish(i, false);
                    continue;
                }
                if (w > 0) p.sent += static_cast<size_t>(w);
                if (p.sent == p.out.size()) {
                    epoll_event e{EPOLLIN, {.u64 = i}};
                    epoll_ctl(ep, EPOLL_CTL_MOD, p.fd, &e);
                }
            }
            if (events[k].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
                bool closed = false, failed = false;
                for (;;) {
                    const ssize_t r = recv(p.fd, buffer, sizeof buffer, 0);
                    if (r > 0) {
                        p.in.append(buffer, static_cast<size_t>(r));
                        continue;
                    }
                    closed = r == 0;
                    failed = r < 0 && errno != EAGAIN;
                    break;
                }
                int status = 0;
                std::string body;
                if (WholeReply(p.in, &status, &body)) finish(i, true);
                else if (closed || failed) finish(i, false);
            }
        }
    }
    close(ep);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseArgs(argc, argv, &o)) {
        std::fprintf(stderr,
                     "usage: load_players --port N [--players N] [--seconds S] [--requests N] [--think-ms MS]"
                     " [--ramp-ms MS] [--seed N] [--prefix USERID_PREFIX] [--threads N]\n"
                     "       load_players --data-dir DIR | --postgres CONN [--queue-gifts N] [--tally 1]\n");
        return 2;
    }
    if (!o.dataDir.empty() || !o.postgres.empty()) return UseStore(o);
    const Clock::time_point start = Clock::now();
    std::vector<Tally> tallies(static_cast<size_t>(o.threads));
    std::vector<std::thread> loops;
    for (int k = 0; k < o.threads; ++k) {
        // Each loop has its slice of the players and its share of the requests.
        const int first = o.players * k / o.threads, next = o.players * (k + 1) / o.threads;
        const long requests = o.requests * (k + 1) / o.threads - o.requests * k / o.threads;
        loops.emplace_back([&, k, first, next, requests] {
            tallies[static_cast<size_t>(k)] =
                Play(o, first, next - first, requests, o.seed + static_cast<unsigned>(k), start);
        });
    }
    for (std::thread& loop : loops) loop.join();
    Tally t;
    for (Tally& part : tallies) {
        for (int e : {kTime, kUpload}) {
            t.micros[e].insert(t.micros[e].end(), part.micros[e].begin(), part.micros[e].end());
            t.errors[e] += part.errors[e];
        }
        t.done += part.done;
        t.delivered.insert(part.delivered.begin(), part.delivered.end());
        t.acknowledged.insert(part.acknowledged.begin(), part.acknowledged.end());
        t.deliveredNoId += part.deliveredNoId;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("players %d, %.1f s, %ld requests, %.0f requests/s\n", o.players, elapsed, t.done,
                static_cast<double>(t.done) / elapsed);
    for (int e : {kTime, kUpload}) {
        auto& v = t.micros[e];
        const size_t count = v.size();
        std::printf("%-10s %8zu ok %6ld failed %8.0f /s  p50 %7.2f ms  p99 %7.2f ms  p99.9 %7.2f ms\n", kNames[e],
                    count, t.errors[e], static_cast<double>(count) / elapsed, Percentile(v, 0.50),
                    Percentile(v, 0.99), Percentile(v, 0.999));
    }
    std::printf("gifts delivered %zu, acknowledged %zu, delivered without an id %ld\n", t.delivered.size(),
                t.acknowledged.size(), t.deliveredNoId);
    return t.errors[0] + t.errors[1] == 0 ? 0 : 1;
}

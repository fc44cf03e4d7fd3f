#include "apps/zombie-defence-server/connection_guard.h"

#include <fcntl.h>
#include <httplib.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "apps/zombie-defence-server/game_server.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWriteTimeout = std::chrono::seconds(5);
constexpr auto kIdleThreadEnds = std::chrono::seconds(30);
constexpr size_t kReadChunk = 4096;

// One end of a connected socket (getsockname's or getpeername's) as text: an
// empty address when it has none.
void Address(int sock, int (*end)(int, sockaddr*, socklen_t*), std::string* address, int* port) {
    sockaddr_storage at{};
    socklen_t length = sizeof at;
    char host[NI_MAXHOST] = "", service[NI_MAXSERV] = "0";
    if (end(sock, reinterpret_cast<sockaddr*>(&at), &length) == 0)
        getnameinfo(reinterpret_cast<sockaddr*>(&at), length, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV);
    *address = host;
    *port = std::atoi(service);
}

// The library's handling of one request on a stream: false when the connection
// must end; connectionClosed when the request asked to end it.
using ProcessRequest = std::function<bool(httplib::Stream&, bool lastRequest, bool& connectionClosed, SSL*)>;

// Threads for connections, one for each job running: a connection waiting for
// its client sleeps on a thread of its own. A thread idle for a while ends.
class ConnectionThreads {
public:
    void Run(std::function<void()> job) {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        if (jobs_.size() <= idle_) {
            wake_.notify_one();
            return;
        }
        for (const std::thread::id id : ended_) {
            const auto it = std::find_if(threads_.begin(), threads_.end(), [id](auto& t) { return t.get_id() == id; });
            // It has left the lock for good, so it ends at once.
            it->join();
            threads_.erase(it);
        }
        ended_.clear();
        threads_.emplace_back([this] { Work(); });
    }

    // Waits for every job to end.
    void Stop() {
        std::list<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            threads.swap(threads_);
        }
        wake_.notify_all();
        for (std::thread& t : threads) t.join();
    }

private:
    void Work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++idle_;
            wake_.wait_for(lock, kIdleThreadEnds, [this] { return !jobs_.empty() || stopping_; });
            --idle_;
            if (jobs_.empty()) break;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
        if (!stopping_) ended_.push_back(std::this_thread::get_id());
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::list<std::thread> threads_;
    std::vector<std::thread::id> ended_;  // threads that left Work(), to join
    size_t idle_ = 0;
    bool stopping_ = false;
};

// One connection's bytes, plain or TLS, on a non-blocking socket. Reads give up
// at the deadline set (or when the server stops), however the bytes trickle in:
// the library's own stream waits its read timeout afresh for every read.
class DeadlineStream : public httplib::Stream {
public:
    DeadlineStream(int sock, int stopEvent, std::string remoteAddress, int remotePort)
        : sock_(sock), stopEvent_(stopEvent), remoteAddress_(std::move(remoteAddress)), remotePort_(remotePort) {}
    ~DeadlineStream() override {
        if (ssl_) SSL_free(ssl_);
    }

    void ReadBy(Clock::time_point deadline) { deadline_ = deadline; }
    bool AcceptTls(SSL_CTX* context) {
        ssl_ = SSL_new(context);
        if (!ssl_ || SSL_set_fd(ssl_, sock_) != 1) return false;
        return Retry([this] { return SSL_accept(ssl_); }, POLLIN, deadline_) > 0;
    }
    // Tells a TLS client the connection ends; its answer is not waited for.
    void EndTls() {
        if (ssl_) SSL_shutdown(ssl_);
    }
    SSL* ssl() const { return ssl_; }
    // True once a read gave up at the deadline or because the server stops: the
    // library may still answer what it read (a 400), but the connection ends.
    bool expired() const { return expired_; }

    bool is_readable() const override {
        return used_ < filled_ || (ssl_ && SSL_pending(ssl_) > 0) || Wait(POLLIN, deadline_);
    }
    bool is_writable() const override { return Wait(POLLOUT, Clock::now() + kWriteTimeout); }

    ssize_t read(char* ptr, size_t size) override {
        if (used_ == filled_) {
            const ssize_t n = Retry(
                [this] {
                    return ssl_ ? SSL_read(ssl_, buffer_, sizeof buffer_) : ::recv(sock_, buffer_, sizeof buffer_, 0);
                },
                POLLIN, deadline_);
            if (n <= 0) return n;
            used_ = 0;
            filled_ = static_cast<size_t>(n);
        }
        const size_t n = std::min(size, filled_ - used_);
        std::copy(buffer_ + used_, buffer_ + used_ + n, ptr);
        used_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (size == 0) return 0;
        const int most = static_cast<int>(std::min<size_t>(size, 1 << 20));
        const auto send = [&] {
            return ssl_ ? SSL_write(ssl_, ptr, most) : ::send(sock_, ptr, static_cast<size_t>(most), MSG_NOSIGNAL);
        };
        return Retry(send, POLLOUT, Clock::now() + kWriteTimeout);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = remoteAddress_;
        port = remotePort_;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        Address(sock_, getsockname, &ip, &port);
    }
    socket_t socket() const override { return sock_; }

private:
    // True when the socket is ready for `events` before `until`; false at
    // `until`, or for a read once the server stops.
    bool Wait(short events, Clock::time_point until) const {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd polled[2] = {{sock_, events, 0}, {stopEvent_, POLLIN, 0}};
            const nfds_t watched = events == POLLIN ? 2 : 1;
            const int n = left <= 0 ? 0 : poll(polled, watched, static_cast<int>(std::min<int64_t>(left, 60000)));
            if (n < 0 && errno == EINTR) continue;
            if (n > 0 && polled[1].revents == 0) return true;
            if (n >= 0 && events == POLLIN) expired_ = true;
            return false;
        }
    }
    // Runs a socket operation (waiting for `events` while it would block) or a TLS
    // one (waiting as it asks) until it is done, up to `until`.
    template <class Operation>
    ssize_t Retry(Operation operation, short events, Clock::time_point until) {
        for (;;) {
            const auto n = operation();
            if (n > 0) return n;
            short wanted = 0;
            if (ssl_) {
                const int error = SSL_get_error(ssl_, static_cast<int>(n));
                if (error == SSL_ERROR_ZERO_RETURN) return 0;
                wanted = error == SSL_ERROR_WANT_READ ? POLLIN : error == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
            } else if (n == 0) {
                return 0;
            } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                wanted = events;
            }
            if (wanted == 0 || !Wait(wanted, until)) return -1;
        }
    }

    int sock_;
    int stopEvent_;
    std::string remoteAddress_;
    int remotePort_;
    SSL* ssl_ = nullptr;
    Clock::time_point deadline_;
    mutable bool expired_ = false;
    char buffer_[kReadChunk];
    size_t used_ = 0, filled_ = 0;
};

// Counts the connections open, in all and by client address, and serves each
// admitted one on a thread of its own.
class ConnectionGuard {
public:
    explicit ConnectionGuard(const ConnectionLimits& limits)
        : limits_(limits), stopEvent_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~ConnectionGuard() { close(stopEvent_); }
    ConnectionGuard(const ConnectionGuard&) = delete;
    ConnectionGuard& operator=(const ConnectionGuard&) = delete;

    // On the accepting thread, as each connection comes: it is served, or closed at once.
    void Admit(int sock, SSL_CTX* tls, size_t requestsPerConnection, const ProcessRequest& process) {
        const Clock::time_point accepted = Clock::now();
        std::string address;
        int port = 0;
        Address(sock, getpeername, &address, &port);
        if (!Enter(address)) {
            shutdown(sock, SHUT_RDWR);
            close(sock);
            return;
        }
        threads_.Run([=] {
            Serve(sock, tls, address, port, accepted, requestsPerConnection, process);
            Leave(address);
        });
    }

    // Ends the waits of every connection and waits for them to close.
    void Stop() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stopEvent_, &one, sizeof one);
        threads_.Stop();
    }

private:
    void Serve(int sock, SSL_CTX* tls, const std::string& address, int port, Clock::time_point accepted,
               size_t requestsPerConnection, const ProcessRequest& process) {
        fcntl(sock, F_SETFL, fcntl(sock, F_GETFL) | O_NONBLOCK);
        // A reply goes out in two writes, its head and its body: on a connection
        // kept open (a proxy's, a browser's) Nagle would hold the body back until
        // the peer's delayed acknowledgement, 40 ms later.
        const int one = 1;
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        DeadlineStream stream(sock, stopEvent_, address, port);
        stream.ReadBy(accepted + limits_.requestDeadline);
        bool ended = tls && !stream.AcceptTls(tls);
        for (size_t left = requestsPerConnection; !ended && left > 0 && stream.is_readable(); --left) {
            bool closed = false;
            ended = !process(stream, left == 1, closed, stream.ssl()) || closed || stream.expired();
            stream.ReadBy(Clock::now() + limits_.requestDeadline);
        }
        if (!ended) stream.EndTls();
        shutdown(sock, SHUT_RDWR);
        close(sock);
    }

    bool Enter(const std::string& address) {
        std::lock_guard<std::mutex> lock(mutex_);
        int& fromThere = perAddress_[address];
        const bool admitted = open_ < limits_.total && fromThere < limits_.perAddress;
        if (admitted) {
            ++open_;
            ++fromThere;
        } else {
            NoteRefusal(address, open_ >= limits_.total ? std::to_string(open_) + " connections open in all"
                                                        : std::to_string(fromThere) + " open from there");
            if (fromThere == 0) perAddress_.erase(address);
        }
        return admitted;
    }

    void Leave(const std::string& address) {
        std::lock_guard<std::mutex> lock(mutex_);
        --open_;
        const auto it = perAddress_.find(address);
        if (--it->second == 0) perAddress_.erase(it);
    }

    // One log line a second at most: a flood of refusals must not become a flood of lines.
    void NoteRefusal(const std::string& address, const std::string& why) {
        const Clock::time_point now = Clock::now();
        ++refusedUnlogged_;
        if (now - lastRefusalLogged_ < std::chrono::seconds(1)) return;
        ServerLog("refused " + std::to_string(refusedUnlogged_) + " connection" + (refusedUnlogged_ == 1 ? "" : "s") +
                      ", the last from " + address + ": " + why,
                  Severity::kWarning);
        refusedUnlogged_ = 0;
        lastRefusalLogged_ = now;
    }

    const ConnectionLimits limits_;
    const int stopEvent_;  // readable once the server stops
    std::mutex mutex_;
    int open_ = 0;
    std::unordered_map<std::string, int> perAddress_;
    int refusedUnlogged_ = 0;
    Clock::time_point lastRefusalLogged_{};
    ConnectionThreads threads_;
};

// The library's accepting loop hands each connection to its task queue; this
// one admits it (or closes it) at once, on that loop's thread, through
// GuardedServer::process_and_close_socket.
class AdmitAtOnce : public httplib::TaskQueue {
public:
    explicit AdmitAtOnce(ConnectionGuard& guard) : guard_(guard) {}
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override { guard_.Stop(); }

private:
    ConnectionGuard& guard_;
};

template <class Base>
class GuardedServer : public Base {
public:
    template <class... Args>
    explicit GuardedServer(const ConnectionLimits& limits, Args&&... args)
        : Base(std::forward<Args>(args)...), guard_(limits) {
        this->new_task_queue = [this] { return new AdmitAtOnce(guard_); };
    }

private:
    bool process_and_close_socket(socket_t sock) override {
        SSL_CTX* tls = nullptr;
        if constexpr (std::is_same_v<Base, httplib::SSLServer>) tls = this->ssl_context();
        guard_.Admit(sock, tls, this->keep_alive_max_count_,
                     [this](httplib::Stream& stream, bool lastRequest, bool& connectionClosed, SSL* ssl) {
                         return this->process_request(stream, lastRequest, connectionClosed,
                                                      [ssl](httplib::Request& req) { req.ssl = ssl; });
                     });
        return true;
    }

    ConnectionGuard guard_;
};

}  // namespace

std::unique_ptr<httplib::Server> MakeGuardedServer(const ConnectionLimits& limits, const std::string& certFile,
                                                   const std::string& keyFile) {
    if (certFile.empty() || keyFile.empty()) return std::make_unique<GuardedServer<httplib::Server>>(limits);
    return std::make_unique<GuardedServer<httplib::SSLServer>>(limits, certFile.c_str(), keyFile.c_str());
}

int BindExclusive(httplib::Server& server, const std::string& host, int port, std::string* error) {
    auto listening = std::make_shared<int>(-1);
    server.set_socket_options([listening](socket_t sock) {
        // Not SO_REUSEPORT, as the library sets: with it a second server binds the same
        // port and the kernel splits the players between two stores. SO_REUSEADDR lets a
        // restart bind while the old connections linger, but never beside a live server.
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        *listening = sock;
    });
    errno = 0;
    const int bound = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        *error = errno == EADDRINUSE ? "port " + std::to_string(port) + " is already in use"
                                     : "cannot listen on " + host + " port " + std::to_string(port);
        return -1;
    }
    // The library listens with a backlog of 5, which a burst of players overflows
    // (each connection over it waits a second or more for its retry).
    if (::listen(*listening, SOMAXCONN) != 0) {
        *error = "cannot listen on " + host + " port " + std::to_string(bound);
        return -1;
    }
    return bound;
}

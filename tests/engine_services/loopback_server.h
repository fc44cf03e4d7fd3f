#pragma once
// A one-connection HTTP server on 127.0.0.1 for tests of code that talks HTTP.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace zdtest {

// A one-connection HTTP server on 127.0.0.1: reads one request, answers the
// canned reply (or nothing, for timeouts), and stops. Bounded: it gives up
// after a few seconds without a client.
class LoopbackServer {
public:
    explicit LoopbackServer(std::optional<std::string> reply) : reply_(std::move(reply)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        int yes = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener_, 4) != 0) {
            ADD_FAILURE() << "cannot listen on loopback";
            return;
        }
        socklen_t size = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        close(listener_);
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + path; }
    // The request as received; valid once the client has finished.
    const std::string& request() const { return request_; }

    static std::string reply(int status, const std::string& body) {
        return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    bool waitReadable(int fd) {
        for (int i = 0; i < 100 && !stop_; ++i) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) return true;
        }
        return false;
    }

    void serve() {
        if (!waitReadable(listener_)) return;
        int client = accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        char buffer[4096];
        size_t expected = std::string::npos;
        while (request_.size() < expected && waitReadable(client)) {
            ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request_.append(buffer, static_cast<size_t>(n));
            size_t end = request_.find("\r\n\r\n");
            if (end != std::string::npos && expected == std::string::npos) {
                size_t length = 0;
                size_t at = request_.find("Content-Length: ");
                if (at != std::string::npos && at < end) length = std::stoul(request_.substr(at + 16));
                expected = end + 4 + length;
            }
        }
        if (reply_) {
            send(client, reply_->data(), reply_->size(), MSG_NOSIGNAL);
        } else {
            // Hold the connection open without a word until the client gives up.
            while (!stop_) {
                if (waitReadable(client) && recv(client, buffer, sizeof buffer, 0) <= 0) break;
            }
        }
        close(client);
    }

    std::optional<std::string> reply_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::string request_;
    std::thread thread_;
};

}  // namespace zdtest

#pragma once
// Debian's haproxy run on the deployed deploy/haproxy.cfg, all on loopback,
// for the tests of the fleet. Tests skip without it.
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/program_run.h"

namespace zdtest {

inline const std::string kHaproxyConfig = std::string(ZD_SOURCE_DIR) + "/deploy/haproxy.cfg";

// The installed program, or "" when there is none.
inline std::string HaproxyProgram() {
    for (const char* path : {"/usr/sbin/haproxy", "/usr/bin/haproxy", "/usr/local/sbin/haproxy"}) {
        if (access(path, X_OK) == 0) return path;
    }
    return "";
}

// `haproxy -c` on the config with these settings in its environment: its exit status.
inline int CheckHaproxyConfig(const std::vector<std::string>& environment) {
    const pid_t pid =
        SpawnProgram(HaproxyProgram(), {"-c", "-f", kHaproxyConfig}, "/dev/null", "/dev/null", environment);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A loopback port free now, for a program that cannot be told port 0 or must
// get the same port back after a restart. It lies below the kernel's range for
// outgoing connections, so no connection's own end takes it meanwhile.
inline int ListenPort() {
    int low = 32768, high = 60999;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
    const int span = low - 1024;
    if (span <= 0) return 0;
    // Each process starts at a place of its own, so tests running at once seldom meet.
    static int next = static_cast<int>(getpid()) * 37;
    for (int tries = 0; tries < 1000; ++tries) {
        const int port = 1024 + (next++ % span);
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        const bool free = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(fd);
        if (free) return port;
    }
    return 0;
}

// GET /health on a loopback port: its status, or -1 without an answer.
inline int HealthStatus(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(2);
    client.set_read_timeout(5);
    const httplib::Result r = client.Get("/health");
    return r ? r->status : -1;
}

// haproxy on `port` in front of the servers at `servers` ("127.0.0.1:PORT",
// one for each of the config's three server lines), in the foreground, its
// messages in `log`; stopped when this goes.
class Haproxy {
public:
    Haproxy(int port, const std::vector<std::string>& servers, const std::string& log) : port_(port) {
        std::vector<std::string> environment = {"ZD_PROXY_BIND=127.0.0.1:" + std::to_string(port)};
        for (size_t i = 0; i < servers.size(); ++i)
            environment.push_back("ZD_SERVER_" + std::to_string(i + 1) + "=" + servers[i]);
        pid_ = SpawnProgram(HaproxyProgram(), {"-db", "-f", kHaproxyConfig}, "/dev/null", log, environment);
    }
    ~Haproxy() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Haproxy(const Haproxy&) = delete;
    Haproxy& operator=(const Haproxy&) = delete;

    int port() const { return port_; }
    // True once a server answers /health through the proxy, within seconds.
    bool Answers() const {
        for (int i = 0; i < 50 && pid_ > 0; ++i) {
            if (HealthStatus(port_) == 200) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

private:
    int port_;
    pid_t pid_ = -1;
};

}  // namespace zdtest

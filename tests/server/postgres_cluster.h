#pragma once
// A throwaway PostgreSQL cluster in a new temporary folder, from Debian's
// postgresql package, run by an unprivileged user (nobody when the tests run
// as root) and reached only through a Unix socket in that folder (whose path
// must stay short).
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace zdtest {

class PostgresCluster {
public:
    PostgresCluster() {
        namespace fs = std::filesystem;
        char name[] = "/tmp/zdpg-XXXXXX";
        if (mkdtemp(name) == nullptr) {
            why_ = "cannot make a temporary folder";
            return;
        }
        folder_ = name;
        std::vector<std::string> bins;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
            if (fs::exists(e.path() / "bin/initdb")) bins.push_back((e.path() / "bin").string());
        }
        if (bins.empty()) {
            why_ = "no PostgreSQL server is installed (Debian package postgresql)";
            return;
        }
        std::sort(bins.begin(), bins.end());
        bin_ = bins.back();
        if (geteuid() == 0) {
            // The server refuses to run as root.
            const passwd* nobody = getpwnam("nobody");
            if (nobody == nullptr || chown(folder_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
                why_ = "running as root and cannot hand a folder to the user nobody";
                return;
            }
            as_ = "setpriv --reuid=nobody --regid=" + std::to_string(nobody->pw_gid) + " --clear-groups -- ";
        }
        if (!Run(bin_ + "/initdb --no-sync -A trust -U zd -E UTF8 -D " + folder_ + "/data" + Log())) {
            why_ = "initdb failed (see " + folder_ + "/cluster.log)";
            return;
        }
        if (!Start()) {
            why_ = "the PostgreSQL server did not start (see " + folder_ + "/server.log)";
            return;
        }
        started_ = true;
    }
    ~PostgresCluster() {
        if (started_) Run(bin_ + "/pg_ctl -D " + folder_ + "/data -m immediate stop >/dev/null 2>&1");
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool started() const { return started_; }
    // Stops the server, closing its clients' connections, or starts it again.
    bool Stop() const { return Run(bin_ + "/pg_ctl -w -t 30 -D " + folder_ + "/data -m fast stop" + Log()); }
    bool Start() const {
        return Run(bin_ + "/pg_ctl -w -t 30 -D " + folder_ + "/data -l " + folder_ +
                   "/server.log -o \"-c listen_addresses='' -k " + folder_ + " -c fsync=off\" start" + Log());
    }
    // Why it could not start.
    const std::string& why() const { return why_; }
    // A new empty database on the cluster; its connection string, or "" on failure.
    std::string NewDatabase(const std::string& name) {
        if (!Run(bin_ + "/createdb -h " + folder_ + " -U zd " + name + " >>" + folder_ + "/cluster.log 2>&1"))
            return "";
        return "host=" + folder_ + " user=zd dbname=" + name;
    }

private:
    std::string Log() const { return " >>" + folder_ + "/cluster.log 2>&1"; }
    bool Run(const std::string& command) const { return std::system((as_ + command).c_str()) == 0; }

    std::string folder_;
    std::string bin_;
    std::string as_;
    std::string why_;
    bool started_ = false;
};

}  // namespace zdtest

#include "apps/zombie-defence-server/game_server.h"

#include <httplib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <thread>

namespace {

// A form body is a few short fields; anything larger is refused unread.
constexpr size_t kMaxRequestBytes = 16 * 1024;
constexpr int kMaxStallSeconds = 60;
constexpr const char* kTimePath = "/GetServerTime.php";
constexpr const char* kInsertPath = "/BraneInsertData.php";
constexpr const char* kHealthPath = "/health";

// Strictly decimal: digits after an optional minus, nothing else (strtoll alone
// takes "+1" and " 1" too).
bool ParseWhole(const std::string& text, int64_t* out) {
    const size_t sign = text.rfind('-', 0) == 0 ? 1 : 0;
    if (text.size() <= sign || text.size() > 20 || text.find_first_not_of("0123456789", sign) != std::string::npos)
        return false;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    *out = value;
    return true;
}

// The library parses a form body only up to 8,192 bytes (a 413 above that); the
// endpoints take kMaxRequestBytes, so the handler reads the body and parses it
// as the library would.
httplib::Server::HandlerWithContentReader WithForm(httplib::Server::Handler handler) {
    return [handler](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& content) {
        httplib::Request form = req;
        // A chunked body comes with no length for the library to refuse it by: it
        // is read to its end (or the request deadline), as the library skips a
        // body too long by its length, so that the connection may go on.
        bool tooLong = false;
        const bool read = req.is_multipart_form_data()
                              ? content([](const httplib::MultipartFormData&) { return true; },
                                        [](const char*, size_t) { return true; })
                              : content([&](const char* data, size_t length) {
                                    tooLong = tooLong || form.body.size() + length > kMaxRequestBytes;
                                    if (!tooLong) form.body.append(data, length);
                                    return true;
                                });
        if (!read || tooLong) {
            res.status = tooLong ? 413 : res.status == -1 ? 400 : res.status;
            return;
        }
        if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
            httplib::detail::parse_query_text(form.body, form.params);
        handler(form, res);
    };
}

void Reply(httplib::Response& res, int status, const std::string& json) {
    res.status = status;
    res.set_content(json, "application/json");
}

void Refuse(const httplib::Request& req, httplib::Response& res, const std::string& why) {
    ServerLog("refused " + req.path + " from " + req.remote_addr + ": " + why, Severity::kNotice);
    Reply(res, 400, "{\"error\":\"" + why + "\"}");
}

// The gift a game acknowledges: none when it sends no gift_ack (it knows
// nothing of acknowledging), else the id, 0 when it has none to name. False
// for anything else.
bool GiftAck(const httplib::Request& req, std::optional<int64_t>* ack) {
    if (!req.has_param("gift_ack")) return true;
    int64_t id = 0;
    if (!ParseWhole(req.get_param_value("gift_ack"), &id) || id < 0) return false;
    *ack = id;
    return true;
}

// For tests of what a crash between a commit and its reply loses: with
// ZD_SERVER_DIE_AFTER_GIFTS=N in its environment the server kills itself once
// the Nth gift it hands out is committed, before that reply is written.
void DieHereWhenTold() {
    static const long after = [] {
        const char* n = std::getenv("ZD_SERVER_DIE_AFTER_GIFTS");
        return n != nullptr ? std::atol(n) : 0L;
    }();
    static std::atomic<long> handedOut{0};
    if (after > 0 && ++handedOut >= after) raise(SIGKILL);
}

// The stream systemd gave the service is named "device:inode"; standard
// error redirected elsewhere since is not the journal.
bool StderrIsJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    unsigned long long device = 0, inode = 0;
    int end = 0;
    struct stat st {};
    return stream != nullptr && std::sscanf(stream, "%llu:%llu%n", &device, &inode, &end) == 2 &&
           stream[end] == '\0' && fstat(STDERR_FILENO, &st) == 0 && st.st_dev == device && st.st_ino == inode;
}

bool OnJournal() {
    static const bool journal = StderrIsJournal();
    return journal;
}

}  // namespace

bool ValidUserId(const std::string& id) {
    if (id.empty() || id.size() > 128) return false;
    // As unsigned char, bytes from 0x80 up compare as large values, so non-ASCII text is refused
    // along with spaces and control characters. Without spaces an id stays one column in the
    // --users listing.
    for (unsigned char c : id) {
        if (c <= 0x20 || c >= 0x7f) return false;
    }
    return true;
}

bool ValidGift(const std::string& gift) {
    if (gift.empty() || gift.size() > 32) return false;
    for (unsigned char c : gift) {
        if (!std::isalnum(c) && c != '_') return false;
    }
    return true;
}

std::optional<std::string> BrowserOrigin(const std::string& text, std::string* why) {
    auto refuse = [why](const std::string& reason) -> std::optional<std::string> {
        *why = reason;
        return std::nullopt;
    };
    if (text == "*") return refuse("* is not accepted: name each origin");
    // Only scheme, host and port are allowed, so the whole text may be lowercased.
    std::string origin;
    for (unsigned char c : text) origin += static_cast<char>(std::tolower(c));
    const size_t sep = origin.find("://");
    const std::string scheme = origin.substr(0, sep);
    if (sep == std::string::npos || (scheme != "http" && scheme != "https"))
        return refuse("an origin starts with http:// or https://");
    const std::string rest = origin.substr(sep + 3);
    if (rest.find_first_of("/?#") != std::string::npos) return refuse("an origin has no path and no trailing slash");

    size_t hostEnd = 0;
    if (!rest.empty() && rest[0] == '[') {
        hostEnd = rest.find(']');
        if (hostEnd == std::string::npos || hostEnd == 1 || rest.find_first_not_of("0123456789abcdef:.", 1) != hostEnd)
            return refuse("a bracketed host is an IPv6 address");
        ++hostEnd;
    } else {
        hostEnd = std::min(rest.find(':'), rest.size());
        const std::string host = rest.substr(0, hostEnd);
        if (host.empty() || host.size() > 253 ||
            host.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-.") != std::string::npos ||
            host.front() == '.' || host.back() == '.' || host.find("..") != std::string::npos)
            return refuse("the host is a name or an address, nothing else");
    }
    if (hostEnd < rest.size()) {
        const std::string port = rest.substr(hostEnd + 1);
        int64_t n = 0;
        if (rest[hostEnd] != ':' || port.empty() || port[0] == '0' ||
            port.find_first_not_of("0123456789") != std::string::npos || !ParseWhole(port, &n) || n > 65535)
            return refuse("the port is a number from 1 to 65535");
        if ((scheme == "http" && n == 80) || (scheme == "https" && n == 443))
            return refuse("browsers leave out the scheme's own port " + port);
    }
    return origin;
}

void LogToStderr(Severity severity, const std::string& text) {
    static std::mutex mutex;
    std::string out;
    if (OnJournal()) {
        // Every line of the text, or the journal files the rest at its default level.
        const std::string level = "<" + std::to_string(static_cast<int>(severity)) + ">";
        for (size_t start = 0, end; start < text.size(); start = end + 1) {
            end = std::min(text.find('\n', start), text.size());
            if (end > start) out += level + text.substr(start, end - start) + "\n";
        }
    } else {
        out = text.empty() || text.back() != '\n' ? text + "\n" : text;
    }
    std::lock_guard<std::mutex> lock(mutex);
    std::cerr << out << std::flush;
}

void ServerLog(const std::string& line, Severity severity) {
    if (OnJournal()) return LogToStderr(severity, line);
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ ", &utc);
    LogToStderr(severity, stamp + line);
}

GameServer::GameServer(ServerStore& store, ServerSettings settings) : store_(store), settings_(std::move(settings)) {}

// Defined here because the header only declares httplib::Server, and unique_ptr needs the full
// type to delete it.
GameServer::~GameServer() = default;

int64_t GameServer::Now() const { return settings_.clock.value_or(static_cast<int64_t>(std::time(nullptr))); }

// Exact: browsers send scheme and host lowercased, as the allowed ones are kept.
bool GameServer::Allows(const std::string& origin) const {
    const std::vector<std::string>& allowed = settings_.allowedOrigins;
    return std::find(allowed.begin(), allowed.end(), origin) != allowed.end();
}

bool GameServer::Bind(std::string* error) {
    http_ = MakeGuardedServer(settings_.limits, settings_.certFile, settings_.keyFile);
    if (!http_->is_valid()) {
        *error = "cannot use the certificate " + settings_.certFile + " with the key " + settings_.keyFile;
        return false;
    }
    Install();
    port_ = BindExclusive(*http_, settings_.listen, settings_.port, error);
    return port_ > 0;
}

bool GameServer::Serve() {
    serving_ = true;
    // A stop that came before the library listens would be lost: it only stops a running server.
    const bool served = stopping_ || http_->listen_after_bind();
    serving_ = false;
    return served || stopping_;
}

void GameServer::Stop() {
    stopping_ = true;
    if (!http_) return;
    // Serve may be between its check and the library's start: wait for either (at most 5 s).
    for (int i = 0; i < 5000 && serving_ && !http_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    http_->stop();
}

void GameServer::Install() {
    httplib::Server& http = *http_;
    // Read and write timeouts are the connection guard's.
    http.set_payload_max_length(kMaxRequestBytes);
    // A proxy's connection carries many players' requests: it is not closed every
    // five, as the library would.
    http.set_keep_alive_max_count(1000);
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        // Probes come every few seconds: a change of health is logged instead.
        if (req.path == kHealthPath) return;
        ServerLog(req.method + " " + req.path + " " + std::to_string(res.status) + " from " + req.remote_addr);
    });

    // Every reply passes here, the library's own (a 413) too: a page from an
    // allowed origin may read the endpoints' errors as well as their answers.
    http.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        const bool endpoint =
            (req.method == "POST" || req.method == "OPTIONS") && (req.path == kTimePath || req.path == kInsertPath);
        // A status page may show the health; a GET needs no preflight.
        const bool probe = (req.method == "GET" || req.method == "HEAD") && req.path == kHealthPath;
        if (!(endpoint || probe) || !req.has_header("Origin")) return;
        const std::string origin = req.get_header_value("Origin");
        if (!Allows(origin)) {
            ServerLog("no CORS for " + req.path + " from origin " + origin + ": not an --allow-origin",
                      Severity::kNotice);
            return;
        }
        res.set_header("Access-Control-Allow-Origin", origin);
        res.set_header("Vary", "Origin");
    });
    const auto preflight = [this](const httplib::Request& req, httplib::Response& res) {
        // Without an Origin it is no browser's preflight: answered as before there was one.
        if (!req.has_header("Origin")) {
            res.status = 404;
        } else if (!Allows(req.get_header_value("Origin"))) {
            res.status = 403;
        } else {
            res.status = 204;
            res.set_header("Access-Control-Allow-Methods", "POST");
            res.set_header("Access-Control-Allow-Headers", "Content-Type");
            res.set_header("Access-Control-Max-Age", "600");
        }
    };
    http.Options(kTimePath, preflight);
    http.Options(kInsertPath, preflight);

    http.Get(kHealthPath, [this](const httplib::Request&, httplib::Response& res) {
        const bool healthy = store_.Healthy();
        if (healthy_.exchange(healthy) != healthy) {
            ServerLog(healthy ? "health: the store answers again" : "health: the store cannot be reached",
                      healthy ? Severity::kNotice : Severity::kError);
        }
        res.status = healthy ? 200 : 503;
        res.set_header("Cache-Control", "no-store");
        res.set_content(healthy ? "ok\n" : "store unreachable\n", "text/plain");
    });

    const auto post = [&http](const char* path, httplib::Server::Handler handler) {
        http.Post(path, WithForm(std::move(handler)));
    };
    post(kTimePath, [this](const httplib::Request& req, httplib::Response& res) {
        const std::string userId = req.get_param_value("userid");
        int64_t deviceTime = 0;
        if (!ValidUserId(userId)) return Refuse(req, res, "bad userid");
        if (req.get_param_value("app") != "brane") return Refuse(req, res, "unknown app");
        if (!ParseWhole(req.get_param_value("g_date"), &deviceTime)) return Refuse(req, res, "bad g_date");

        const std::string& fault = settings_.replyFault;
        if (fault == "500") return Reply(res, 500, "{\"error\":\"fault\"}");
        if (fault == "garbage") return Reply(res, 200, "<html>not a time</html>");
        if (fault == "oversized") return Reply(res, 200, std::string((4u << 20) + 1, ' '));
        if (fault == "stall") {
            for (int i = 0; i < kMaxStallSeconds * 10 && !stopping_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return Reply(res, 500, "{\"error\":\"stalled\"}");
        }

        std::optional<int64_t> ack;
        if (!GiftAck(req, &ack)) return Refuse(req, res, "bad gift_ack");

        const int64_t now = Now();
        const std::optional<GiftOffer> offer = store_.CheckTime(userId, deviceTime, now, ack);
        if (!offer) {
            ServerLog("store failed on a time check by " + userId, Severity::kError);
            return Reply(res, 500, "{\"error\":\"store\"}");
        }
        const bool gift = !offer->gift.empty();
        if (gift) {
            ServerLog("gift " + offer->gift + " #" + std::to_string(offer->id) + (ack ? " offered to " : " delivered to ") +
                      userId);
            DieHereWhenTold();
        }
        // The id only for a game that acknowledges: to any other the reply is as it always was.
        Reply(res, 200,
              "{\"currentTime\":" + std::to_string(now) + ",\"adtype\":" + std::to_string(settings_.adType) +
                  ",\"gift\":\"" + (gift ? offer->gift : "NO") + "\"" +
                  (gift && ack ? ",\"gift_id\":" + std::to_string(offer->id) : "") + "}");
    });

    post(kInsertPath, [this](const httplib::Request& req, httplib::Response& res) {
        PlayerProgress p;
        p.userId = req.get_param_value("userid");
        if (!ValidUserId(p.userId)) return Refuse(req, res, "bad userid");
        const std::pair<const char*, int64_t*> fields[] = {
            {"stage", &p.stage}, {"level", &p.level}, {"gem", &p.gem}, {"devil", &p.devil}, {"u_date", &p.deviceTime}};
        for (const auto& [name, out] : fields) {
            if (!ParseWhole(req.get_param_value(name), out)) return Refuse(req, res, std::string("bad ") + name);
        }
        std::optional<int64_t> ack;
        if (!GiftAck(req, &ack)) return Refuse(req, res, "bad gift_ack");
        if (!store_.SaveProgress(p, Now(), ack)) {
            ServerLog("store failed on progress from " + p.userId, Severity::kError);
            return Reply(res, 500, "{\"error\":\"store\"}");
        }
        ServerLog("progress of " + p.userId + ": stage " + std::to_string(p.stage) + ", gem " + std::to_string(p.gem) +
                  ", devil " + std::to_string(p.devil));
        Reply(res, 200, "{\"result\":\"OK\"}");
    });
}

/*
 * Holds what both transports share: the scheme check, the form encoding, the settings and the
 * delivery of finished requests. A refused URL joins completed_ like a reply, so its callback also
 * runs from dispatchCompleted() and never inside post().
 */
#include "engine/services/http_client.h"

#include <cctype>
#include <cstdio>

#include "engine/services/context.h"
#include "engine/services/log.h"

namespace eng {

bool HttpClient::allowedScheme(const std::string& url) {
    std::string lower;
    for (size_t i = 0; i < url.size() && i < 8; ++i) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
    }
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

// Every byte but the unreserved ones as %XX, the same bytes on the wire from
// every transport.
std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    auto escape = [&](const std::string& text) {
        for (unsigned char c : text) {
            const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                    c == '-' || c == '.' || c == '_' || c == '~';
            if (unreserved) {
                out += static_cast<char>(c);
            } else {
                // Room for '%', two hex digits and the terminator: a space (0x20) becomes "%20".
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                out += hex;
            }
        }
    };
    for (const auto& [key, value] : fields) {
        if (!out.empty()) out += '&';
        escape(key);
        out += '=';
        escape(value);
    }
    return out;
}

HttpClient& HttpClient::instance() { return Context::current().http(); }

void HttpClient::setTimeouts(long connectSeconds, long totalSeconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    connectTimeout_ = connectSeconds;
    totalTimeout_ = totalSeconds;
}

void HttpClient::setCaFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    caFile_ = path;
}

// Call with mutex_ held, as post() does: completed_ is changed here without locking. The callback
// is moved out only on refusal, so after false the caller can still queue it.
bool HttpClient::refuseBadScheme(const std::string& url, const std::string& tag, HttpCallback* callback) {
    if (allowedScheme(url)) return false;
    log("HttpClient: refused %s request: only http and https are allowed", tag.c_str());
    HttpResponse refused;
    refused.tag = tag;
    refused.error = "unsupported URL scheme";
    completed_.push_back({std::move(refused), std::move(*callback)});
    return true;
}

int HttpClient::dispatchCompleted() {
    std::deque<Completion> ready;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taking the whole queue bounds the call: a refusal queued by a callback below waits for
        // the next one.
        ready.swap(completed_);
    }
    // Outside the lock: a callback may post the next request.
    for (Completion& c : ready) {
        if (c.callback) c.callback(c.response);
    }
    return static_cast<int>(ready.size());
}

}  // namespace eng

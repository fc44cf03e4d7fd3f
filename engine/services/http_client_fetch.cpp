// The browser's transport: its own fetch, which runs the transfer outside the
// page's thread and calls back on it between frames. The browser checks the
// certificates against its own authorities (the extra CA file is the
// desktop's) and applies its cross-origin rules.
#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "engine/services/http_client.h"
#include "engine/services/log.h"

namespace eng {
namespace {

struct Pending {
    HttpClient* client = nullptr;
    std::string tag;
    std::string body;  // kept until the request is sent
    HttpCallback callback;
    bool dropped = false;  // shut down: no callback
};

}  // namespace

class HttpFetchEvents {
public:
    static void finished(emscripten_fetch_t* fetch) {
        auto* pending = static_cast<Pending*>(fetch->userData);
        HttpClient* client = pending->client;
        auto& inFlight = client->fetches_;
        inFlight.erase(std::remove(inFlight.begin(), inFlight.end(), fetch), inFlight.end());
        if (!pending->dropped) {
            HttpResponse response;
            response.tag = pending->tag;
            // Status 0: no reply at all (refused, offline, timed out, or blocked
            // by the browser's cross-origin rules).
            if (fetch->status == 0 || fetch->status == static_cast<unsigned short>(-1)) {
                response.error = fetch->statusText[0] ? fetch->statusText : "no reply";
                log("HttpClient: %s request failed: %s", pending->tag.c_str(), response.error.c_str());
            } else if (fetch->numBytes > HttpClient::kMaxBodyBytes) {
                response.error = "reply larger than the limit";
                log("HttpClient: %s request failed: %s", pending->tag.c_str(), response.error.c_str());
            } else {
                response.ok = true;
                response.status = fetch->status;
                if (fetch->data != nullptr) response.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
            }
            client->completed_.push_back({std::move(response), std::move(pending->callback)});
            emscripten_fetch_close(fetch);
        }
        // A dropped fetch is being closed by shutdown(), which frees it.
        delete pending;
    }
};

HttpClient::HttpClient(Context* owner) : owner_(owner) {}

HttpClient::~HttpClient() { shutdown(); }

void HttpClient::post(const std::string& url, const std::string& formBody, const std::string& tag,
                      HttpCallback callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (refuseBadScheme(url, tag, &callback)) return;
    auto* pending = new Pending{this, tag, formBody, std::move(callback)};
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "POST");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    static const char* const kHeaders[] = {"Content-Type", "application/x-www-form-urlencoded", nullptr};
    attr.requestHeaders = kHeaders;
    attr.requestData = pending->body.data();
    attr.requestDataSize = pending->body.size();
    attr.timeoutMSecs = static_cast<unsigned long>(std::max(1L, totalTimeout_)) * 1000u;
    attr.userData = pending;
    attr.onsuccess = &HttpFetchEvents::finished;
    attr.onerror = &HttpFetchEvents::finished;
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    if (fetch != nullptr) fetches_.push_back(fetch);
}

// A page cannot block; what has arrived is handed over, the rest comes later.
bool HttpClient::waitIdle(double) { return fetches_.empty(); }

void HttpClient::finishPending() { dispatchCompleted(); }

void HttpClient::shutdown() {
    std::vector<void*> inFlight;
    inFlight.swap(fetches_);
    for (void* f : inFlight) {
        auto* fetch = static_cast<emscripten_fetch_t*>(f);
        static_cast<Pending*>(fetch->userData)->dropped = true;
        emscripten_fetch_close(fetch);  // aborts it and calls back at once
    }
}

}  // namespace eng
#endif

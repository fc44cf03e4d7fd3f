// The native transport: libcurl on a worker thread.
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>

#include <chrono>

#include "engine/services/context.h"
#include "engine/services/http_client.h"
#include "engine/services/log.h"

namespace eng {
namespace {

// What curl's callbacks share with perform(), on whose stack it lives for one transfer. The abort
// flag belongs to the client.
struct Transfer {
    std::string body;
    bool tooLarge = false;
    const std::atomic<bool>* abort = nullptr;
};

// Curl hands over the reply piece by piece. The size is checked before appending, so the body
// never passes the limit: with 4,190,000 bytes held, a piece of 4,304 just fits 4,194,304 and one
// of 4,305 ends the transfer.
size_t onData(char* data, size_t size, size_t count, void* user) {
    Transfer* t = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    if (t->body.size() + bytes > HttpClient::kMaxBodyBytes) {
        t->tooLarge = true;
        return 0;  // makes curl stop with a write error
    }
    t->body.append(data, bytes);
    return bytes;
}

// A nonzero answer makes curl abort. Curl asks also while no data moves, so shutdown() can end a
// stalled transfer.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->abort->load() ? 1 : 0;
}

}  // namespace

HttpClient::HttpClient(Context* owner) : owner_(owner) { curl_global_init(CURL_GLOBAL_DEFAULT); }

HttpClient::~HttpClient() {
    // The worker must be joined before curl's globals go, and before worker_ is destroyed:
    // destroying a joinable thread ends the program.
    shutdown();
    curl_global_cleanup();
}

void HttpClient::post(const std::string& url, const std::string& formBody, const std::string& tag,
                      HttpCallback callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (refuseBadScheme(url, tag, &callback)) return;
    queue_.push_back({url, formBody, tag, std::move(callback)});
    // The first post() starts the worker, and so does the first after shutdown(), whose join
    // leaves worker_ not joinable. The new thread waits for mutex_ until this call returns.
    if (!worker_.joinable()) worker_ = std::thread(&HttpClient::run, this);
    wake_.notify_one();
}

void HttpClient::run() {
    Context::ThreadBinding logsTo(owner_);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The condition is tested before sleeping, so a request queued before the worker got here
        // is not missed.
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        Request request = std::move(queue_.front());
        queue_.pop_front();
        // Set under the same lock as the pop, so waitIdle() cannot see an empty queue and an idle
        // worker while this request is still to run.
        busy_ = true;
        // The transfer runs unlocked: post() and dispatchCompleted() need not wait for it, and
        // perform() takes mutex_ itself.
        lock.unlock();
        HttpResponse response = perform(request);
        lock.lock();
        busy_ = false;
        // A request that ends during shutdown() is dropped without its callback, like the queued
        // ones.
        if (!stopping_) completed_.push_back({std::move(response), std::move(request.callback)});
        idle_.notify_all();
    }
}

HttpResponse HttpClient::perform(const Request& request) {
    HttpResponse response;
    response.tag = request.tag;
    long connectTimeout, totalTimeout;
    std::string caFile;
    {
        // Copied once per request, so a changed setting applies from the next transfer on.
        std::lock_guard<std::mutex> lock(mutex_);
        connectTimeout = connectTimeout_;
        totalTimeout = totalTimeout_;
        caFile = caFile_;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = "cannot start a transfer";
        return response;
    }
    Transfer transfer;
    transfer.abort = &abort_;
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
    // This option came with curl 7.85.0, which the test above writes as 0x075500 (0x55 is 85).
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // With the size given, a body holding zero bytes is sent whole. Curl does not copy the data
    // set below, so the request must outlive the transfer; run() keeps it until perform() returns.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // The system's folder of authorities stays in use beside the extra file.
    if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeout);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, totalTimeout);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // timeouts from a worker thread
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Progress calls are off by default; without this line onProgress() would not run and abort_
    // would go unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    CURLcode rc = curl_easy_perform(curl);
    // An HTTP error status is still a reply: a 404 gives ok true and status 404.
    if (rc == CURLE_OK) {
        response.ok = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
        response.body = std::move(transfer.body);
    } else {
        // The size limit is tested first because curl itself reports only a write error for it. An
        // empty errorText falls back to curl's general text for the code.
        response.error = transfer.tooLarge ? "reply larger than the limit"
                                           : (errorText[0] ? errorText : curl_easy_strerror(rc));
        // The body may name the user; only the reason is logged.
        log("HttpClient: %s request failed: %s", request.tag.c_str(), response.error.c_str());
    }
    curl_easy_cleanup(curl);
    return response;
}

bool HttpClient::waitIdle(double timeoutSeconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return idle_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                          [&] { return queue_.empty() && !busy_; });
}

void HttpClient::finishPending() {
    double limit;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // With the default 20 this is 21 s, leaving curl's own timeout a second to be reported
        // first.
        limit = static_cast<double>(totalTimeout_) + 1.0;  // curl's total includes the connect
    }
    // Bounded: a server that keeps a callback posting cannot hold the caller forever.
    for (int round = 0; round < 8; ++round) {
        if (!waitIdle(limit)) log("HttpClient: a request is still running after %.0f s", limit);
        // Callbacks that ran may have posted more, hence another round; none run means nothing
        // more to wait for.
        if (dispatchCompleted() == 0) return;
    }
}

void HttpClient::shutdown() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // Ends a running transfer through onProgress(); it is atomic because that reads it without
        // mutex_.
        abort_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    // Joined without the lock, since run() needs mutex_ to finish; holding it here would deadlock.
    if (worker_.joinable()) worker_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared only after the join, or the old worker could miss the stop; left set, they would
    // stop the next worker at once.
    stopping_ = false;
    abort_ = false;
    busy_ = false;
    idle_.notify_all();
}

}  // namespace eng
#endif

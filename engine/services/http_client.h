#pragma once
// HTTP client: form-encoded POST requests (certificate checks on, bounded
// timeouts, http and https only), run one after another on a worker thread with
// libcurl, or in a browser on its own fetch; completions are queued and
// delivered on the main thread by dispatchCompleted(), which the director calls
// once per frame.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace eng {

struct HttpResponse {
    std::string tag;
    bool ok = false;     // the server answered (any status); false: no response at all
    long status = 0;     // the HTTP status when ok
    std::string body;
    std::string error;   // why there was no response
};

using HttpCallback = std::function<void(const HttpResponse& response)>;

// "k1=v1&k2=v2" with keys and values percent-encoded.
std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields);

class Context;
class HttpFetchEvents;

class HttpClient {
public:
    static HttpClient& instance();

    // Sends formBody as-is (Content-Type application/x-www-form-urlencoded).
    // The callback always runs once, from dispatchCompleted(), also for a URL
    // that is refused before sending.
    void post(const std::string& url, const std::string& formBody, const std::string& tag, HttpCallback callback);

    // Runs the callbacks of finished requests on the calling thread; returns how many.
    int dispatchCompleted();

    // Blocks until no request is queued or running (their completions may still
    // wait for dispatchCompleted). False when the timeout passed first.
    bool waitIdle(double timeoutSeconds);

    // Stops the worker: the running request is aborted, queued ones are dropped
    // without a callback. A later post() starts a new worker.
    void shutdown();

    // Waits for every request posted so far (up to the longest a transfer may
    // take) and runs their callbacks here, until no callback posts another.
    // For runs that must repeat: a reply then lands at a fixed point.
    void finishPending();

    // Defaults 10 s to connect, 20 s in all.
    void setTimeouts(long connectSeconds, long totalSeconds);

    // A PEM file of certificate authorities trusted besides the system's; empty: none.
    void setCaFile(const std::string& path);

    // Replies above this size are refused (4 MiB).
    static constexpr size_t kMaxBodyBytes = 4u << 20;

    ~HttpClient();

private:
    friend class Context;
    friend class HttpFetchEvents;
    struct Request {
        std::string url;
        std::string body;
        std::string tag;
        HttpCallback callback;
    };
    struct Completion {
        HttpResponse response;
        HttpCallback callback;
    };

    explicit HttpClient(Context* owner);
    static bool allowedScheme(const std::string& url);
    // Queues the refusal of a URL that is not http or https; true when refused.
    bool refuseBadScheme(const std::string& url, const std::string& tag, HttpCallback* callback);
    void run();
    HttpResponse perform(const Request& request);

    [[maybe_unused]] Context* owner_;  // whose log the worker writes to (a browser has no worker)
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Request> queue_;
    std::deque<Completion> completed_;
    std::thread worker_;
    bool busy_ = false;
    bool stopping_ = false;
    std::atomic<bool> abort_{false};  // read by the running transfer
    long connectTimeout_ = 10;
    long totalTimeout_ = 20;
    std::string caFile_;
    std::vector<void*> fetches_;  // a browser's transfers in flight
};

}  // namespace eng

/*
 * Runs HttpClient against small servers on the loopback interface and checks what reaches the
 * server and what comes back to the caller. A post is queued for a worker thread, and its response
 * waits until dispatchCompleted runs the callback on the calling thread. Most tests therefore
 * post, wait with waitIdle and then dispatch, in that order. The later ones cover the two other
 * ways out: finishPending, which delivers everything, and shutdown, which drops it. The last test
 * checks formEncode, which builds the request bodies.
 */
#include "engine/services/http_client.h"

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
#include <vector>

#include "engine/services/context.h"
#include "tests/engine_services/loopback_server.h"

namespace {

using eng::HttpClient;
using eng::HttpResponse;
using zdtest::LoopbackServer;

class HttpClientTest : public testing::Test {
protected:
    // A proxy from the environment would take loopback requests elsewhere.
    static void SetUpTestSuite() {
        // Cleared in both spellings, once before the first test of the suite, so that the
        // environment is not changed while a worker started by these tests may be reading it.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            unsetenv(name);
        }
    }
    static HttpClient& client() { return HttpClient::instance(); }

    // Posts, waits for the worker and delivers; the one response.
    std::vector<HttpResponse> postAndDeliver(const std::string& url, const std::string& body = "a=1") {
        std::vector<HttpResponse> got;
        client().post(url, body, "CHK_TIME", [&](const HttpResponse& r) { got.push_back(r); });
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(client().waitIdle(30));
        client().dispatchCompleted();
        return got;
    }

    // Dropped with the test: its worker joined, replies not yet delivered dropped.
    eng::Context engine_;
};

TEST_F(HttpClientTest, PostsFormBodyAndDeliversOnTheMainThreadAtDispatch) {
    LoopbackServer server(LoopbackServer::reply(200, "{\"currentTime\":1700000000}"));
    std::vector<HttpResponse> got;
    std::thread::id deliveredOn;
    client().post(server.url("GetServerTime.php"), "userid=C_brane4017&app=brane&g_date=1700000000", "CHK_TIME",
                  [&](const HttpResponse& r) {
                      got.push_back(r);
                      deliveredOn = std::this_thread::get_id();
                  });
    ASSERT_TRUE(client().waitIdle(30));
    // The request is finished by now, yet the callback must not have run. Callbacks run only
    // inside dispatchCompleted, on this thread, which is why got needs no lock.
    EXPECT_TRUE(got.empty()) << "delivered before dispatchCompleted";
    EXPECT_EQ(client().dispatchCompleted(), 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    EXPECT_EQ(got[0].tag, "CHK_TIME");
    EXPECT_TRUE(got[0].ok);
    EXPECT_EQ(got[0].status, 200);
    EXPECT_EQ(got[0].body, "{\"currentTime\":1700000000}");

    const std::string& request = server.request();
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(request.rfind("POST /GetServerTime.php HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
    // The body begins 4 characters after the start of the empty line that ends the headers.
    EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), "userid=C_brane4017&app=brane&g_date=1700000000");
    // A response is delivered once; a second dispatch finds nothing.
    EXPECT_EQ(client().dispatchCompleted(), 0);
}

TEST_F(HttpClientTest, AnyStatusCountsAsAnAnswer) {
    for (int status : {200, 404, 500}) {
        LoopbackServer server(LoopbackServer::reply(status, "body " + std::to_string(status)));
        auto got = postAndDeliver(server.url("x.php"));
        ASSERT_EQ(got.size(), 1u);
        // ok tells that an HTTP reply arrived, not that it reports success, so callers have to
        // look at status for a 404 or 500.
        EXPECT_TRUE(got[0].ok) << status;
        EXPECT_EQ(got[0].status, status);
        EXPECT_EQ(got[0].body, "body " + std::to_string(status));
    }
}

TEST_F(HttpClientTest, NoServerMeansNoResponse) {
    int port;
    {
        // Take a free port and give it back: nothing listens there.
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t size = sizeof addr;
        // The address was bound with port 0, which lets the system choose a port; this call reads
        // back which one it chose.
        getsockname(s, reinterpret_cast<sockaddr*>(&addr), &size);
        port = ntohs(addr.sin_port);
        close(s);
    }
    auto got = postAndDeliver("http://127.0.0.1:" + std::to_string(port) + "/GetServerTime.php");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].ok);
    // Without an HTTP reply there is no status, so it stays 0 and the reason is in error.
    EXPECT_EQ(got[0].status, 0);
    EXPECT_FALSE(got[0].error.empty());
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreSent) {
    // The scheme must stand at the very start: an empty URL, one without a scheme and one with a
    // leading space are refused as well. A refusal takes the same way as a reply, with one
    // response that keeps its tag, so a caller waiting for its callback still gets it.
    for (const std::string url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "", "127.0.0.1/x",
                                  "javascript:alert(1)", " http://127.0.0.1/"}) {
        auto got = postAndDeliver(url);
        ASSERT_EQ(got.size(), 1u) << url;
        EXPECT_FALSE(got[0].ok) << url;
        EXPECT_EQ(got[0].tag, "CHK_TIME");
        EXPECT_EQ(got[0].error, "unsupported URL scheme") << url;
    }
}

TEST_F(HttpClientTest, ServerThatNeverAnswersTimesOut) {
    // One second is far below the 30 that postAndDeliver waits, so the client's own limit ends the
    // request first.
    client().setTimeouts(1, 1);
    LoopbackServer server(std::nullopt);
    auto got = postAndDeliver(server.url("slow.php"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].ok);
    EXPECT_NE(got[0].error.find("timed out"), std::string::npos) << got[0].error;
}

TEST_F(HttpClientTest, OversizedReplyIsRefused) {
    // One byte over the limit, the smallest reply that must be refused. The body then stays empty
    // and is not cut to the part that would fit.
    LoopbackServer server(LoopbackServer::reply(200, std::string(HttpClient::kMaxBodyBytes + 1, 'x')));
    auto got = postAndDeliver(server.url("big.php"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].ok);
    EXPECT_TRUE(got[0].body.empty());
}

TEST_F(HttpClientTest, FinishPendingWaitsOutASlowRequestAndSendsTheOneQueuedBehindIt) {
    client().setTimeouts(1, 1);
    LoopbackServer silent(std::nullopt);
    LoopbackServer server(LoopbackServer::reply(200, "next"));
    std::vector<std::string> got;
    // The short timeout makes this request fail soon, and its callback still runs, before that of
    // the request queued behind it.
    client().post(silent.url("slow.php"), "", "CHK_TIME", [&](const HttpResponse& r) { got.push_back(r.tag); });
    client().post(server.url("x.php"), "", "INSERT_USER", [&](const HttpResponse& r) {
        got.push_back(r.tag + " " + r.body);
        // A callback that posts again is finished too.
        client().post(server.url("y.php"), "", "AGAIN", [&](const HttpResponse& again) { got.push_back(again.tag); });
    });
    // Waits and delivers by itself, so no dispatchCompleted is needed, and it goes on until the
    // request posted from inside a callback is done too. Only the middle entry includes a body, so
    // it alone shows that a reply got through.
    client().finishPending();
    EXPECT_EQ(got, (std::vector<std::string>{"CHK_TIME", "INSERT_USER next", "AGAIN"}));
    EXPECT_EQ(client().dispatchCompleted(), 0);
}

TEST_F(HttpClientTest, ShutdownAbortsTheRunningRequestAndPostStartsAgain) {
    LoopbackServer silent(std::nullopt);
    int calls = 0;
    client().post(silent.url("slow.php"), "", "INSERT_USER", [&](const HttpResponse&) { ++calls; });
    // Queued behind a request that gets no answer, so shutdown has both a running and a waiting
    // request to drop; neither callback may run.
    client().post(silent.url("queued.php"), "", "INSERT_USER", [&](const HttpResponse&) { ++calls; });
    client().shutdown();  // would wait 20 s for the reply if the transfer were not aborted
    // A wait of 0 succeeds only if nothing is left to do.
    EXPECT_TRUE(client().waitIdle(0));
    EXPECT_EQ(client().dispatchCompleted(), 0);
    EXPECT_EQ(calls, 0);

    LoopbackServer server(LoopbackServer::reply(200, "again"));
    // A post after shutdown must work with no other call to start the client again.
    auto got = postAndDeliver(server.url("x.php"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].body, "again");
}

TEST(FormEncode, EscapesKeysAndValues) {
    struct Case {
        // A list of pairs and not a map, so the fields are written in the order given.
        std::vector<std::pair<std::string, std::string>> fields;
        std::string expected;
    };
    // A space becomes %20 and not +, while a real + becomes %2B. Escaping & and = inside a value
    // keeps it from being read as further fields. Other text is escaped byte by byte in UTF-8, so
    // one Hangul syllable gives three escapes. Empty keys and values keep their = sign, and no
    // fields give an empty string.
    const std::vector<Case> cases = {
        {{{"userid", "C_brane4017"}, {"app", "brane"}}, "userid=C_brane4017&app=brane"},
        {{{"userid", "a b&c=d+e"}}, "userid=a%20b%26c%3Dd%2Be"},
        {{{"name", "좀"}}, "name=%EC%A2%80"},
        {{{"k", ""}, {"", "v"}}, "k=&=v"},
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::formEncode(c.fields), c.expected);
}

}  // namespace

/*
 * Exercises the HTTP client against a real server on the loopback interface. Send() hands a
 * request to the client's workers, and its callback runs later, when the test thread drains the
 * MainThreadQueue, so tests wait by draining until a condition holds. The server's handlers run on
 * other threads and record what they saw under one mutex, which lets a test compare the client's
 * answer with what actually arrived. The /hold route parks requests until Release(), which pins a
 * worker in a known state for the pool, cancel and destruction tests.
 */
#include "engine/net/http_client.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "engine/core/debug.h"
#include "engine/core/main_thread_queue.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

// Drains `queue` until `done()` holds or the deadline passes: the one bounded wait these tests
// need, since the answers come from real worker threads and a real socket.
template <class Predicate>
bool DrainUntil(MainThreadQueue& queue, Predicate done, std::chrono::seconds limit = 10s) {
    // A steady clock keeps the limit unaffected by changes to the system time.
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        queue.Drain();
        // Tested after each drain and before the deadline, so an answer delivered by the last
        // drain still counts.
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
}

// What the echo routes saw of one request.
struct Seen {
    std::string method;
    std::string path;
    std::string body;
    // httplib compares these names without case and allows repeated ones.
    httplib::Headers headers;
};

// A loopback server on an ephemeral port with the routes the tests need.
class HttpClientTest : public ::testing::Test {
protected:
    // Routes are registered before the listener thread starts, so no request can meet a
    // half-filled table. The port is bound on this thread, so it is known before a test builds a
    // URL.
    void SetUp() override {
        server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            // Runs before the body is read: counts arrivals, bodies are recorded by the routes.
            std::lock_guard lock(mutex);
            // Counted for every path that arrives, even one without a route, so a test can also
            // prove that nothing was sent.
            ++hits[request.path];
            ++arrivals;
            // Unhandled passes the request on to its route.
            return httplib::Server::HandlerResponse::Unhandled;
        });
        server.Get("/hello", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("X-Reply", "yes");
            response.set_content("hello", "text/plain");
        });
        auto echo = [this](const httplib::Request& request, httplib::Response& response) {
            {
                // Handlers run on server threads. The inner scope frees the lock before the reply
                // is built.
                std::lock_guard lock(mutex);
                seen.push_back({request.method, request.path, request.body, request.headers});
            }
            // Method and body come back joined by a colon, so PUT with "abc" is answered
            // "PUT:abc".
            response.set_content(request.method + ":" + request.body, "text/plain");
        };
        server.Post("/echo", echo);
        server.Put("/echo", echo);
        server.Patch("/echo", echo);
        server.Delete("/echo", echo);
        server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("no such thing", "text/plain");
        });
        server.Get("/broken", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            response.set_content("oops", "text/plain");
        });
        server.Get("/redirect", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/hello");
        });
        server.Get("/loop", [](const httplib::Request&, httplib::Response& response) {
            // Redirects to itself without end, so only the client's own limit can stop it.
            response.set_redirect("/loop");
        });
        server.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
            // curl can read file URLs by itself, so following this one would return local content
            // in place of an HTTP reply.
            response.set_redirect("file:///etc/passwd");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& response) {
            // Sent with a Content-Length, so the client can learn the size before the body
            // arrives.
            response.set_content(std::string(10000, 'x'), "text/plain");
        });
        server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& response) {
            // A chunked reply announces no length, so the client has to count as it reads. The
            // provider is called again with the offset reached: 20 pieces of 500 bytes make 10000,
            // then done() ends the reply.
            response.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 10000) {
                    sink.done();
                    return true;
                }
                std::string chunk(500, 'x');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        server.Get(R"(/number/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            // Returns the number from the path, which ties each answer to the request that asked
            // for it.
            response.set_content(request.matches[1].str(), "text/plain");
        });
        // Stays open until the test releases it (or a safety cap), counting who waits in it.
        server.Get("/hold", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mutex);
            ++active;
            // Keeps the highest number of handlers that were ever inside together, so a brief
            // excess is still seen after it has passed.
            maxActive = std::max(maxActive, active);
            // Waiting gives up the mutex, so other handlers can enter and be counted. The
            // predicate lets a request that arrives after Release() pass straight through.
            released.wait_for(lock, 20s, [this] { return release; });
            --active;
            response.set_content("held", "text/plain");
        });
        port = server.bind_to_any_port("127.0.0.1");
        // A failed assertion leaves SetUp here, before the listener thread and the client exist.
        // The joinable() check in TearDown covers that case.
        ASSERT_GT(port, 0);
        listener = std::thread([this] { server.listen_after_bind(); });
        // Held in an optional so that TearDown can destroy it ahead of the server.
        client.emplace(queue);
    }

    void TearDown() override {
        // The client goes first so that its kept-alive connections close and the server's
        // threads are not left waiting on them.
        client.reset();
        // Handlers parked in /hold must return before the server can finish stopping. Without this
        // they would sit out their 20 second cap.
        Release();
        // stop() only works once the accept loop runs.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!server.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        server.stop();
        if (listener.joinable()) listener.join();
    }

    // Sets the flag under the lock, so a handler about to wait cannot miss it. The flag stays set
    // for the rest of the test, and later /hold requests do not block.
    void Release() {
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
    }

    // Tells a test that its request has really reached the server and is parked there, which
    // Send() returning does not.
    int Active() {
        std::lock_guard lock(mutex);
        return active;
    }

    int Hits(const std::string& path) {
        std::lock_guard lock(mutex);
        // Indexing adds a zero entry for an unknown path, so a path that was not requested reads
        // as 0.
        return hits[path];
    }

    int TotalHits() {
        std::lock_guard lock(mutex);
        return arrivals;
    }

    // Returns a copy, so the caller can read it without the lock.
    std::optional<Seen> LastSeen() {
        std::lock_guard lock(mutex);
        if (seen.empty()) return std::nullopt;
        return seen.back();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    // Sends through `through` and waits for the answer.
    HttpResponse Fetch(HttpRequest request, HttpClient* through = nullptr) {
        // The callback runs inside the Drain() calls below, on this thread, so the variable needs
        // no lock.
        std::optional<HttpResponse> answer;
        (through ? *through : *client).Send(std::move(request), [&](HttpResponse response) {
            answer = std::move(response);
        });
        EXPECT_TRUE(DrainUntil(queue, [&] { return answer.has_value(); })) << "no answer in time";
        return answer.value_or(HttpResponse::Failed(HttpFailure::Network, "no answer in time"));
    }

    HttpResponse Get(const std::string& path) {
        HttpRequest request;
        request.url = Url(path);
        return Fetch(std::move(request));
    }

    httplib::Server server;
    std::thread listener;
    int port = 0;
    // Declared before the client that is built on it, so it is destroyed after it.
    MainThreadQueue queue;
    std::optional<HttpClient> client;

    // Guards the fields below it, which the server threads and the test thread share.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    int active = 0;
    int maxActive = 0;
    std::vector<Seen> seen;
    std::map<std::string, int> hits;
    int arrivals = 0;
};

TEST_F(HttpClientTest, GetReturnsStatusHeadersAndBody) {
    HttpResponse response = Get("/hello");
    EXPECT_FALSE(response.IsNetworkError()) << response.error;
    EXPECT_TRUE(response.IsSuccess());
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "hello");
    EXPECT_EQ(response.Header("X-Reply"), "yes");
    EXPECT_EQ(response.Header("x-reply"), "yes") << "header names compare without case";
    EXPECT_EQ(response.Header("Content-Type"), "text/plain");
    // A missing header reads as an empty string.
    EXPECT_EQ(response.Header("X-Absent"), "");
    EXPECT_TRUE(response.error.empty());
}

TEST_F(HttpClientTest, PostSendsBodyAndHeaders) {
    HttpRequest request;
    request.method = "POST";
    request.url = Url("/echo");
    request.headers = {{"Content-Type", "application/json"}, {"X-Game", "mower"}};
    request.body = R"({"level":3,"name":"grass"})";
    // Fetch takes its own copy, so the request's body is still there to compare with.
    HttpResponse response = Fetch(request);

    EXPECT_EQ(response.status, 200) << response.error;
    EXPECT_EQ(response.body, "POST:" + request.body);
    std::optional<Seen> seen = LastSeen();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->method, "POST");
    EXPECT_EQ(seen->body, request.body);
    auto header = [&](const std::string& name) {
        auto found = seen->headers.find(name);
        // The marker tells a header that was not sent from one sent with an empty value.
        return found == seen->headers.end() ? std::string("<absent>") : found->second;
    };
    EXPECT_EQ(header("Content-Type"), "application/json");
    EXPECT_EQ(header("X-Game"), "mower");
}

TEST_F(HttpClientTest, LargePostBodyArrivesWhole) {
    // Large enough that curl would otherwise wait for "100 Continue".
    HttpRequest request;
    request.method = "POST";
    request.url = Url("/echo");
    request.headers = {{"Content-Type", "application/octet-stream"}};
    request.body = std::string(200000, 'a');
    // A zero byte inside the body shows that it is sent by length. Treated as a C string, it would
    // end after 1234 bytes.
    request.body[1234] = '\0';
    HttpResponse response = Fetch(request);
    EXPECT_EQ(response.status, 200) << response.error;
    EXPECT_EQ(response.body, "POST:" + request.body);
}

TEST_F(HttpClientTest, OtherVerbsAreSentAsWritten) {
    struct Case {
        std::string method;
        std::string body;
    };
    for (const Case& c :
         {Case{"PUT", "{\"a\":1}"}, Case{"PATCH", "patch"}, Case{"DELETE", ""}, Case{"DELETE", "why"}}) {
        SCOPED_TRACE(c.method + " with body '" + c.body + "'");
        HttpRequest request;
        request.method = c.method;
        request.url = Url("/echo");
        request.body = c.body;
        HttpResponse response = Fetch(request);
        EXPECT_EQ(response.status, 200) << response.error;
        EXPECT_EQ(response.body, c.method + ":" + c.body);
        // The echo shows what came back. This also checks the method and body as the server
        // received them.
        std::optional<Seen> seen = LastSeen();
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->method, c.method);
        EXPECT_EQ(seen->body, c.body);
    }
}

TEST_F(HttpClientTest, HeadGetsHeadersWithoutBody) {
    HttpRequest request;
    request.method = "HEAD";
    request.url = Url("/hello");
    // The reply to HEAD carries the headers of a GET, its length included, but no body, so the
    // client must not wait for those bytes.
    HttpResponse response = Fetch(request);
    EXPECT_EQ(response.status, 200) << response.error;
    EXPECT_EQ(response.Header("X-Reply"), "yes");
    EXPECT_EQ(response.body, "");
}

TEST_F(HttpClientTest, ErrorStatusesAreAnswersNotTransportErrors) {
    struct Case {
        std::string path;
        long status;
        std::string body;
    };
    for (const Case& c :
         {Case{"/missing", 404, "no such thing"}, Case{"/broken", 500, "oops"}, Case{"/no-route", 404, ""}}) {
        SCOPED_TRACE(c.path);
        HttpResponse response = Get(c.path);
        // A server's refusal is still an answer. For these statuses IsNetworkError() and
        // IsSuccess() are both false, so one is not the opposite of the other.
        EXPECT_FALSE(response.IsNetworkError()) << response.error;
        EXPECT_FALSE(response.IsSuccess());
        EXPECT_EQ(response.failure, HttpFailure::None);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, c.body);
        EXPECT_TRUE(response.error.empty());
    }
}

TEST_F(HttpClientTest, RedirectsAreFollowedByDefault) {
    HttpResponse response = Get("/redirect");
    EXPECT_EQ(response.status, 200) << response.error;
    EXPECT_EQ(response.body, "hello");
    EXPECT_EQ(response.Header("X-Reply"), "yes");
    EXPECT_EQ(response.Header("Location"), "") << "only the final answer's headers are kept";
    EXPECT_EQ(Hits("/redirect"), 1);
    EXPECT_EQ(Hits("/hello"), 1);
}

TEST_F(HttpClientTest, RedirectNotFollowedShowsStatusAndLocation) {
    HttpRequest request;
    request.url = Url("/redirect");
    request.followRedirects = false;
    HttpResponse response = Fetch(request);
    EXPECT_FALSE(response.IsNetworkError()) << response.error;
    // With following switched off, the redirect itself becomes the final answer, and its Location
    // header stays readable.
    EXPECT_EQ(response.status, 302);
    EXPECT_EQ(response.Header("Location"), "/hello");
    EXPECT_EQ(Hits("/hello"), 0);
}

TEST_F(HttpClientTest, RedirectLoopStopsAfterTheLimit) {
    HttpResponse response = Get("/loop");
    EXPECT_EQ(response.failure, HttpFailure::Network);
    // The server did answer with redirects, but a failed exchange reports no status.
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.empty());
    // The first request is not a redirect, so it adds one: a limit of 3 would give 4 hits.
    EXPECT_EQ(Hits("/loop"), HttpRequest::kMaxRedirects + 1);
}

TEST_F(HttpClientTest, RedirectCannotSwitchToAnotherScheme) {
    HttpResponse response = Get("/to-file");
    EXPECT_EQ(response.failure, HttpFailure::Network);
    EXPECT_EQ(response.status, 0);
    // Lines of a Unix account file begin this way, so finding it would mean the file had been
    // read.
    EXPECT_EQ(response.body.find("root:"), std::string::npos);
}

TEST_F(HttpClientTest, SlowServerTimesOut) {
    HttpRequest request;
    request.url = Url("/hold");
    // Far below the 20 seconds the handler can wait, so the client's own limit is what ends the
    // exchange.
    request.timeoutSeconds = 0.2;
    HttpResponse response = Fetch(request);
    EXPECT_TRUE(response.IsNetworkError());
    EXPECT_EQ(response.failure, HttpFailure::Timeout) << response.error;
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.empty());
}

TEST_F(HttpClientTest, ClosedPortIsANetworkError) {
    // A bound socket that never listens: nothing else can take the port while it is held, and
    // a connection to it is refused.
    int holder = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, and getsockname() then tells which.
    address.sin_port = 0;
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);

    HttpRequest request;
    // The port is stored in network byte order and must be converted before it is printed.
    request.url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/hello";
    HttpResponse response = Fetch(request);
    // Closed after the fetch, as the port is held only while the socket is open.
    close(holder);

    EXPECT_TRUE(response.IsNetworkError());
    EXPECT_EQ(response.failure, HttpFailure::Network);
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.empty());
}

TEST_F(HttpClientTest, OversizedReplyIsCutOff) {
    // One reply announces its length and the other does not, so the limit is checked both ways.
    for (std::string path : {"/big", "/big-chunked"}) {
        SCOPED_TRACE(path);
        HttpRequest request;
        request.url = Url(path);
        request.maxResponseBytes = 1000;
        HttpResponse response = Fetch(request);
        EXPECT_EQ(response.failure, HttpFailure::TooLarge) << response.error;
        EXPECT_EQ(response.status, 0);
        // The part received before the cut may be kept, but not more than the limit.
        EXPECT_LE(response.body.size(), 1000u);

        // The limit is inclusive: a reply of exactly 10000 bytes passes.
        request.maxResponseBytes = 10000;
        response = Fetch(request);
        EXPECT_EQ(response.status, 200) << response.error;
        EXPECT_EQ(response.body.size(), 10000u);
    }
}

TEST_F(HttpClientTest, BodyPiecesCanBypassMemoryAndCutRepliesCanKeepTheirStatus) {
    for (std::string path : {"/big", "/big-chunked"}) {
        SCOPED_TRACE(path);
        HttpRequest streamed;
        streamed.url = Url(path);
        std::size_t received = 0;
        // Returning true asks for the next piece. With a sink set, the answer's own body stays
        // empty.
        streamed.onBodyData = [&received](std::string_view piece) {
            received += piece.size();
            return true;
        };
        HttpResponse response = Fetch(streamed);
        EXPECT_EQ(response.status, 200) << response.error;
        EXPECT_TRUE(response.body.empty());
        EXPECT_EQ(received, 10000u);
        // The limit still counts the streamed bytes, and a refusing sink ends the exchange.
        streamed.maxResponseBytes = 1000;
        // Fetch works on a copy, so the same request can be changed and sent again.
        EXPECT_EQ(Fetch(streamed).failure, HttpFailure::TooLarge);
        streamed.maxResponseBytes = HttpRequest::kDefaultMaxResponseBytes;
        streamed.onBodyData = [](std::string_view) { return false; };
        // A sink that returns false ends the exchange as a Network failure, not as Cancelled or
        // TooLarge.
        EXPECT_EQ(Fetch(streamed).failure, HttpFailure::Network);

        HttpRequest cut;
        cut.url = Url(path);
        cut.maxResponseBytes = 1000;
        cut.truncateAtLimit = true;
        response = Fetch(cut);
        EXPECT_EQ(response.failure, HttpFailure::None) << response.error;
        EXPECT_EQ(response.status, 200);
        EXPECT_TRUE(response.truncated);
        // With truncateAtLimit, passing the limit is no failure: the status is kept, the flag is
        // set and the body holds exactly the 1000 bytes allowed.
        EXPECT_EQ(response.body.size(), 1000u);
    }
}

TEST_F(HttpClientTest, InvalidRequestsAreRefusedWithoutReachingTheServer) {
    struct Case {
        std::string what;
        HttpRequest request;
    };
    auto with = [&](std::string url) {
        HttpRequest request;
        request.url = std::move(url);
        return request;
    };
    // Most of these URLs point at the running server, so a request that slipped through would show
    // up in TotalHits().
    std::string authority = "127.0.0.1:" + std::to_string(port);
    // The NUL entry gives its length because a plain literal would stop at the zero byte and leave
    // a valid URL: 6 characters of "/hello", 1 NUL and 4 of "evil" make 11.
    std::vector<Case> cases = {
        {"ftp", with("ftp://" + authority + "/hello")},
        {"file", with("file:///etc/passwd")},
        {"gopher", with("gopher://" + authority + "/hello")},
        {"javascript", with("javascript:alert(1)")},
        {"empty", with("")},
        {"no scheme", with(authority + "/hello")},
        {"scheme without slashes", with("http:" + authority + "/hello")},
        {"no host", with("http:///hello")},
        {"no host before query", with("http://?q=1")},
        {"space", with("http://" + authority + "/hel lo")},
        {"line break", with("http://" + authority + "/hello\r\nX-Injected: 1")},
        {"NUL", with(std::string("http://") + authority + std::string("/hello\0evil", 11))},
    };
    // From here each case starts from a valid URL and spoils one other field, so that field must
    // be the cause of the refusal.
    HttpRequest badMethod = with(Url("/hello"));
    badMethod.method = "GE T";
    cases.push_back({"method with space", badMethod});
    HttpRequest emptyMethod = with(Url("/hello"));
    emptyMethod.method = "";
    cases.push_back({"empty method", emptyMethod});
    HttpRequest badName = with(Url("/hello"));
    badName.headers = {{"Bad Name", "x"}};
    cases.push_back({"header name with space", badName});
    HttpRequest injected = with(Url("/hello"));
    injected.headers = {{"X-Game", "mower\r\nX-Injected: 1"}};
    cases.push_back({"header value with line break", injected});
    HttpRequest negative = with(Url("/hello"));
    negative.timeoutSeconds = -1;
    cases.push_back({"negative timeout", negative});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case keeps the expected count at exactly one error.
        LogCapture log;
        bool called = false;
        HttpResponse answer;
        client->Send(c.request, [&](HttpResponse response) {
            called = true;
            answer = std::move(response);
        });
        EXPECT_FALSE(called) << "done must not run inside Send";
        // One drain is enough and no waiting is needed: a refusal is already queued when Send()
        // returns.
        queue.Drain();
        ASSERT_TRUE(called);
        EXPECT_EQ(answer.failure, HttpFailure::Refused);
        EXPECT_TRUE(answer.IsNetworkError());
        EXPECT_EQ(answer.status, 0);
        EXPECT_FALSE(answer.error.empty());
        EXPECT_EQ(log.Count(LogType::Error), 1);
        EXPECT_TRUE(log.ContainsSubstring("HttpClient: refused"));
    }
    EXPECT_EQ(TotalHits(), 0);
}

TEST_F(HttpClientTest, SchemeIsComparedWithoutCase) {
    HttpRequest request;
    request.url = "HTTP://127.0.0.1:" + std::to_string(port) + "/hello";
    HttpResponse response = Fetch(request);
    EXPECT_EQ(response.status, 200) << response.error;
    EXPECT_EQ(response.body, "hello");
}

TEST_F(HttpClientTest, DoneRunsOnTheDrainingThreadOnly) {
    const auto self = std::this_thread::get_id();
    std::vector<std::thread::id> threads;
    constexpr int kCount = 8;
    for (int i = 0; i < kCount; ++i) {
        HttpRequest request;
        request.url = Url("/hello");
        // The callbacks add to the vector without a lock, which works because they all run inside
        // Drain() on this thread.
        client->Send(request, [&](HttpResponse) { threads.push_back(std::this_thread::get_id()); });
    }
    ASSERT_TRUE(DrainUntil(queue, [&] { return threads.size() == kCount; }));
    for (auto id : threads) EXPECT_EQ(id, self);
}

TEST_F(HttpClientTest, ManyConcurrentRequestsAreAllAnswered) {
    constexpr int kCount = 64;
    std::map<int, HttpResponse> answers;
    std::set<HttpClient::RequestId> ids;
    for (int i = 0; i < kCount; ++i) {
        HttpRequest request;
        request.url = Url("/number/" + std::to_string(i));
        // The index is captured by value, since the callback runs after its loop step has ended.
        ids.insert(client->Send(request,
                                [&answers, i](HttpResponse response) { answers[i] = std::move(response); }));
    }
    EXPECT_EQ(ids.size(), static_cast<size_t>(kCount)) << "ids are unique";
    // Zero is not given out, which leaves it free to mean "no request".
    EXPECT_EQ(ids.count(0), 0u);
    ASSERT_TRUE(DrainUntil(queue, [&] { return answers.size() == kCount; }));
    for (const auto& [i, response] : answers) {
        EXPECT_EQ(response.status, 200) << i << ": " << response.error;
        // Replies may arrive in any order, so the number in the body proves that each one reached
        // its own callback.
        EXPECT_EQ(response.body, std::to_string(i));
    }
}

TEST_F(HttpClientTest, WorkerPoolBoundsConcurrentExchanges) {
    // Shares the fixture's queue, so the usual drain also delivers this client's answers.
    HttpClient pair(queue, 2);
    int answered = 0;
    for (int i = 0; i < 5; ++i) {
        HttpRequest request;
        request.url = Url("/hold");
        pair.Send(request, [&](HttpResponse response) {
            EXPECT_EQ(response.body, "held") << response.error;
            ++answered;
        });
    }
    // Two requests are now parked and the other three wait for a worker. After Release() those
    // three pass through without blocking.
    ASSERT_TRUE(DrainUntil(queue, [&] { return Active() == 2; }));
    Release();
    ASSERT_TRUE(DrainUntil(queue, [&] { return answered == 5; }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(maxActive, 2);
}

TEST_F(HttpClientTest, CancelDeliversCancelledWhereverTheRequestIs) {
    // With a single worker, the held request blocks it and the next one has to stay waiting.
    HttpClient single(queue, 1);
    std::map<std::string, HttpResponse> answers;
    auto record = [&answers](std::string name) {
        return [&answers, name](HttpResponse response) {
            // Catches a request that is answered twice, for example once as cancelled and once
            // with its real result.
            EXPECT_EQ(answers.count(name), 0u) << name << " answered twice";
            answers[name] = std::move(response);
        };
    };
    HttpRequest hold;
    hold.url = Url("/hold");
    HttpRequest hello;
    hello.url = Url("/hello");
    HttpRequest refused;
    refused.url = "ftp://127.0.0.1/";

    auto inFlight = single.Send(hold, record("in flight"));
    // Makes sure the request is in flight. Without this wait the cancel might catch it before it
    // was sent.
    ASSERT_TRUE(DrainUntil(queue, [&] { return Active() == 1; }));
    auto waiting = single.Send(hello, record("waiting"));
    // Its refusal is queued at once, but nothing drains before the cancels below, so it is
    // answered yet not delivered.
    auto answered = single.Send(refused, record("answered, not drained"));

    EXPECT_TRUE(single.Cancel(waiting));
    // Until its callback has run, a finished answer can still be replaced by a cancelled one.
    EXPECT_TRUE(single.Cancel(answered));
    EXPECT_TRUE(single.Cancel(inFlight));
    EXPECT_FALSE(single.Cancel(inFlight)) << "a second cancel has nothing to do";

    // The held handler is never released: the in-flight cancel must not wait for the server.
    ASSERT_TRUE(DrainUntil(queue, [&] { return answers.size() == 3; }));
    for (const auto& [name, response] : answers) {
        SCOPED_TRACE(name);
        EXPECT_EQ(response.failure, HttpFailure::Cancelled);
        EXPECT_EQ(response.error, "cancelled");
        EXPECT_EQ(response.status, 0);
    }
    // Checked before the later fetch of the same path, which would raise the count.
    EXPECT_EQ(Hits("/hello"), 0) << "a cancelled waiting request is never sent";
    EXPECT_FALSE(single.Cancel(waiting)) << "already delivered";
    EXPECT_FALSE(single.Cancel(987654)) << "unknown id";

    // The worker is free again.
    HttpResponse after = Fetch(hello, &single);
    EXPECT_EQ(after.status, 200) << after.error;
}

TEST_F(HttpClientTest, CancelAfterDeliveryChangesNothing) {
    HttpRequest request;
    request.url = Url("/hello");
    std::optional<HttpResponse> answer;
    auto id = client->Send(request, [&](HttpResponse response) { answer = std::move(response); });
    ASSERT_TRUE(DrainUntil(queue, [&] { return answer.has_value(); }));
    // Once the callback has run there is nothing left to cancel, and the answer it received stays
    // as it was.
    EXPECT_FALSE(client->Cancel(id));
    EXPECT_EQ(answer->status, 200);
}

TEST_F(HttpClientTest, DestroyingTheClientDropsEverythingUndelivered) {
    // Declared outside the block, since the callbacks refer to it and the last drain comes after
    // the client is gone.
    int called = 0;
    {
        // Leaving the block destroys the client with one request in flight, one waiting and one
        // answered but not drained. None of the three callbacks may run afterwards.
        HttpClient single(queue, 1);
        HttpRequest hold;
        hold.url = Url("/hold");
        HttpRequest hello;
        hello.url = Url("/hello");
        HttpRequest refused;
        refused.url = "ftp://127.0.0.1/";
        single.Send(hold, [&](HttpResponse) { ++called; });
        ASSERT_TRUE(DrainUntil(queue, [&] { return Active() == 1; }));
        single.Send(hello, [&](HttpResponse) { ++called; });
        single.Send(refused, [&](HttpResponse) { ++called; });
    }
    // The refused answer was already queued; it must not call back after the client is gone.
    queue.Drain();
    EXPECT_EQ(called, 0);
    // The waiting request is dropped and not sent during destruction.
    EXPECT_EQ(Hits("/hello"), 0);
}

TEST_F(HttpClientTest, CallbackMayDestroyTheClient) {
    // One worker, so the first request is answered first.
    auto owned = std::make_unique<HttpClient>(queue, 1);
    HttpRequest request;
    request.url = Url("/hello");
    int called = 0;
    owned->Send(request, [&](HttpResponse) {
        ++called;
        // Destroys the client while it is delivering this very answer, so delivery must not touch
        // the client once the callback returns.
        owned.reset();
    });
    owned->Send(request, [&](HttpResponse) { ++called; });
    ASSERT_TRUE(DrainUntil(queue, [&] { return owned == nullptr; }));
    // The second answer may already be in the queue, which outlives the client. Draining again
    // shows that it is dropped.
    queue.Drain();
    EXPECT_EQ(called, 1);
}

TEST(HttpClientDefaultTest, DefaultClientAnswersOnTheMainQueue) {
    HttpClient& client = HttpClient::Default();
    // Repeated calls return the same client.
    EXPECT_EQ(&client, &HttpClient::Default());
    HttpRequest request;
    // A scheme the client refuses needs no server, and its answer is ready after a single drain.
    request.url = "mailto:someone@example.com";
    std::optional<HttpResponse> answer;
    client.Send(request, [&](HttpResponse response) { answer = std::move(response); });
    // The default client delivers on this shared queue, so draining a queue of the test's own
    // would not run the callback.
    MainThreadQueue::Main().Drain();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->failure, HttpFailure::Refused);
}

}  // namespace
}  // namespace engine

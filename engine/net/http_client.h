#pragma once
// The engine's HTTP client. Exchanges run on a small fixed pool of worker threads fed by one
// waiting line; answers come back as work on a main-thread queue, so `done` always runs on the
// thread that drains it (the frame loop for the default queue), never on a worker and never
// inside Send.
//
// Delivery contract: for every Send, `done` runs exactly once, unless the client is destroyed
// first. Cancel makes that one call carry HttpFailure::Cancelled and the error "cancelled",
// whether the request was still waiting, in flight (the transfer is aborted at once), or
// already answered but not yet drained. Destroying the client drops every request not yet
// delivered without calling its `done`, including answers already sitting in the queue.
//
// Send and Cancel may be called from any thread. The queue must outlive the client.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/main_thread_queue.h"
#include "engine/net/http_message.h"

namespace engine {

class HttpClient {
public:
    using RequestId = std::uint64_t;
    using Callback = std::function<void(HttpResponse)>;

    static constexpr int kDefaultWorkers = 4;
    // Requests past this many waiting for a worker fail at once rather than queue without bound.
    static constexpr std::size_t kMaxWaiting = 1024;

    explicit HttpClient(MainThreadQueue& queue = MainThreadQueue::Main(), int workerCount = kDefaultWorkers);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Never returns 0, so 0 can stand for "no request".
    RequestId Send(HttpRequest request, Callback done);
    // True when this call cancelled a request whose `done` has not run yet.
    bool Cancel(RequestId id);

    // The process's client, answering on MainThreadQueue::Main().
    static HttpClient& Default();

private:
    struct Job;
    struct State;

    static void RunWorker(const std::shared_ptr<State>& state);
    static void Post(const std::shared_ptr<State>& state, std::shared_ptr<Job> job);
    static void Deliver(const std::shared_ptr<State>& state, const std::shared_ptr<Job>& job);

    std::shared_ptr<State> state;
    std::vector<std::thread> workers;
};

}  // namespace engine

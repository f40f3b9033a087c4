#pragma once
// A simulated plugin's own thread. Native plugins answer on a thread of their own, never inside
// the call that asked: a plugin posts each answer here with its latency, and the job calls the
// listener proxy or sends the engine message from this thread.
//
// Latency is measured on the frame loop's real-time clock while one runs (so headless runs, whose
// clocks are simulated, stay reproducible): the job waits as a frame-loop timer and joins the
// thread's queue at the first frame past its time. Without a frame loop it waits on the steady
// clock. Queued jobs run one at a time in order of their due time, then of posting. A job that
// throws is logged as an engine error and the next one still runs.
//
// The thread starts with the first job. `Stop` (and the destructor) drops what is queued or
// waiting and joins a running job; never call it from a job. `WaitUntilIdle` is a bounded wait
// for the queue to empty; `WaitUntilAllIdle` does it for every plugin thread, so a frame loop that
// calls it before each frame sees every answer that was due at the same frame, run after run.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/java/java_value.h"

namespace platform::java {

class PluginThread {
public:
    using Job = std::function<void()>;

    explicit PluginThread(std::string name);
    ~PluginThread();
    PluginThread(const PluginThread&) = delete;
    PluginThread& operator=(const PluginThread&) = delete;

    const std::string& Name() const { return name; }

    // Runs `job` after `delaySeconds` (zero or less: as soon as the thread is free). Ignored once stopped.
    void Post(double delaySeconds, Job job);
    // Calls `method` of `proxy` from this thread; a Java exception it raises is logged.
    void CallProxy(double delaySeconds, std::shared_ptr<JavaProxy> proxy, std::string method, JavaArgs args);

    // True once nothing is queued or running (jobs still waiting for their frame do not count);
    // false when `timeout` passes first.
    bool WaitUntilIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    static bool WaitUntilAllIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    size_t PendingCount() const;
    // Drops the queued and waiting jobs; returns how many were queued. A running job finishes.
    size_t Clear();
    void Stop();

private:
    struct Shared;
    // Every live plugin thread, for WaitUntilAllIdle.
    static std::vector<std::weak_ptr<Shared>>& Registry();
    void Enqueue(std::chrono::steady_clock::duration delay, Job job);

    const std::string name;
    std::shared_ptr<Shared> shared;
};

}  // namespace platform::java

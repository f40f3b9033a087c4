#pragma once
// Main-thread dispatch for framework code that finishes work on other threads, and worker
// threads that report how they ended.
//
// The main thread is whichever thread called `SetMainThreadId` (once, at start-up); until then
// no thread counts as the main thread, so everything is queued. `ExecuteOnMainThread` runs a
// callback at once on the main thread and queues it from anywhere else; the frame's host drains
// the queue with `InvokeAwaitingCallbacks`. Adding is one compare-and-swap and draining one
// exchange, so neither blocks; a callback added during a drain waits for the next one.
//
// The main thread, the first drain and the queued callbacks belong to the current runtime: a
// fresh one has no main thread, and a callback still queued when its runtime ends, or queued for
// it later by a worker it started, never runs.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/task.h"

namespace Veldane::Utility {

class ThreadUtility {
public:
    using Callback = std::function<void()>;

    static void ExecuteOnMainThread(Callback callback);
    static bool IsMainThread();
    static void SetMainThreadId();
    // Runs, in the order queued, every callback queued before the call. A callback that throws is
    // logged as an error and the others still run.
    static void InvokeAwaitingCallbacks();

    // Starts a thread named `methodName` that runs `target`, logs how it ended and then runs
    // `callback` on that thread.
    static void RunMethodInThread(std::string methodName, std::function<void()> target,
                                  Callback callback = {});
    // The same for a target returning a task; the thread waits for the task to end.
    static void RunMethodInThreadAsync(std::string methodName, std::function<engine::Task<>()> target,
                                       Callback callback = {});

    // This thread's id: numbered from 1 in the order threads first ask; 0 is no thread.
    static int32_t CurrentThreadId();
    // The recorded main thread's id; 0 until `SetMainThreadId`.
    static int32_t MainThreadId();
    static bool WasDispatched();
    // Callbacks queued and not yet taken by a drain.
    static size_t PendingCount();
};

}  // namespace Veldane::Utility

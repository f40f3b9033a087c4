/*
 * Checks how work is handed to the main thread and how worker threads are started, logged and
 * finished. A callback given to ExecuteOnMainThread runs at once on the recorded main thread; from
 * any other thread, or before one is recorded, it is queued until InvokeAwaitingCallbacks drains
 * the queue. The recorded thread, the queue and the dispatched flag belong to the current engine
 * runtime, so every test makes its own. Tests that start workers wait on promises, with a time
 * limit on the worker's callback, before they read what it left behind.
 */
#include "framework/threading/thread_utility.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/runtime.h"
#include "engine/core/task.h"

namespace {

using Veldane::Utility::ThreadUtility;

// Compared with the logged warning as a substring, so a change to the wording in ThreadUtility has
// to be repeated here.
const std::string kNeverDispatched =
    "The main thread dispatcher method was never called. Make sure that the method "
    "ThreadUtility.InvokeAwaitingCallbacks is invoked, or that StrovelHost service is installed for Orvin.";

// Worker threads here end by themselves; a generous bound keeps a broken build from hanging.
constexpr auto kWorkerBound = std::chrono::seconds(30);

// The runtime is declared before the log capture, so it exists when the capture starts and, at the
// end of a test, is destroyed after it.
class ThreadUtilityTest : public ::testing::Test {
protected:
    // Each test's own runtime: no main thread recorded, nothing queued.
    std::unique_ptr<engine::Runtime> runtime = std::make_unique<engine::Runtime>();

    // Joins before returning, so the work may capture the caller's locals by reference and its
    // writes can be read without further locking.
    static void OnWorker(std::function<void()> work) { std::thread(std::move(work)).join(); }

    engine::LogCapture console;
};

TEST_F(ThreadUtilityTest, NoThreadIsTheMainThreadUntilOneIsRecorded) {
    // Zero stands for "no main thread recorded". Real thread ids are above zero, as the worker's
    // id shows below, so the two cannot be confused.
    EXPECT_EQ(ThreadUtility::MainThreadId(), 0);
    EXPECT_FALSE(ThreadUtility::IsMainThread());
    ThreadUtility::SetMainThreadId();
    EXPECT_TRUE(ThreadUtility::IsMainThread());
    EXPECT_EQ(ThreadUtility::MainThreadId(), ThreadUtility::CurrentThreadId());
    // Starts as true so that the check passes only if the worker really wrote false.
    bool workerIsMain = true;
    int32_t workerId = 0;
    OnWorker([&] {
        workerIsMain = ThreadUtility::IsMainThread();
        workerId = ThreadUtility::CurrentThreadId();
    });
    EXPECT_FALSE(workerIsMain);
    EXPECT_GT(workerId, 0);
    EXPECT_NE(workerId, ThreadUtility::MainThreadId());
}

TEST_F(ThreadUtilityTest, CallbacksQueuedBeforeTheMainThreadIsKnownWaitForTheFirstDrain) {
    std::vector<std::string> ran;
    // The worker is joined before the next callback is added, which makes the expected order
    // "worker", "main" certain.
    OnWorker([&] { ThreadUtility::ExecuteOnMainThread([&] { ran.push_back("worker"); }); });
    // Before the hook even the future main thread queues.
    ThreadUtility::ExecuteOnMainThread([&] { ran.push_back("main"); });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(ThreadUtility::PendingCount(), 2u);

    ThreadUtility::SetMainThreadId();
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(ran, (std::vector<std::string>{"worker", "main"}));
    EXPECT_EQ(ThreadUtility::PendingCount(), 0u);
    // Both calls were queued, and queueing does not warn. The warning belongs to callbacks run at
    // once before any drain.
    EXPECT_FALSE(console.Contains(kNeverDispatched));
}

TEST_F(ThreadUtilityTest, TheMainThreadRunsAtOnceAndWarnsUntilTheFirstDrain) {
    ThreadUtility::SetMainThreadId();
    int runs = 0;
    ThreadUtility::ExecuteOnMainThread([&] { ++runs; });
    ThreadUtility::ExecuteOnMainThread([&] { ++runs; });
    EXPECT_EQ(runs, 2);
    // The warning is repeated for each such call: two calls, two warnings.
    EXPECT_EQ(console.Count(engine::LogType::Warning), 2);
    EXPECT_TRUE(console.Contains(kNeverDispatched));

    // The queue is empty here, yet the call still counts as a dispatch and ends the warnings.
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_TRUE(ThreadUtility::WasDispatched());
    console.Clear();
    ThreadUtility::ExecuteOnMainThread([&] { ++runs; });
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(console.Messages().empty());

    // A null callback is dropped quietly: nothing is queued and nothing is thrown.
    ThreadUtility::ExecuteOnMainThread(nullptr);
    EXPECT_EQ(ThreadUtility::PendingCount(), 0u);
}

TEST_F(ThreadUtilityTest, ACallbackQueuedDuringADrainWaitsForTheNext) {
    std::vector<int> ran;
    // No main thread is recorded, so these queue even from this thread.
    ThreadUtility::ExecuteOnMainThread([&] {
        ran.push_back(1);
        ThreadUtility::ExecuteOnMainThread([&] { ran.push_back(3); });
    });
    ThreadUtility::ExecuteOnMainThread([&] { ran.push_back(2); });
    ThreadUtility::InvokeAwaitingCallbacks();
    // A drain runs what was queued when it began. Callback 1 adds 3 during the drain, so 1 and 2
    // run and 3 stays pending; a callback that keeps queueing itself therefore cannot hold up a
    // drain forever.
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(ThreadUtility::PendingCount(), 1u);
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(ThreadUtilityTest, AThrowingCallbackIsLoggedAndTheRestStillRun) {
    std::vector<int> ran;
    ThreadUtility::ExecuteOnMainThread([&] { ran.push_back(1); });
    ThreadUtility::ExecuteOnMainThread([] { throw std::runtime_error("download failed"); });
    // An int has no what() text, so the log shows "unknown exception" in its place.
    ThreadUtility::ExecuteOnMainThread([] { throw 42; });
    ThreadUtility::ExecuteOnMainThread([&] { ran.push_back(4); });
    ThreadUtility::InvokeAwaitingCallbacks();
    // Callbacks 2 and 3 threw, and 4 still ran. The count of 0 below shows that failed callbacks
    // are not queued again.
    EXPECT_EQ(ran, (std::vector<int>{1, 4}));
    EXPECT_TRUE(console.Contains("Exception while invoking a main thread callback:\ndownload failed"));
    EXPECT_TRUE(console.Contains("Exception while invoking a main thread callback:\nunknown exception"));
    EXPECT_EQ(ThreadUtility::PendingCount(), 0u);
}

TEST_F(ThreadUtilityTest, ConcurrentAddsAllArriveOnceAndInOrderPerThread) {
    ThreadUtility::SetMainThreadId();
    ThreadUtility::InvokeAwaitingCallbacks();
    constexpr int kThreads = 8;
    constexpr int kPerThread = 2000;
    // Touched only by the draining (main) thread.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            // The thread number and the index are captured by value, because both loop variables
            // will have moved on by the time the callback runs.
            for (int i = 0; i < kPerThread; ++i)
                ThreadUtility::ExecuteOnMainThread([&seen, t, i] { seen[t].push_back(i); });
            // Counted after the thread's last add. Once the main loop sees 8, all callbacks have
            // been queued, and the final drain picks up those the loop's last pass missed.
            finished.fetch_add(1);
        });
    }
    // Drain while the workers add, then once more after the last add.
    while (finished.load() < kThreads) ThreadUtility::InvokeAwaitingCallbacks();
    for (auto& worker : workers) worker.join();
    ThreadUtility::InvokeAwaitingCallbacks();

    for (int t = 0; t < kThreads; ++t) {
        // Of the 8 x 2000 = 16000 callbacks, the size check finds lost or doubled ones and the
        // index check finds reordering within a thread. No order between threads is expected.
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread)) << t;
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << t;
    }
}

TEST_F(ThreadUtilityTest, WhatIsQueuedForARuntimeThatEndsNeverRunsInTheNextOne) {
    int runs = 0;
    ThreadUtility::SetMainThreadId();
    // Queued from a worker, because the recorded main thread would run it at once and leave
    // nothing pending.
    OnWorker([&] { ThreadUtility::ExecuteOnMainThread([&] { ++runs; }); });
    EXPECT_EQ(ThreadUtility::PendingCount(), 1u);
    // Reset first: assigning directly would build the new runtime while the old one was still
    // alive.
    runtime.reset();
    runtime = std::make_unique<engine::Runtime>();
    EXPECT_EQ(ThreadUtility::MainThreadId(), 0);
    EXPECT_FALSE(ThreadUtility::WasDispatched());
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(runs, 0);
}

// A worker the runtime started hands its result back while the runtime ends: the result either
// runs in that runtime or is refused, and never reaches the next one.
TEST_F(ThreadUtilityTest, AWorkersLateResultIsRefusedOnceItsRuntimeHasEnded) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Both promises are on the heap. The worker's callback shares ownership of the second, so
        // it may still be inside set_value when the round ends.
        auto go = std::make_shared<std::promise<void>>();
        auto handedBack = std::make_shared<std::promise<void>>();
        std::atomic<int> runs{0};
        ThreadUtility::SetMainThreadId();
        // share() gives a future that can be copied, so the lambda that holds it can be copied
        // too. The worker blocks on it until the test lets it go.
        ThreadUtility::RunMethodInThread(
            "LateWorker", [started = go->get_future().share()] { started.wait(); },
            [handedBack, &runs] {
                ThreadUtility::ExecuteOnMainThread([&runs] { ++runs; });
                handedBack->set_value();
            });
        auto handed = handedBack->get_future();
        if (round % 2) go->set_value();  // half the rounds race the end, half hand back after it
        // On even rounds the worker is still blocked here, so ending a runtime must not wait for
        // its workers, or this line would hang.
        runtime.reset();
        if (round % 2 == 0) go->set_value();
        // Waits until the hand-back call has returned before a new runtime exists, so the call
        // cannot be made while the next runtime is current.
        ASSERT_EQ(handed.wait_for(kWorkerBound), std::future_status::ready);
        runtime = std::make_unique<engine::Runtime>();
        ThreadUtility::SetMainThreadId();
        ThreadUtility::InvokeAwaitingCallbacks();
        // The drain above would have run anything carried over from the old runtime, so zero means
        // nothing crossed.
        EXPECT_EQ(runs, 0);
    }
}

// Adds a way to wait for a worker's callback and to learn which thread it ran on.
class RunMethodInThreadTest : public ThreadUtilityTest {
protected:
    // Runs the worker and waits for its callback; true when it came in time.
    template <typename Start>
    bool RunAndWait(Start start) {
        // Shared with the callback, so the worker may still be inside set_value when this returns.
        auto callbackThread = std::make_shared<std::promise<int32_t>>();
        auto done = callbackThread->get_future();
        // The caller gets the callback and must pass it to the thread it starts. The id travels
        // through the promise, so the waiting thread reads it without a race.
        start([callbackThread] { callbackThread->set_value(ThreadUtility::CurrentThreadId()); });
        // On a timeout callbackThreadId keeps its former value, so callers check the result before
        // they use it.
        if (done.wait_for(kWorkerBound) != std::future_status::ready) return false;
        callbackThreadId = done.get();
        return true;
    }
    int32_t callbackThreadId = 0;
};

TEST_F(RunMethodInThreadTest, LogsStartAndSuccessThenCallsBackOnTheWorker) {
    ThreadUtility::SetMainThreadId();
    std::atomic<int32_t> targetThread{0};
    ASSERT_TRUE(RunAndWait([&](auto callback) {
        ThreadUtility::RunMethodInThread(
            "DownloadFiles", [&] { targetThread = ThreadUtility::CurrentThreadId(); }, callback);
    }));
    // The callback runs on the same worker as the target, not on the main thread. Code that needs
    // the main thread has to go through ExecuteOnMainThread from there.
    EXPECT_EQ(callbackThreadId, targetThread.load());
    EXPECT_NE(callbackThreadId, ThreadUtility::MainThreadId());
    auto messages = console.Messages();
    // The messages are read as soon as the callback has reported, so both lines, the result
    // included, must be logged before the callback is called.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "[Thread / DownloadFiles] Started");
    EXPECT_EQ(messages[1].text, "[Thread / DownloadFiles] Result: Success");
}

TEST_F(RunMethodInThreadTest, AFailingTargetIsLoggedAsAnUnexpectedError) {
    // Passing this assertion also shows that the callback is called when the target throws. It is
    // not a sign of success; the outcome is found in the log.
    ASSERT_TRUE(RunAndWait([&](auto callback) {
        ThreadUtility::RunMethodInThread(
            "Parse", [] { throw std::runtime_error("bad json"); }, callback);
    }));
    EXPECT_TRUE(console.Contains("Exception while executing thread:\nbad json"));
    EXPECT_TRUE(console.Contains("[Thread / Parse] Result: Unexpected error"));
}

TEST_F(RunMethodInThreadTest, ANullTargetStartsNothing) {
    ThreadUtility::RunMethodInThread("Nothing", nullptr, [] { FAIL() << "no thread may run"; });
    ThreadUtility::RunMethodInThreadAsync("Nothing", nullptr);
    // One error comes from each of the two variants. The callback is not called either, so a
    // caller waiting for it would get no answer.
    EXPECT_EQ(console.Count(engine::LogType::Error), 2);
    EXPECT_TRUE(console.Contains("Target method passed to the thread is null"));
}

TEST_F(RunMethodInThreadTest, AsyncTargetsAreSeenThroughToTheirEnd) {
    // One way for a task to end: how to finish it, the result word in the log, and a further
    // message, or null when none is checked.
    struct Case {
        const char* name;
        std::function<void(engine::TaskCompletionSource<>&)> finish;
        const char* result;
        const char* extra;
    };
    const Case cases[] = {
        {"Succeeds", [](auto& s) { s.SetResult(); }, "Success", nullptr},
        {"Cancels", [](auto& s) { s.TrySetCanceled(); }, "Cancelled", "Async task cancelled."},
        {"Fails", [](auto& s) { s.TrySetException(std::make_exception_ptr(std::runtime_error("timeout"))); },
         "Unexpected error", "Exception while executing thread:\ntimeout"},
    };
    for (const Case& c : cases) {
        // Each case must find its own messages, not those of the case before.
        console.Clear();
        engine::TaskCompletionSource<> source;
        auto started = std::make_shared<std::promise<void>>();
        auto startedFuture = started->get_future();
        ASSERT_TRUE(RunAndWait([&](auto callback) {
            ThreadUtility::RunMethodInThreadAsync(
                c.name,
                [started, source] {
                    started->set_value();
                    return source.GetTask();
                },
                callback);
            // The task ends from another thread after the worker began waiting on it.
            startedFuture.wait();
            // RunAndWait begins waiting only after this lambda returns, so the task has to be
            // finished in here; otherwise the callback would not come and the wait would time out.
            c.finish(source);
        })) << c.name;
        // For the second case this looks for "[Thread / Cancels] Result: Cancelled".
        EXPECT_TRUE(console.Contains(std::string("[Thread / ") + c.name + "] Result: " + c.result)) << c.name;
        if (c.extra) {
            EXPECT_TRUE(console.Contains(c.extra)) << c.name;
        }
    }
}

}  // namespace

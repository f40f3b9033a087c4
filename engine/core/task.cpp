/*
 * Runs the parts of the task system that don't depend on a result type: resuming awaiters on the
 * main thread, timers, waiting for several tasks, and destroying suspended coroutines at shutdown.
 * Promises enter their frame in a shared set when constructed and leave it when destroyed, so the
 * set holds the frames that still exist.
 */
#include "engine/core/task.h"

#include <set>

#include "engine/core/runtime.h"

namespace engine {
namespace detail {

namespace {
std::mutex framesMutex;
std::set<void*>& Frames() {
    static std::set<void*> frames;
    return frames;
}
}  // namespace

void ResumeOnMainThread(std::coroutine_handle<> h, std::weak_ptr<int> alive, bool tracked) {
    auto resume = [h, alive, tracked] {
        // `alive` expires with the promise, so a resume that was queued before its frame was
        // destroyed does nothing.
        if (tracked && alive.expired()) return;
        h.resume();
    };
    if (IsMainThread())
        resume();
    else
        MainThreadQueue::Main().Add(resume);
}

void RegisterTaskFrame(std::coroutine_handle<> h) {
    std::lock_guard lock(framesMutex);
    Frames().insert(h.address());
}

void UnregisterTaskFrame(std::coroutine_handle<> h) {
    std::lock_guard lock(framesMutex);
    Frames().erase(h.address());
}

void PollEachFrame(std::function<bool()> done, std::function<void()> then) {
    if (Runtime* r = Runtime::Current()) r->AddPoll(std::move(done), std::move(then));
}

}  // namespace detail

Task<void> CompletedTask() {
    TaskCompletionSource<void> source;
    source.SetResult();
    return source.GetTask();
}

Task<void> Delay(int milliseconds) {
    TaskCompletionSource<void> source;
    Runtime* r = Runtime::Current();
    if (!r || milliseconds <= 0) {
        source.SetResult();
        return source.GetTask();
    }
    // Dividing by 1000.0 keeps fractions: 1500 becomes 1.5 seconds.
    r->AddTimer(milliseconds / 1000.0, [source]() mutable { source.TrySetResult(); });
    return source.GetTask();
}

Task<void> WhenAll(std::vector<Task<void>> tasks) {
    std::exception_ptr first;
    for (auto& t : tasks) {
        try {
            // Tasks are already running, so waiting in turn costs about the longest: 300 ms and
            // 100 ms take about 300. An error is kept until the rest have ended.
            co_await t;
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

void DestroyPendingTaskFrames() {
    // One frame at a time: destroying one may complete a source whose awaiter then resumes and
    // ends, which takes that frame out of the set; a copy taken up front would destroy it again.
    for (;;) {
        void* frame;
        {
            std::lock_guard lock(detail::framesMutex);
            auto& frames = detail::Frames();
            if (frames.empty()) return;
            frame = *frames.begin();
            // Erased under the lock but destroyed outside it, because the promise's destructor
            // takes the same non-recursive mutex.
            frames.erase(frames.begin());
        }
        std::coroutine_handle<>::from_address(frame).destroy();
    }
}

}  // namespace engine

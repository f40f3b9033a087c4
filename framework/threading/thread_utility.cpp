#include "framework/threading/thread_utility.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "engine/core/hand_back.h"
#include "engine/core/runtime_state.h"
#include "framework/logging/log.h"

namespace Veldane::Utility {
namespace {

// The awaiting callbacks: a lock-free stack, newest first, reversed when taken. Each callback
// carries the hand-back of the runtime it was queued for: one queued after that runtime began to
// end is refused, one still queued when it ended is dropped, never run in the next runtime.
struct Node {
    ThreadUtility::Callback callback;
    engine::HandBack back;
    Node* next;
};

std::atomic<Node*> awaiting{nullptr};
std::atomic<int32_t> mainThreadId{0};
std::atomic<int32_t> nextThreadId{1};
std::atomic<bool> wasDispatched{false};
std::atomic<size_t> pending{0};  // a count for diagnostics, not part of the queue's protocol

// The runtime a worker started by RunMethodInThread hands back to; other threads hand back to the
// current runtime.
thread_local engine::HandBack workerBack;
thread_local bool workerOfRuntime = false;

constexpr const char* kNeverDispatched =
    "The main thread dispatcher method was never called. Make sure that the method "
    "ThreadUtility.InvokeAwaitingCallbacks is invoked, or that StrovelHost service is installed for Orvin.";

void PushNode(Node* node) {
    pending.fetch_add(1, std::memory_order_relaxed);
    node->next = awaiting.load(std::memory_order_relaxed);
    while (!awaiting.compare_exchange_weak(node->next, node, std::memory_order_release,
                                           std::memory_order_relaxed)) {
    }
}

// Outside any runtime callbacks wait for whoever drains.
const engine::HandBack& OutsideBack() {
    static const engine::HandBack back(std::make_shared<engine::detail::HandBackGate>());
    return back;
}

engine::HandBack CurrentBack() {
    if (workerOfRuntime) return workerBack;
    engine::HandBack back = engine::HandBack::ToCurrentRuntime();
    return back == engine::HandBack() ? OutsideBack() : back;
}

void Push(ThreadUtility::Callback callback) {
    engine::HandBack back = CurrentBack();
    // Queued under the runtime's gate, so its end cannot slip between the check and the add.
    back.WhileOpen([&] { PushNode(new Node{std::move(callback), back, nullptr}); });
}

// Takes the whole queue in one step; the result runs oldest first.
Node* TakeAll() {
    Node* taken = awaiting.exchange(nullptr, std::memory_order_acq_rel);
    Node* ordered = nullptr;
    while (taken) {
        pending.fetch_sub(1, std::memory_order_relaxed);
        Node* next = taken->next;
        taken->next = ordered;
        ordered = taken;
        taken = next;
    }
    return ordered;
}

// One runtime's dispatcher: a fresh runtime has no main thread and was never dispatched. When the
// runtime ends, the callbacks still queued for it go without running.
struct Dispatcher {
    Dispatcher() {
        mainThreadId.store(0, std::memory_order_relaxed);
        wasDispatched.store(false, std::memory_order_release);
    }
    ~Dispatcher() {
        Node* node = TakeAll();
        while (node) {
            Node* next = node->next;
            if (node->back.Open())
                PushNode(node);  // an outer runtime's, still alive
            else
                delete node;
            node = next;
        }
        mainThreadId.store(0, std::memory_order_relaxed);
        wasDispatched.store(false, std::memory_order_release);
    }
};

Dispatcher& D() {
    return engine::RuntimeState<Dispatcher>();
}

std::string Describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

void NameThread(const std::string& name) {
    // The kernel keeps 15 characters of a thread's name.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

void RunCallback(const ThreadUtility::Callback& callback) {
    if (!callback) return;
    try {
        callback();
    } catch (...) {
        Log::ErrorFormat("Exception while executing thread callback:\n{0}",
                         Describe(std::current_exception()));
    }
}

}  // namespace

void ThreadUtility::ExecuteOnMainThread(Callback callback) {
    if (!callback) return;
    if (IsMainThread()) {
        if (!wasDispatched.load(std::memory_order_acquire)) Log::Warning(kNeverDispatched);
        callback();
        return;
    }
    Push(std::move(callback));
}

bool ThreadUtility::IsMainThread() {
    int32_t main = mainThreadId.load(std::memory_order_relaxed);
    return main != 0 && main == CurrentThreadId();
}

void ThreadUtility::SetMainThreadId() {
    D();
    mainThreadId.store(CurrentThreadId(), std::memory_order_relaxed);
}

void ThreadUtility::InvokeAwaitingCallbacks() {
    D();
    wasDispatched.store(true, std::memory_order_release);
    Node* node = TakeAll();
    while (node) {
        Node* next = node->next;
        try {
            if (node->back.Open()) node->callback();
        } catch (...) {
            // One failing callback must not lose the work queued after it.
            Log::ErrorFormat("Exception while invoking a main thread callback:\n{0}",
                             Describe(std::current_exception()));
        }
        delete node;
        node = next;
    }
}

int32_t ThreadUtility::CurrentThreadId() {
    thread_local int32_t id = nextThreadId.fetch_add(1, std::memory_order_relaxed);
    return id;
}

int32_t ThreadUtility::MainThreadId() {
    return mainThreadId.load(std::memory_order_relaxed);
}
bool ThreadUtility::WasDispatched() {
    return wasDispatched.load(std::memory_order_acquire);
}

size_t ThreadUtility::PendingCount() {
    return pending.load(std::memory_order_relaxed);
}

void ThreadUtility::RunMethodInThread(std::string methodName, std::function<void()> target,
                                      Callback callback) {
    if (!target) {
        Log::Error("Target method passed to the thread is null");
        return;
    }
    std::thread([name = std::move(methodName), target = std::move(target), callback = std::move(callback),
                 back = CurrentBack()] {
        workerBack = back;
        workerOfRuntime = true;
        NameThread(name);
        Log::InfoFormat("[Thread / {0}] Started", name);
        std::string result = "Success";
        try {
            target();
        } catch (...) {
            Log::ErrorFormat("Exception while executing thread:\n{0}", Describe(std::current_exception()));
            result = "Unexpected error";
        }
        Log::InfoFormat("[Thread / {0}] Result: {1}", name, result);
        RunCallback(callback);
    }).detach();
}

void ThreadUtility::RunMethodInThreadAsync(std::string methodName, std::function<engine::Task<>()> target,
                                           Callback callback) {
    if (!target) {
        Log::Error("Target method passed to the thread is null");
        return;
    }
    std::thread([name = std::move(methodName), target = std::move(target), callback = std::move(callback),
                 back = CurrentBack()] {
        workerBack = back;
        workerOfRuntime = true;
        NameThread(name);
        Log::InfoFormat("[Thread / {0}] Started", name);
        std::string result = "Success";
        try {
            engine::Task<> task = target();
            if (task.Valid()) {
                // Wait here for the task to end: this thread's job is to see it through.
                std::mutex mutex;
                std::condition_variable ended;
                bool done = false;
                task.ContinueWith([&] {
                    std::lock_guard lock(mutex);
                    done = true;
                    ended.notify_all();
                });
                std::unique_lock lock(mutex);
                ended.wait(lock, [&] { return done; });
                lock.unlock();
                if (task.IsCanceled()) {
                    Log::Info("Async task cancelled.");
                    result = "Cancelled";
                } else {
                    task.AwaitResume();
                }
            }
        } catch (...) {
            Log::ErrorFormat("Exception while executing thread:\n{0}", Describe(std::current_exception()));
            result = "Unexpected error";
        }
        Log::InfoFormat("[Thread / {0}] Result: {1}", name, result);
        RunCallback(callback);
    }).detach();
}

}  // namespace Veldane::Utility

#pragma once
// Tasks: asynchronous results awaited by their callers. A `Task<T>` coroutine starts at once and
// runs until its first wait; awaiting a task that is not complete resumes the awaiter when it
// completes: at once when it completes on the main thread, else through the main-thread queue,
// so task code always continues on the main thread. `TaskCompletionSource<T>` completes a task
// from a callback (on any thread); `Delay` waits milliseconds of real time; `WhenAll` waits for
// several. A task frame still waiting when the frame loop shuts down is destroyed with it.
#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

template <typename T = void>
class Task;

class TaskCanceledException : public std::runtime_error {
public:
    TaskCanceledException() : std::runtime_error("The task was cancelled.") {}
};

bool IsMainThread();

namespace detail {

// Resumes `h` on the main thread unless `alive` has gone (its frame was destroyed).
void ResumeOnMainThread(std::coroutine_handle<> h, std::weak_ptr<int> alive, bool tracked);
void RegisterTaskFrame(std::coroutine_handle<> h);
void UnregisterTaskFrame(std::coroutine_handle<> h);
// Polls `done` once per frame on the main thread and runs `then` once it is true.
void PollEachFrame(std::function<bool()> done, std::function<void()> then);

template <typename T>
struct TaskValue {
    std::optional<T> value;
};
template <>
struct TaskValue<void> {};

template <typename T>
struct TaskState : TaskValue<T> {
    std::mutex mutex;
    bool done = false;
    bool canceled = false;
    std::exception_ptr error;
    std::vector<std::function<void()>> continuations;

    bool IsDone() {
        std::lock_guard lock(mutex);
        return done;
    }
    void OnDone(std::function<void()> f) {
        {
            std::lock_guard lock(mutex);
            if (!done) {
                continuations.push_back(std::move(f));
                return;
            }
        }
        f();
    }
    template <typename Set>
    bool Complete(Set&& set) {
        std::vector<std::function<void()>> run;
        {
            std::lock_guard lock(mutex);
            if (done) return false;
            set(*this);
            done = true;
            run.swap(continuations);
        }
        for (auto& f : run) f();
        return true;
    }
};

template <typename T>
class TaskPromiseBase;

}  // namespace detail

template <typename T>
class Task {
public:
    using State = detail::TaskState<T>;
    struct promise_type;

    Task() = default;
    explicit Task(std::shared_ptr<State> s) : state(std::move(s)) {}

    bool Valid() const { return static_cast<bool>(state); }
    bool IsDone() const { return state && state->IsDone(); }
    bool IsCompleted() const { return IsDone(); }
    bool IsFaulted() const {
        if (!IsDone()) return false;
        std::lock_guard lock(state->mutex);
        return state->error && !state->canceled;
    }
    bool IsCanceled() const {
        if (!IsDone()) return false;
        std::lock_guard lock(state->mutex);
        return state->canceled;
    }
    // The result of a completed task; rethrows its error. Call only once it is done.
    decltype(auto) AwaitResume() const {
        if (!IsDone()) throw std::logic_error("The task has not completed.");
        std::lock_guard lock(state->mutex);
        if (state->error) std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>) return T(*state->value);
    }
    decltype(auto) Result() const { return AwaitResume(); }
    // Runs f on completion (at once when already complete), on the completing thread.
    void ContinueWith(std::function<void()> f) const {
        if (state) state->OnDone(std::move(f));
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const { return !state || state->IsDone(); }
        template <typename P>
        void await_suspend(std::coroutine_handle<P> h) {
            std::weak_ptr<int> alive;
            bool tracked = false;
            if constexpr (requires { h.promise().alive; }) {
                alive = h.promise().alive;
                tracked = true;
            }
            state->OnDone([h, alive, tracked] { detail::ResumeOnMainThread(h, alive, tracked); });
        }
        decltype(auto) await_resume() const {
            if (!state) throw std::logic_error("Awaited an empty task.");
            return Task(state).AwaitResume();
        }
    };
    Awaiter operator co_await() const { return Awaiter{state}; }

    const std::shared_ptr<State>& GetState() const { return state; }

private:
    std::shared_ptr<State> state;
};

template <typename T>
struct IsTask : std::false_type {};
template <typename T>
struct IsTask<Task<T>> : std::true_type {};

namespace detail {

template <typename T>
struct IsSharedCompletable : std::false_type {};
template <typename T>
requires Completable<T>
struct IsSharedCompletable<std::shared_ptr<T>> : std::true_type {
};

template <typename T>
class TaskPromiseBase {
public:
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() {
        auto error = std::current_exception();
        bool canceled = false;
        try {
            std::rethrow_exception(error);
        } catch (const TaskCanceledException&) {
            canceled = true;
        } catch (...) {
        }
        state->Complete([&](TaskState<T>& s) {
            s.error = error;
            s.canceled = canceled;
        });
    }

    template <typename U>
    requires IsTask<std::remove_cvref_t<U>>::value auto await_transform(U&& task) {
        return std::forward<U>(task).operator co_await();
    }
    // An engine operation (scene load, tween, ...) is polled once per frame.
    template <typename U>
    requires(!IsTask<std::remove_cvref_t<U>>::value &&
             Completable<std::remove_cvref_t<U>>) auto await_transform(U&& op) {
        using V = std::remove_cvref_t<U>;
        struct PollAwaiter {
            std::conditional_t<std::is_lvalue_reference_v<U>, const V*, V> holder;
            const V& Get() const {
                if constexpr (std::is_pointer_v<decltype(holder)>)
                    return *holder;
                else
                    return holder;
            }
            bool await_ready() const { return Get().IsDone(); }
            void await_suspend(std::coroutine_handle<> h) {
                const PollAwaiter* self = this;
                PollEachFrame([self] { return self->Get().IsDone(); }, [h] { h.resume(); });
            }
            void await_resume() const {}
        };
        if constexpr (std::is_lvalue_reference_v<U>)
            return PollAwaiter{&op};
        else
            return PollAwaiter{std::move(op)};
    }
    // The same for one held by a shared pointer (what the scene manager hands out); the pointer
    // keeps it alive while awaited, and an empty one counts as done.
    template <typename U>
    requires Completable<U>
    auto await_transform(std::shared_ptr<U> op) {
        struct SharedPollAwaiter {
            std::shared_ptr<U> op;
            bool await_ready() const { return !op || op->IsDone(); }
            void await_suspend(std::coroutine_handle<> h) {
                PollEachFrame([held = op] { return held->IsDone(); }, [h] { h.resume(); });
            }
            void await_resume() const {}
        };
        return SharedPollAwaiter{std::move(op)};
    }
    template <typename U>
    requires(!IsTask<std::remove_cvref_t<U>>::value && !Completable<std::remove_cvref_t<U>> &&
             !IsSharedCompletable<std::remove_cvref_t<U>>::value) U && await_transform(U&& other) {
        return std::forward<U>(other);
    }

protected:
    TaskPromiseBase() = default;
    ~TaskPromiseBase() = default;
};

}  // namespace detail

template <typename T>
struct Task<T>::promise_type : detail::TaskPromiseBase<T> {
    promise_type() { detail::RegisterTaskFrame(std::coroutine_handle<promise_type>::from_promise(*this)); }
    ~promise_type() { detail::UnregisterTaskFrame(std::coroutine_handle<promise_type>::from_promise(*this)); }
    Task get_return_object() { return Task(this->state); }
    template <typename U>
    void return_value(U&& v) {
        this->state->Complete([&](detail::TaskState<T>& s) { s.value.emplace(std::forward<U>(v)); });
    }
};

template <>
struct Task<void>::promise_type : detail::TaskPromiseBase<void> {
    promise_type() { detail::RegisterTaskFrame(std::coroutine_handle<promise_type>::from_promise(*this)); }
    ~promise_type() { detail::UnregisterTaskFrame(std::coroutine_handle<promise_type>::from_promise(*this)); }
    Task get_return_object() { return Task(this->state); }
    void return_void() {
        this->state->Complete([](detail::TaskState<void>&) {});
    }
};

template <typename T = void>
class TaskCompletionSource {
public:
    TaskCompletionSource() : state(std::make_shared<detail::TaskState<T>>()) {}
    Task<T> GetTask() const { return Task<T>(state); }

    template <typename U = T>
    requires(!std::is_void_v<U>) bool TrySetResult(U value) {
        return state->Complete([&](detail::TaskState<T>& s) { s.value.emplace(std::move(value)); });
    }
    template <typename U = T>
    requires std::is_void_v<U>
    bool TrySetResult() {
        return state->Complete([](detail::TaskState<T>&) {});
    }
    template <typename... A>
    void SetResult(A&&... a) {
        if (!TrySetResult(std::forward<A>(a)...)) throw std::logic_error("The task was already completed.");
    }
    bool TrySetException(std::exception_ptr e) {
        return state->Complete([&](detail::TaskState<T>& s) { s.error = e; });
    }
    bool TrySetCanceled() {
        return state->Complete([](detail::TaskState<T>& s) {
            s.error = std::make_exception_ptr(TaskCanceledException());
            s.canceled = true;
        });
    }
    bool IsDone() const { return state->IsDone(); }

private:
    std::shared_ptr<detail::TaskState<T>> state;
};

template <typename T>
Task<T> FromResult(T value) {
    TaskCompletionSource<T> source;
    source.SetResult(std::move(value));
    return source.GetTask();
}
Task<void> CompletedTask();

// Completes after `milliseconds` of the frame loop's real time (at the first frame past it).
Task<void> Delay(int milliseconds);

Task<void> WhenAll(std::vector<Task<void>> tasks);

template <typename T>
requires(!std::is_void_v<T>) Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    // Waits for every task, then raises the first error, as the void form does.
    std::vector<T> results;
    results.reserve(tasks.size());
    std::exception_ptr first;
    for (auto& t : tasks) {
        try {
            results.push_back(co_await t);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
    co_return results;
}

// Destroys the frames of tasks that are still waiting; the frame loop calls it at shutdown.
void DestroyPendingTaskFrames();

}  // namespace engine

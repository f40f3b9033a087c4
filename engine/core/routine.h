#pragma once
// Routines: C++20 coroutines owned by a component and resumed by the frame loop, the way long
// game flows are written. Inside a `Routine`, `co_await`:
//   NextFrame{}            the next frame, after Update
//   EndOfFrame{}           the end of this frame, after rendering
//   WaitForFixedUpdate{}   after the next physics step
//   Seconds{s}             s seconds of game time (stands still while the time scale is 0)
//   RealSeconds{s}         s seconds of real time
//   Until{pred}            the first frame, from the next one on, where pred() is true
//   another Routine        runs it at once, resumes when it ends
//   anything with IsDone() (an async operation, a task, a tween), or a shared_ptr to one
// A routine stops when it ends, when it is stopped, or when its owner's object is destroyed or
// deactivated; an exception thrown inside it is logged and stops it.
//
// GCC 12 destroys a braced temporary that owns something (a Ref, a shared_ptr, a lambda capturing
// one by value) twice when it is written directly as the operand of `co_await`, a use-after-free.
// Name such an awaitable first: `engine::Until until{[ref] {...}}; co_await std::move(until);`.
// Lambdas capturing only by reference are unaffected.
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace engine {

class Component;

struct NextFrame {};
struct EndOfFrame {};
struct WaitForFixedUpdate {};
struct Seconds {
    float value;
};
struct RealSeconds {
    float value;
};
struct Until {
    std::function<bool()> predicate;
};

template <typename T>
concept Completable = requires(const T& t) {
    { t.IsDone() } -> std::convertible_to<bool>;
};

namespace detail {

enum class WaitKind { None, NextFrame, EndOfFrame, FixedUpdate, GameTime, RealTime, Predicate };

struct RoutineEntry {
    uint64_t id = 0;
    Component* owner = nullptr;
    std::coroutine_handle<> top;
    std::coroutine_handle<> leaf;  // the innermost routine to resume
    WaitKind kind = WaitKind::None;
    std::function<bool()> predicate;
    double until = 0.0;
    int64_t frame = 0;  // frame in which it suspended
    bool running = false;
    bool done = false;
    bool failed = false;
    bool stopRequested = false;
};

void Suspend(RoutineEntry* entry, std::coroutine_handle<> leaf, WaitKind kind);
double CurrentGameTime();
double CurrentRealTime();

}  // namespace detail

class Routine {
public:
    struct promise_type {
        detail::RoutineEntry* entry = nullptr;
        std::coroutine_handle<> continuation;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation && p.entry && !p.entry->failed) return p.continuation;
                if (p.entry && !p.continuation) p.entry->done = true;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct WaitAwaiter {
            detail::RoutineEntry* entry;
            detail::WaitKind kind;
            std::function<bool()> predicate;
            double until = 0.0;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> h) {
                entry->predicate = std::move(predicate);
                entry->until = until;
                detail::Suspend(entry, h, kind);
            }
            void await_resume() const noexcept {}
        };

        WaitAwaiter await_transform(NextFrame) { return {entry, detail::WaitKind::NextFrame, {}}; }
        WaitAwaiter await_transform(EndOfFrame) { return {entry, detail::WaitKind::EndOfFrame, {}}; }
        WaitAwaiter await_transform(WaitForFixedUpdate) { return {entry, detail::WaitKind::FixedUpdate, {}}; }
        WaitAwaiter await_transform(Seconds s) {
            return {entry, detail::WaitKind::GameTime, {}, detail::CurrentGameTime() + s.value};
        }
        WaitAwaiter await_transform(RealSeconds s) {
            return {entry, detail::WaitKind::RealTime, {}, detail::CurrentRealTime() + s.value};
        }
        WaitAwaiter await_transform(Until u) {
            return {entry, detail::WaitKind::Predicate, std::move(u.predicate)};
        }

        struct ChildAwaiter {
            Routine& child;
            detail::RoutineEntry* entry;
            bool await_ready() const noexcept { return !child.handle || child.handle.done(); }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) {
                auto& p = child.handle.promise();
                p.entry = entry;
                p.continuation = parent;
                return child.handle;
            }
            void await_resume() const noexcept {}
        };
        ChildAwaiter await_transform(Routine& child) { return {child, entry}; }
        ChildAwaiter await_transform(Routine&& child) { return {child, entry}; }

        template <typename T>
        struct CompletableAwaiter {
            T value;  // a copy or a shared_ptr, so the operation lives while awaited
            detail::RoutineEntry* entry;
            static const auto& Deref(const T& v) {
                if constexpr (Completable<T>)
                    return v;
                else
                    return *v;
            }
            static bool Done(const T& v) {
                if constexpr (!Completable<T>)
                    if (!v) return true;  // an empty operation counts as done
                return Deref(v).IsDone();
            }
            bool await_ready() const { return Done(value); }
            void await_suspend(std::coroutine_handle<> h) {
                const T* v = &value;
                entry->predicate = [v] { return Done(*v); };
                detail::Suspend(entry, h, detail::WaitKind::Predicate);
            }
            decltype(auto) await_resume() {
                if constexpr (requires { Deref(value).AwaitResume(); }) {
                    if constexpr (!Completable<T>)
                        if (!value) throw std::logic_error("Awaited an empty operation.");
                    return Deref(value).AwaitResume();
                }
            }
        };
        template <typename T>
        requires Completable<std::remove_cvref_t<T>>
        auto await_transform(T&& op) {
            using U = std::remove_cvref_t<T>;
            if constexpr (std::is_lvalue_reference_v<T>)
                return CompletableAwaiter<const U*>{&op, entry};
            else
                return CompletableAwaiter<U>{std::move(op), entry};
        }
        template <typename T>
        requires Completable<T>
        auto await_transform(std::shared_ptr<T> op) {
            return CompletableAwaiter<std::shared_ptr<T>>{std::move(op), entry};
        }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle) handle.destroy();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }
    bool Valid() const { return static_cast<bool>(handle); }

private:
    friend class RoutineScheduler;
    explicit Routine(std::coroutine_handle<promise_type> h) : handle(h) {}
    std::coroutine_handle<promise_type> handle;
};

// Names a started routine, to stop it or ask whether it still runs.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }

private:
    friend class RoutineScheduler;
    std::weak_ptr<detail::RoutineEntry> entry;
};

// The frame loop's list of running routines.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine at once up to its first wait.
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(const RoutineHandle& handle);
    void StopAll(Component* owner);
    int CountFor(const Component* owner) const;
    size_t Count() const { return entries.size(); }

    void ResumeFixed();
    void ResumeFrame(int64_t frame, double gameTime, double realTime);
    void ResumeEndOfFrame();
    void Clear();

private:
    void Resume(const std::shared_ptr<detail::RoutineEntry>& entry);
    void Finish(detail::RoutineEntry& entry);
    void Compact();

    std::vector<std::shared_ptr<detail::RoutineEntry>> entries;
    uint64_t nextId = 1;
    int resuming = 0;
    int walking = 0;
};

}  // namespace engine

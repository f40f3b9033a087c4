#pragma once
// A worker thread's way back to the runtime that started it. The worker takes a `HandBack` when it
// starts and posts its result through it from any thread; the work runs on that runtime's main
// thread at its next frame. Once the runtime has begun to end, a post is refused and work posted
// before but not yet run is dropped, so a late result never reaches the state of a runtime that is
// gone, nor runs in the next one.
#include <functional>
#include <memory>
#include <mutex>

namespace engine {

namespace detail {
struct HandBackGate {
    std::mutex mutex;
    bool open = true;
};
}  // namespace detail

class HandBack {
public:
    HandBack() = default;  // refuses everything
    explicit HandBack(std::shared_ptr<detail::HandBackGate> gate) : gate(std::move(gate)) {}
    // The current runtime's, from any thread; empty when there is none.
    static HandBack ToCurrentRuntime();

    // From any thread. False, and nothing queued, once the runtime has begun to end.
    bool Post(std::function<void()> work) const;
    bool Open() const;
    // Runs `f` while the runtime is sure not to end (its end waits for `f`); false, without
    // running it, once it has begun to end. For queues of the runtime's own.
    template <typename F>
    bool WhileOpen(F&& f) const {
        if (!gate) return false;
        std::lock_guard lock(gate->mutex);
        if (!gate->open) return false;
        f();
        return true;
    }
    bool operator==(const HandBack& other) const { return gate == other.gate; }

private:
    std::shared_ptr<detail::HandBackGate> gate;
};

}  // namespace engine

#pragma once
// Multicast events. Handlers may subscribe or unsubscribe (themselves or others) while the event
// is being raised: a raise walks a snapshot of the handlers taken when it began, and skips any
// handler removed since. `Subscription` removes its handler when it goes out of scope.
// `LockedEvent` is the same for events raised or subscribed from several threads.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> remove) : remove(std::move(remove)) {}
    Subscription(Subscription&& other) noexcept : remove(std::exchange(other.remove, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            remove = std::exchange(other.remove, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (remove) std::exchange(remove, {})();
    }
    // Keeps the handler subscribed for the event's whole life.
    void Release() { remove = {}; }
    explicit operator bool() const { return static_cast<bool>(remove); }

private:
    std::function<void()> remove;
};

namespace detail {

template <typename Mutex, typename... Args>
class EventBase {
    struct Slot {
        uint64_t id;
        std::function<void(Args...)> handler;
        bool removed = false;
    };
    struct State {
        Mutex mutex;
        std::vector<std::shared_ptr<Slot>> slots;
        uint64_t nextId = 1;
    };

public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;

    EventBase() : state(std::make_shared<State>()) {}
    EventBase(const EventBase&) = delete;
    EventBase& operator=(const EventBase&) = delete;

    // Returns an id for `Remove`.
    Id Add(Handler handler) {
        std::lock_guard lock(state->mutex);
        auto slot = std::make_shared<Slot>(Slot{state->nextId++, std::move(handler)});
        state->slots.push_back(slot);
        return slot->id;
    }

    void Remove(Id id) {
        std::lock_guard lock(state->mutex);
        auto& slots = state->slots;
        for (auto it = slots.begin(); it != slots.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->removed = true;
                slots.erase(it);
                return;
            }
        }
    }

    // Subscribes and returns a guard that unsubscribes. The guard may outlive the event.
    [[nodiscard]] Subscription Subscribe(Handler handler) {
        Id id = Add(std::move(handler));
        std::weak_ptr<State> weak = state;
        return Subscription([weak, id] {
            if (auto s = weak.lock()) {
                std::lock_guard lock(s->mutex);
                auto& slots = s->slots;
                for (auto it = slots.begin(); it != slots.end(); ++it) {
                    if ((*it)->id == id) {
                        (*it)->removed = true;
                        slots.erase(it);
                        return;
                    }
                }
            }
        });
    }

    void Clear() {
        std::lock_guard lock(state->mutex);
        for (auto& s : state->slots) s->removed = true;
        state->slots.clear();
    }

    size_t Count() const {
        std::lock_guard lock(state->mutex);
        return state->slots.size();
    }
    bool Empty() const { return Count() == 0; }

    void Invoke(Args... args) const {
        std::vector<std::shared_ptr<Slot>> snapshot;
        {
            std::lock_guard lock(state->mutex);
            snapshot = state->slots;
        }
        auto keepAlive = state;  // a handler may destroy the event's owner
        for (auto& slot : snapshot) {
            bool removed;
            {
                std::lock_guard lock(keepAlive->mutex);
                removed = slot->removed;
            }
            if (!removed) slot->handler(args...);
        }
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    std::shared_ptr<State> state;
};

struct NoMutex {
    void lock() {}
    void unlock() {}
};

}  // namespace detail

template <typename... Args>
class Event : public detail::EventBase<detail::NoMutex, Args...> {};

template <typename... Args>
class LockedEvent : public detail::EventBase<std::mutex, Args...> {};

}  // namespace engine

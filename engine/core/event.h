#pragma once
// Multicast events. Handlers may subscribe or unsubscribe (themselves or others) while the event
// is being raised: a raise walks a snapshot of the handlers taken when it began, and skips any
// handler removed since. `Subscription` removes its handler when it goes out of scope.
// `LockedEvent` is the same for events raised or subscribed from several threads.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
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

struct NoMutex {
    void lock() {}
    void unlock() {}
};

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
    using StatePtr = std::shared_ptr<State>;
    static constexpr bool kLocked = !std::is_same_v<Mutex, NoMutex>;

public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;

    EventBase() = default;
    EventBase(const EventBase&) = delete;
    EventBase& operator=(const EventBase&) = delete;
    ~EventBase() { delete Box(); }

    // Returns an id for `Remove`.
    Id Add(Handler handler) {
        StatePtr s = Ensure();
        std::lock_guard lock(s->mutex);
        auto slot = std::make_shared<Slot>(Slot{s->nextId++, std::move(handler)});
        s->slots.push_back(slot);
        return slot->id;
    }

    void Remove(Id id) {
        if (StatePtr s = Current()) RemoveFrom(*s, id);
    }

    // Subscribes and returns a guard that unsubscribes. The guard may outlive the event.
    [[nodiscard]] Subscription Subscribe(Handler handler) {
        Id id = Add(std::move(handler));
        std::weak_ptr<State> weak = Current();
        return Subscription([weak, id] {
            if (auto s = weak.lock()) RemoveFrom(*s, id);
        });
    }

    void Clear() {
        StatePtr s = Current();
        if (!s) return;
        std::lock_guard lock(s->mutex);
        for (auto& slot : s->slots) slot->removed = true;
        s->slots.clear();
    }

    size_t Count() const {
        StatePtr s = Current();
        if (!s) return 0;
        std::lock_guard lock(s->mutex);
        return s->slots.size();
    }
    bool Empty() const { return Count() == 0; }

    void Invoke(Args... args) const {
        StatePtr keepAlive = Current();  // a handler may destroy the event's owner
        if (!keepAlive) return;
        std::vector<std::shared_ptr<Slot>> snapshot;
        {
            std::lock_guard lock(keepAlive->mutex);
            snapshot = keepAlive->slots;
        }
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
    static void RemoveFrom(State& s, Id id) {
        std::lock_guard lock(s.mutex);
        auto& slots = s.slots;
        for (auto it = slots.begin(); it != slots.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->removed = true;
                slots.erase(it);
                return;
            }
        }
    }

    StatePtr* Box() const {
        if constexpr (kLocked) {
            return box.load(std::memory_order_acquire);
        } else {
            return box;
        }
    }

    StatePtr Current() const {
        StatePtr* b = Box();
        return b ? *b : nullptr;
    }

    // Most events are never subscribed to, so their state is made on the first subscription; until
    // then an event is one null pointer. The box holding the state never changes once published,
    // so a locked event needs only the atomic pointer: two threads may race to publish, one wins.
    StatePtr Ensure() {
        if (StatePtr* b = Box()) return *b;
        auto fresh = std::make_unique<StatePtr>(std::make_shared<State>());
        if constexpr (kLocked) {
            StatePtr* expected = nullptr;
            if (!box.compare_exchange_strong(expected, fresh.get(), std::memory_order_acq_rel))
                return *expected;
            return *fresh.release();
        } else {
            box = fresh.release();
            return *box;
        }
    }

    std::conditional_t<kLocked, std::atomic<StatePtr*>, StatePtr*> box = nullptr;
};

}  // namespace detail

template <typename... Args>
class Event : public detail::EventBase<detail::NoMutex, Args...> {};

template <typename... Args>
class LockedEvent : public detail::EventBase<std::mutex, Args...> {};

}  // namespace engine

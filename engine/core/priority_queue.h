#pragma once
// A priority queue shared between threads: the lowest priority value leaves first, and items of
// equal priority leave in the order they were added. An item's priority can be read and changed
// while it waits; a changed item keeps its place among equals (its arrival number stays), so a
// caller that lowers several priorities in turn still sees first-come order among the results.
//
// Items are keys: an item is in the queue at most once (adding it again only changes its
// priority). Every member takes the queue's own lock, so one call is atomic; a sequence of calls
// is not. Sizes are small (a few dozen items), so listing copies.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

template <typename T, typename P = float>
class PriorityQueue {
public:
    // A new item waits behind the equal priorities already queued; a queued one has its
    // priority changed instead.
    void Enqueue(const T& item, P priority) {
        std::lock_guard lock(mutex);
        auto found = index.find(item);
        if (found != index.end()) {
            Move(found, priority);
            return;
        }
        const Key key{priority, next++};
        order.emplace(key, item);
        index.emplace(item, key);
    }

    // The item with the lowest priority value (earliest among equals), or nothing.
    std::optional<T> Dequeue() {
        std::lock_guard lock(mutex);
        if (order.empty()) return std::nullopt;
        auto first = order.begin();
        T item = first->second;
        index.erase(item);
        order.erase(first);
        return item;
    }

    bool Contains(const T& item) const {
        std::lock_guard lock(mutex);
        return index.count(item) > 0;
    }

    std::optional<P> GetPriority(const T& item) const {
        std::lock_guard lock(mutex);
        auto found = index.find(item);
        if (found == index.end()) return std::nullopt;
        return found->second.priority;
    }

    // False when the item is not queued.
    bool UpdatePriority(const T& item, P priority) {
        std::lock_guard lock(mutex);
        auto found = index.find(item);
        if (found == index.end()) return false;
        Move(found, priority);
        return true;
    }

    bool Remove(const T& item) {
        std::lock_guard lock(mutex);
        auto found = index.find(item);
        if (found == index.end()) return false;
        order.erase(found->second);
        index.erase(found);
        return true;
    }

    std::size_t Count() const {
        std::lock_guard lock(mutex);
        return order.size();
    }

    void Clear() {
        std::lock_guard lock(mutex);
        order.clear();
        index.clear();
    }

    // The waiting items in the order they would leave.
    std::vector<T> Items() const {
        std::lock_guard lock(mutex);
        std::vector<T> items;
        items.reserve(order.size());
        for (const auto& entry : order) items.push_back(entry.second);
        return items;
    }

private:
    struct Key {
        P priority;
        std::uint64_t arrival;
        bool operator<(const Key& other) const {
            if (priority < other.priority) return true;
            if (other.priority < priority) return false;
            return arrival < other.arrival;
        }
    };
    using Index = std::map<T, Key>;

    void Move(typename Index::iterator found, P priority) {
        auto node = order.extract(found->second);
        node.key().priority = priority;
        found->second = node.key();
        order.insert(std::move(node));
    }

    mutable std::mutex mutex;
    std::map<Key, T> order;
    Index index;
    std::uint64_t next = 0;
};

}  // namespace engine

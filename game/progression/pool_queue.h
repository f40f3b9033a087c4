#pragma once
// The first-in-first-out queue of one object pool, kept in a ring so that handing an object out
// and putting it back at the tail (what every spawn does) never allocates once the pool is warm.
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"

class PoolQueue {
public:
    bool Empty() const { return count == 0; }
    std::size_t Count() const { return count; }
    const engine::Ref<engine::GameObject>& Front() const { return items[head]; }

    engine::Ref<engine::GameObject> PopFront() {
        engine::Ref<engine::GameObject> out = std::move(items[head]);
        items[head].Reset();
        head = (head + 1) % items.size();
        --count;
        return out;
    }

    void PushBack(engine::Ref<engine::GameObject> object) {
        if (count == items.size()) Grow();
        items[(head + count) % items.size()] = std::move(object);
        ++count;
    }

    void Clear() {
        items.clear();
        head = count = 0;
    }

    // Head first.
    std::vector<engine::Ref<engine::GameObject>> ToList() const {
        std::vector<engine::Ref<engine::GameObject>> out;
        out.reserve(count);
        for (std::size_t i = 0; i < count; ++i) out.push_back(items[(head + i) % items.size()]);
        return out;
    }

private:
    void Grow() {
        std::vector<engine::Ref<engine::GameObject>> grown(items.empty() ? 8 : items.size() * 2);
        for (std::size_t i = 0; i < count; ++i) grown[i] = std::move(items[(head + i) % items.size()]);
        items = std::move(grown);
        head = 0;
    }

    std::vector<engine::Ref<engine::GameObject>> items;
    std::size_t head = 0;
    std::size_t count = 0;
};

/*
 * Makes and destroys the values in a runtime's slot table, and hands out the slot numbers that
 * fields and state types keep for the life of the process.
 */
#include "engine/core/runtime_state.h"

#include <exception>

namespace engine::detail {

RuntimeSlots::~RuntimeSlots() {
    Clear();
}

void* RuntimeSlots::Publish(size_t slot, std::unique_ptr<Base> holder) {
    if (slot >= kChunkSize * kChunks) std::terminate();  // 65536 fields and states: far above the game's
    std::atomic<void*>* chunk = chunks[slot / kChunkSize].load(std::memory_order_relaxed);
    if (!chunk) {
        chunkStore.push_back(std::make_unique<std::atomic<void*>[]>(kChunkSize));
        chunk = chunkStore.back().get();
        for (size_t i = 0; i < kChunkSize; ++i) chunk[i].store(nullptr, std::memory_order_relaxed);
        // Published only after every entry is null, because Find reads chunks without the lock.
        chunks[slot / kChunkSize].store(chunk, std::memory_order_release);
    }
    holder->slot = slot;
    void* address = holder->Address();
    // The table owns the value before readers can find its address.
    owned.push_back(std::move(holder));
    chunk[slot % kChunkSize].store(address, std::memory_order_release);
    return address;
}

void RuntimeSlots::Clear() {
    for (;;) {
        std::unique_ptr<Base> last;
        {
            std::lock_guard lock(mutex);
            if (owned.empty()) return;
            // The value leaves the table under the lock but is destroyed after it is released. If
            // its destructor makes a new value, the loop removes that too.
            last = std::move(owned.back());
            owned.pop_back();
            chunks[last->slot / kChunkSize].load(std::memory_order_relaxed)[last->slot % kChunkSize].store(
                nullptr, std::memory_order_release);
        }
    }
}

RuntimeSlots& OutsideSlots() {
    static RuntimeSlots* outside = new RuntimeSlots;
    return *outside;
}

size_t NewSlot() {
    static std::atomic<size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine::detail

#pragma once
// Memory for the trees of one parsed document: the trees themselves, their control blocks and
// their member lists are carved out of a few large blocks instead of one heap allocation each,
// and given back all at once. A document of half a million trees then costs no per-tree heap work
// to build or to free, and no allocator headers.
//
// The arena lives while any tree made in it does (each control block holds it) and while the
// reader holds it. A caller that keeps one subtree of a large document therefore keeps the whole
// document's memory. Lists that grow after the parse take their new storage from the arena too;
// what they leave behind is reclaimed with the arena, so a list wastes at most what doubling
// leaves. Copies of a tree never use the arena: `TreeAllocator` gives a copy the heap.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <type_traits>

namespace Veldane {

class TreeArena {
public:
    // A new arena held once by the caller, who lets go with `Release`.
    static TreeArena* Create() { return new TreeArena(); }
    TreeArena(const TreeArena&) = delete;
    TreeArena& operator=(const TreeArena&) = delete;

    void Retain() noexcept { holders.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept {
        if (holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

    // Lock-free while the reader fills it alone; once sealed, lists of its trees that grow on
    // any thread take turns.
    void* Allocate(size_t bytes, size_t alignment) {
        if (sealed) return AllocateShared(bytes, alignment);
        return Carve(bytes, alignment);
    }
    void Seal() { sealed = true; }

private:
    TreeArena() = default;
    ~TreeArena();
    void* Carve(size_t bytes, size_t alignment) {
        const auto at = (reinterpret_cast<uintptr_t>(next) + alignment - 1) & ~(uintptr_t{alignment} - 1);
        if (at + bytes > reinterpret_cast<uintptr_t>(end)) return Grow(bytes, alignment);
        next = reinterpret_cast<char*>(at + bytes);
        return reinterpret_cast<void*>(at);
    }
    void* AllocateShared(size_t bytes, size_t alignment);
    void* Grow(size_t bytes, size_t alignment);

    struct Block {
        Block* previous;
    };
    std::atomic<size_t> holders{1};
    std::mutex mutex;  // once sealed
    bool sealed = false;
    Block* last = nullptr;
    char* next = nullptr;
    char* end = nullptr;
    static constexpr size_t kLargest = 96 * 1024;
    size_t blockSize = 4 * 1024;
};

// For the member lists of a tree made in an arena: storage from the arena, given back with it.
// Without an arena it is the heap. A list copied from one gets the heap, and a list moved into
// another with a different arena moves its entries, so the arena's lists stay inside its trees,
// which hold it.
template <typename T>
class TreeAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::false_type;
    using propagate_on_container_swap = std::false_type;
    using is_always_equal = std::false_type;

    TreeAllocator() noexcept = default;
    explicit TreeAllocator(TreeArena* arena) noexcept : arena(arena) {}
    template <typename U>
    TreeAllocator(const TreeAllocator<U>& other) noexcept : arena(other.Arena()) {}  // NOLINT: rebinding

    T* allocate(size_t n) {
        if (!arena) return static_cast<T*>(::operator new(n * sizeof(T)));
        return static_cast<T*>(arena->Allocate(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, size_t) noexcept {
        if (!arena) ::operator delete(p);
    }
    TreeAllocator select_on_container_copy_construction() const { return {}; }

    TreeArena* Arena() const { return arena; }
    template <typename U>
    bool operator==(const TreeAllocator<U>& other) const noexcept {
        return arena == other.Arena();
    }

private:
    TreeArena* arena = nullptr;
};

// For the control block and object of a tree made in an arena: each one holds the arena until
// its block is given back.
template <typename T>
class TreeHoldingAllocator {
public:
    using value_type = T;

    explicit TreeHoldingAllocator(TreeArena* arena) noexcept : arena(arena) {}
    template <typename U>
    TreeHoldingAllocator(const TreeHoldingAllocator<U>& other) noexcept  // NOLINT: rebinding
        : arena(other.Arena()) {}

    T* allocate(size_t n) {
        arena->Retain();
        return static_cast<T*>(arena->Allocate(n * sizeof(T), alignof(T)));
    }
    void deallocate(T*, size_t) noexcept { arena->Release(); }

    TreeArena* Arena() const { return arena; }
    template <typename U>
    bool operator==(const TreeHoldingAllocator<U>& other) const noexcept {
        return arena == other.Arena();
    }

private:
    TreeArena* arena;
};

}  // namespace Veldane

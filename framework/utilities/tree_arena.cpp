#include "framework/utilities/tree_arena.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace Veldane {

TreeArena::~TreeArena() {
    while (last) {
        Block* previous = last->previous;
        std::free(last);
        last = previous;
    }
}

void* TreeArena::AllocateShared(size_t bytes, size_t alignment) {
    std::lock_guard lock(mutex);
    return Carve(bytes, alignment);
}

// Blocks stay below the size the C allocator maps pages for, so a freed document's blocks are
// reused by the next one instead of being mapped, faulted in and zeroed again. A request larger
// than a block gets a block of its own size.
void* TreeArena::Grow(size_t bytes, size_t alignment) {
    const size_t header = (sizeof(Block) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    const size_t needed = header + bytes + alignment;
    const size_t size = std::max(blockSize, needed);
    blockSize = std::min(blockSize * 2, kLargest);
    auto* block = static_cast<Block*>(std::malloc(size));
    if (!block) throw std::bad_alloc();
    block->previous = last;
    last = block;
    next = reinterpret_cast<char*>(block) + header;
    end = reinterpret_cast<char*>(block) + size;
    return Carve(bytes, alignment);
}

}  // namespace Veldane

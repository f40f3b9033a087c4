/*
 * Holds pending work on a lock-free linked stack. Add pushes one node, while Drain and Clear
 * detach the whole list in one exchange and then own its nodes, so they walk and delete them
 * without locking.
 */
#include "engine/core/main_thread_queue.h"

#include <exception>
#include <string>

#include "engine/core/debug.h"

namespace engine {

MainThreadQueue::~MainThreadQueue() {
    Clear();
}

int MainThreadQueue::Clear() {
    Node* node = head.exchange(nullptr, std::memory_order_acq_rel);
    int count = 0;
    while (node) {
        Node* next = node->next;
        delete node;
        node = next;
        ++count;
    }
    return count;
}

void MainThreadQueue::Add(Work work) {
    // Calling an empty std::function throws, so it is never queued.
    if (!work) return;
    Node* node = new Node{std::move(work), head.load(std::memory_order_relaxed)};
    // A failed exchange writes the current head into node->next, so the loop needs no body.
    // Release ordering makes the node's contents visible to the thread that takes the list.
    while (
        !head.compare_exchange_weak(node->next, node, std::memory_order_release, std::memory_order_relaxed)) {
    }
}

int MainThreadQueue::Drain() {
    Node* taken = head.exchange(nullptr, std::memory_order_acq_rel);
    // The stack holds the newest first; reverse it to run in the order added.
    Node* ordered = nullptr;
    // After adding A, B, C the stack reads C, B, A, and this loop relinks it as A, B, C.
    while (taken) {
        Node* next = taken->next;
        taken->next = ordered;
        ordered = taken;
        taken = next;
    }
    int count = 0;
    while (ordered) {
        Node* next = ordered->next;
        try {
            ordered->work();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("Main-thread work failed: ") + e.what());
        } catch (...) {
            Debug::LogError("Main-thread work failed with an unknown error");
        }
        delete ordered;
        ordered = next;
        ++count;
    }
    return count;
}

MainThreadQueue& MainThreadQueue::Main() {
    static MainThreadQueue queue;
    return queue;
}

}  // namespace engine

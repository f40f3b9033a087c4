#pragma once
// The main-thread work queue: any thread adds work with one atomic step, the frame loop takes
// the whole queue with one atomic step and runs it in the order it was added. Work added while
// a drain runs waits for the next drain; nothing is lost.
#include <atomic>
#include <functional>

namespace engine {

class MainThreadQueue {
public:
    using Work = std::function<void()>;

    MainThreadQueue() = default;
    ~MainThreadQueue();
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    void Add(Work work);
    // Runs what was queued before the call; returns how many ran. A throwing item is logged
    // and the rest still run.
    int Drain();
    bool Empty() const { return head.load(std::memory_order_acquire) == nullptr; }
    // Drops what is queued without running it; returns how many went.
    int Clear();

    // The process's queue: the one the frame loop drains each frame.
    static MainThreadQueue& Main();

private:
    struct Node {
        Work work;
        Node* next;
    };
    std::atomic<Node*> head{nullptr};
};

}  // namespace engine

/*
 * Checks a queue that hands out the lowest priority number first and, among equals, the item that
 * was enqueued first. The tests fill a queue, then read its order in place through Items or empty
 * it through Drain. The last one shares a queue between threads and inspects it after they have
 * joined.
 */
#include "engine/core/priority_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

// Dequeue gives an empty optional once nothing is left, which ends the loop, so the caller's queue
// is empty afterwards.
std::vector<std::string> Drain(PriorityQueue<std::string>& queue) {
    std::vector<std::string> out;
    while (auto item = queue.Dequeue()) out.push_back(*item);
    return out;
}

TEST(PriorityQueueTest, LowestFirstAndEqualsInArrivalOrder) {
    PriorityQueue<std::string> queue;
    queue.Enqueue("b", 2);
    queue.Enqueue("a", 1);
    queue.Enqueue("c", 2);
    queue.Enqueue("d", 2);
    // Items must leave the queue filled, or the Drain after it would find nothing.
    EXPECT_EQ(queue.Items(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(Drain(queue), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_FALSE(queue.Dequeue().has_value());
}

TEST(PriorityQueueTest, ChangedPriorityKeepsItsPlaceAmongEquals) {
    PriorityQueue<std::string> queue;
    queue.Enqueue("first", 2);
    queue.Enqueue("second", 2);
    queue.Enqueue("third", 2);
    // Halved in reverse order: all three meet at 1 and still leave first-come.
    EXPECT_TRUE(queue.UpdatePriority("third", 1));
    EXPECT_TRUE(queue.UpdatePriority("first", 1));
    EXPECT_TRUE(queue.UpdatePriority("second", 1));
    EXPECT_EQ(queue.GetPriority("second"), 1.0f);
    EXPECT_FALSE(queue.UpdatePriority("absent", 0));
    EXPECT_FALSE(queue.GetPriority("absent").has_value());
    // Enqueueing a queued item changes its priority rather than adding a second copy.
    queue.Enqueue("third", 0.5f);
    EXPECT_EQ(queue.Count(), 3u);
    // The place among equals dates from the first Enqueue: "first" and "second" both stand at 1
    // and keep that order, though "first" was updated later than "third". At 0.5 "third" passes
    // them both.
    EXPECT_EQ(Drain(queue), (std::vector<std::string>{"third", "first", "second"}));
}

TEST(PriorityQueueTest, ContainsRemoveAndClear) {
    PriorityQueue<int> queue;
    queue.Enqueue(1, 1);
    queue.Enqueue(2, 1);
    EXPECT_TRUE(queue.Contains(2));
    EXPECT_TRUE(queue.Remove(2));
    EXPECT_FALSE(queue.Contains(2));
    EXPECT_FALSE(queue.Remove(2));
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0u);
}

TEST(PriorityQueueTest, ConcurrentUseLosesNothing) {
    PriorityQueue<int> queue;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&queue, t] {
            for (int i = 0; i < 500; ++i) {
                // With i below 500 the numbers of two threads cannot meet, so the threads add 4 *
                // 500 = 2000 different items.
                queue.Enqueue(t * 1000 + i, static_cast<float>(i % 7));
                // i / 2 is never above i, so this thread has already queued the item: at i = 5 it
                // changes item 2.
                queue.UpdatePriority(t * 1000 + i / 2, 0.5f);
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(queue.Count(), 2000u);
    // Empty for the first item, which has no neighbour to be compared with.
    std::optional<float> previous;
    int count = 0;
    for (const int item : queue.Items()) {
        const auto priority = queue.GetPriority(item);
        ASSERT_TRUE(priority.has_value());
        if (previous) {
            EXPECT_LE(*previous, *priority);
        }
        previous = priority;
        ++count;
    }
    EXPECT_EQ(count, 2000);
}

}  // namespace
}  // namespace engine

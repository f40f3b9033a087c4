// Multicast events (changes during a raise, scoped subscriptions, raises from several threads)
// and the main-thread work queue.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/event.h"
#include "engine/core/main_thread_queue.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

// A Subscription removes its handler when it is destroyed, so a and b have to stay named until the
// raise is over. With the arguments 3 and "x" the handlers log "a3x" and then "b3x".
TEST(EventTest, RaisesEveryHandlerInSubscriptionOrderWithTheArguments) {
    Event<int, const std::string&> changed;
    std::vector<std::string> calls;
    auto a =
        changed.Subscribe([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
    auto b =
        changed.Subscribe([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
    changed(3, "x");
    EXPECT_THAT(calls, ElementsAre("a3x", "b3x"));
    EXPECT_EQ(changed.Count(), 2u);
}

// Handlers that change the event while it is raised, and what each raise reaches.
struct DispatchCase {
    // Becomes the suffix of the generated test name, so it has to be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    // Handler 1 does `action` on the first raise; handlers 0..2 record themselves.
    enum Action { RemoveSelf, RemoveLater, RemoveEarlier, AddNew, ClearAll } action;
    // The exact log expected of each of the two raises. The second shows which handlers are left
    // once the change has settled.
    std::vector<std::string> firstRaise, secondRaise;
};

class DispatchTest : public ::testing::TestWithParam<DispatchCase> {};

// A removal also reaches handlers the current raise has not got to yet: remove_later and clear
// both end after h1. An added handler waits: add_new logs "new" only in the second raise.
TEST_P(DispatchTest, ChangesDuringARaiseApplyFromTheNextRaise) {
    const DispatchCase& c = GetParam();
    Event<> event;
    std::vector<std::string> calls;
    // Sized up front because handler 1 captures it by reference and reads ids[1] and ids[2], which
    // are filled in only after its lambda has been made.
    std::vector<Event<>::Id> ids(3);
    // Limits the change to the first raise. Without it AddNew would add one more handler on each
    // raise, and the removals would be repeated with ids already used up.
    bool acted = false;
    ids[0] = event.Add([&] { calls.push_back("h0"); });
    ids[1] = event.Add([&] {
        calls.push_back("h1");
        if (acted) return;
        acted = true;
        switch (c.action) {
            case DispatchCase::RemoveSelf:
                event.Remove(ids[1]);
                break;
            case DispatchCase::RemoveLater:
                event.Remove(ids[2]);
                break;
            case DispatchCase::RemoveEarlier:
                event.Remove(ids[0]);
                break;
            case DispatchCase::AddNew:
                // Add returns a plain id rather than a Subscription, so ignoring the result leaves
                // the handler in place.
                event.Add([&] { calls.push_back("new"); });
                break;
            case DispatchCase::ClearAll:
                // This drops the handler that is running as well, and its lambda must still be
                // able to return normally.
                event.Clear();
                break;
        }
    });
    ids[2] = event.Add([&] { calls.push_back("h2"); });
    event.Invoke();
    EXPECT_EQ(calls, c.firstRaise);
    calls.clear();
    event.Invoke();
    EXPECT_EQ(calls, c.secondRaise);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DispatchTest,
    ::testing::Values(
        DispatchCase{"remove_self", DispatchCase::RemoveSelf, {"h0", "h1", "h2"}, {"h0", "h2"}},
        DispatchCase{"remove_later", DispatchCase::RemoveLater, {"h0", "h1"}, {"h0", "h1"}},
        DispatchCase{"remove_earlier", DispatchCase::RemoveEarlier, {"h0", "h1", "h2"}, {"h1", "h2"}},
        DispatchCase{"add_new", DispatchCase::AddNew, {"h0", "h1", "h2"}, {"h0", "h1", "h2", "new"}},
        DispatchCase{"clear", DispatchCase::ClearAll, {"h0", "h1"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The skipped handler comes later in the same raise, so the raise has to look at whether a handler
// is still subscribed just before calling it, not only when it starts.
TEST(EventTest, SubscriptionResetDuringARaiseSkipsThatHandler) {
    Event<> event;
    std::vector<std::string> calls;
    // Declared before the first handler so that the lambda can capture it by reference. It stays
    // empty until the assignment below.
    Subscription second;
    auto first = event.Subscribe([&] {
        calls.push_back("first");
        second.Reset();
    });
    second = event.Subscribe([&] { calls.push_back("second"); });
    event();
    EXPECT_THAT(calls, ElementsAre("first"));
    EXPECT_EQ(event.Count(), 1u);
}

TEST(EventTest, SubscriptionUnsubscribesWhenItGoesOutOfScope) {
    Event<> event;
    int calls = 0;
    {
        auto sub = event.Subscribe([&] { ++calls; });
        event();
        // Ownership passes to moved, so sub's destructor has nothing to remove. The two raises
        // inside the block are counted and the one after it is not, which gives 2.
        Subscription moved = std::move(sub);
        EXPECT_FALSE(sub);
        EXPECT_TRUE(moved);
        event();
    }
    event();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(event.Empty());

    // Move-assigning over a live subscription drops the old handler.
    int a = 0, b = 0;
    Subscription slot = event.Subscribe([&] { ++a; });
    // The handler that increments a is gone before the next raise, so a stays 0 while b becomes 1.
    slot = event.Subscribe([&] { ++b; });
    event();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);

    // A released subscription keeps its handler for the event's life.
    Subscription kept = event.Subscribe([&] { ++a; });
    // Release gives up ownership without unsubscribing. The Reset after it therefore finds nothing
    // to remove, and the raise still brings a to 1.
    kept.Release();
    kept.Reset();
    event();
    EXPECT_EQ(a, 1);
}

TEST(EventTest, SubscriptionMayOutliveItsEvent) {
    Subscription sub;
    {
        Event<int> event;
        // Moved into a variable outside the block, so the subscription still exists after its
        // event has been destroyed.
        sub = event.Subscribe([](int) {});
    }
    sub.Reset();  // the event is gone: nothing to do, nothing to touch
    EXPECT_FALSE(sub);
}

TEST(EventTest, HandlerMayDestroyTheEventsOwnerDuringTheRaise) {
    struct Owner {
        Event<> changed;
    };
    auto owner = std::make_unique<Owner>();
    std::vector<std::string> calls;
    // The lambda holds owner by reference, and resetting it destroys the event whose raise is
    // still on the call stack. Unlike Clear in the dispatch table, which stops h2, destroying the
    // event lets the second handler run.
    owner->changed.Add([&] {
        calls.push_back("first");
        owner.reset();
    });
    owner->changed.Add([&] { calls.push_back("second"); });
    owner->changed();
    // The raise that began goes on with its snapshot.
    EXPECT_THAT(calls, ElementsAre("first", "second"));
    EXPECT_EQ(owner, nullptr);
}

TEST(EventTest, LockedEventRaisedAndSubscribedFromSeveralThreads) {
    LockedEvent<int> event;
    // Atomic because the handler runs on whichever thread raises the event, so several additions
    // may happen at once.
    std::atomic<long> sum{0};
    auto sub = event.Subscribe([&](int n) { sum += n; });
    constexpr int kThreads = 6, kRaises = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRaises; ++i) {
                // Adds 1 through the lasting handler: 6 threads times 2000 raises make 12000. The
                // temporary handlers add nothing and are dropped at the end of each pass, so one
                // subscription is left.
                event.Invoke(1);
                // Churn: handlers come and go while others raise.
                auto temporary = event.Subscribe([](int) {});
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(sum.load(), kThreads * kRaises);
    EXPECT_EQ(event.Count(), 1u);
}

// Raising, removing an unknown id and clearing must all work before anything has subscribed. The
// early raise with 1 is not replayed to the later handler, so seen ends at 2.
TEST(EventTest, ANeverSubscribedEventAnswersAsEmpty) {
    Event<int> event;
    event.Invoke(1);
    event.Remove(7);
    event.Clear();
    EXPECT_EQ(event.Count(), 0u);
    EXPECT_TRUE(event.Empty());
    int seen = 0;
    auto sub = event.Subscribe([&](int n) { seen += n; });
    event.Invoke(2);
    EXPECT_EQ(seen, 2);
}

// The state of a locked event is made by its first subscription; threads that subscribe at once
// to a fresh event must all land in the one state that wins.
TEST(EventTest, AFreshLockedEventKeepsEveryFirstSubscriptionMadeAtOnce) {
    constexpr int kThreads = 6, kRounds = 200;
    // Only the first subscription to an event can race to make its state, so each round needs a
    // new event, and many rounds give the race a chance to show.
    for (int round = 0; round < kRounds; ++round) {
        LockedEvent<> event;
        std::atomic<int> ready{0};
        std::atomic<int> calls{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                // A start gate: each thread counts itself in and spins until all six have arrived,
                // so that they subscribe as close together as possible.
                ++ready;
                while (ready.load() < kThreads) {
                }
                // Without Release the temporary Subscription would remove its handler at the end
                // of this statement, and both checks below would find 0.
                event.Subscribe([&] { ++calls; }).Release();
            });
        for (auto& t : threads) t.join();
        event.Invoke();
        ASSERT_EQ(calls.load(), kThreads) << "round " << round;
        ASSERT_EQ(event.Count(), static_cast<size_t>(kThreads));
    }
}

TEST(MainThreadQueueTest, RunsInTheOrderAdded) {
    MainThreadQueue queue;
    std::vector<int> order;
    // The index is captured by value, since the work runs after the loop variable is gone. Drain
    // returns how many items it ran.
    for (int i = 0; i < 5; ++i) queue.Add([&order, i] { order.push_back(i); });
    EXPECT_EQ(queue.Drain(), 5);
    EXPECT_THAT(order, ElementsAre(0, 1, 2, 3, 4));
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.Drain(), 0);
}

// A drain takes only the work that was there when it began. Otherwise work that adds itself again
// could keep one drain going without end.
TEST(MainThreadQueueTest, WorkAddedDuringADrainWaitsForTheNextDrain) {
    MainThreadQueue queue;
    std::vector<std::string> order;
    queue.Add([&] {
        order.push_back("first");
        queue.Add([&] { order.push_back("added during drain"); });
    });
    queue.Add([&] { order.push_back("second"); });
    EXPECT_EQ(queue.Drain(), 2);
    EXPECT_THAT(order, ElementsAre("first", "second"));
    EXPECT_FALSE(queue.Empty());
    EXPECT_EQ(queue.Drain(), 1);
    EXPECT_THAT(order, ElementsAre("first", "second", "added during drain"));
}

TEST(MainThreadQueueTest, ThrowingWorkIsLoggedAndTheRestStillRuns) {
    // Keeps the expected error out of the test output. The last line of the test turns the echo
    // back on for the tests that follow.
    Debug::SetEchoToStderr(false);
    LogCapture log;
    MainThreadQueue queue;
    int ran = 0;
    queue.Add([] { throw std::runtime_error("broken"); });
    queue.Add([&] { ++ran; });
    // The throwing item counts as run, so the result is 2 although only one item increments ran.
    EXPECT_EQ(queue.Drain(), 2);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.Contains("Main-thread work failed: broken"));
    Debug::SetEchoToStderr(true);
}

TEST(MainThreadQueueTest, ConcurrentAddsAllArriveOnceAndInOrderPerThread) {
    MainThreadQueue queue;
    constexpr int kThreads = 8, kItems = 5000;
    // Written only by queued work, which runs on this thread inside Drain, so the inner vectors
    // need no lock.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<bool> go{false};
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kItems; ++i) queue.Add([&seen, t, i] { seen[t].push_back(i); });
            ++finished;
        });
    go = true;
    int total = 0;
    // Drain while the producers run, as the frame loop would.
    while (finished.load() < kThreads) total += queue.Drain();
    for (auto& th : threads) th.join();
    // The last producer may add items after a drain has taken its batch and finish before the loop
    // tests again. This drain collects them, for a total of 8 * 5000 = 40000.
    total += queue.Drain();
    EXPECT_EQ(total, kThreads * kItems);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kItems)) << t;
        // Order is checked within each producer only; how the producers interleave is left open.
        for (int i = 0; i < kItems; ++i) ASSERT_EQ(seen[t][i], i) << t;
    }
}

TEST(MainThreadQueueTest, UndrainedWorkIsFreedWithTheQueue) {
    auto counter = std::make_shared<int>(0);
    {
        MainThreadQueue queue;
        // The work holds a copy of the pointer, so the use count shows whether the queue freed it,
        // and the value shows whether it ran.
        queue.Add([counter] { ++*counter; });
        EXPECT_EQ(counter.use_count(), 2);
    }
    EXPECT_EQ(counter.use_count(), 1);
    EXPECT_EQ(*counter, 0);
}

}  // namespace
}  // namespace engine

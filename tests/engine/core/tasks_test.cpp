// Tasks: completion on the main thread and from workers, where continuations run, delays on
// the frame loop's real time, WhenAll, errors and cancellation, and frames left at shutdown.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/runtime.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "tests/engine/core/core_test_support.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using testing::LiveCounter;

// The fixture holds the runtime in a resettable pointer and moves the frame loop by hand with Step
// and Steps. A check made with no Step before it therefore proves the work ran inside the
// completing call, and a check after a Step proves it waited for a frame.
class TasksTest : public testing::RuntimeTest {};

// The task is taken by value so the coroutine frame keeps its own handle. Callers pass the
// temporary from GetTask(), which a reference would outlive once the frame suspends.
Task<int> AddOne(Task<int> input) {
    int v = co_await input;
    co_return v + 1;
}

TEST_F(TasksTest, CompletionOnTheMainThreadContinuesInline) {
    TaskCompletionSource<int> source;
    Task<int> task = AddOne(source.GetTask());
    EXPECT_FALSE(task.IsDone());
    // Resumes AddOne inside this call, since both run on the main thread: v becomes 41 and the
    // task is done with 42 before SetResult returns.
    source.SetResult(41);
    ASSERT_TRUE(task.IsDone());  // no frame needed
    EXPECT_EQ(task.Result(), 42);
    EXPECT_FALSE(task.IsFaulted());
}

// The results go out through pointers, so the caller's variables must outlive the frame. The
// thread id is read after the co_await and so names the thread that resumed the coroutine, not the
// one that started it.
Task<void> RecordWhere(Task<int> input, int* value, std::thread::id* where) {
    *value = co_await input;
    *where = std::this_thread::get_id();
}

TEST_F(TasksTest, CompletionFromAWorkerContinuesOnTheMainThreadAtTheNextDrain) {
    TaskCompletionSource<int> source;
    int value = 0;
    std::thread::id where;
    Task<void> task = RecordWhere(source.GetTask(), &value, &where);
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        source.SetResult(7);
    });
    // Joining first makes the checks below certain: the source is complete and workerId can be
    // read without a race. The awaiting task is still not done, because its continuation waits for
    // the main thread.
    worker.join();
    EXPECT_TRUE(source.IsDone());
    EXPECT_FALSE(task.IsDone());
    EXPECT_EQ(value, 0);
    Step();
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(value, 7);
    EXPECT_EQ(where, std::this_thread::get_id());
    EXPECT_NE(where, workerId);
}

TEST_F(TasksTest, ManyWorkersCompletingAtOnceAllContinueOnTheMainThread) {
    constexpr int kWorkers = 8;
    std::vector<TaskCompletionSource<int>> sources(kWorkers);
    std::vector<Task<int>> tasks;
    for (auto& s : sources) tasks.push_back(AddOne(s.GetTask()));
    Task<std::vector<int>> all = WhenAll(tasks);
    std::vector<std::thread> workers;
    // i is captured by value because the loop goes on changing it while the workers run. Each
    // worker touches only its own source, so the vector needs no lock.
    for (int i = 0; i < kWorkers; ++i) workers.emplace_back([&sources, i] { sources[i].SetResult(i * 10); });
    for (auto& w : workers) w.join();
    EXPECT_FALSE(all.IsDone());
    // One frame is enough for the whole chain: the eight AddOne frames resume, and the last of
    // them to finish completes the WhenAll task. Worker i gives i * 10 + 1, in input order
    // whichever thread came first.
    Step();
    ASSERT_TRUE(all.IsDone());
    EXPECT_THAT(all.Result(), ElementsAre(1, 11, 21, 31, 41, 51, 61, 71));
}

TEST_F(TasksTest, DelayCountsTheFrameLoopsRealTime) {
    Time::SetTimeScale(0.f);  // game time stands still; a delay does not care
    Task<void> delay = Delay(100);
    // Four frames of 20 ms make 80 ms, short of 100. The 30 ms frame after them brings the sum to
    // 110, and the delay ends.
    Steps(4, 0.02f);
    EXPECT_FALSE(delay.IsDone());
    Step(0.03f);
    EXPECT_TRUE(delay.IsDone());
    // A zero or negative delay is complete on return and needs no frame.
    EXPECT_TRUE(Delay(0).IsDone());
    EXPECT_TRUE(Delay(-5).IsDone());
}

Task<int> AfterDelay(int ms) {
    co_await Delay(ms);
    co_return static_cast<int>(Time::FrameCount());
}

TEST_F(TasksTest, AwaitedDelayResumesAtTheFirstFramePastIt) {
    Task<int> task = AfterDelay(50);
    // The time passed is 20, 40, then 60 ms, so the 50 ms delay ends in frame 3. The coroutine
    // returns the frame count it saw on resuming, so the two further steps do not change the
    // result.
    Steps(5, 0.02f);
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.Result(), 3);
}

TEST_F(TasksTest, WhenAllKeepsTheOrderOfItsInputsAndWaitsForTheLast) {
    TaskCompletionSource<std::string> a, b, c;
    Task<std::vector<std::string>> all = WhenAll(std::vector{a.GetTask(), b.GetTask(), c.GetTask()});
    // The sources complete in the order c, a, b, so a result gathered by completion time would
    // fail the order check below.
    c.SetResult("c");
    a.SetResult("a");
    EXPECT_FALSE(all.IsDone());
    b.SetResult("b");
    ASSERT_TRUE(all.IsDone());
    EXPECT_THAT(all.Result(), ElementsAre("a", "b", "c"));
    EXPECT_TRUE(WhenAll(std::vector<Task<void>>{}).IsDone());
}

TEST_F(TasksTest, WhenAllOfVoidWaitsForEveryTaskThenRethrowsTheFirstError) {
    TaskCompletionSource<void> failing, slow;
    Task<void> all = WhenAll(std::vector{failing.GetTask(), slow.GetTask()});
    // The error comes first, yet the combined task stays open until slow is done too; only then
    // does it report the fault.
    failing.TrySetException(std::make_exception_ptr(std::runtime_error("first")));
    EXPECT_FALSE(all.IsDone());
    slow.SetResult();
    ASSERT_TRUE(all.IsDone());
    EXPECT_TRUE(all.IsFaulted());
    // The inner handler checks the message, then rethrows with a bare throw so that EXPECT_THROW
    // still sees the exception and its type.
    EXPECT_THROW(
        {
            try {
                all.Result();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "first");
                throw;
            }
        },
        std::runtime_error);
}

// Waiting on the gate first makes the throw happen after a suspension, when the caller has long
// returned. The exception can then reach anyone only through the task.
Task<int> ThrowsAfter(Task<void> gate) {
    co_await gate;
    throw std::runtime_error("bad input");
}

// Turns each outcome of the inner task into a string. Handlers are tried in order, so cancellation
// is matched before the general runtime error; an exception of another type passes both and ends
// up in the returned task.
Task<std::string> Catches(Task<int> inner) {
    try {
        co_await inner;
        co_return "no error";
    } catch (const TaskCanceledException&) {
        co_return "canceled";
    } catch (const std::runtime_error& e) {
        co_return std::string("caught ") + e.what();
    }
}

TEST_F(TasksTest, ErrorsReachTheAwaiter) {
    TaskCompletionSource<void> gate;
    Task<int> thrower = ThrowsAfter(gate.GetTask());
    Task<std::string> catcher = Catches(thrower);
    // This one call runs the whole chain: the thrower resumes and faults, which resumes the
    // catcher with the exception.
    gate.SetResult();
    EXPECT_TRUE(thrower.IsFaulted());
    EXPECT_FALSE(thrower.IsCanceled());
    ASSERT_TRUE(catcher.IsDone());
    EXPECT_EQ(catcher.Result(), "caught bad input");

    TaskCompletionSource<int> source;
    Task<std::string> fromSource = Catches(source.GetTask());
    source.TrySetException(std::make_exception_ptr(std::runtime_error("refused")));
    EXPECT_EQ(fromSource.Result(), "caught refused");
}

TEST_F(TasksTest, CancellationIsAnErrorOfItsOwnKind) {
    TaskCompletionSource<int> source;
    Task<std::string> catcher = Catches(source.GetTask());
    EXPECT_TRUE(source.TrySetCanceled());
    EXPECT_TRUE(source.GetTask().IsCanceled());
    EXPECT_FALSE(source.GetTask().IsFaulted());
    EXPECT_EQ(catcher.Result(), "canceled");
    EXPECT_THROW(source.GetTask().Result(), TaskCanceledException);
}

TEST_F(TasksTest, ASourceCompletesOnlyOnce) {
    TaskCompletionSource<int> source;
    // Asking for a result before completion throws instead of waiting.
    EXPECT_THROW(source.GetTask().Result(), std::logic_error);
    EXPECT_TRUE(source.TrySetResult(1));
    // After the first completion the Try forms return false and SetResult throws; the stored 1
    // stays.
    EXPECT_FALSE(source.TrySetResult(2));
    EXPECT_FALSE(source.TrySetCanceled());
    EXPECT_THROW(source.SetResult(3), std::logic_error);
    EXPECT_EQ(source.GetTask().Result(), 1);
}

Task<int> AwaitsCompleted() {
    int a = co_await FromResult(5);
    co_await CompletedTask();
    co_return a * 2;
}

TEST_F(TasksTest, AwaitingCompletedTasksDoesNotSuspend) {
    Task<int> task = AwaitsCompleted();
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.Result(), 10);
}

TEST_F(TasksTest, ContinueWithRunsOnCompletionOrAtOnce) {
    TaskCompletionSource<void> source;
    int runs = 0;
    source.GetTask().ContinueWith([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    source.SetResult();
    EXPECT_EQ(runs, 1);
    // The source is already complete, so the callback runs before ContinueWith returns.
    source.GetTask().ContinueWith([&] { ++runs; });
    EXPECT_EQ(runs, 2);
}

Task<int> AwaitsOperation(AsyncOperationPtr op) {
    co_await op;
    co_return static_cast<int>(Time::FrameCount());
}

// Awaits through a reference, while the op parameter in the coroutine frame keeps the operation
// alive until the await ends.
Task<int> AwaitsOperationByReference(AsyncOperationPtr op) {
    co_await *op;
    co_return static_cast<int>(Time::FrameCount());
}

TEST_F(TasksTest, AwaitedOperationIsPolledEachFrame) {
    auto op = std::make_shared<AsyncOperation>();
    Task<int> byPointer = AwaitsOperation(op);
    Task<int> byReference = AwaitsOperationByReference(op);
    Steps(2);
    EXPECT_FALSE(byPointer.IsDone());
    // Finishing the operation resumes nothing by itself. The awaiters notice at the next frame's
    // poll, so both report frame 3 after the two frames already run.
    op->Finish();
    EXPECT_FALSE(byPointer.IsDone());
    Step();
    ASSERT_TRUE(byPointer.IsDone());
    ASSERT_TRUE(byReference.IsDone());
    EXPECT_EQ(byPointer.Result(), 3);
    EXPECT_EQ(byReference.Result(), 3);
}

// The counter is a local of the coroutine frame, so *live shows how many such frames exist, and
// its return to zero shows that their locals were destroyed.
Task<void> WaitsForever(Task<void> never, int* live) {
    LiveCounter alive(*live);
    co_await never;
}

TEST_F(TasksTest, NeverCompletedTaskFrameIsDestroyedAtShutdown) {
    int live = 0;
    TaskCompletionSource<void> never;
    Task<void> task = WaitsForever(never.GetTask(), &live);
    Task<void> delayed = Delay(60000);
    Task<void> chained = WaitsForever(delayed, &live);
    EXPECT_EQ(live, 2);
    // Destroys both suspended frames, one waiting on a source and one on a delay. The task handles
    // outlive the runtime and stay not done, since their coroutines never reached the end.
    runtime.reset();
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(task.IsDone());
    // Completing it afterwards resumes nothing.
    never.SetResult();
    EXPECT_FALSE(task.IsDone());
}

TEST_F(TasksTest, NeverCompletedTaskFromAWorkerIsNotResumedAfterShutdown) {
    int live = 0;
    TaskCompletionSource<void> source;
    Task<void> task = WaitsForever(source.GetTask(), &live);
    std::thread worker([&] { source.SetResult(); });
    worker.join();
    runtime.reset();  // the continuation is still queued for the main thread
    EXPECT_EQ(live, 0);
    // A new runtime then runs a frame to show that the continuation queued under the old one does
    // not carry over; running it would resume a destroyed frame.
    runtime = std::make_unique<Runtime>();
    Step();
    EXPECT_FALSE(task.IsDone());
}

// Completes its source, if it has one, when the frame holding it is destroyed.
struct CompleteOnDestroy {
    std::optional<TaskCompletionSource<void>> source;
    ~CompleteOnDestroy() {
        // TrySetResult is used because the source may already be complete: SetResult would throw
        // then, and an exception leaving a destructor ends the program.
        if (source) source->TrySetResult();
    }
};

// One coroutine for both roles, so both frames are the same size and their order in memory
// follows the order they were made in.
Task<void> Linked(Task<void> wait, std::optional<TaskCompletionSource<void>> completes, int* live) {
    // Locals are destroyed in reverse order, so the live count drops before the guard completes
    // its source. Whatever that completion resumes runs while this frame is still being destroyed.
    CompleteOnDestroy guard{std::move(completes)};
    LiveCounter alive(*live);
    co_await wait;
}

TEST_F(TasksTest, ShutdownSurvivesAFrameWhoseDestructionResumesAnother) {
    // Destroying a holder completes a gate; its awaiter may resume and end during the shutdown
    // sweep, and must not be destroyed a second time. Pairs are made in both orders, so some
    // holder goes first.
    int live = 0;
    TaskCompletionSource<void> never;
    std::vector<Task<void>> tasks;
    for (int i = 0; i < 8; ++i) {
        TaskCompletionSource<void> gate;
        // Odd rounds make the holder first, even rounds its waiter. The gate variable ends with
        // each round, but the holder's frame keeps a copy of the source.
        if (i % 2) {
            tasks.push_back(Linked(never.GetTask(), gate, &live));
            tasks.push_back(Linked(gate.GetTask(), std::nullopt, &live));
        } else {
            tasks.push_back(Linked(gate.GetTask(), std::nullopt, &live));
            tasks.push_back(Linked(never.GetTask(), gate, &live));
        }
    }
    EXPECT_EQ(live, 16);
    runtime.reset();
    EXPECT_EQ(live, 0);
}

}  // namespace
}  // namespace engine

namespace {

TEST(TasksWhenAll, TypedFormWaitsForEveryTaskThenRethrowsTheFirstError) {
    // The runtime is declared first so that it is destroyed last, after the sources and the
    // combined task.
    engine::Runtime runtime;
    engine::TaskCompletionSource<int> failing, slow;
    auto all = engine::WhenAll(std::vector{failing.GetTask(), slow.GetTask()});
    failing.TrySetException(std::make_exception_ptr(std::runtime_error("first")));
    EXPECT_FALSE(all.IsDone());
    slow.SetResult(2);
    ASSERT_TRUE(all.IsDone());
    EXPECT_TRUE(all.IsFaulted());
    EXPECT_THROW(all.Result(), std::runtime_error);
}

}  // namespace

// A simulated plugin's own thread: jobs by due time, failures contained, a bounded idle wait.
#include "platform/java/plugin_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/runtime.h"

namespace platform::java {
namespace {

// Jobs write their results from another thread, so the list is read and written under the mutex.
// Each PluginThread is a local of its test and is gone before these members are destroyed.
class PluginThreadTest : public ::testing::Test {
protected:
    PluginThreadTest() { engine::Debug::SetEchoToStderr(false); }
    ~PluginThreadTest() override { engine::Debug::SetEchoToStderr(true); }

    std::vector<int> Ran() {
        std::lock_guard lock(mutex);
        return ran;
    }
    // Makes a job that appends its value, so the list shows which jobs ran and in what order.
    PluginThread::Job Record(int value) {
        return [this, value] {
            std::lock_guard lock(mutex);
            ran.push_back(value);
        };
    }

    std::mutex mutex;
    std::vector<int> ran;
    engine::LogCapture log;
};

TEST_F(PluginThreadTest, JobsRunOnTheirOwnThreadByDueTimeThenPostingOrder) {
    PluginThread thread("TestPlugin");
    std::atomic<bool> elsewhere{false};
    const auto caller = std::this_thread::get_id();
    // Signals that the last due job was reached. Waiting for idle would not do here, because the
    // far-off job stays queued.
    std::promise<void> reached;
    // Posted first to show that the due time comes before the posting order.
    thread.Post(3600, Record(0));  // never due within the test
    thread.Post(0, [&] { elsewhere = std::this_thread::get_id() != caller; });
    thread.Post(0, Record(1));
    // A negative delay counts as due now, not as due earlier than the jobs before it, so 2 still
    // follows 1.
    thread.Post(-1, Record(2));
    thread.Post(0, [&] { reached.set_value(); });
    // The time limit turns a stuck thread into a failed test instead of a hang.
    ASSERT_EQ(reached.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(elsewhere);
    EXPECT_EQ(Ran(), (std::vector<int>{1, 2}));
    // Idle means nothing queued: the far-off job keeps it busy until it goes.
    EXPECT_FALSE(thread.WaitUntilIdle(std::chrono::milliseconds(0)));
    // Clear answers how many jobs it dropped.
    EXPECT_EQ(thread.Clear(), 1u);
    EXPECT_TRUE(thread.WaitUntilIdle());
    EXPECT_EQ(Ran(), (std::vector<int>{1, 2}));
}

TEST_F(PluginThreadTest, UnderAFrameLoopLatencyIsCountedInItsRealTime) {
    engine::Runtime runtime;
    PluginThread thread("TestPlugin");
    thread.Post(0.5, Record(1));
    // With a runtime up, a delayed job waits for its frame and does not count as queued, so the
    // thread is idle although the job has not run.
    EXPECT_TRUE(thread.WaitUntilIdle());
    // The first step reaches 0.3 of the 0.5 seconds and the second reaches 0.6, which makes the
    // job due. The waits after the steps are needed because the job still runs on its own thread.
    runtime.Step(0.3f);
    ASSERT_TRUE(thread.WaitUntilIdle());
    EXPECT_TRUE(Ran().empty());
    runtime.Step(0.3f);
    ASSERT_TRUE(PluginThread::WaitUntilAllIdle());
    EXPECT_EQ(Ran(), std::vector<int>{1});

    // A job still waiting for its frame goes with a clear.
    thread.Post(0.5, Record(2));
    thread.Clear();
    // Steps well past the 0.5 seconds, so the job would have run had the clear missed it.
    runtime.Step(1.f);
    ASSERT_TRUE(thread.WaitUntilIdle());
    EXPECT_EQ(Ran(), std::vector<int>{1});
}

TEST_F(PluginThreadTest, AFailingJobIsLoggedAndTheNextStillRuns) {
    PluginThread thread("TestPlugin");
    // An exception that left a thread's function would end the whole process, so the job's failure
    // has to be caught and logged on the plugin thread.
    thread.Post(0, [] { throw std::runtime_error("boom"); });
    thread.Post(0, Record(1));
    ASSERT_TRUE(thread.WaitUntilIdle());
    EXPECT_EQ(Ran(), std::vector<int>{1});
    EXPECT_TRUE(log.Contains("TestPlugin: a plugin job failed: boom"));
}

TEST_F(PluginThreadTest, StopDropsWhatIsQueuedAndLaterPostsAreIgnored) {
    PluginThread thread("TestPlugin");
    thread.Post(3600, Record(1));
    thread.Stop();
    thread.Post(0, Record(2));
    // A wait of zero is enough, because Stop has already emptied the queue and the later post
    // added nothing.
    EXPECT_TRUE(thread.WaitUntilIdle(std::chrono::milliseconds(0)));
    EXPECT_TRUE(Ran().empty());
    EXPECT_EQ(thread.PendingCount(), 0u);
}

TEST_F(PluginThreadTest, AProxyCallThatTheProxyCannotTakeIsLogged) {
    PluginThread thread("TestPlugin");
    auto proxy = std::make_shared<JavaProxy>("com.example.Listener");
    std::atomic<int> calls{0};
    proxy->On("onAnswer", [&](JavaArgs& args) -> JavaValue {
        // Adds up the arguments, so a total of 3 means one call that carried its 3. The counter is
        // atomic because the plugin thread writes it.
        calls += args.at(0).AsInt();
        return {};
    });
    thread.CallProxy(0, proxy, "onAnswer", {int32_t{3}});
    // The proxy has no handler for this method. The exception is raised inside the job, so it
    // reaches the log and not the test.
    thread.CallProxy(0, proxy, "onOther", {});
    ASSERT_TRUE(thread.WaitUntilIdle());
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(log.ContainsSubstring(
        "TestPlugin: calling com.example.Listener.onOther failed: java.lang.AbstractMethodError"));
}

}  // namespace
}  // namespace platform::java

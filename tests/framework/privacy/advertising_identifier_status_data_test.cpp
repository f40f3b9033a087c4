// The advertising-identifier consent from the platform's limit-tracking flag.
#include "framework/privacy/data/android_advertising_identifier_status_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/runtime.h"
#include "engine/prefs/player_prefs.h"
#include "framework/threading/thread_utility.h"
#include "tests/framework/advertisements/scripted_advertisements_plugin.h"
#include "tests/support/temp_dir.h"

namespace Veldane::Privacy::Data {
namespace {

// Holds 1 for Granted and 2 for Denied; the key is absent until the platform has answered.
constexpr const char* kKey = "consent_status_AdvertisingIdentifier";

// Drives the status source with a scripted plugin and simulated time. Queries are numbered from 0
// in the order they were made, and a test answers them by that number, in whatever order it likes.
class AdvertisingIdentifierStatusDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetEchoToStderr(false);
        engine::PlayerPrefs::Open(dir.path());
        runtime = std::make_unique<engine::Runtime>();
        // Makes the test's own thread the main thread, so an answer given on the plugin's thread
        // has to wait for Frame.
        Utility::ThreadUtility::SetMainThreadId();
        plugin = std::make_unique<testing::ScriptedAdvertisementsPlugin>();
        source = std::make_shared<AndroidAdvertisingIdentifierStatusData>();
        changes = source->ConsentStatusChanged().Subscribe([this](ConsentStatus s) { events.push_back(s); });
    }
    // Takes things down in the reverse order of SetUp: the subscription goes before the source it
    // listens to, and the source before the plugin and the runtime. The preferences close last.
    void TearDown() override {
        changes.Reset();
        source.reset();
        plugin.reset();
        runtime.reset();
        engine::PlayerPrefs::Close();
        engine::Debug::SetEchoToStderr(true);
    }

    // Moves simulated time on by dt seconds, then runs the callbacks queued for the main thread.
    // An answer from the plugin has no visible effect until this has run.
    void Frame(float dt = 0.1f) {
        runtime->Step(dt);
        Utility::ThreadUtility::InvokeAwaitingCallbacks();
    }

    engine::testing::TempDir dir;
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<testing::ScriptedAdvertisementsPlugin> plugin;
    std::shared_ptr<AndroidAdvertisingIdentifierStatusData> source;
    engine::Subscription changes;
    std::vector<ConsentStatus> events;
    engine::LogCapture log;
};

// Two waits made before the answer share one query, and the one answer ends both.
TEST_F(AdvertisingIdentifierStatusDataTest, TheAnswerIsAppliedOnTheMainThreadAndEndsEveryWait) {
    auto first = source->WaitForInitialization();
    auto second = source->WaitForInitialization();
    EXPECT_EQ(plugin->Queries(), 1u);

    plugin->AnswerFromPluginThread(0, "id", "", true);
    // The answer has been given but its callback is still queued: nothing is stored, raised or
    // finished before the next frame.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(kKey));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(first.IsDone());

    Frame();
    EXPECT_TRUE(first.IsDone());
    EXPECT_TRUE(second.IsDone());
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kKey), 2);
    EXPECT_EQ(events, std::vector<ConsentStatus>{ConsentStatus::Denied});
    EXPECT_EQ(source->GetConsentStatus(), ConsentStatus::Denied);
}

TEST_F(AdvertisingIdentifierStatusDataTest, EveryAnswerFollowsThePlatformButOnlyAChangeIsRaised) {
    struct Step {
        bool limitTracking;
        int stored;
        size_t events;
    };
    // Each row gives the platform's flag, the number stored afterwards and the total of events so
    // far. Unknown to Granted raises the first, the repeated answer adds none, and the changes to
    // Denied and back bring the total to 3.
    const Step steps[] = {{false, 1, 1}, {false, 1, 1}, {true, 2, 2}, {false, 1, 3}};
    size_t query = 0;
    for (const Step& step : steps) {
        auto wait = source->WaitForInitialization();
        // Each wait starts after the previous one has ended, so it makes a new query; the index
        // runs from 0 to 3.
        plugin->Answer(query++, "id", "", step.limitTracking);
        Frame();
        EXPECT_TRUE(wait.IsDone());
        EXPECT_EQ(engine::PlayerPrefs::GetInt(kKey), step.stored);
        EXPECT_EQ(events.size(), step.events);
    }
    EXPECT_EQ(plugin->Queries(), 4u);
    EXPECT_EQ(plugin->Registrations(), 4);
}

TEST_F(AdvertisingIdentifierStatusDataTest,
       ASilentPluginEndsTheWaitAfterFiveSecondsAndALateAnswerStillCounts) {
    auto wait = source->WaitForInitialization();
    // 49 frames of 0.1 s make 4.9 s, just short of the 5 s limit. The 0.2 s frame after them goes
    // to 5.1 s, so rounding in the summed steps can't decide the result.
    for (int i = 0; i < 49; ++i) Frame();
    EXPECT_FALSE(wait.IsDone());
    Frame(0.2f);
    ASSERT_TRUE(wait.IsDone());
    EXPECT_FALSE(source->IsInitializing());
    EXPECT_TRUE(log.ContainsSubstring("did not answer the advertising information request within 5000 ms"));
    // Running out of time stores no status, so the key is still absent when the late answer comes.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(kKey));

    plugin->Answer(0, "id", "", false);
    Frame();
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kKey), 1);
    EXPECT_EQ(events, std::vector<ConsentStatus>{ConsentStatus::Granted});
}

TEST_F(AdvertisingIdentifierStatusDataTest, AnOlderAnswerNeverOverridesANewerOne) {
    auto wait = source->WaitForInitialization();
    // 52 frames make 5.2 s, enough to end the first wait unanswered. The next wait then makes
    // query 1 while query 0 is still open.
    for (int i = 0; i < 52; ++i) Frame();
    ASSERT_TRUE(wait.IsDone());
    auto next = source->WaitForInitialization();
    plugin->Answer(1, "id", "", true);
    Frame();
    ASSERT_TRUE(next.IsDone());
    // Query 0 is answered after query 1. Its Granted is dropped: the stored number stays 2 and no
    // second event is raised.
    plugin->Answer(0, "id", "", false);
    Frame();
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kKey), 2);
    EXPECT_EQ(events, std::vector<ConsentStatus>{ConsentStatus::Denied});
}

TEST_F(AdvertisingIdentifierStatusDataTest, ReadingWithNothingStoredAsksThePlatformAndAnswersUnknown) {
    // The read can't wait for the platform, so it returns Unknown at once and leaves the request
    // running.
    EXPECT_EQ(source->GetConsentStatus(), ConsentStatus::Unknown);
    EXPECT_EQ(plugin->Queries(), 1u);
    EXPECT_TRUE(source->IsInitializing());
    // A wait joins the request the read started.
    auto wait = source->WaitForInitialization();
    EXPECT_EQ(plugin->Queries(), 1u);
    plugin->Answer(0, "id", "", false);
    Frame();
    EXPECT_TRUE(wait.IsDone());
    EXPECT_EQ(source->GetConsentStatus(), ConsentStatus::Granted);
    // With a status stored, a read is answered from it and makes no new query.
    EXPECT_EQ(plugin->Queries(), 1u);
}

TEST_F(AdvertisingIdentifierStatusDataTest, AStoredNumberThatIsNoStatusReadsUnknown) {
    engine::PlayerPrefs::SetInt(kKey, 7);
    EXPECT_EQ(source->GetConsentStatus(), ConsentStatus::Unknown);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
}

TEST_F(AdvertisingIdentifierStatusDataTest, SettingTheStatusOnlyWarns) {
    source->SetConsentStatus(ConsentStatus::Granted);
    EXPECT_TRUE(log.Contains(
        "You can't set advertising identifier consent status on Android. This action will have no effect!"));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(kKey));
    EXPECT_EQ(plugin->Queries(), 0u);
}

TEST_F(AdvertisingIdentifierStatusDataTest, WithoutThePluginTheWaitEndsAtOnce) {
    // The plugin has to go before the wait starts, since the wait is what looks it up. No Frame is
    // needed afterwards: the failed lookup ends the wait within the call.
    plugin.reset();
    auto wait = source->WaitForInitialization();
    EXPECT_TRUE(wait.IsDone());
    EXPECT_FALSE(source->IsInitializing());
    EXPECT_TRUE(log.ContainsSubstring("java.lang.ClassNotFoundException"));
}

}  // namespace
}  // namespace Veldane::Privacy::Data

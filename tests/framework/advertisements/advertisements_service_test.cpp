// The advertising identifier from the native plugin: one request at a time, answers handed to the
// main thread, and a bounded wait.
#include "framework/advertisements/advertisements_service.h"
#include "framework/advertisements/advertisements_config_node.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/core/debug.h"
#include "engine/core/runtime.h"
#include "framework/advertisements/register_advertisements_types.h"
#include "framework/core/register_core_types.h"
#include "framework/threading/thread_utility.h"
#include "tests/framework/advertisements/scripted_advertisements_plugin.h"

namespace Veldane::Advertisements {
namespace {

using Status = std::shared_ptr<IAdvertisingIdentifierStatus>;

// Puts a scripted plugin in place of the native one and lets a test move time by hand. Frame steps
// the runtime first and then runs the queued callbacks, so the state can be checked on both sides
// of one exact frame.
class AdvertisementsServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetEchoToStderr(false);
        runtime = std::make_unique<engine::Runtime>();
        Utility::ThreadUtility::SetMainThreadId();
        RegisterCoreTypes();
        RegisterAdvertisementsTypes();
        plugin = std::make_unique<testing::ScriptedAdvertisementsPlugin>();
        service = std::make_shared<AdvertisementsService>();
    }
    void TearDown() override {
        // Released in the reverse order of SetUp: the service goes while the plugin class is still
        // registered and the runtime still exists.
        service.reset();
        plugin.reset();
        runtime.reset();
        engine::Debug::SetEchoToStderr(true);
    }

    // The frame's main-thread work: what the host object does each frame.
    void Frame(float dt = 0.1f) {
        runtime->Step(dt);
        Utility::ThreadUtility::InvokeAwaitingCallbacks();
    }

    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<testing::ScriptedAdvertisementsPlugin> plugin;
    std::shared_ptr<AdvertisementsService> service;
    engine::LogCapture log;
};

TEST_F(AdvertisementsServiceTest, CallsWhileARequestIsInFlightShareItsAnswer) {
    auto first = service->GetAdvertisingIdentifierStatusAsync();
    auto second = service->GetAdvertisingIdentifierStatusAsync();
    EXPECT_EQ(plugin->Queries(), 1u);
    EXPECT_EQ(plugin->Registrations(), 1);

    // The helper joins its thread, so the answer has been delivered when it returns. The request
    // is still open below because its completion is queued for the main thread, not because the
    // answer is still on its way.
    plugin->AnswerFromPluginThread(0, "id-1", "", true);
    // The answer waits for the main thread.
    EXPECT_FALSE(first.IsDone());
    Frame();
    ASSERT_TRUE(first.IsDone() && second.IsDone());
    Status a = first.Result(), b = second.Result();
    ASSERT_NE(a, nullptr);
    // Pointer equality: both callers get one status object, not two equal copies.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->AdvertisingIdentifier(), "id-1");
    EXPECT_TRUE(a->IsSupported());
}

TEST_F(AdvertisementsServiceTest, ACallAfterAnAnswerStartsANewRequestWithANewListener) {
    auto first = service->GetAdvertisingIdentifierStatusAsync();
    plugin->Answer(0, "id-1", "", false);
    Frame();
    ASSERT_TRUE(first.IsDone());
    auto second = service->GetAdvertisingIdentifierStatusAsync();
    // A finished answer is not kept for later calls; the plugin is asked again through a newly
    // registered listener.
    EXPECT_EQ(plugin->Queries(), 2u);
    EXPECT_EQ(plugin->Registrations(), 2);
    plugin->Answer(1, "id-2", "", false);
    Frame();
    ASSERT_TRUE(second.IsDone());
    EXPECT_EQ(second.Result()->AdvertisingIdentifier(), "id-2");
    EXPECT_NE(first.Result(), second.Result());
}

TEST_F(AdvertisementsServiceTest, AnErrorAnswerIsReturnedAsReceived) {
    auto request = service->GetAdvertisingIdentifierStatusAsync();
    plugin->Answer(0, "", "Play services unavailable", false);
    Frame();
    ASSERT_TRUE(request.IsDone());
    Status status = request.Result();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->AdvertisingIdentifier(), "");
    EXPECT_EQ(status->ErrorMessage(), "Play services unavailable");
    // An error text does not make the status null or unsupported, so a caller has to read
    // ErrorMessage to notice it.
    EXPECT_TRUE(status->IsSupported());
}

TEST_F(AdvertisementsServiceTest, AnUnansweredRequestEndsEmptyAfterFiveSecondsAndALateAnswerIsDropped) {
    auto request = service->GetAdvertisingIdentifierStatusAsync();
    // 49 frames of 0.1 s make 4.9 s, just short of the limit. The 0.2 s frame below brings the
    // total to 5.1 s, so float rounding cannot decide the outcome.
    for (int i = 0; i < 49; ++i) Frame(0.1f);
    EXPECT_FALSE(request.IsDone());
    Frame(0.2f);
    ASSERT_TRUE(request.IsDone());
    EXPECT_EQ(request.Result(), nullptr);
    EXPECT_TRUE(log.Contains("The advertising identifier request got no answer within 5000 ms."));

    // Query 0 has already timed out when its listener is answered. The frame below must leave the
    // new request open; it completes with the answer to query 1.
    plugin->Answer(0, "late", "", false);
    auto next = service->GetAdvertisingIdentifierStatusAsync();
    Frame();
    EXPECT_FALSE(next.IsDone());
    plugin->Answer(1, "fresh", "", false);
    Frame();
    ASSERT_TRUE(next.IsDone());
    EXPECT_EQ(next.Result()->AdvertisingIdentifier(), "fresh");
}

TEST_F(AdvertisementsServiceTest, AMissingPluginAnswersEmptyAtOnce) {
    // Destroying the plugin unregisters its Java class, so the request fails inside the call and
    // is done without a frame.
    plugin.reset();
    auto request = service->GetAdvertisingIdentifierStatusAsync();
    ASSERT_TRUE(request.IsDone());
    EXPECT_EQ(request.Result(), nullptr);
    EXPECT_TRUE(log.ContainsSubstring("Requesting the advertising identifier failed"));
}

TEST(AdvertisementsConfigNodeTest, TheEditorAnswerIsAFreshSupportedGuid) {
    AdvertisementsConfigNode a, b;
    const std::string& id = a.editorAdvertisementIdentifierStatus.AdvertisingIdentifier();
    // A GUID in text form has 32 hex digits and 4 hyphens, 36 characters. Index 14 comes after 8
    // digits, a hyphen, 4 digits and a hyphen: the version digit, 4 for a random GUID.
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(id, b.editorAdvertisementIdentifierStatus.AdvertisingIdentifier());
    EXPECT_TRUE(a.editorAdvertisementIdentifierStatus.IsSupported());
    EXPECT_EQ(a.editorAdvertisementIdentifierStatus.ErrorMessage(), "");
}

}  // namespace
}  // namespace Veldane::Advertisements

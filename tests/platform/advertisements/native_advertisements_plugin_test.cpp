// The simulated advertisements plugin: each query answered to its own listener, on the plugin's
// thread, as scripted.
#include "platform/advertisements/native_advertisements_plugin.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/debug.h"
#include "engine/core/runtime.h"
#include "platform/java/java_bridge.h"

namespace platform {
namespace {

// One answer as a listener got it, with the name of that listener and the thread it was called on,
// so tests can tell who was answered and from where.
struct Received {
    std::string listener, adId, error;
    bool limit;
    std::thread::id thread;
};

// Installs the plugin with a known identifier and no latency, and hands out named listeners that
// all write to one list. Answers come from the plugin's thread, so tests call WaitUntilIdle()
// before reading Answers().
class NativeAdvertisementsPluginTest : public ::testing::Test {
protected:
    engine::Runtime runtime;  // what the plugins install is the runtime's
    void SetUp() override {
        engine::Debug::SetEchoToStderr(false);
        NativeAdvertisementsSettings settings;
        settings.advertisingId = "id-1";
        settings.latencySeconds = 0;
        plugin = NativeAdvertisementsPlugin::Install(settings);
    }
    void TearDown() override {
        // Uninstalling drops answers still waiting, so none reaches a listener after `mutex` and
        // `received`, which the listeners use through `this`, are gone.
        NativeAdvertisementsPlugin::Uninstall();
        plugin.reset();
        engine::Debug::SetEchoToStderr(true);
    }

    // The name is copied into the handler, so answers to "first" and "second" can be told apart in
    // the shared list. The arguments arrive as identifier, error text and tracking limit; at()
    // throws if one is absent.
    std::shared_ptr<java::JavaProxy> Listener(const std::string& name) {
        auto proxy = std::make_shared<java::JavaProxy>(name);
        proxy->On(NativeAdvertisementsPlugin::AnswerMethod,
                  [this, name](java::JavaArgs& args) -> java::JavaValue {
                      std::lock_guard lock(mutex);
                      received.push_back({name, args.at(0).AsString(), args.at(1).AsString(),
                                          args.at(2).AsBool(), std::this_thread::get_id()});
                      return {};
                  });
        return proxy;
    }
    static java::JavaObject Singleton() {
        return java::JavaBridge::CallStatic(NativeAdvertisementsPlugin::JavaClassName, "getInstance")
            .AsObject();
    }
    // Copies under the lock, since the plugin's thread may still be adding to the list.
    std::vector<Received> Answers() {
        std::lock_guard lock(mutex);
        return received;
    }

    std::shared_ptr<NativeAdvertisementsPlugin> plugin;
    std::mutex mutex;
    std::vector<Received> received;
};

TEST_F(NativeAdvertisementsPluginTest, EachQueryIsAnsweredToTheListenerRegisteredForItOnThePluginThread) {
    java::JavaObject singleton = Singleton();
    // Repeated getInstance calls give the same Java object, which is why other tests can fetch it
    // anew for each call.
    EXPECT_EQ(Singleton(), singleton);
    singleton.Call("setOrvinProxyListener", {Listener("first")});
    singleton.Call("determineAdvertisingInfo");
    singleton.Call("setOrvinProxyListener", {Listener("second")});
    // Nothing waits for the first answer before the listener and the settings change. The first
    // answer must therefore keep those that stood when its query was made: "first" with no limit,
    // then "second" with the limit.
    auto settings = plugin->Settings();
    settings.limitAdTracking = true;
    plugin->SetSettings(settings);
    singleton.Call("determineAdvertisingInfo");
    ASSERT_TRUE(plugin->WaitUntilIdle());

    auto answers = Answers();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].listener, "first");
    EXPECT_FALSE(answers[0].limit);
    EXPECT_EQ(answers[1].listener, "second");
    EXPECT_TRUE(answers[1].limit);
    EXPECT_EQ(answers[0].adId, "id-1");
    for (const auto& answer : answers) EXPECT_NE(answer.thread, std::this_thread::get_id());
    EXPECT_EQ(plugin->Queries(), 2);
    EXPECT_EQ(plugin->ListenerRegistrations(), 2);
    EXPECT_EQ(plugin->AnswersDelivered().size(), 2u);
}

TEST_F(NativeAdvertisementsPluginTest, AFailureAnswersWithItsTextAndNoIdentifier) {
    auto settings = plugin->Settings();
    // A non-empty error text turns the answer into a failure: the listener is still called, but
    // with an empty identifier although "id-1" is set.
    settings.errorMessage = "Advertising id unavailable";
    plugin->SetSettings(settings);
    Singleton().Call("setOrvinProxyListener", {Listener("l")});
    Singleton().Call("determineAdvertisingInfo");
    ASSERT_TRUE(plugin->WaitUntilIdle());
    ASSERT_EQ(Answers().size(), 1u);
    EXPECT_EQ(Answers()[0].adId, "");
    EXPECT_EQ(Answers()[0].error, "Advertising id unavailable");
}

TEST_F(NativeAdvertisementsPluginTest, ASilentPluginAndAQueryWithoutListenerAnswerNobody) {
    engine::LogCapture log;
    Singleton().Call("determineAdvertisingInfo");
    // The complaint is logged during the call itself, so no wait is needed before looking for it.
    EXPECT_TRUE(log.ContainsSubstring("determineAdvertisingInfo without a listener"));
    auto settings = plugin->Settings();
    settings.answers = false;
    plugin->SetSettings(settings);
    Singleton().Call("setOrvinProxyListener", {Listener("l")});
    Singleton().Call("determineAdvertisingInfo");
    // A query that will never be answered must not keep the plugin busy, or this wait would fail.
    ASSERT_TRUE(plugin->WaitUntilIdle());
    EXPECT_TRUE(Answers().empty());
    // Both queries count, the one without a listener and the one left unanswered.
    EXPECT_EQ(plugin->Queries(), 2);
}

TEST_F(NativeAdvertisementsPluginTest, UninstallingDropsTheClassAndPendingAnswers) {
    auto settings = plugin->Settings();
    // An hour's latency makes sure that the answer is still pending when the plugin is
    // uninstalled.
    settings.latencySeconds = 3600;
    plugin->SetSettings(settings);
    Singleton().Call("setOrvinProxyListener", {Listener("l")});
    Singleton().Call("determineAdvertisingInfo");
    NativeAdvertisementsPlugin::Uninstall();
    // Returns true at once rather than after the hour, because the pending answer was dropped. The
    // fixture's own reference keeps the plugin usable here, and TearDown uninstalls a second time,
    // which must do no harm.
    EXPECT_TRUE(plugin->WaitUntilIdle());
    EXPECT_TRUE(Answers().empty());
    EXPECT_FALSE(java::JavaBridge::HasClass(NativeAdvertisementsPlugin::JavaClassName));
}

TEST(NativeAdvertisementsSettingsTest, SettingsAreReadDefensively) {
    engine::Debug::SetEchoToStderr(false);
    engine::LogCapture log;
    auto defaults = NativeAdvertisementsSettings::FromJson(nullptr);
    EXPECT_TRUE(defaults.answers);
    EXPECT_FALSE(defaults.advertisingId.empty());
    auto read = NativeAdvertisementsSettings::FromJson(nlohmann::json::parse(
        R"({"advertisingId": "abc", "limitAdTracking": "yes", "answers": false, "latencySeconds": -2})"));
    EXPECT_EQ(read.advertisingId, "abc");
    EXPECT_FALSE(read.limitAdTracking);
    EXPECT_FALSE(read.answers);
    // A negative latency is refused and the default stays.
    EXPECT_DOUBLE_EQ(read.latencySeconds, defaults.latencySeconds);
    // One error is for the text "yes" where a bool belongs and one for the latency of -2; the null
    // section above adds none.
    EXPECT_EQ(log.Count(engine::LogType::Error), 2);
    engine::Debug::SetEchoToStderr(true);
}

}  // namespace
}  // namespace platform

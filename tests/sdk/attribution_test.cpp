// Attribution: conversion data into user properties, the time-out, and uninstall tracking.
#include "tests/sdk/sdk_test_support.h"

#include "sdk/apps_flyer_provider.h"

namespace {

using namespace sdk_testing;
using platform::attribution::AttributionSdk;
using platform::simulation::AnswerMode;
using Quorvel::HyperCasual::AppsFlyerProvider;
using Quorvel::HyperCasual::TQSDK;

// Runs the attribution provider against a simulated attribution plugin that records its calls.
// Start brings up the framework and then the facade, returns the provider and begins counting its
// ReceivedConversionData events; Deliver plays the native side by sending an engine message to the
// provider's object. Results are read from the user properties, the stored source, the recorded
// calls and the settlement count. Plugin answers, an initial token and the instance id have to be
// set before Start, because they are picked up while the facade starts.
class AttributionTest : public SdkTest {
protected:
    // Throws instead of asserting: gtest's fatal assertions work only in functions that return
    // void, and this one returns a reference.
    AppsFlyerProvider& Start() {
        StartFrameworkGranted();
        TQSDK::StartTQSDK();
        auto* attribution = TQSDK::Instance()->AppsFlyer();
        if (!attribution) throw std::logic_error("attribution did not start");
        settled = attribution->ReceivedConversionData.Subscribe([this] { ++settlements; });
        return *attribution;
    }
    // The receiver is found by object and method name, as for a message from the native plugin.
    // Tests run a Step before they check the outcome.
    static void Deliver(const std::string& data) {
        engine::SendMessage(AppsFlyerProvider::kObjectName, "onConversionDataSuccess", data);
    }

    int settlements = 0;
    engine::Subscription settled;
};

TEST_F(AttributionTest, StartsTheServiceWithTheLocalIdsAndTheAppInstanceId) {
    Quorvel::HyperCasual::FirebaseManager::AppInstanceId = "instance-1";
    Start();
    auto calls = AttributionSdk::Calls().Calls();
    // Guards the indexing below. More calls may follow, but the first three must keep this order,
    // with the user id in place before startSDK.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0].method, "initSDK");
    EXPECT_EQ(calls[0].args[0].AsString(), "attribution-key");
    EXPECT_EQ(calls[0].args[1].AsString(), "attribution-app");
    EXPECT_EQ(calls[0].args[2].AsString(), "AppsFlyerProvider");
    EXPECT_EQ(calls[1].method, "setCustomerUserId");
    EXPECT_EQ(calls[1].args[0].AsString(), "instance-1");
    EXPECT_EQ(calls[2].method, "startSDK");
    EXPECT_TRUE(log.Contains("START APPS FLYER INITIALIZE "));
    EXPECT_TRUE(log.Contains("END APPS FLYER INITIALIZE "));
}

TEST_F(AttributionTest, NoCustomerUserIdBeforeTheAnalyticsPluginAnswered) {
    Start();
    EXPECT_EQ(AttributionSdk::Calls().Count("setCustomerUserId"), 0);
}

struct ConversionCase {
    const char* name;
    const char* data;
    std::vector<std::string> properties;
    const char* storedSource;  // empty: nothing stored
};

class ConversionData : public AttributionTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(ConversionData, SetsTheUserPropertiesAndTheStoredSource) {
    auto& attribution = Start();
    Deliver(GetParam().data);
    Step();
    EXPECT_EQ(Properties(), GetParam().properties);
    EXPECT_EQ(engine::PlayerPrefs::GetString(AppsFlyerProvider::kAdSourceKey), GetParam().storedSource);
    EXPECT_TRUE(attribution.HasConversionData());
    EXPECT_EQ(settlements, 1);
}

// An empty media_source on a non-organic install falls back to organic. Without a status the
// network and the stored source stay unset, yet the campaign is still taken: {"campaign":"c2"}
// gives campaign=c2 alone. A null status with source x sets nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionData,
    ::testing::Values(
        ConversionCase{"NonOrganicWithSourceAndCampaign",
                       R"({"af_status":"Non-organic","media_source":"network_x","campaign":"summer"})",
                       {"ad_network=network_x", "campaign=summer"},
                       "network_x"},
        ConversionCase{"Organic", R"({"af_status":"Organic"})", {"ad_network=organic"}, "organic"},
        ConversionCase{"OrganicWithCampaign",
                       R"({"af_status":"Organic","campaign":"c1"})",
                       {"ad_network=organic", "campaign=c1"},
                       "organic"},
        ConversionCase{"NonOrganicWithoutSource",
                       R"({"af_status":"Non-organic","media_source":""})",
                       {"ad_network=organic"},
                       "organic"},
        ConversionCase{"NoStatus", R"({"campaign":"c2"})", {"campaign=c2"}, ""},
        ConversionCase{"NullStatus", R"({"af_status":null,"media_source":"x"})", {}, ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(AttributionTest, MalformedDataWarnsAndStillSettles) {
    Start();
    Deliver("not json");
    Step();
    EXPECT_TRUE(log.ContainsSubstring("AppsFlyerProvider :: onConversionDataSuccess :: "));
    EXPECT_EQ(settlements, 1);
}

TEST_F(AttributionTest, ATimeOutThenDataGivesUnknownThenTheSource) {
    AttributionSdk::Configure([](auto& s) {
        s.conversion = AnswerMode::Succeed;
        s.delaySeconds = 12.0;
        s.conversionData = {{"af_status", "Non-organic"}, {"media_source", "network_y"}};
    });
    auto& attribution = Start();
    // The time-out falls between 9.5 and 10.5 seconds after the start: nothing has settled here,
    // and one more second brings ad_network=unknown. The data comes at 12.0, inside the last two
    // seconds, which end at 12.5.
    RunFor(9.5);
    EXPECT_FALSE(attribution.HasConversionData());
    RunFor(1.0);
    EXPECT_TRUE(attribution.HasConversionData());
    EXPECT_EQ(Properties(), (std::vector<std::string>{"ad_network=unknown"}));
    RunFor(2.0);
    EXPECT_EQ(Properties(), (std::vector<std::string>{"ad_network=unknown", "ad_network=network_y"}));
    // Late data is not dropped: it settles a second time and replaces unknown, so a listener has
    // to cope with two events.
    EXPECT_EQ(settlements, 2);
}

TEST_F(AttributionTest, DataBeforeTheTimeOutCancelsIt) {
    AttributionSdk::Configure([](auto& s) {
        s.conversion = AnswerMode::Succeed;
        s.delaySeconds = 1.0;
    });
    Start();
    // Runs well past the point where the time-out would fire, so a pending one would show as a
    // second settlement. The organic value comes from the plugin's default data, as none is set
    // here.
    RunFor(15.0);
    EXPECT_EQ(Properties(), (std::vector<std::string>{"ad_network=organic"}));
    EXPECT_EQ(settlements, 1);
}

TEST_F(AttributionTest, AFailureSetsUnknown) {
    AttributionSdk::Configure([](auto& s) {
        s.conversion = AnswerMode::Fail;
        s.delaySeconds = 0.5;
    });
    Start();
    // One second is far short of the time-out, so unknown can come only from the failure reported
    // at 0.5.
    RunFor(1.0);
    EXPECT_EQ(Properties(), (std::vector<std::string>{"ad_network=unknown"}));
    EXPECT_EQ(settlements, 1);
}

TEST_F(AttributionTest, ThePushTokenIsRegisteredNowOrWhenItArrives) {
    FakeMessagingService::InitialToken() = "token-now";
    Start();
    auto now = AttributionSdk::Calls().CallsTo("updateServerUninstallToken");
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].args[0].AsString(), "token-now");
}

TEST_F(AttributionTest, AMissingPushTokenIsRegisteredWhenTheServiceReceivesOne) {
    Start();
    EXPECT_EQ(AttributionSdk::Calls().Count("updateServerUninstallToken"), 0);
    auto messaging = std::dynamic_pointer_cast<FakeMessagingService>(TQSDK::FirebaseMessaging());
    ASSERT_NE(messaging, nullptr);
    // Plays the arrival of a token. The provider must have subscribed to this event during the
    // start, since it had nothing to register then.
    messaging->token.Invoke("token-later");
    auto later = AttributionSdk::Calls().CallsTo("updateServerUninstallToken");
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].args[0].AsString(), "token-later");
}

TEST_F(AttributionTest, TheOtherCallbacksOnlyLog) {
    Start();
    engine::SendMessage(AppsFlyerProvider::kObjectName, "onAppOpenAttribution", R"({"link":"x"})");
    engine::SendMessage(AppsFlyerProvider::kObjectName, "onAppOpenAttributionFailure", "e1");
    engine::SendMessage(AppsFlyerProvider::kObjectName, "onInviteLinkGenerated", "l");
    engine::SendMessage(AppsFlyerProvider::kObjectName, "onInviteLinkGeneratedFailure", "e2");
    engine::SendMessage(AppsFlyerProvider::kObjectName, "onOpenStoreLinkGenerated", "s");
    Step();
    for (const char* line :
         {"onAppOpenAttribution: {\"link\":\"x\"}", "onAppOpenAttributionFailure: e1",
          "onInviteLinkGenerated: l", "onInviteLinkGeneratedFailure: e2", "onOpenStoreLinkGenerated: s"})
        EXPECT_TRUE(log.Contains(line)) << line;
    // None of these five may count as conversion data; the single Step is too short for the
    // time-out to add a settlement.
    EXPECT_EQ(settlements, 0);
}

}  // namespace

/*
 * Runs the simulated attribution SDK through its start and checks what it sends back. The SDK is
 * told the name of a receiver object when it is initialised, and after its delay it sends that
 * object either the conversion data as JSON text or a failure text, or nothing, as the settings
 * say. Further tests cover the record of calls made, the parsing of callback text and the reading
 * of settings. Install, InitSDK and StartSDK run in that order, and answers come as RunFor() moves
 * time on.
 */
#include "platform/attribution/attribution_sdk.h"
#include "tests/platform/simulation/plugin_test_support.h"

namespace {

using platform::attribution::AttributionSdk;
using platform::attribution::AttributionSettings;
using platform::simulation::AnswerMode;

// The receiver's name must match the one that Start() gives to InitSDK, or no answer would be
// recorded.
class AttributionSdkTest : public platform::testing::PluginTest {
protected:
    AttributionSdkTest()
        : receiver(Receiver("Attribution", {"onConversionDataSuccess", "onConversionDataFail"})) {}
    // Applies the change to fresh defaults before installing, so nothing carries over from an
    // earlier Start() in the same test.
    void Start(std::function<void(AttributionSettings&)> change) {
        AttributionSettings settings;
        change(settings);
        AttributionSdk::Install(settings);
        AttributionSdk::InitSDK("key", "app", "Attribution");
        AttributionSdk::StartSDK();
    }
    platform::testing::MessageRecorder& receiver;
};

TEST_F(AttributionSdkTest, DeliversConversionDataOnceAfterTheDelay) {
    Start([](auto& s) {
        s.delaySeconds = 1.0;
        s.conversionData = {{"af_status", "Organic"}};
    });
    // A second start, made while the first answer is still pending, must not bring a second
    // answer.
    AttributionSdk::StartSDK();
    // 0.75 s is short of the 1 s delay; the next run brings the total to 1.75 s, past it.
    RunFor(0.75);
    EXPECT_TRUE(receiver.received.empty());
    RunFor(1.0);
    EXPECT_EQ(receiver.received,
              (std::vector<std::string>{R"(onConversionDataSuccess({"af_status":"Organic"}))"}));
    // Leaves time for a repeated delivery, which would make the count 2.
    RunFor(2.0);
    EXPECT_EQ(receiver.received.size(), 1u);
}

TEST_F(AttributionSdkTest, FailsOrStaysSilentAsScripted) {
    Start([](auto& s) {
        s.conversion = AnswerMode::Fail;
        s.delaySeconds = 0;
        s.failureText = "offline";
    });
    RunFor(0.5);
    EXPECT_EQ(receiver.received, (std::vector<std::string>{"onConversionDataFail(offline)"}));
    // Installs again over the first run. The count stays at 1, the earlier failure, even after 30
    // s.
    Start([](auto& s) { s.conversion = AnswerMode::Silent; });
    RunFor(30.0);
    EXPECT_EQ(receiver.received.size(), 1u);
}

TEST_F(AttributionSdkTest, RecordsTheCallsItIsMade) {
    Start([](auto& s) { s.attributionId = "af-1"; });
    AttributionSdk::SetCustomerUserId("user");
    AttributionSdk::SetAdditionalData({{"mediation", "AL"}});
    AttributionSdk::UpdateServerUninstallToken("tok");
    EXPECT_EQ(AttributionSdk::GetAttributionId(), "af-1");
    // Taken after GetAttributionId, so that call is listed as well; the first two entries come
    // from Start().
    auto calls = AttributionSdk::Calls().Calls();
    std::vector<std::string> methods;
    for (auto& c : calls) methods.push_back(c.method);
    EXPECT_EQ(methods,
              (std::vector<std::string>{"initSDK", "startSDK", "setCustomerUserId", "setAdditionalData",
                                        "updateServerUninstallToken", "getAttributionId"}));
    // Index 3 is setAdditionalData, whose map is recorded as one JSON text.
    EXPECT_EQ(calls[3].args[0].AsString(), R"({"mediation":"AL"})");
}

TEST(CallbackStringToDictionary, TurnsTheCallbackTextIntoTexts) {
    // Texts stay as they are, true becomes "True", 1.5 becomes "1.5", a null entry is left out and
    // a nested object stays JSON text, so five entries give four.
    auto map = AttributionSdk::CallbackStringToDictionary(
        R"({"af_status":"Non-organic","is_first_launch":true,"cost":1.5,"skip":null,"nested":{"a":1}})");
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(*map, (std::map<std::string, std::string>{{"af_status", "Non-organic"},
                                                        {"is_first_launch", "True"},
                                                        {"cost", "1.5"},
                                                        {"nested", R"({"a":1})"}}));
    // A JSON null is a valid answer without a map, whereas broken JSON and a list, which is valid
    // JSON but no object, both throw.
    EXPECT_FALSE(AttributionSdk::CallbackStringToDictionary("null").has_value());
    EXPECT_THROW(AttributionSdk::CallbackStringToDictionary("{"), std::invalid_argument);
    EXPECT_THROW(AttributionSdk::CallbackStringToDictionary("[1]"), std::invalid_argument);
}

TEST(AttributionSettings, AreReadDefensively) {
    engine::Debug::SetEchoToStderr(false);
    engine::LogCapture log;
    auto s = AttributionSettings::FromJson(nlohmann::json::parse(
        R"({"conversion":"fail","delaySeconds":3,"conversionData":"x","failureText":"f"})"));
    EXPECT_EQ(s.conversion, AnswerMode::Fail);
    EXPECT_EQ(s.delaySeconds, 3.0);
    // A text where an object belongs leaves the default data in place and logs the single error.
    EXPECT_EQ(s.conversionData, AttributionSettings{}.conversionData);
    EXPECT_EQ(s.failureText, "f");
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
    engine::Debug::SetEchoToStderr(true);
}

}  // namespace

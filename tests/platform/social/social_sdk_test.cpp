/*
 * Checks the simulated social SDK's start-up: when it answers, whether it counts as started, and
 * that extra starts are harmless. Each start test installs a scripted answer with a latency of
 * half a second, calls Init and steps frames, then looks at the completion count and the started
 * state. The remaining tests cover the stored options and the reading of settings.
 */
#include "platform/social/social_sdk.h"
#include "tests/platform/simulation/plugin_test_support.h"

namespace {

using platform::simulation::AnswerMode;
using platform::social::InitOptions;
using platform::social::SocialSdk;
using platform::social::SocialSettings;

class SocialSdkTest : public platform::testing::PluginTest {
protected:
    void Install(AnswerMode mode) {
        SocialSettings settings;
        settings.initialize = mode;
        settings.latencySeconds = 0.5;
        SocialSdk::Install(settings);
    }
    // Raised by the callback given to each Init, so it shows how many of the starts were answered.
    int completions = 0;
    void Init() {
        InitOptions options;
        options.appId = "app";
        SocialSdk::Init(options, [this] { ++completions; });
    }
};

TEST_F(SocialSdkTest, StartsAfterTheLatencyAndIgnoresASecondStart) {
    Install(AnswerMode::Succeed);
    Init();
    // The second call comes while the first is still waiting, the third further down after the
    // start is complete. Neither calls back, yet the call log counts all 3.
    Init();
    EXPECT_FALSE(SocialSdk::IsInitialized());
    RunFor(1.0);
    EXPECT_TRUE(SocialSdk::IsInitialized());
    EXPECT_EQ(completions, 1);
    Init();
    RunFor(1.0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(SocialSdk::Calls().Count("init"), 3);
}

TEST_F(SocialSdkTest, AFailedStartCallsBackStillNotStarted) {
    Install(AnswerMode::Fail);
    Init();
    RunFor(1.0);
    // A failure also runs the callback, so a caller has to ask IsInitialized to learn the outcome.
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(SocialSdk::IsInitialized());
}

TEST_F(SocialSdkTest, ASilentStartNeverCallsBack) {
    Install(AnswerMode::Silent);
    Init();
    // Sixty times the latency, enough to rule out a late answer.
    RunFor(30.0);
    EXPECT_EQ(completions, 0);
}

TEST_F(SocialSdkTest, KeepsTheLastOptionsAndTrackingSwitch) {
    EXPECT_FALSE(SocialSdk::AdvertiserTrackingEnabled().has_value());
    SocialSdk::SetDataProcessingOptions({});
    SocialSdk::SetAdvertiserTrackingEnabled(true);
    SocialSdk::SetAdvertiserTrackingEnabled(false);
    EXPECT_EQ(SocialSdk::DataProcessingOptions(), std::vector<std::string>{});
    // An optional holding false, which differs from the empty one at the start: switched off is
    // not the same as never set.
    EXPECT_EQ(SocialSdk::AdvertiserTrackingEnabled(), false);
}

TEST(SocialSettings, AreReadDefensively) {
    engine::Debug::SetEchoToStderr(false);
    engine::LogCapture log;
    auto s =
        SocialSettings::FromJson(nlohmann::json::parse(R"({"initialize":"fail","latencySeconds":"soon"})"));
    EXPECT_EQ(s.initialize, AnswerMode::Fail);
    EXPECT_EQ(s.latencySeconds, SocialSettings{}.latencySeconds);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
    engine::Debug::SetEchoToStderr(true);
}

}  // namespace

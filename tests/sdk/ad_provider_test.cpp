// The ad-network provider over the simulated mediation service, and the impression revenue it
// hands to ad analytics.
#include <cmath>
#include <limits>

#include "sdk_test_support.h"

namespace {

using namespace sdk_testing;
using platform::admediation::MediationSdk;
using platform::admediation::MediationSettings;
using platform::simulation::AnswerMode;
using Quorvel::HyperCasual::AdImpressionTracker;
using Quorvel::HyperCasual::AppLovinProvider;
using Quorvel::HyperCasual::Placement;
using Quorvel::HyperCasual::TQSDK;

// Runs the real provider against the simulated service. A test adjusts the service's settings
// first, then StartAds brings up the facade and returns the provider, and what happened is read
// from the recorded calls.
class AdProviderTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        // Without latency a load answers in the next frame, which the timing checks depend on,
        // while an ad stays up for one second. Tests later change single fields on top of these
        // settings.
        MediationSdk::Configure([](MediationSettings& s) {
            s.latencySeconds = 0;
            for (auto* kind : {&s.interstitial, &s.rewarded, &s.banner}) {
                kind->latencySeconds = 0;
                kind->showSeconds = 1;
            }
        });
    }

    // Starts the facade with the service's ids and `entries`, and waits for the provider.
    AppLovinProvider& StartAds(const std::string& entries = "", bool waitForInit = true) {
        // Written before the framework starts, so the ids are in place when the provider is
        // created. The extra entries are joined to the same list.
        WritePropertyList(Entry("AppLovin_id", "sdk-key") + Entry("applovin_video_id", "video-unit") +
                          Entry("applovin_interstitial_id", "interstitial-unit") +
                          Entry("applovin_banner_id", "banner-unit") + entries);
        StartFrameworkGranted();
        // A start time left from before would satisfy the wait below at once.
        adStartAt.reset();
        WatchAdStart();
        TQSDK::StartTQSDK();
        if (!RunUntil([&] { return adStartAt.has_value(); }, 2.0)) throw std::logic_error("no ad start");
        // The pointer form of the cast yields null for another kind of provider, which is reported
        // as an error. The returned reference belongs to the facade and must not be used after
        // TearDown.
        auto* p = dynamic_cast<AppLovinProvider*>(TQSDK::Instance()->AdsProvider());
        if (!p) throw std::logic_error("the mediation provider was not created");
        // A test that keeps the service from starting passes false, as this wait would otherwise
        // throw after two seconds.
        if (waitForInit && !RunUntil([] { return MediationSdk::IsInitialized(); }, 2.0))
            throw std::logic_error("the service did not start");
        return *p;
    }

    // Reads the first logged call of the event that has a parameter bundle; later calls of the
    // same event are not looked at.
    static std::optional<double> DoubleParameter(const std::string& event, const std::string& key) {
        for (const auto& call : platform::analytics::AnalyticsPlugin::Calls().CallsTo("logEvent")) {
            if (call.args[0].AsString() != event || call.args.size() < 2) continue;
            const auto& bundle = call.args[1].AsObject();
            // Asked first so that a missing key comes back as nullopt and cannot be mistaken for a
            // value of zero.
            if (!bundle.Call("containsKey", {key}).AsBool()) return std::nullopt;
            return bundle.Call("getDouble", {key}).AsDouble();
        }
        return std::nullopt;
    }
};

// The delay is 2 to the power of attempt / 2: attempt 1 gives 1.4142 and attempt 3 gives 2.8284.
// Attempt 12 reaches 64, and 13, which would be about 90.5, stays there.
TEST_F(AdProviderTest, RetryDelayGrowsByHalfPowersOfTwoAndIsCapped) {
    const std::vector<std::pair<float, float>> cases = {{1, 1.4142f}, {2, 2.f},   {3, 2.8284f}, {4, 4.f},
                                                        {12, 64.f},   {13, 64.f}, {200, 64.f}};
    for (auto [attempt, seconds] : cases)
        EXPECT_NEAR(AppLovinProvider::RetryDelaySeconds(attempt), seconds, 1e-3) << attempt;
}

TEST_F(AdProviderTest, InitialisesTheServiceInOrderWithTheConfiguredIdsAndConsent) {
    StartAds();
    std::vector<std::string> methods;
    for (const auto& call : MediationSdk::Calls().Calls()) methods.push_back(call.method);
    // Taking five entries relies on StartAds having waited for the service to initialise; with
    // fewer recorded calls the range would run past the end. Only the order of these first calls
    // is fixed here.
    const std::vector<std::string> start(methods.begin(), methods.begin() + 5);
    EXPECT_EQ(start, (std::vector<std::string>{"setHasUserConsent", "setDoNotSell", "setUserId", "setSdkKey",
                                               "initializeSdk"}));
    EXPECT_TRUE(MediationSdk::Calls().CallsTo("setHasUserConsent")[0].args[0].AsBool());
    EXPECT_FALSE(MediationSdk::Calls().CallsTo("setDoNotSell")[0].args[0].AsBool());
    EXPECT_EQ(MediationSdk::Calls().CallsTo("setSdkKey")[0].args[0].AsString(), "sdk-key");
    EXPECT_TRUE(log.Contains("START Init AppLovin"));
    EXPECT_TRUE(log.Contains("END Init AppLivin"));
    // The loads and the banner are looked for one frame after initialisation.
    Step();
    EXPECT_EQ(MediationSdk::Calls().CallsTo("loadRewardedAd")[0].args[0].AsString(), "video-unit");
    EXPECT_EQ(MediationSdk::Calls().CallsTo("loadInterstitial")[0].args[0].AsString(), "interstitial-unit");
    const auto banner = MediationSdk::Calls().CallsTo("createBanner");
    // Stops the test before banner[0] is read if there is no banner, and also catches a second
    // one.
    ASSERT_EQ(banner.size(), 1u);
    EXPECT_EQ(banner[0].args[1].AsString(), "bottom_center");
    // The banner is created ahead of time but stays hidden until it is asked for.
    EXPECT_EQ(MediationSdk::Calls().Count("showBanner"), 0);
}

TEST_F(AdProviderTest, FailedInterstitialLoadsReloadAfterGrowingDelaysAndASuccessResetsThem) {
    // Set before the start, since the first load goes out as soon as the service is up.
    MediationSdk::Configure([](MediationSettings& s) { s.interstitial.load = AnswerMode::Fail; });
    auto& provider = StartAds();
    std::vector<double> failures;
    auto watch = provider.InterstitialCachedFailEvent().Subscribe([&] { failures.push_back(Now()); });
    // Four failures give three gaps to compare. Their sum is about 6.2 seconds, well within the
    // limit.
    ASSERT_TRUE(RunUntil([&] { return failures.size() == 4; }, 20.0));
    const std::vector<double> expected = {1.4142, 2.0, 2.8284};
    for (size_t i = 0; i < expected.size(); ++i) {
        // Loads answer in the frame after the request; the wait is checked once per frame.
        const double gap = failures[i + 1] - failures[i];
        // The lower bound shows that a reload does not come early; the upper one allows two frames
        // of lateness.
        EXPECT_GE(gap, expected[i]) << i;
        EXPECT_LE(gap, expected[i] + 2 * kFrame) << i;
    }
    MediationSdk::Configure([](MediationSettings& s) { s.interstitial.load = AnswerMode::Succeed; });
    // The fourth failure is followed by a delay of 4 seconds before the load that succeeds, hence
    // the longer limit.
    ASSERT_TRUE(RunUntil([&] { return provider.IsInterstitialReady("default"); }, 10.0));
    EXPECT_EQ(provider.RetryInterstitialAttempt(), 0.f);
    // Set before the show, so the load that follows the ad's close fails and starts a new series
    // of retries.
    MediationSdk::Configure([](MediationSettings& s) { s.interstitial.load = AnswerMode::Fail; });
    provider.ShowAdWithLocation("default");
    failures.clear();
    ASSERT_TRUE(RunUntil([&] { return failures.size() == 2; }, 10.0));
    // Had the counter gone on from before the success, the gap would be at least 4 seconds; about
    // 1.41 proves that it began again at attempt 1.
    EXPECT_LE(failures[1] - failures[0], 1.4142 + 2 * kFrame);
}

// The provider cannot settle the result at the close itself, because the reward may come later. A
// reward 0.25 seconds after the close is a success; one after a full second is too late and the
// video counts as cancelled, as does one not watched to the end.
TEST_F(AdProviderTest, ARewardJustAfterTheCloseStillCountsWithinHalfASecond) {
    struct Case {
        bool watched;
        double rewardDelay;
        bool success;
    };
    for (const Case c :
         {Case{true, 0.25, true}, Case{true, 0.0, true}, Case{true, 1.0, false}, Case{false, 0.0, false}}) {
        SCOPED_TRACE(c.rewardDelay);
        // Each case starts a new provider, so the load count at the end covers one video only.
        TearDown();
        SetUp();
        MediationSdk::Configure([&](MediationSettings& s) {
            s.rewarded.watchToEnd = c.watched;
            s.rewarded.rewardDelaySeconds = c.rewardDelay;
        });
        auto& provider = StartAds();
        int success = 0, cancel = 0;
        std::vector<Placement> displayed;
        auto a = provider.VideoSuccessEvent().Subscribe([&] { ++success; });
        auto b = provider.VideoCaneceledEvent().Subscribe([&] { ++cancel; });
        auto d = provider.VideoDisplayEvent().Subscribe([&](const Placement& p) { displayed.push_back(p); });
        ASSERT_TRUE(RunUntil([&] { return provider.IsVideoAvailable("General"); }, 2.0));
        provider.ShowVideo("General");
        EXPECT_TRUE(provider.IsVideoShowed());
        // Waits for either outcome, so a wrong one is reported by the comparisons below and not as
        // a timeout.
        ASSERT_TRUE(RunUntil([&] { return success + cancel > 0; }, 5.0));
        EXPECT_FALSE(provider.IsVideoShowed());
        EXPECT_EQ(success, c.success ? 1 : 0);
        // Checked together with success so that one video gives exactly one of the two outcomes.
        EXPECT_EQ(cancel, c.success ? 0 : 1);
        EXPECT_EQ(displayed, (std::vector<Placement>{std::string("General")}));
        // The next video was asked for at the close.
        EXPECT_EQ(MediationSdk::Calls().Count("loadRewardedAd"), 2);
    }
}

TEST_F(AdProviderTest, ManualCachingLoadsNoInterstitialUntilAskedThenReloadsAfterAClose) {
    auto& provider = StartAds(Entry("manual_interstitial_caching", "TRUE"));
    // Loads need no more than a frame here, so a full second without one shows that nothing is
    // loaded automatically.
    RunFor(1.0);
    EXPECT_EQ(MediationSdk::Calls().Count("loadInterstitial"), 0);
    TQSDK::StartCachingInterstitial();
    ASSERT_TRUE(RunUntil([&] { return provider.IsInterstitialReady("x"); }, 2.0));
    int closes = 0;
    std::vector<Placement> displayed;
    auto a = provider.EndOfAdEvent().Subscribe([&] { ++closes; });
    auto d =
        provider.InterstitialDisplayEvent().Subscribe([&](const Placement& p) { displayed.push_back(p); });
    provider.ShowAdWithLocation("default");
    EXPECT_TRUE(provider.IsAdShow());
    ASSERT_TRUE(RunUntil([&] { return closes == 1; }, 5.0));
    EXPECT_FALSE(provider.IsAdShow());
    EXPECT_EQ(displayed, (std::vector<Placement>{std::string("default")}));
    // One load from StartCachingInterstitial and one after the close: manual caching holds back
    // only the first load.
    EXPECT_EQ(MediationSdk::Calls().Count("loadInterstitial"), 2);
    EXPECT_TRUE(RunUntil([&] { return provider.IsInterstitialReady("x"); }, 2.0));
}

TEST_F(AdProviderTest, BannerBeforeTheServiceStartsShowsNothing) {
    // A silent service never answers the initialisation, so StartAds is told not to wait for it.
    MediationSdk::Configure([](MediationSettings& s) { s.initialization = AnswerMode::Silent; });
    auto& provider = StartAds("", false);
    int shown = 0;
    auto watch = provider.BannerShowEvent().Subscribe([&] { ++shown; });
    provider.ShowBanner();
    RunFor(1.0);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(MediationSdk::Calls().Count("showBanner"), 0);
    // No video is requested either, as loading begins only once the service has started.
    EXPECT_EQ(MediationSdk::Calls().Count("loadRewardedAd"), 0);
}

TEST_F(AdProviderTest, AVideoAskedForWithNothingReadyFailsAtTheEndOfTheFrameWithAnAbsentPlacement) {
    MediationSdk::Configure([](MediationSettings& s) { s.rewarded.load = AnswerMode::Silent; });
    auto& provider = StartAds();
    std::vector<Placement> fails;
    auto watch = provider.VideoFailEvent().Subscribe([&](const Placement& p) { fails.push_back(p); });
    // The request is made from inside a frame update, so the test can tell a failure raised during
    // the call from one raised at the end of that same frame.
    auto* hook = engine::GameObject::Create("hook")->AddComponent<FrameHook>();
    hook->onUpdate = [&] {
        provider.ShowVideo("General");
        EXPECT_TRUE(fails.empty());
    };
    // Exactly one step, because the hook asks for a video whenever it runs and a second frame
    // could add another failure.
    Step();
    // The provider reports no placement although "General" was requested. The rewarded mechanism,
    // by contrast, reports the placement of the request.
    EXPECT_EQ(fails, (std::vector<Placement>{std::nullopt}));
    EXPECT_FALSE(provider.IsVideoShowed());
}

TEST_F(AdProviderTest, EveryPaidImpressionSendsBothImpressionEventsWithItsRevenue) {
    // Set before the start, so the interstitial loaded there already carries this revenue and
    // network name.
    MediationSdk::Configure([](MediationSettings& s) {
        s.interstitial.revenue = 0.02;
        s.interstitial.networkName = "NetworkA";
    });
    auto& provider = StartAds();
    ASSERT_TRUE(RunUntil([&] { return provider.IsInterstitialReady("x"); }, 2.0));
    provider.ShowAdWithLocation("default");
    // The wait ends on the custom event; the plain one must have been sent by then too, once.
    ASSERT_TRUE(RunUntil([] { return EventCount("custom_ad_impression") == 1; }, 2.0));
    EXPECT_EQ(EventCount("ad_impression"), 1);
    for (const char* event : {"ad_impression", "custom_ad_impression"}) {
        EXPECT_EQ(EventParameter(event, "ad_platform"), "appLovinMAX");
        EXPECT_EQ(EventParameter(event, "ad_source"), "NetworkA");
        EXPECT_EQ(EventParameter(event, "ad_format"), "default");
        EXPECT_EQ(EventParameter(event, "ad_unit_name"), "interstitial-unit");
        EXPECT_EQ(EventParameter(event, "currency"), "USD");
        // Compared exactly: the revenue must reach the event as a double without rounding. A
        // missing parameter would be nullopt and fail as well.
        EXPECT_EQ(DoubleParameter(event, "value"), 0.02);
    }
    EXPECT_DOUBLE_EQ(provider.ImpressionTracker()->LifetimeRevenue(), 0.02);
    // The total is stored as text, which is why the next test can also start from text that is not
    // a number.
    EXPECT_EQ(engine::PlayerPrefs::GetString(AdImpressionTracker::kLifetimeRevenueKey), "0.02");
}

TEST_F(AdProviderTest, LifetimeRevenueFloorsAreSentInOrderOnlyWhenPassed) {
    struct Case {
        const char* stored;
        double revenue;
        const char* disable;
        std::vector<std::string> floors;
        double lifetime;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 0.05 + 0.30 = 0.35 passes 0.1, 0.2 and 0.3 but not 0.4. 0.05 + 0.05 only reaches 0.1, which
    // does not count as passing it. With the setting at "TRUE", or a revenue that is not a number,
    // the total stays at 0.05. Unreadable stored text counts as zero, so 2.5 passes seven floors
    // at once.
    const std::vector<Case> cases = {
        {"0.05", 0.30, "", {"ad_revenue_over_0_1", "ad_revenue_over_0_2", "ad_revenue_over_0_3"}, 0.35},
        {"0.05", 0.05, "", {}, 0.1},
        {"0.05", 0.30, "TRUE", {}, 0.05},
        {"0.05", nan, "", {}, 0.05},
        {"garbage",
         2.5,
         "",
         {"ad_revenue_over_0_1", "ad_revenue_over_0_2", "ad_revenue_over_0_3", "ad_revenue_over_0_4",
          "ad_revenue_over_0_5", "ad_revenue_over_1", "ad_revenue_over_2"},
         2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " + " + std::to_string(c.revenue) + " " + c.disable);
        TearDown();
        SetUp();
        // The earlier case's total is wiped and the new starting total stored before the provider
        // starts and an impression can add to it.
        engine::PlayerPrefs::DeleteAll();
        engine::PlayerPrefs::SetString(AdImpressionTracker::kLifetimeRevenueKey, c.stored);
        MediationSdk::Configure([&](MediationSettings& s) { s.interstitial.revenue = c.revenue; });
        // An empty string leaves the key out of the property list altogether.
        auto& provider = StartAds(*c.disable ? Entry(AppLovinProvider::kDisableImpressionDataKey, c.disable)
                                             : std::string());
        ASSERT_TRUE(RunUntil([&] { return provider.IsInterstitialReady("x"); }, 2.0));
        provider.ShowAdWithLocation("default");
        // Waited for in all cases, including the disabled one: the setting stops the lifetime
        // total and its floors, not the impression events.
        ASSERT_TRUE(RunUntil([] { return EventCount("custom_ad_impression") == 1; }, 2.0));
        std::vector<std::string> floors;
        // Events keep the order in which they were sent, so comparing the filtered list checks
        // both which floors were passed and their order.
        for (const auto& e : Events())
            if (e.rfind("ad_revenue_over_", 0) == 0) floors.push_back(e);
        EXPECT_EQ(floors, c.floors);
        // Sums such as 0.05 + 0.30 are not exact in binary, hence the small tolerance.
        EXPECT_NEAR(provider.ImpressionTracker()->LifetimeRevenue(), c.lifetime, 1e-12);
        EXPECT_EQ(EventCount("ad_impression"), 1);
    }
}

}  // namespace

// The interstitial and rewarded mechanisms' choice between the network and cross-promotion, with
// a cross-promotion service that hands out scripted ads.
#include <deque>

#include "crosspromo/service/cross_promo_service.h"
#include "sdk/interstitial_mechanism.h"
#include "sdk/rewarded_mechanism.h"
#include "sdk_test_support.h"

namespace {

using namespace sdk_testing;
using Quorvel::HyperCasual::InterstitialMechanism;
using Quorvel::HyperCasual::Placement;
using Quorvel::HyperCasual::RewardedMechanism;
using Quorvel::HyperCasual::TQSDK;
using Veldane::CrossPromo::AdUnit;
using Veldane::CrossPromo::ICrossPromoService;

// Records what the mechanism does with it; the test raises its events.
class ScriptedAd : public Veldane::CrossPromo::IAd {
public:
    // Each accessor returns the member itself by reference, so whatever the mechanism subscribes
    // to is the same event that a test later raises with, say, ad->shown.Invoke().
    engine::Event<>& Shown() override { return shown; }
    engine::Event<>& Hidden() override { return hidden; }
    engine::Event<>& ShowFailed() override { return showFailed; }
    engine::Event<>& Clicked() override { return clicked; }
    // Show only counts. It raises no event, so a test decides when, and whether, the ad reports
    // that it was shown, hidden or failed.
    void Show() override { ++shows; }
    void Click() override {}
    void Hide() override { ++hides; }
    void Destroy() override { ++destroys; }
    void Impress() override {}
    // A nonzero shows with destroys still at zero marks an ad that is on screen; the interval test
    // relies on this to find the one to close.
    int shows = 0, hides = 0, destroys = 0;
    engine::Event<> shown, hidden, showFailed, clicked;
};

// Derives from the real Rewarded instead of the bare interface, so Shown and HideWithResult are
// the base's own and the reward result travels the real path.
class ScriptedRewarded : public Veldane::CrossPromo::Rewarded {
public:
    ScriptedRewarded() : Rewarded({}, nullptr, "rewarded-id") {}
    void Show() override { ++shows; }
    void Destroy() override {
        ++destroys;
        // The base teardown still runs after the count, so releasing this ad does what releasing a
        // Rewarded does.
        Rewarded::Destroy();
    }
    int shows = 0, destroys = 0;
};

// The tests never construct this service: it is registered as a type and comes up with the
// framework. Tests then reach it through Current, fill its queues with Give and read asks to see
// what was requested.
class ScriptedCrossPromoService : public Veldane::CoreService, public virtual ICrossPromoService {
public:
    // Returns a reference to the static pointer, so the constructor and the destructor can assign
    // it through the call.
    static ScriptedCrossPromoService*& Current() {
        static ScriptedCrossPromoService* current = nullptr;
        return current;
    }
    ScriptedCrossPromoService() { Current() = this; }
    ~ScriptedCrossPromoService() override {
        // Clears the pointer only if it still names this instance. If a newer service was built
        // before this one is destroyed, the newer one stays current.
        if (Current() == this) Current() = nullptr;
    }

    // Forwards to the two-argument form, so a request counts once in asks whichever overload is
    // used. The location is ignored.
    std::shared_ptr<Veldane::CrossPromo::IAd> GetAd(AdUnit unit) override { return GetAd(unit, "default"); }
    std::shared_ptr<Veldane::CrossPromo::IAd> GetAd(AdUnit unit, const std::string&) override {
        // Counted before the queue is looked at, so a request that comes away empty is counted
        // too. A unit not asked for before starts from zero.
        ++asks[unit];
        auto& queue = ads[unit];
        // An empty queue answers with null, which is how the tests play a service that has no ad.
        if (queue.empty()) return nullptr;
        // Ads leave in the order they were given, and each is handed out once. The test's own
        // shared_ptr from Give keeps the counters readable after the mechanism lets go.
        auto ad = queue.front();
        queue.pop_front();
        return ad;
    }
    // Neither takes an ad nor counts as a request, so asks measures calls to GetAd alone.
    bool IsAdAvailable(AdUnit unit) override { return !ads[unit].empty(); }
    bool IsAdAvailable(AdUnit unit, const std::string&) override { return IsAdAvailable(unit); }
    void ExecuteImpression(AdUnit, Veldane::CrossPromo::DisplayedAdInfo) override {}
    engine::Task<void> ExecuteClickAsync(AdUnit, Veldane::CrossPromo::DisplayedAdInfo) override { co_return; }
    bool CanShowAd(const Veldane::CrossPromo::AdFilterArgs&) override { return true; }
    Veldane::CrossPromo::IAdUnitController& GetAdUnitController(AdUnit) override {
        // Throws so that a test which strays onto this path stops there instead of going on with a
        // made-up controller.
        throw std::logic_error("not scripted");
    }
    const Veldane::CrossPromo::AdUnitConfiguration& GetAdUnitConfiguration(AdUnit) override {
        throw std::logic_error("not scripted");
    }

    // Queues an ad and returns it with its concrete type, so the test can raise its events and
    // read its counters.
    std::shared_ptr<ScriptedAd> Give(AdUnit unit) {
        auto ad = std::make_shared<ScriptedAd>();
        ads[unit].push_back(ad);
        return ad;
    }
    // Rewarded ads need their own helper because the tests end them with HideWithResult, which
    // ScriptedAd does not have.
    std::shared_ptr<ScriptedRewarded> GiveRewarded() {
        auto ad = std::make_shared<ScriptedRewarded>();
        ads[AdUnit::Rewarded].push_back(ad);
        return ad;
    }

    std::map<AdUnit, std::deque<std::shared_ptr<Veldane::CrossPromo::IAd>>> ads;
    std::map<AdUnit, int> asks;

protected:
    void InitializeService() override {}
    void DeinitializeService() override {}
};

class AdMechanismsTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        using Veldane::Reflection::TypeRegistry;
        // The types must be registered before Start brings the framework up, as the scripted
        // service is found only through this registration.
        TypeRegistry::Register<ICrossPromoService>("Veldane.CrossPromo.ICrossPromoService")
            .Interface()
            .Implements<Veldane::ICoreService>();
        TypeRegistry::Register<ScriptedCrossPromoService>("Test.ScriptedCrossPromoService")
            .Base<Veldane::CoreService>()
            .Implements<ICrossPromoService>();
    }

    // The facade with a scripted network, the remote `values` fetched, and the ad start done.
    void Start(platform::remoteconfig::RemoteValues values) {
        // The lambda replaces the whole set of remote values, so a key left out of a later call is
        // gone and does not keep its former value.
        platform::remoteconfig::RemoteConfigPlugin::Configure(
            [&](auto&, platform::remoteconfig::RemoteValues& v) { v = values; });
        UseScriptedProvider();
        StartFrameworkGranted();
        // Read only after the framework has started, since the service's constructor is what sets
        // Current.
        service = ScriptedCrossPromoService::Current();
        if (!service) throw std::logic_error("the scripted cross-promotion service did not start");
        // The watch goes on before the facade starts, so the ad start cannot slip by unseen.
        WatchAdStart();
        TQSDK::StartTQSDK();
        if (!RunUntil(
                [&] {
                    // Both are needed: the ad start alone does not show that the remote values
                    // have arrived, and the intervals under test come from them.
                    return adStartAt && Quorvel::HyperCasual::FirebaseRemoteConfig::FirebaseConfigFetched();
                },
                10.0))
            throw std::logic_error("no ad start");
        // Borrowed from the facade of this start. A test that loops over TearDown and SetUp must
        // call Start again before it uses them.
        interstitials = TQSDK::Instance()->Interstitials();
        rewarded = TQSDK::Instance()->Rewarded();
    }
    void Refetch(platform::remoteconfig::RemoteValues values) {
        platform::remoteconfig::RemoteConfigPlugin::Configure(
            [&](auto&, platform::remoteconfig::RemoteValues& v) { v = values; });
        // Waits for a new success event because FirebaseConfigFetched was already true after Start
        // and would not show that a second fetch ended. The subscription comes before the fetch
        // for the same reason.
        int fetched = 0;
        auto watch =
            Quorvel::HyperCasual::FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe(
                [&] { ++fetched; });
        Quorvel::HyperCasual::FirebaseRemoteConfig::FetchFirebaseRemoteConfig();
        if (!RunUntil([&] { return fetched > 0; }, 5.0)) throw std::logic_error("no refetch");
    }
    int NetworkShows() const {
        int n = 0;
        // rfind with position 0 is a prefix test, so a call counts whatever location follows the
        // method name. The bool adds 0 or 1.
        for (const auto& c : provider->calls) n += c.rfind("ShowAdWithLocation", 0) == 0;
        return n;
    }

    ScriptedCrossPromoService* service = nullptr;
    InterstitialMechanism* interstitials = nullptr;
    RewardedMechanism* rewarded = nullptr;
};

// Each request's outcome is read from the difference in counters before and after it, and becomes
// one letter of the string that is compared at the end.
TEST_F(AdMechanismsTest, TheIntervalGivesCrossPromotionItsTurnsAndTheNetworkTheRest) {
    struct Case {
        const char* interval;
        bool networkReady;
        int cpAds;             // cross-promotion ads the service has
        std::string expected;  // per request: n network, c cross-promotion, f failure
    };
    // With "3" the third request goes to cross-promotion and the count starts over, giving nncn.
    // "0" uses cross-promotion only when the network is not ready, and "1" uses it each time. "-1"
    // and an absent value fail despite five waiting ads. With "3" but no ads, the third request
    // falls back to the network. "abc" behaves as switched off.
    const std::vector<Case> cases = {
        {"3", true, 5, "nncn"},   {"0", true, 5, "nnnn"}, {"0", false, 5, "cccc"}, {"1", true, 5, "cccc"},
        {"-1", false, 5, "ffff"}, {"", false, 5, "ffff"}, {"3", true, 0, "nnnn"},  {"abc", true, 5, "nnnn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("interval '") + c.interval + "' ready " + std::to_string(c.networkReady));
        // Each case needs a fresh fixture, as the request counter would carry over. The fixture is
        // already set up on entry, so it is torn down first, and the last SetUp is left for the
        // closing TearDown.
        TearDown();
        SetUp();
        // An empty interval stands for a key that is absent from the remote values, not for a key
        // with an empty value.
        Start(*c.interval ? platform::remoteconfig::RemoteValues{{"ZeltInterstitialInterval", c.interval}}
                          : platform::remoteconfig::RemoteValues{});
        std::vector<std::shared_ptr<ScriptedAd>> ads;
        // Five ads for four requests, so cross-promotion cannot run out in the middle of a case.
        for (int i = 0; i < c.cpAds; ++i) ads.push_back(service->Give(AdUnit::Interstitial));
        provider->interstitialReady = c.networkReady;
        int fails = 0, closes = 0;
        auto f = interstitials->InterstitialFailEvent.Subscribe([&] { ++fails; });
        auto cl = interstitials->InterstitialCloseEvent.Subscribe([&] { ++closes; });
        std::string seen;
        for (int i = 0; i < 4; ++i) {
            const int network = NetworkShows(), failed = fails;
            int cpShows = 0;
            for (auto& ad : ads) cpShows += ad->shows;
            interstitials->ShowInterstitial("default");
            // A failure may be reported only at the end of the frame, so the step comes before the
            // counters are compared.
            Step();
            int cpAfter = 0;
            for (auto& ad : ads) cpAfter += ad->shows;
            if (NetworkShows() > network) {
                seen += 'n';
                // The scripted network does not close its ad by itself. Raising the end here is
                // what produces the close counted below.
                provider->EndOfAdEvent().Invoke();
            } else if (cpAfter > cpShows) {
                seen += 'c';
                // Ads from earlier turns were destroyed at their close, so only the one now on
                // screen is hidden, and no ad closes twice.
                for (auto& ad : ads)
                    if (ad->shows && !ad->destroys) ad->hidden.Invoke();
                // A cross-promotion close is handled at the end of the frame; without this step
                // the ad would still be held at the next request.
                Step();
            } else if (fails > failed) {
                seen += 'f';
            }
        }
        EXPECT_EQ(seen, c.expected);
        // Each shown ad must close exactly once and a failure must not close at all: nncn needs 4
        // closes, ffff needs 0.
        EXPECT_EQ(closes, static_cast<int>(
                              std::count_if(seen.begin(), seen.end(), [](char ch) { return ch != 'f'; })));
    }
}

// Follows one mechanism through four fetches: 2, then -1 for "abc", still -1 when the key is
// missing, then 3. A missing key leaves the interval as it was, and a later valid value turns
// cross-promotion on again.
TEST_F(AdMechanismsTest, AnUnparsableIntervalTurnsCrossPromotionOffAfterAValidOne) {
    Start({{"ZeltInterstitialInterval", "2"}});
    EXPECT_EQ(interstitials->CpInterstitialInterval(), 2);
    Refetch({{"ZeltInterstitialInterval", "abc"}});
    EXPECT_EQ(interstitials->CpInterstitialInterval(), -1);
    Refetch({});
    EXPECT_EQ(interstitials->CpInterstitialInterval(), -1);
    Refetch({{"ZeltInterstitialInterval", "3"}});
    EXPECT_EQ(interstitials->CpInterstitialInterval(), 3);
}

TEST_F(AdMechanismsTest, ACrossPromotionInterstitialIsHeldOnceTheIntervalIsPositiveAndReleasedAtItsClose) {
    Start({});
    auto ad = service->Give(AdUnit::Interstitial);
    // No ad has been requested for showing yet; the change to a positive interval alone makes the
    // mechanism take one from the service.
    Refetch({{"ZeltInterstitialInterval", "1"}});
    EXPECT_TRUE(interstitials->HoldsCpInterstitial());
    std::vector<Placement> displays;
    auto d =
        interstitials->InterstitialDisplayEvent.Subscribe([&](const Placement& p) { displays.push_back(p); });
    int clicks = 0, closes = 0;
    auto k = interstitials->InterstitialClickEvent.Subscribe([&] { ++clicks; });
    auto c = interstitials->InterstitialCloseEvent.Subscribe([&] { ++closes; });
    interstitials->ShowInterstitial("level_end");
    EXPECT_EQ(ad->shows, 1);
    ad->shown.Invoke();
    ad->clicked.Invoke();
    // The ad's shown event carries no placement, so the mechanism has to remember the one passed
    // to ShowInterstitial.
    EXPECT_EQ(displays, (std::vector<Placement>{std::string("level_end")}));
    EXPECT_EQ(clicks, 1);
    ad->hidden.Invoke();
    EXPECT_EQ(closes, 0);  // at the end of the frame
    Step();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(ad->destroys, 1);
    EXPECT_FALSE(interstitials->HoldsCpInterstitial());
    // The baseline is taken after the close, so the comparison covers only what the following
    // frame asks for.
    const int asks = service->asks[AdUnit::Interstitial];
    Step();
    EXPECT_EQ(service->asks[AdUnit::Interstitial], asks);  // nothing is fetched after a close
}

TEST_F(AdMechanismsTest, ABannerOnScreenIsHiddenForACrossPromotionInterstitialAndBackAtItsClose) {
    Start({{"ZeltInterstitialInterval", "1"}});
    TQSDK::ShowBanner();
    ASSERT_TRUE(BannerMechanism::BannerOnScreen());
    auto ad = service->Give(AdUnit::Interstitial);
    interstitials->ShowInterstitial("default");
    // The banner is checked only after the ad reports that it is shown, and it comes back with the
    // close, one step after hidden.
    ad->shown.Invoke();
    EXPECT_FALSE(BannerMechanism::BannerOnScreen());
    ad->hidden.Invoke();
    Step();
    EXPECT_TRUE(BannerMechanism::BannerOnScreen());
}

TEST_F(AdMechanismsTest, ACrossPromotionInterstitialThatFailsIsReleasedAndReportedWithoutTryingTheNetwork) {
    Start({{"ZeltInterstitialInterval", "1"}});
    auto ad = service->Give(AdUnit::Interstitial);
    // The network is made ready on purpose: zero network shows then proves that a failed
    // cross-promotion ad is not replaced, not merely that nothing was available.
    provider->interstitialReady = true;
    int fails = 0;
    auto f = interstitials->InterstitialFailEvent.Subscribe([&] { ++fails; });
    interstitials->ShowInterstitial("default");
    ad->showFailed.Invoke();
    Step();
    EXPECT_EQ(fails, 1);
    EXPECT_EQ(ad->destroys, 1);
    EXPECT_EQ(NetworkShows(), 0);
}

// Interval 0 prefers the network and uses cross-promotion only when the network has no video.
// IsRewardedReady still answers false with two cross-promotion ads waiting, so callers cannot take
// it as a forecast of ShowRewarded.
TEST_F(AdMechanismsTest, RewardedReadinessIsTheNetworksYetAShowFallsBackToCrossPromotion) {
    Start({{"ZeltRewardedInterval", "0"}});
    auto first = service->GiveRewarded();
    auto second = service->GiveRewarded();
    provider->videoReady = false;
    EXPECT_FALSE(rewarded->IsRewardedReady("General"));
    int success = 0, cancel = 0;
    std::vector<Placement> displays;
    auto s = rewarded->VideoSuccessEvent.Subscribe([&] { ++success; });
    auto c = rewarded->VideoCanceledEvent.Subscribe([&] { ++cancel; });
    auto d = rewarded->VideoDisplayEvent.Subscribe([&](const Placement& p) { displays.push_back(p); });
    rewarded->ShowRewarded("General");
    EXPECT_EQ(first->shows, 1);
    first->Shown().Invoke();
    EXPECT_EQ(displays, (std::vector<Placement>{std::string("General")}));
    // The result is passed on at the end of the frame, so success is still 0 here and becomes 1
    // after the step.
    first->HideWithResult(true);
    EXPECT_EQ(success, 0);
    Step();
    EXPECT_EQ(success, 1);
    EXPECT_EQ(first->destroys, 1);
    // Unlike the interstitial, a rewarded ad is replaced as soon as the previous one closes.
    EXPECT_TRUE(rewarded->HoldsCpRewarded());  // the next one, at once

    rewarded->ShowRewarded("General");
    EXPECT_EQ(second->shows, 1);
    // Closing without the reward raises cancel alone; success stays at 1 from the first video.
    second->HideWithResult(false);
    Step();
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(success, 1);
}

TEST_F(AdMechanismsTest, RewardedWithoutCrossPromotionOrNetworkFailsWithTheRequestsPlacement) {
    Start({{"ZeltRewardedInterval", "-1"}});
    // An ad is waiting, yet the service must not even be asked for it when the interval is
    // negative.
    service->GiveRewarded();
    std::vector<Placement> fails;
    auto f = rewarded->VideoFailEvent.Subscribe([&](const Placement& p) { fails.push_back(p); });
    rewarded->ShowRewarded("shop");
    // The failure is not raised inside ShowRewarded but at the end of the frame, so a caller is
    // not re-entered from its own call.
    EXPECT_TRUE(fails.empty());
    Step();
    EXPECT_EQ(fails, (std::vector<Placement>{std::string("shop")}));
    EXPECT_EQ(service->asks[AdUnit::Rewarded], 0);
}

// Two videos go to the network and the third to cross-promotion, after which the counter is back
// at 0. The counter moves with the requests: no video end is raised between them.
TEST_F(AdMechanismsTest, RewardedIntervalThreeShowsCrossPromotionOnTheThirdVideo) {
    Start({{"ZeltRewardedInterval", "3"}});
    auto ad = service->GiveRewarded();
    provider->videoReady = true;
    rewarded->ShowRewarded("General");
    rewarded->ShowRewarded("General");
    EXPECT_EQ(ad->shows, 0);
    rewarded->ShowRewarded("General");
    EXPECT_EQ(ad->shows, 1);
    EXPECT_EQ(rewarded->NormalAdsCounter(), 0);
    EXPECT_EQ(std::count(provider->calls.begin(), provider->calls.end(), "ShowVideo:General"), 2);
}

class BannerRotationTest : public AdMechanismsTest {
protected:
    // Hands the fixture's clock and frame step to the shared helper, so periods are measured in
    // the test's time. The result has one letter per banner and the period between them.
    BannerRotation Rotate(int banners, double limit = 200.0) {
        return RotateBanners(
            banners, limit, [this] { return Now(); }, [this] { Step(); });
    }
};

// Banners start with cross-promotion, unlike interstitials, where interval 3 gives the third
// request. Here 3 puts it at banners 1, 4 and 7, hence cnncnnc.
TEST_F(BannerRotationTest, TheIntervalPicksCrossPromotionTurnsFromTheFirstBanner) {
    struct Case {
        const char* interval;
        std::string kinds;
    };
    for (const Case& c : {Case{"3", "cnncnnc"}, Case{"1", "ccc"}, Case{"-1", "nnn"}}) {
        SCOPED_TRACE(c.interval);
        TearDown();
        SetUp();
        Start({{"ZeltBannerInterval", c.interval}});
        // One ad is enough for three cross-promotion turns, as a held banner can come back on a
        // later turn.
        auto held = service->Give(AdUnit::Banner);
        const BannerRotation r = Rotate(static_cast<int>(c.kinds.size()));
        EXPECT_EQ(r.kinds, c.kinds);
        // No refresh time is configured, so the default of 20 seconds applies, give or take two
        // frames.
        EXPECT_NEAR(r.period, 20.0, 2 * kFrame);
        if (c.kinds.front() == 'c') {
            EXPECT_GE(held->shows, 1);
            // Hidden at every rotation until its screen time passed the refresh time.
            EXPECT_GE(held->hides + held->destroys, 1);
        }
    }
}

TEST_F(BannerRotationTest, IntervalZeroOrAbsentKeepsTheNetworkBannerUpWithoutReloads) {
    for (const char* interval : {"0", ""}) {
        SCOPED_TRACE(interval);
        TearDown();
        SetUp();
        Start(*interval ? platform::remoteconfig::RemoteValues{{"ZeltBannerInterval", interval}}
                        : platform::remoteconfig::RemoteValues{});
        TQSDK::ShowBanner();
        // Long enough for three 20-second periods, so a rotation would show up as more than one
        // banner or ShowBanner call.
        RunFor(65.0);
        EXPECT_EQ(BannerMechanism::Instance()->Count(), 1);
        EXPECT_EQ(std::count(provider->calls.begin(), provider->calls.end(), "ShowBanner"), 1);
        EXPECT_TRUE(BannerMechanism::BannerOnScreen());
        EXPECT_EQ(service->asks[AdUnit::Banner], 0);
    }
}

TEST_F(BannerRotationTest, TheRefreshTimeDefaultsTo20AndAnUnparsableOneKeepsThePrevious) {
    struct Case {
        const char* refresh;
        double period;
        bool warns;
    };
    // An absent value and "0" both give 20 without a warning, "x" gives 20 with one, and "7.5" is
    // taken as it is.
    for (const Case& c :
         {Case{"", 20.0, false}, Case{"0", 20.0, false}, Case{"x", 20.0, true}, Case{"7.5", 7.5, false}}) {
        SCOPED_TRACE(c.refresh);
        TearDown();
        SetUp();
        // Interval -1 keeps the rotation running with network banners only, so the period can be
        // measured without cross-promotion ads.
        platform::remoteconfig::RemoteValues values = {{"ZeltBannerInterval", "-1"}};
        if (*c.refresh) values.emplace_back("BannerRefreshTime", c.refresh);
        // Cleared before Start because the value is parsed during it; only this case's messages
        // may decide whether a warning was logged.
        log.Clear();
        Start(values);
        const BannerRotation r = Rotate(2);
        EXPECT_NEAR(r.period, c.period, 2 * kFrame);
        EXPECT_EQ(log.ContainsSubstring("zelt banner time refresh parse error: "), c.warns);
    }
}

// With interval 2 the first turn belongs to cross-promotion. Its slot counts as on screen although
// no ad was given, and the network is not called to fill it.
TEST_F(BannerRotationTest, NoCrossPromotionBannerOnItsTurnShowsNoneForThatPeriod) {
    Start({{"ZeltBannerInterval", "2"}});
    TQSDK::ShowBanner();
    EXPECT_TRUE(BannerMechanism::Instance()->ZeltOnScreen());
    EXPECT_EQ(std::count(provider->calls.begin(), provider->calls.end(), "ShowBanner"), 0);
    // Just past the default 20 seconds, so exactly one change has happened and the network has its
    // turn.
    RunFor(20.5);
    EXPECT_FALSE(BannerMechanism::Instance()->ZeltOnScreen());
    EXPECT_EQ(std::count(provider->calls.begin(), provider->calls.end(), "ShowBanner"), 1);
}

}  // namespace

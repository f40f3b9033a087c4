// The interstitial, rewarded and banner mechanisms over the real cross-promotion service: its
// promotions come from a promotion server on loopback, their creatives from the same server, and
// the simulated web-view plugin shows them and reports back.
#include <httplib.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "crosspromo/service/cross_promo_service.h"
#include "crosspromo/service/register_cross_promo_types.h"
#include "crosspromo/service/unit_controllers.h"
#include "crosspromo/zelt/register_zelt_types.h"
#include "engine/core/asset_bundle.h"
#include "engine/net/exchanges_in_flight.h"
#include "framework/advertisements/register_advertisements_types.h"
#include "framework/assets/register_assets_types.h"
#include "framework/metadata/register_metadata_types.h"
#include "framework/utilities/application.h"
#include "platform/advertisements/native_advertisements_plugin.h"
#include "platform/java/plugin_thread.h"
#include "platform/webview/web_view_plugin.h"
#include "sdk/interstitial_mechanism.h"
#include "sdk/rewarded_mechanism.h"
#include "sdk_test_support.h"

namespace {

using namespace sdk_testing;
using nlohmann::json;
using platform::remoteconfig::RemoteValues;
using platform::webview::WebViewPlugin;
using Quorvel::HyperCasual::InterstitialMechanism;
using Quorvel::HyperCasual::RewardedMechanism;
using Quorvel::HyperCasual::TQSDK;
using Veldane::CrossPromo::AdUnit;

// Shows promotions and network ads through the mechanisms and tells them apart by their traces:
// web-view plugin calls for promotions, the scripted provider's calls for the network. SetUp
// installs the plugins and starts the HTTP server on its own thread; Start needs the server's port
// for the configuration it writes, then starts the framework and the facade and waits until the
// offered units have a promotion ready. Tests choose offered and the remote values before that,
// and afterwards move time on with Settle, Pump or Wait. Display events come in on server threads,
// so the mutex guards events.
class CrossPromoMechanismsTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        Veldane::RegisterMetadataTypes();
        Veldane::RegisterAdvertisementsTypes();
        Veldane::RegisterAssetsTypes();
        Veldane::RegisterCrossPromoTypes();
        Veldane::RegisterZeltTypes();
        Veldane::Orvin::Application::CacheRuntimeValues();
        platform::NativeAdvertisementsSettings adverts;
        adverts.latencySeconds = 0;
        advertisements = platform::NativeAdvertisementsPlugin::Install(adverts);
        platform::webview::WebViewSettings web;
        for (auto* kind : {&web.interstitial, &web.rewarded, &web.banner}) {
            kind->latencySeconds = 0.25;
            kind->showSeconds = 1.0;
        }
        WebViewPlugin::Install(web);

        // A connection closes after one request, so no server worker sits on an idle kept-alive
        // connection when TearDown stops the server.
        server.set_keep_alive_max_count(1);
        server.Post("/api/queue", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(QueueReply(), "application/json");
        });
        server.Post("/api/event", [this](const httplib::Request& req, httplib::Response&) {
            std::lock_guard lock(mutex);
            // With exceptions off, a body that is not JSON becomes a discarded value, which
            // Impressions skips because it is not an object.
            events.push_back(json::parse(req.body, nullptr, false));
        });
        server.Get(R"(/creative/(.*))", [](const httplib::Request& req, httplib::Response& res) {
            const bool page = req.path.size() > 5 && req.path.substr(req.path.size() - 5) == ".html";
            res.set_content("creative " + req.path, page ? "text/html" : "video/mp4");
        });
        // Binding first makes the port known before the listener thread exists, so Url can be used
        // as soon as SetUp returns. The loop below then holds the test back until the server is
        // running.
        port = server.bind_to_any_port("127.0.0.1");
        listener = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
    }
    void TearDown() override {
        // The base fixture goes first, while the server can still answer. stop must come before
        // join, because the listener thread returns only once the server stops, and destroying a
        // thread that was not joined ends the process.
        SdkTest::TearDown();
        platform::NativeAdvertisementsPlugin::Uninstall();
        advertisements.reset();
        server.stop();
        listener.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    // Three promotions of each unit the test lets the server offer.
    std::string QueueReply() const {
        auto element = [this](const std::string& app, const json& assets) {
            return json{{"app_id", app},        {"app_name", app},    {"click_url", Url("/click/" + app)},
                        {"impression_url", ""}, {"app_type", "game"}, {"assets", assets}};
        };
        json units = json::object();
        for (const char* unit : {"interstitial", "rewarded", "banner"}) {
            if (!offered.contains(unit)) continue;
            json list = json::array();
            for (int i = 0; i < 3; ++i) {
                const std::string app = std::string("com.") + unit + std::to_string(i);
                list.push_back(element(app, std::string(unit) == "banner"
                                                ? json{{"standard", Url("/creative/" + app + ".png")},
                                                       {"ipad", Url("/creative/" + app + "i.png")}}
                                                : json{{"html", Url("/creative/" + app + ".html")},
                                                       {"video", Url("/creative/" + app + ".mp4")}}));
            }
            units[unit] = list;
        }
        return json{{"app", "com.veldane.mower"}, {"ad_units", units}}.dump();
    }

    // The facade with a scripted network and the real cross-promotion service on the server, the
    // remote `values` fetched; waits for the offered units' first promotion on the device.
    void Start(RemoteValues values) {
        // The server's port changes from run to run, so the file is written here. It has to be in
        // place before the cache reset and the framework start, or settings read earlier could
        // stay in use.
        dir.Write("content/resources/Core/config.json",
                  R"({"servicesFacade":{"initializeCoreAutomatically":false,"servicesConfig":{},)"
                  R"("ignoredInitializationFailureTypes":[]},"diagnostics":{"throwExceptions":true},)"
                  R"("inputConfig":{"createEventSystem":false},)"
                  R"("CrossPromo": {"waterfallsSource": "Veldane.CrossPromo.Zelt.ZeltWaterfallSource"},)"
                  R"("CrossPromo.Zelt": {"serviceUrl": ")" +
                      Url("/") + R"(", "bannerHtmlContainer": ")" + Url("/creative/banner.html") + R"("}})");
        Veldane::Config::ConfigTools::ResetConfigCache();
        platform::remoteconfig::RemoteConfigPlugin::Configure(
            [&](auto&, platform::remoteconfig::RemoteValues& v) { v = values; });
        UseScriptedProvider();
        StartFrameworkGranted();
        service = std::dynamic_pointer_cast<Veldane::CrossPromo::CrossPromoService>(
            Core::GetService<Veldane::CrossPromo::ICrossPromoService>());
        if (!service) throw std::logic_error("the cross-promotion service did not start");
        // Has to be watching before StartTQSDK, or an ad start during that call would be missed
        // and the wait below would run to its limit.
        WatchAdStart();
        TQSDK::StartTQSDK();
        if (!Pump([&] {
                return adStartAt && Quorvel::HyperCasual::FirebaseRemoteConfig::FirebaseConfigFetched();
            }))
            throw std::logic_error("no ad start");
        // Without this wait a request could go to the network merely because a download had not
        // finished. An offered unit that does not become ready in time throws.
        for (const auto& unit : offered)
            if (!Pump([&] {
                    return Ready(unit == "banner"     ? AdUnit::Banner
                                 : unit == "rewarded" ? AdUnit::Rewarded
                                                      : AdUnit::Interstitial);
                }))
                throw std::logic_error("no " + unit + " promotion on the device");
        interstitials = TQSDK::Instance()->Interstitials();
        rewarded = TQSDK::Instance()->Rewarded();
    }
    // Whether the unit's next promotion has its page and creative on the device.
    bool Ready(AdUnit unit) {
        auto* controller =
            dynamic_cast<Veldane::CrossPromo::AdUnitControllerBase*>(&service->GetAdUnitController(unit));
        auto queue = controller ? controller->QueueFor("default") : nullptr;
        return queue && queue->GetNextReadyQueueElement(true, true);
    }

    // A frame with every exchange, download and plugin answer that was due settled first.
    void Settle() {
        // These waits take real time, up to 20 seconds each for the first two, while the runtime
        // moves on by one kFrame. That keeps results independent of how fast the machine
        // downloads.
        engine::net::ExchangesInFlight::WaitUntilNone(std::chrono::seconds(20));
        engine::AssetBundle::WaitForPendingLoads(std::chrono::seconds(20));
        platform::java::PluginThread::WaitUntilAllIdle();
        runtime->Step(kFrame);
    }
    // The condition is tested before the first frame, so one that already holds costs no time. It
    // is called again for the result and should therefore have no side effects. The limit counts
    // in the seconds of Now.
    bool Pump(const std::function<bool()>& done, double limit = 30.0) {
        const double end = Now() + limit;
        while (!done() && Now() < end) Settle();
        return done();
    }
    void Wait(double seconds) {
        const double end = Now() + seconds;
        while (Now() < end) Settle();
    }
    int NetworkShows() const {
        int n = 0;
        for (const auto& c : provider->calls) n += c.rfind("ShowAdWithLocation", 0) == 0;
        return n;
    }
    int Impressions(const std::string& unit) {
        std::lock_guard lock(mutex);
        int n = 0;
        for (const auto& e : events)
            n += e.is_object() && e.value("event_type", "") == "display" &&
                 e.value("placement_name", "") == unit;
        return n;
    }

    // The queue handler reads this without the mutex, so it is to be changed before Start, while
    // no request can be under way.
    std::set<std::string> offered = {"interstitial", "rewarded", "banner"};
    std::shared_ptr<platform::NativeAdvertisementsPlugin> advertisements;
    std::shared_ptr<Veldane::CrossPromo::CrossPromoService> service;
    InterstitialMechanism* interstitials = nullptr;
    RewardedMechanism* rewarded = nullptr;
    httplib::Server server;
    std::thread listener;
    int port = 0;
    std::mutex mutex;
    std::vector<json> events;
};

struct IntervalCase {
    const char* interval;
    bool networkReady;
    bool promotions;       // whether the server offers interstitials
    const char* expected;  // per request: n network, c cross-promotion, f failure
};

class CpInterstitialInterval : public CrossPromoMechanismsTest,
                               public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(CpInterstitialInterval, GivesCrossPromotionItsTurnsAndTheNetworkTheRest) {
    const IntervalCase& c = GetParam();
    // Has to come before Start, which fetches the queue and waits for whatever is still offered.
    if (!c.promotions) offered.erase("interstitial");
    Start(*c.interval ? RemoteValues{{"ZeltInterstitialInterval", c.interval}} : RemoteValues{});
    provider->interstitialReady = c.networkReady;
    int fails = 0, closes = 0;
    auto f = interstitials->InterstitialFailEvent.Subscribe([&] { ++fails; });
    auto cl = interstitials->InterstitialCloseEvent.Subscribe([&] { ++closes; });
    std::string seen;
    for (int i = 0; i < 4; ++i) {
        // Each request then finds a promotion ready, so the letter depends on the interval and the
        // network, not on whether the next download is finished.
        if (c.promotions) {
            ASSERT_TRUE(Pump([&] { return Ready(AdUnit::Interstitial); }));
        }
        // Taken before the request, so that the counter that moves names the outcome. If none
        // moves, no letter is added and seen comes out shorter than expected.
        const int network = NetworkShows(), failed = fails, closed = closes;
        const int promotions = WebViewPlugin::Calls().Count("ShowInterstitial");
        interstitials->ShowInterstitial("default");
        Settle();
        if (NetworkShows() > network) {
            seen += 'n';
            // The test ends the scripted network's ad here. A promotion ends by itself after the
            // web view's one-second show time, so that branch waits for the close event.
            provider->EndOfAdEvent().Invoke();
        } else if (WebViewPlugin::Calls().Count("ShowInterstitial") > promotions) {
            seen += 'c';
            EXPECT_TRUE(Pump([&] { return closes > closed; }));
        } else if (fails > failed) {
            seen += 'f';
        }
    }
    EXPECT_EQ(seen, c.expected);
    const int shownPromotions = static_cast<int>(std::count(seen.begin(), seen.end(), 'c'));
    // Display events can reach the server later than the show, hence the wait. Their number has to
    // equal the promotions shown, so an event too many fails as well.
    EXPECT_TRUE(Pump([&] { return Impressions("interstitial") == shownPromotions; }, 5.0));
}

// With 3, the third request is the promotion's: nncn, and nnnn when there is none to show. With 0
// the network goes first and promotions fill in when it has nothing, giving cccc. With -1
// promotions are off, so a network with nothing leads to ffff. The abc row has the network ready,
// so it shows only that no promotion takes a turn; the next test tells it apart from 0.
INSTANTIATE_TEST_SUITE_P(
    Table, CpInterstitialInterval,
    ::testing::Values(IntervalCase{"3", true, true, "nncn"}, IntervalCase{"3", true, false, "nnnn"},
                      IntervalCase{"0", true, true, "nnnn"}, IntervalCase{"0", false, true, "cccc"},
                      IntervalCase{"-1", false, true, "ffff"}, IntervalCase{"abc", true, true, "nnnn"}));

TEST_F(CrossPromoMechanismsTest, AnUnparsableIntervalAfterAValidOneTurnsCrossPromotionOff) {
    Start({{"ZeltInterstitialInterval", "1"}});
    // Shows that a promotion was on offer, so the later failure comes from the new interval and
    // not from an empty queue.
    ASSERT_TRUE(interstitials->IsCpInterstitalReady());
    platform::remoteconfig::RemoteConfigPlugin::Configure([](auto&, RemoteValues& v) {
        v = {{"ZeltInterstitialInterval", "abc"}};
    });
    int fetched = 0;
    auto watch =
        Quorvel::HyperCasual::FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe(
            [&] { ++fetched; });
    Quorvel::HyperCasual::FirebaseRemoteConfig::FetchFirebaseRemoteConfig();
    ASSERT_TRUE(Pump([&] { return fetched > 0; }));
    // The old 1 is not kept. The exact value matters: with 0 a promotion would still fill in for
    // the network, which has nothing.
    EXPECT_EQ(interstitials->CpInterstitialInterval(), -1);
    provider->interstitialReady = false;
    int fails = 0;
    auto f = interstitials->InterstitialFailEvent.Subscribe([&] { ++fails; });
    interstitials->ShowInterstitial("default");
    Settle();
    EXPECT_EQ(fails, 1);
    EXPECT_EQ(WebViewPlugin::Calls().Count("ShowInterstitial"), 0);
}

TEST_F(CrossPromoMechanismsTest, ABannerIsHiddenForACrossPromotionInterstitialAndBackAtItsClose) {
    // Interval 1 gives the first request to a promotion; -1 keeps the banner a network one, so its
    // calls show in the provider.
    Start({{"ZeltInterstitialInterval", "1"}, {"ZeltBannerInterval", "-1"}});
    TQSDK::ShowBanner();
    ASSERT_TRUE(BannerMechanism::BannerOnScreen());
    int closes = 0;
    auto c = interstitials->InterstitialCloseEvent.Subscribe([&] { ++closes; });
    interstitials->ShowInterstitial("default");
    ASSERT_TRUE(Pump([&] { return WebViewPlugin::Showing().has_value(); }));
    Settle();
    EXPECT_FALSE(BannerMechanism::BannerOnScreen());
    ASSERT_TRUE(Pump([&] { return closes == 1; }));
    EXPECT_TRUE(BannerMechanism::BannerOnScreen());
    EXPECT_EQ(std::count(provider->calls.begin(), provider->calls.end(), "ShowBanner"), 2);
}

TEST_F(CrossPromoMechanismsTest, WithNoNetworkVideoAndIntervalZeroTheRewardedPromotionPlaysAndRewards) {
    Start({{"ZeltRewardedInterval", "0"}});
    provider->videoReady = false;
    EXPECT_FALSE(rewarded->IsRewardedReady("General"));  // the network decides readiness
    int success = 0, cancel = 0, fail = 0;
    auto s = rewarded->VideoSuccessEvent.Subscribe([&] { ++success; });
    auto c = rewarded->VideoCanceledEvent.Subscribe([&] { ++cancel; });
    auto f = rewarded->VideoFailEvent.Subscribe([&](const auto&) { ++fail; });
    rewarded->ShowRewarded("General");
    // Checked without a frame in between: the promotion is shown within the call, although
    // IsRewardedReady said no.
    ASSERT_EQ(WebViewPlugin::Calls().Count("ShowRewarded"), 1);
    ASSERT_TRUE(Pump([&] { return success + cancel + fail > 0; }));
    EXPECT_EQ(success, 1);
    EXPECT_EQ(Impressions("rewarded"), 1);
    ASSERT_TRUE(Pump([&] { return Ready(AdUnit::Rewarded); }));
    Settle();
    EXPECT_TRUE(rewarded->HoldsCpRewarded());  // the next one

    // Closed early: cancelled, no reward.
    WebViewPlugin::Configure([](auto& w) { w.rewarded.watchToEnd = false; });
    rewarded->ShowRewarded("General");
    ASSERT_TRUE(Pump([&] { return success + cancel + fail > 1; }));
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(success, 1);
    EXPECT_EQ(fail, 0);
}

// One row of the rotation table. kinds has one letter per turn, c for a promotion and n for the
// network; period is the length of a turn in seconds.
struct BannerCase {
    const char* interval;
    const char* refresh;  // "" absent
    const char* kinds;
    double period;
};

class CpBannerRotation : public CrossPromoMechanismsTest, public ::testing::WithParamInterface<BannerCase> {
protected:
    // The longest row takes seven turns of 20 seconds, 140 in all, so 200 leaves room before the
    // rotation is given up.
    BannerRotation Rotate(int banners, double limit = 200.0) {
        return RotateBanners(
            banners, limit, [this] { return Now(); }, [this] { Settle(); });
    }
};

TEST_P(CpBannerRotation, TheIntervalPicksTurnsAndTheRefreshTimeTheirLength) {
    const BannerCase& c = GetParam();
    RemoteValues values = {{"ZeltBannerInterval", c.interval}};
    if (*c.refresh) values.emplace_back("BannerRefreshTime", c.refresh);
    Start(values);
    const BannerRotation r = Rotate(static_cast<int>(std::string(c.kinds).size()));
    EXPECT_EQ(r.kinds, c.kinds);
    // Turns change on frame boundaries, so the measured length may be off by a frame at either
    // end.
    EXPECT_NEAR(r.period, c.period, 2 * kFrame);
    const int promotionTurns = static_cast<int>(std::count(r.kinds.begin(), r.kinds.end(), 'c'));
    EXPECT_EQ(WebViewPlugin::Calls().Count("ShowBanner"), promotionTurns);
    if (promotionTurns) {
        EXPECT_TRUE(Pump([&] { return Impressions("banner") >= 1; }, 5.0));
        // The held banner goes once its screen time passes the refresh time: the plugin unloads it.
        EXPECT_GE(WebViewPlugin::Calls().Count("UnloadBanner"), 1);
    }
}

// With 3 the promotion opens the rotation and returns on turns 4 and 7, giving cnncnnc; the
// interstitials, by contrast, start with the network. A refresh time that is absent, 0 or
// unparsable gives 20 seconds, while 7.5 is used as it stands.
INSTANTIATE_TEST_SUITE_P(Table, CpBannerRotation,
                         ::testing::Values(BannerCase{"3", "", "cnncnnc", 20.0},
                                           BannerCase{"-1", "", "nnn", 20.0},
                                           BannerCase{"-1", "0", "nn", 20.0},
                                           BannerCase{"-1", "x", "nn", 20.0},
                                           BannerCase{"1", "7.5", "ccc", 7.5}));

TEST_F(CrossPromoMechanismsTest, BannerIntervalZeroKeepsTheNetworkBannerUpWithoutReloads) {
    Start({{"ZeltBannerInterval", "0"}});
    TQSDK::ShowBanner();
    // 65 seconds cover three turns of the default 20, so a rotation or a reload would show as a
    // second ShowBanner call.
    Wait(65.0);
    EXPECT_EQ(BannerMechanism::Instance()->Count(), 1);
    EXPECT_EQ(std::count(provider->calls.begin(), provider->calls.end(), "ShowBanner"), 1);
    EXPECT_EQ(WebViewPlugin::Calls().Count("ShowBanner"), 0);
}

}  // namespace

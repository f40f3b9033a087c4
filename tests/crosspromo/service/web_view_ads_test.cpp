// The web-view promotions over the service and the simulated web-view plugin: what each show asks
// of the plugin, and how the plugin's reports reach the ads through their controllers.
#include <gtest/gtest.h>

#include <thread>

#include "crosspromo/service/unit_controllers.h"
#include "framework/utilities/errors.h"
#include "platform/webview/web_view_plugin.h"
#include "tests/crosspromo/cross_promo_environment.h"

namespace Veldane::CrossPromo {
namespace {

using platform::webview::WebViewPlugin;

// A waterfall source that fetches nothing. It only keeps the controller lookup it is given, so a
// test can push entries straight into a unit's controller.
class FedSource : public IWaterfallsSource {
public:
    // Static because the service creates the source from its registered name, which leaves the
    // test no instance to ask. It therefore outlives a single test and has to be cleared.
    static inline ControllerLookup lookup;
    void Initialize(ControllerLookup getAdController) override { lookup = std::move(getAdController); }
    void Deinitialize() override { lookup = nullptr; }
    engine::Task<std::shared_ptr<IAdSignature>> GetSkAdNetworkSignatureAsync(const std::string&, AdUnit,
                                                                             const std::string&) override {
        return engine::FromResult(std::shared_ptr<IAdSignature>());
    }
};

// What an ad raised, in order, and whether each came on the main thread.
struct Seen {
    std::vector<std::string> events;
    bool offMainThread = false;
    // The handlers capture this, so a Seen must stay where it is once Watch has run; a copy or
    // move would leave them writing to the first object.
    std::vector<engine::Subscription> subscriptions;

    void Watch(IAd& ad) {
        auto note = [this](const char* name) {
            return [this, name] {
                events.push_back(name);
                // Once set, the flag stays set, so a single report from another thread is enough
                // to show up at the end.
                offMainThread |= std::this_thread::get_id() != main;
            };
        };
        subscriptions.push_back(ad.Shown().Subscribe(note("shown")));
        subscriptions.push_back(ad.ShowFailed().Subscribe(note("failed")));
        subscriptions.push_back(ad.Clicked().Subscribe(note("clicked")));
        subscriptions.push_back(ad.Hidden().Subscribe(note("hidden")));
        // Only rewarded ads carry a result. This handler records the value but does not check its
        // thread, so offMainThread speaks for the other four events only.
        if (auto* rewarded = dynamic_cast<Rewarded*>(&ad))
            subscriptions.push_back(rewarded->HiddenWithResult().Subscribe(
                [this](bool granted) { events.push_back(granted ? "result true" : "result false"); }));
    }
    // Taken when the object is built, so a Seen has to be created on the thread that counts as the
    // main one.
    std::thread::id main = std::this_thread::get_id();
};

// Runs the service with a hand-fed source and the simulated plugin. Feed fills a unit's queue,
// GetAd on the service hands out an ad, and Run moves frames along until the plugin's reports have
// reached it.
class WebViewAdsTest : public testing::CrossPromoEnvironment {
protected:
    void SetUp() override {
        CrossPromoEnvironment::SetUp();
        // Registered before Start, because the configuration names the source by this string and
        // the service has to find a type under it.
        Reflection::TypeRegistry::Register<FedSource>("Tests.FedSource").Implements<IWaterfallsSource>();
        for (int i = 0; i < 2; ++i) {
            ServeFile("/c/" + std::to_string(i) + ".mp4");
            ServeFile("/h/" + std::to_string(i) + ".html", "text/html");
        }
        server.Post("/api/event", [](const httplib::Request&, httplib::Response&) {});
        StartServer();
        platform::webview::WebViewSettings settings;
        for (auto* kind : {&settings.interstitial, &settings.rewarded, &settings.banner}) {
            // Without latency the reports do not depend on a simulated load time.
            kind->latencySeconds = 0;
            kind->showSeconds = 1.0;
        }
        WebViewPlugin::Install(settings);
        Start(
            R"("CrossPromo": {"waterfallsSource": "Tests.FedSource"}, "CrossPromo.Zelt": {"serviceUrl": ")" +
            Url("/") + R"("})");
        ASSERT_EQ(started, 1);
        service = CrossPromo();
    }
    void TearDown() override {
        CrossPromoEnvironment::TearDown();
        // The base teardown runs first, while the source may still be in use; clearing the static
        // afterwards keeps the next test from calling into a service that is gone.
        FedSource::lookup = nullptr;
    }

    // Two promotions for the unit with their creatives on the device.
    WebViewController* Feed(AdUnit unit) {
        std::vector<WaterfallEntry> entries;
        for (const char* id : {"a", "b"}) {
            WaterfallEntry entry;
            entry.internalId = id;
            entry.targetPlacement = "default";
            entry.displayName = std::string("App ") + id;
            // The first entry gets "0" and the second "1", so "a" uses /c/0.mp4 with /h/0.html and
            // "b" uses /c/1.mp4 with /h/1.html, matching the files SetUp serves.
            const std::string n = entries.empty() ? "0" : "1";
            entry.contentAssetsUrl["video"] = Url("/c/" + n + ".mp4");
            entry.hostAssetUrl = Url("/h/" + n + ".html");
            entry.creationId = id;
            entry.clickUrl = std::string("https://click.example/") + id;
            entries.push_back(entry);
        }
        auto* controller = static_cast<WebViewController*>(FedSource::lookup(unit));
        // Prewarming takes one entry at a time; the download records outlive the data, so the
        // full list finds both creatives on the device.
        for (const auto& entry : entries) {
            controller->SetWaterfallsData({entry});
            auto single = controller->QueueFor("default");
            EXPECT_TRUE(
                Run([&] { return single->At(0)->ContentAssetReady() && single->At(0)->HostAssetReady(); }));
        }
        controller->SetWaterfallsData(entries);
        return controller;
    }
    // Frames with the plugin's thread and the network settled before each.
    bool Run(const std::function<bool()>& done, int frames = 100) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            WebViewPlugin::WaitUntilIdle();
            if (PumpNetwork([] { return false; }, 1)) return true;
        }
        // The last frame may be the one that fulfils the condition, so it is tested once more
        // after the loop.
        return done();
    }
    void Frames(int count) {
        Run([] { return false; }, count);
    }
    // Asking does not move the queue; only a recorded impression does. Tests use this to tell
    // whether one was counted: "a" means not yet, "b" means one step. The answer is "none" when
    // the ad on offer is no promotion.
    std::string NextApp(AdUnit unit) {
        auto ad = std::dynamic_pointer_cast<PromotionAd>(service->GetAd(unit));
        return ad ? ad->Info().promotedAppId : "none";
    }

    std::shared_ptr<CrossPromoService> service;
};

TEST_F(WebViewAdsTest, AnInterstitialShowsThroughThePluginAndItsReportsReachIt) {
    // The simulated user has to be set up before Show for the click to be part of this showing.
    WebViewPlugin::Configure([](auto& s) { s.interstitial.click = true; });
    auto* controller = Feed(AdUnit::Interstitial);
    auto ad = std::dynamic_pointer_cast<Interstitial>(service->GetAd(AdUnit::Interstitial));
    ASSERT_NE(ad, nullptr);
    Seen seen;
    seen.Watch(*ad);
    ad->Show();
    const auto calls = WebViewPlugin::Calls().CallsTo("ShowInterstitial");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0].AsString(), ad->Identifier());
    EXPECT_EQ(calls[0].args[1].AsString(), ad->LocalHostAssetUrl());
    EXPECT_TRUE(std::filesystem::exists(ad->LocalHostAssetUrl()));
    // The third argument is a JSON object that maps the page's placeholder to the path of the
    // downloaded video.
    EXPECT_EQ(calls[0].args[2].AsString(), R"({"$asset_path_0$":")" + ad->LocalContentAssetUrl() + R"("})");
    EXPECT_TRUE(log.Contains("[CP] Show interstitial with id " + ad->Identifier() + ".\nHost asset " +
                             ad->LocalHostAssetUrl() + "\nContents:" + calls[0].args[2].AsString()));
    // Show only passes the call on. The events come from the plugin's reports, which need frames
    // to arrive, so none may be raised inside the call.
    EXPECT_TRUE(seen.events.empty());

    ASSERT_TRUE(Run([&] { return seen.events.size() >= 3; }));
    EXPECT_EQ(seen.events, (std::vector<std::string>{"shown", "clicked", "hidden"}));
    EXPECT_TRUE(log.Contains("[CP] Managed - OnAdShown `" + ad->Identifier() + "`"));
    // The opened link belongs to entry "a", the first in the queue, and shows that the click
    // report went through the click targets.
    EXPECT_EQ(engine::UrlOpener::OpenedUrls(), std::vector<std::string>{"https://click.example/a"});
    EXPECT_TRUE(ad->IsDisposed());
    EXPECT_EQ(controller->FindAd(ad->Identifier()), nullptr);
    // The impression moved the queue on.
    EXPECT_EQ(NextApp(AdUnit::Interstitial), "b");

    // Reports for an ad no longer registered only warn.
    engine::SendMessage(InterstitialController::kProxyName, "OnAdClicked", ad->Identifier());
    Frames(2);
    EXPECT_TRUE(log.Contains("Received a 'clicked' event for interstitial which is no longer available."));
    EXPECT_EQ(seen.events.size(), 3u);
}

TEST_F(WebViewAdsTest, TwoShownReportsGiveOneImpressionAndTheEventTextsReadTheirFlagLoosely) {
    auto* controller = static_cast<InterstitialController*>(Feed(AdUnit::Interstitial));
    // With the plugin silent, the events seen below come only from the reports this test sends
    // itself.
    WebViewPlugin::Configure([](auto& s) { s.interstitial.show = platform::simulation::AnswerMode::Silent; });
    auto ad = std::dynamic_pointer_cast<Interstitial>(service->GetAd(AdUnit::Interstitial));
    Seen seen;
    seen.Watch(*ad);
    // A message sent through the engine is delivered in a later frame, hence the two frames after
    // it. The direct HandleAdEvent calls below take effect at once.
    engine::SendMessage(InterstitialController::kProxyName, "OnAdShown", ad->Identifier());
    Frames(2);
    InterstitialController::HandleAdEvent(ad->Identifier(), "shown", "True");
    InterstitialController::HandleAdEvent(ad->Identifier(), "shown", "yes");
    // The message gives the first "shown", "True" the second despite its capital letter, and "yes"
    // does not count as true, so it gives "failed".
    EXPECT_EQ(seen.events, (std::vector<std::string>{"shown", "shown", "failed"}));
    EXPECT_EQ(NextApp(AdUnit::Interstitial), "b");
    EXPECT_EQ(NextApp(AdUnit::Interstitial), "b");  // one step only

    // Hidden by its user, it stays registered until the plugin reports it hidden.
    ad->Hide();
    EXPECT_NE(controller->FindAd(ad->Identifier()), nullptr);
    InterstitialController::HandleAdEvent(ad->Identifier(), "hidden", "");
    EXPECT_EQ(controller->FindAd(ad->Identifier()), nullptr);
    // The ad is already unregistered here, yet the unknown event is still logged by name together
    // with its data.
    InterstitialController::HandleAdEvent(ad->Identifier(), "opened", "x");
    EXPECT_TRUE(log.Contains("[CP] Unrecognized ad event opened for interstitial with id " +
                             ad->Identifier() + " and data: x"));
}

TEST_F(WebViewAdsTest, ARewardedPromotionsListenerHandsItsReportsToTheMainThread) {
    struct Case {
        bool watchToEnd;
        const char* result;
    };
    auto* controller = Feed(AdUnit::Rewarded);
    for (const Case& c : {Case{true, "result true"}, Case{false, "result false"}}) {
        SCOPED_TRACE(c.result);
        WebViewPlugin::Configure([&](auto& s) {
            s.rewarded.watchToEnd = c.watchToEnd;
            s.rewarded.click = true;
        });
        // Each case takes a new ad, because the one before was hidden and unregistered.
        auto ad = std::dynamic_pointer_cast<Rewarded>(service->GetAd(AdUnit::Rewarded));
        ASSERT_NE(ad, nullptr);
        Seen seen;
        seen.Watch(*ad);
        ad->Show();
        // The record of calls keeps the first case's entry, so back() picks the call this case has
        // just made.
        ASSERT_EQ(WebViewPlugin::Calls().CallsTo("ShowRewarded").back().args.size(), 4u);
        ASSERT_TRUE(Run([&] { return seen.events.size() >= 4; }));
        // The result comes before "hidden", so a listener to Hidden can already rely on the reward
        // being decided.
        EXPECT_EQ(seen.events, (std::vector<std::string>{"shown", "clicked", c.result, "hidden"}));
        EXPECT_FALSE(seen.offMainThread);
        EXPECT_EQ(ad->GrantReward(), c.watchToEnd);
        EXPECT_EQ(controller->FindAd(ad->Identifier()), nullptr);
        EXPECT_TRUE(
            log.Contains("ENTER callback OnAndroidAdEventReceived: " + ad->Identifier() + " shown true"));
    }
}

TEST_F(WebViewAdsTest, ARewardedReportsDataDecidesTheRewardAndAFailedShowRecordsNoImpression) {
    Feed(AdUnit::Rewarded);
    struct Case {
        const char* data;
        bool granted;
    };
    // The ads are not shown first, so the report's data alone decides. "TRUE" grants the reward
    // whatever its case, while an empty text and "1" do not.
    for (const Case& c : {Case{"TRUE", true}, Case{"", false}, Case{"1", false}}) {
        auto ad = std::dynamic_pointer_cast<Rewarded>(service->GetAd(AdUnit::Rewarded));
        RewardedController::HandleAdEvent(ad->Identifier(), "hidden", c.data);
        EXPECT_EQ(ad->GrantReward(), c.granted) << c.data;
        // Reported twice, the second only warns.
        RewardedController::HandleAdEvent(ad->Identifier(), "hidden", c.data);
    }
    EXPECT_TRUE(log.Contains("Received a 'hidden' event for rewarded which is no longer available."));
    auto ad = service->GetAd(AdUnit::Rewarded);
    Seen seen;
    seen.Watch(*ad);
    RewardedController::HandleAdEvent(std::dynamic_pointer_cast<Rewarded>(ad)->Identifier(), "shown",
                                      "false");
    EXPECT_EQ(seen.events, std::vector<std::string>{"failed"});
    // Neither the hidden reports nor the failed show recorded an impression, so the queue still
    // offers its first entry.
    EXPECT_EQ(NextApp(AdUnit::Rewarded), "a");
}

TEST_F(WebViewAdsTest, ABannerShownAgainCountsOneImpressionAndItsDestroyUnloadsIt) {
    auto* controller = Feed(AdUnit::Banner);
    auto banner = std::dynamic_pointer_cast<Banner>(service->GetAd(AdUnit::Banner));
    Seen seen;
    seen.Watch(*banner);
    banner->Show();
    ASSERT_TRUE(Run([&] { return seen.events.size() == 1; }));
    banner->Hide();
    EXPECT_TRUE(log.Contains("[CP] Hide banner"));
    EXPECT_FALSE(WebViewPlugin::VisibleBanner());
    banner->Show();
    // Three events in total: the first showing, the hide, and the second showing.
    ASSERT_TRUE(Run([&] { return seen.events.size() == 3; }));
    EXPECT_EQ(seen.events, (std::vector<std::string>{"shown", "hidden", "shown"}));
    EXPECT_EQ(NextApp(AdUnit::Banner), "b");  // one impression: one step
    // Counted after NextApp, which asks the service for another ad. Comparing with this figure
    // spares the test from knowing how many ads are registered.
    const size_t registered = controller->RegisteredCount();
    banner->Destroy();
    EXPECT_TRUE(banner->IsDisposed());
    EXPECT_EQ(WebViewPlugin::Calls().Count("UnloadBanner"), 1);
    // Destroy disposes the banner at once, but its registration ends only after further frames, so
    // this has to wait.
    ASSERT_TRUE(Run([&] { return controller->RegisteredCount() == registered - 1; }));
    EXPECT_EQ(controller->FindAd(banner->Identifier()), nullptr);
}

TEST_F(WebViewAdsTest, ABannerReplacedWithoutItsDestroyIsDisposed) {
    Feed(AdUnit::Banner);
    auto first = std::dynamic_pointer_cast<Banner>(service->GetAd(AdUnit::Banner));
    auto second = std::dynamic_pointer_cast<Banner>(service->GetAd(AdUnit::Banner));
    first->Show();
    // Gives the first banner time to come up before the second takes its place.
    Frames(2);
    second->Show();
    ASSERT_TRUE(Run([&] { return first->IsDisposed(); }));
    EXPECT_TRUE(log.Contains("[CP] You've shown another banner w/o properly destroying previous banner."));
    EXPECT_THROW(first->Show(), InvalidOperationException);
    // Only the two valid shows reached the plugin; the call on the disposed banner threw before
    // getting that far.
    EXPECT_EQ(WebViewPlugin::Calls().Count("ShowBanner"), 2);
    // A known event, sent just before an unknown one for the same banner; the log line checked
    // below is for "wiggle" alone.
    BannerController::HandleAdEvent(second->Identifier(), "unloaded", "");
    BannerController::HandleAdEvent(second->Identifier(), "wiggle", "");
    EXPECT_TRUE(log.Contains("[CP] Unrecognized ad event wiggle for banner with id " + second->Identifier() +
                             " and data: "));
}

TEST_F(WebViewAdsTest, AMissingPluginOrAFailingCallFailsTheShowAtTheEndOfTheFrame) {
    // Fed while the plugin is still installed, since Feed waits on it between frames.
    for (AdUnit unit : {AdUnit::Interstitial, AdUnit::Rewarded, AdUnit::Banner}) Feed(unit);
    for (bool missing : {true, false}) {
        if (missing) {
            WebViewPlugin::Uninstall();
        } else {
            // Takes the place of the uninstalled plugin under the same class names. All three
            // classes get all three methods, so whichever show is called ends in a Java exception.
            for (const char* name : {WebViewPlugin::kInterstitialClass, WebViewPlugin::kRewardedClass,
                                     WebViewPlugin::kBannerClass})
                platform::java::JavaBridge::RegisterClass(
                    {name,
                     {},
                     {{"ShowInterstitial",
                       [](auto&) -> platform::java::JavaValue {
                           throw platform::java::JavaException("java.lang.RuntimeException: no web view");
                       }},
                      {"ShowRewarded",
                       [](auto&) -> platform::java::JavaValue {
                           throw platform::java::JavaException("java.lang.RuntimeException: no web view");
                       }},
                      {"ShowBanner",
                       [](auto&) -> platform::java::JavaValue {
                           throw platform::java::JavaException("java.lang.RuntimeException: no web view");
                       }}},
                     {}});
        }
        for (AdUnit unit : {AdUnit::Interstitial, AdUnit::Rewarded, AdUnit::Banner}) {
            SCOPED_TRACE(std::string(ToString(unit)) + (missing ? " missing" : " failing"));
            auto ad = service->GetAd(unit);
            ASSERT_NE(ad, nullptr);
            Seen seen;
            seen.Watch(*ad);
            ad->Show();
            EXPECT_TRUE(seen.events.empty());
            // Steps the runtime directly instead of using Run, to show that a single frame is
            // enough to deliver the failure.
            runtime->Step(0.1f);
            EXPECT_EQ(seen.events, std::vector<std::string>{"failed"});
        }
    }
}

}  // namespace
}  // namespace Veldane::CrossPromo

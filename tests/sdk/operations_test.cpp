// The facade's operations and events once ads have started, with a scripted network provider.
#include "tests/sdk/sdk_test_support.h"

#include <algorithm>

#include "sdk/interstitial_mechanism.h"
#include "sdk/rewarded_mechanism.h"

namespace {

using namespace sdk_testing;
using platform::remoteconfig::RemoteConfigPlugin;
using Quorvel::HyperCasual::FirebaseRemoteConfig;
using Quorvel::HyperCasual::Placement;
using Quorvel::HyperCasual::TQSDK;

// Ads started with the scripted provider; the facade's events are recorded as they are raised,
// interleaved with the analytics events in one journal.
class OperationsTest : public SdkTest {
protected:
    // Brings the facade to the state most tests begin from: ads running and the first remote fetch
    // ended. Remote values and device settings a test depends on have to be configured before this
    // call, because that first fetch happens inside it. A start that does not finish throws
    // instead of using ASSERT, since ASSERT would only return from this helper and let the test go
    // on.
    void StartAds(std::map<ConsentType, ConsentStatus> statuses = {
                      {ConsentType::PrivacyPolicy, ConsentStatus::Granted},
                      {ConsentType::Analytics, ConsentStatus::Granted}}) {
        UseScriptedProvider();
        StartFramework(std::move(statuses));
        // The watchers are attached before StartTQSDK so that nothing raised during the start can
        // slip past them.
        WatchFacade();
        WatchAdStart();
        TQSDK::StartTQSDK();
        // Both conditions are awaited: ads can start while the first fetch is still running, and a
        // fetch ending later could change intervals in the middle of a test.
        if (!RunUntil([&] { return adStartAt.has_value() && FirebaseRemoteConfig::FirebaseConfigFetched(); },
                      2.0))
            throw std::logic_error("ads did not start");
        // Drops what the start recorded. Moving seenEvents as well is necessary, or the next sync
        // would copy the start's analytics events back into the journal.
        journal.clear();
        seenEvents = Events().size();
    }

    void WatchFacade() {
        // These events carry no arguments, so one table and one handler shape serve them all.
        // Pointers are enough because the events are static members of the facade.
        const std::vector<std::pair<std::string, engine::RuntimeField<engine::LockedEvent<>>*>> events = {
            {"VideoSuccess", &TQSDK::VideoSuccessEvent},
            {"VideoFail", &TQSDK::VideoFailEvent},
            {"VideoCancel", &TQSDK::VideoCancelEvent},
            {"VideoDisplay", &TQSDK::VideoDisplayEvent},
            {"VideoClick", &TQSDK::VideoClickEvent},
            {"InterstitialClose", &TQSDK::InterstitialCloseEvent},
            {"InterstitialDisplay", &TQSDK::InterstitialDisplayEvent},
            {"InterstitialClick", &TQSDK::InterstitialClickEvent},
            {"InterstitialFail", &TQSDK::InterstitialFailEvent},
            {"BannerDisplay", &TQSDK::BannerDisplayEvent}};
        // The name is copied into each handler because the table it refers to is gone when this
        // method returns, while the handlers live on in watches.
        for (const auto& [name, event] : events)
            watches.push_back(event->Subscribe([this, name = name] { Note(name); }));
    }

    // The facade events and the analytics events since the last clear, in the order they happened.
    void Note(const std::string& what) {
        // Analytics events have no watcher here, so they are pulled in just before a facade event
        // is written. One sent earlier in the same call therefore lands ahead of it, as "event:ad"
        // does before "InterstitialDisplay".
        SyncAnalytics();
        journal.push_back(what);
    }
    std::vector<std::string> Journal() {
        // Picks up analytics events sent after the last facade event, which no Note call has
        // copied yet. Reading does not empty the journal, so a second read repeats the earlier
        // entries.
        SyncAnalytics();
        return journal;
    }
    // Copies only the tail of the growing event list. With seenEvents at 4 and six events sent,
    // entries 4 and 5 are appended and seenEvents becomes 6, so another call straight away adds
    // nothing.
    void SyncAnalytics() {
        const auto events = Events();
        for (size_t i = seenEvents; i < events.size(); ++i) journal.push_back("event:" + events[i]);
        seenEvents = events.size();
    }

    // Runs `call` inside the next frame's Update; answers the frame it ran in.
    int64_t CallInFrame(std::function<void()> call) {
        // A hook component is the way into the frame: code in the test body runs between frames
        // and could not show that something happened within the same one. The answer stays -1 if
        // the hook's Update does not run.
        auto* hook = engine::GameObject::Create("Hook")->AddComponent<FrameHook>();
        int64_t frame = -1;
        hook->onUpdate = [&] {
            frame = engine::Time::FrameCount();
            call();
        };
        // Steps through the whole frame, so work put off to the end of that frame has also run
        // when this returns.
        Step();
        return frame;
    }

    // Compares whole entries, so a call recorded with its placement, such as "ShowVideo:bonus", is
    // not counted under "ShowVideo".
    static int Count(const std::vector<std::string>& calls, const std::string& call) {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    std::vector<std::string> journal;
    // How many entries of Events() are already in the journal; it is an index into that list, not
    // a count of journal entries.
    size_t seenEvents = 0;
    // Declared last so that it is destroyed first: the handlers write to the journal and must not
    // outlive it.
    std::vector<engine::Subscription> watches;
};

TEST_F(OperationsTest, AnInterstitialThatCannotBeHadFailsAtTheEndOfTheSameFrameWithoutHidingTheBanner) {
    StartAds();
    TQSDK::ShowBanner();
    ASSERT_TRUE(BannerMechanism::BannerOnScreen());
    // A baseline is taken because hides may already have been recorded during the start; only new
    // ones matter here.
    const int hidesBefore = Count(provider->calls, "HideBanner");
    EXPECT_FALSE(TQSDK::IsInterstitialReady("default"));
    int64_t failedIn = -1;
    auto watch = TQSDK::InterstitialFailEvent.Subscribe([&] { failedIn = engine::Time::FrameCount(); });
    // The scripted provider has no interstitial ready, so the request has to fail. Asking from
    // within Update leaves the end of that frame still to come, and the two frame numbers can be
    // compared.
    const int64_t askedIn = CallInFrame([] { TQSDK::ShowInterstitial("default"); });
    EXPECT_EQ(failedIn, askedIn);
    EXPECT_TRUE(BannerMechanism::BannerOnScreen());
    EXPECT_EQ(Count(provider->calls, "HideBanner"), hidesBefore);
}

TEST_F(OperationsTest, ANetworkInterstitialHidesTheBannerFirstAndBringsItBackAtItsClose) {
    StartAds();
    TQSDK::ShowBanner();
    // This drops only entries already copied. seenEvents is not moved, so an analytics event sent
    // by ShowBanner and not yet synced would still turn up in the list checked below.
    journal.clear();
    provider->interstitialReady = true;
    provider->calls.clear();
    TQSDK::ShowInterstitial("level_end");
    // The exact list also fixes the order: the banner goes away before the ad is requested, so the
    // two are not on screen together.
    EXPECT_EQ(provider->calls, (std::vector<std::string>{"HideBanner", "ShowAdWithLocation:level_end"}));
    EXPECT_FALSE(BannerMechanism::BannerOnScreen());

    // The scripted provider only records the request; the test plays the network's part and raises
    // the display, click and close itself.
    provider->InterstitialDisplayEvent().Invoke(std::string("level_end"));
    EXPECT_EQ(EventParameter("ad", "ad_type"), "interstitial");
    EXPECT_EQ(EventParameter("ad", "ad_location"), "level_end");
    provider->InterstitialClickedEvent().Invoke();
    provider->EndOfAdEvent().Invoke();
    // The analytics event comes before the facade's display event, and the banner returns only
    // after the close has been announced.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"event:ad", "InterstitialDisplay", "InterstitialClick",
                                                   "InterstitialClose", "BannerDisplay"}));
    EXPECT_TRUE(BannerMechanism::BannerOnScreen());
}

TEST_F(OperationsTest, HidingTheBannerDuringAFullScreenAdKeepsItAwayAfterwards) {
    StartAds();
    TQSDK::ShowBanner();
    provider->interstitialReady = true;
    TQSDK::ShowInterstitial("default");
    // The banner is already off screen because of the ad, so what this call changes is whether it
    // is wanted afterwards. Without it, the end of the ad would bring the banner back as in the
    // test above.
    TQSDK::HideBanner();
    provider->EndOfAdEvent().Invoke();
    EXPECT_FALSE(BannerMechanism::BannerOnScreen());
}

TEST_F(OperationsTest, ARewardedVideoReportsItsDisplayOnlyWhenTheProviderDoes) {
    StartAds();
    TQSDK::ShowBanner();
    journal.clear();
    provider->videoReady = true;
    provider->calls.clear();
    TQSDK::ShowRewarded("bonus");
    EXPECT_EQ(provider->calls, (std::vector<std::string>{"HideBanner", "ShowVideo:bonus"}));
    // Asking for a video announces nothing by itself. An ad that was requested but never displayed
    // must not be reported as displayed.
    EXPECT_EQ(Journal(), std::vector<std::string>{});

    provider->VideoDisplayEvent().Invoke(std::string("bonus"));
    provider->VideoClickEvent().Invoke();
    provider->VideoSuccessEvent().Invoke();
    // A displayed video sends two analytics events, the general one and the video one, both before
    // VideoDisplay. Success also counts as the end of the ad, so the banner follows it.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"event:ad", "event:ad_video", "VideoDisplay", "VideoClick",
                                                   "VideoSuccess", "BannerDisplay"}));
    EXPECT_EQ(EventParameter("ad", "ad_type"), "rewarded");
    EXPECT_EQ(EventParameter("ad_video", "ad_location"), "bonus");
}

TEST_F(OperationsTest, LoadsAndCancelsRecordTheFillWhileACancelIsReportedFirst) {
    StartAds();
    provider->VideoCachedSuccessfulEvent().Invoke();
    provider->VideoCaneceledEvent().Invoke();
    // The first "event:ad_fill" belongs to the load, which raises no facade event. For the cancel
    // the order is the reverse of a display: the facade event first, then the analytics.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"event:ad_fill", "VideoCancel", "event:ad_fill"}));
    EXPECT_EQ(EventParameter("ad_fill", "ad_type"), "rewarded");
}

TEST_F(OperationsTest, AFailedVideoIsReportedAtOnceAndItsAnalyticsAfterTheFrameWhenOnline) {
    StartAds();
    provider->VideoFailEvent().Invoke(std::string("bonus"));
    // Read before any frame has run, so only the immediate part is there. The analytics event
    // waits for the connectivity answer, which needs some frames.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"VideoFail"}));
    RunFor(0.5);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"VideoFail", "event:ad_fail"}));
    EXPECT_EQ(EventParameter("ad_fail", "ad_type"), "rewarded");
    EXPECT_EQ(EventParameter("ad_fail", "ad_location"), "bonus");
}

TEST_F(OperationsTest, OfflineAdFailuresOnlyWarn) {
    StartAds();
    std::function<void(bool)> answer;
    // The probe keeps the callback instead of answering, which lets the test decide when the
    // answer comes and what it is.
    Quorvel::HyperCasual::AnalyticsTracker::SetConnectivityProbe(
        [&](std::function<void(bool)> done) { answer = done; });
    TQSDK::TrackNoRewardedVideo("shop");
    Step();
    // Checked first because calling an empty std::function throws.
    ASSERT_TRUE(answer);
    answer(false);
    Step();
    EXPECT_TRUE(log.Contains("No internet connection"));
    EXPECT_EQ(EventCount("ad_fail"), 0);
}

TEST_F(OperationsTest, AnAbsentPlacementIsLeftOutOfTheEventAndAnEmptyOneSent) {
    StartAds();
    // A placement is an optional text, and the two states must stay apart: std::nullopt means no
    // parameter at all, while an empty string is a value that is sent. The wait that follows is
    // for ad_fail, which does not go out at once.
    provider->VideoFailEvent().Invoke(std::nullopt);
    provider->VideoDisplayEvent().Invoke(std::string());
    RunFor(0.5);
    EXPECT_EQ(EventParameter("ad_fail", "ad_location"), std::nullopt);
    EXPECT_EQ(EventParameter("ad", "ad_location"), "");
}

TEST_F(OperationsTest, TheFifthDisplayedAdSendsItsMilestoneAndBannersNeverCount) {
    StartAds();
    // Three interstitials and one video make four. If the banner in between counted, the milestone
    // would already have been sent at the check for zero below.
    for (int i = 0; i < 3; ++i) provider->InterstitialDisplayEvent().Invoke(std::string("default"));
    provider->BannerShowEvent().Invoke();
    provider->VideoDisplayEvent().Invoke(std::string("bonus"));
    EXPECT_EQ(EventCount("ads_5"), 0);
    provider->InterstitialDisplayEvent().Invoke(std::string("default"));
    auto events = Events();
    // Guards the index below: with fewer than two events, size() - 2 would wrap round to a huge
    // number.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "ad");
    EXPECT_EQ(events.back(), "ads_5");
    provider->InterstitialDisplayEvent().Invoke(std::string("default"));
    // The count is kept in the player preferences and goes on past the milestone: 3 + 1 + 1 + 1 =
    // 6. The last event is a plain "ad", so the milestone is not repeated for the sixth.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("tq_displayed_ads_count"), 6);
    EXPECT_EQ(Events().back(), "ad");
}

TEST_F(OperationsTest, AProviderBannerIsAnnouncedWithoutAnalytics) {
    StartAds();
    provider->BannerShowEvent().Invoke();
    // The journal holds both kinds of event, so a list with this single entry also shows that no
    // analytics event was sent.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"BannerDisplay"}));
}

TEST_F(OperationsTest, ABannerAskedForBeforeTheAdStartIsNotRemembered) {
    // No consent is given, so ads do not start. The request is then dropped entirely, unlike in
    // the next test, where ads have started without a provider and the request is queued.
    StartFramework({});
    TQSDK::StartTQSDK();
    TQSDK::ShowBanner();
    EXPECT_FALSE(BannerMechanism::BannerOnScreen());
    EXPECT_FALSE(BannerMechanism::Instance()->BannerShouldBeShowed());
}

TEST_F(OperationsTest, ABannerAskedForBeforeTheProviderExistsAppearsWithinASecondOfIt) {
    // An ad start that makes no provider, so the banner request has to wait for one.
    TQSDK::SetMediationProvider(
        {"NoProvider", [](engine::GameObject&) -> Quorvel::HyperCasual::IAdsProvider* { return nullptr; }});
    StartFrameworkGranted();
    WatchAdStart();
    TQSDK::StartTQSDK();
    ASSERT_TRUE(RunUntil([&] { return adStartAt.has_value(); }, 2.0));
    TQSDK::ShowBanner();
    EXPECT_TRUE(BannerMechanism::Instance()->BannerQueued());
    // Lets the request wait for several seconds, to show that it neither expires nor piles up: the
    // late provider still gets exactly one ShowBanner.
    RunFor(3.0);
    auto* late = engine::GameObject::Create("Late")->AddComponent<ScriptedProvider>();
    BannerMechanism::Instance()->SetAdsProvider(late);
    const double setAt = Now();
    ASSERT_TRUE(RunUntil([&] { return !late->calls.empty(); }, 2.0));
    // Measured from the moment the provider is handed over, not from the request, which is already
    // three seconds old.
    EXPECT_LE(Now() - setAt, 1.0);
    EXPECT_EQ(late->calls, (std::vector<std::string>{"ShowBanner"}));
    EXPECT_FALSE(BannerMechanism::Instance()->BannerQueued());
}

TEST_F(OperationsTest, ACrossPromotionBannerTurnWithNoPromotionToShowLeavesTheStripEmpty) {
    RemoteConfigPlugin::Configure([](auto&, auto& values) { values = {{"ZeltBannerInterval", "3"}}; });
    StartAds();
    TQSDK::ShowBanner();
    auto* banner = BannerMechanism::Instance();
    // With this interval the first turn goes to the cross promotion, which takes the strip even
    // with nothing to show. The network is therefore not asked yet.
    EXPECT_TRUE(banner->ZeltOnScreen());
    EXPECT_EQ(Count(provider->calls, "ShowBanner"), 0);
    // The refresh time ran out: the second banner is the network's.
    RunFor(20.5);
    EXPECT_FALSE(banner->ZeltOnScreen());
    EXPECT_EQ(Count(provider->calls, "ShowBanner"), 1);
    // Both turns count, the empty one included. The run of 20.5 seconds passes the default refresh
    // time of 20 once, so there is no third turn.
    EXPECT_EQ(banner->Count(), 2);
}

// One configured text, the refresh time in seconds it should lead to, and whether reading it
// should log a parse warning.
struct RefreshCase {
    const char* value;
    float expected;
    bool warns;
};

class BannerRefreshTime : public OperationsTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(BannerRefreshTime, FallsBackToTwentySecondsAndWarnsOnText) {
    RemoteConfigPlugin::Configure([](auto&, auto& values) {
        values = {{"BannerRefreshTime", GetParam().value}, {"ZeltBannerInterval", "-1"}};
    });
    StartAds();
    TQSDK::ShowBanner();
    // Exact comparison of floats works here because 20 and 7.5 have exact binary forms.
    EXPECT_EQ(BannerMechanism::Instance()->RefreshTime(), GetParam().expected);
    EXPECT_EQ(log.ContainsSubstring("zelt banner time refresh parse error: "), GetParam().warns);
}

// An empty text and zero fall back to 20 quietly, while text that is not a number falls back with
// a warning. "7,5" belongs to the second group: a decimal comma is refused as a whole, not read as
// 7.
INSTANTIATE_TEST_SUITE_P(Cases, BannerRefreshTime,
                         ::testing::Values(RefreshCase{"", 20.f, false}, RefreshCase{"0", 20.f, false},
                                           RefreshCase{"7.5", 7.5f, false}, RefreshCase{"x", 20.f, true},
                                           RefreshCase{"7,5", 20.f, true}));

TEST_F(OperationsTest, AnIntervalOfZeroLeavesTheNetworkBannerUpAfterTheRefreshTime) {
    StartAds();
    TQSDK::ShowBanner();
    // Longer than two refresh times of 20 seconds, so a banner renewed on that timer would show up
    // as further ShowBanner calls.
    RunFor(45.0);
    EXPECT_EQ(Count(provider->calls, "ShowBanner"), 1);
    EXPECT_TRUE(BannerMechanism::BannerOnScreen());
}

TEST_F(OperationsTest, ReviewModeAsksForTheIdentifierConsentOnce) {
    StartAds();
    TQSDK::SetReviewMode(false);
    EXPECT_TRUE(consent->asked.empty());
    TQSDK::SetReviewMode(true);
    // The second call arrives while the first question is still unanswered and must not ask again.
    TQSDK::SetReviewMode(true);
    EXPECT_EQ(consent->asked, (std::vector<ConsentType>{ConsentType::AdvertisingIdentifier}));
    consent->AnswerAsks();
}

TEST_F(OperationsTest, ReviewModeIsOffWhenTheRemoteSwitchSaysFalseOrTheConsentWasDenied) {
    RemoteConfigPlugin::Configure([](auto&, auto& values) { values = {{"TQSDK_SHOW_IDFA_POPUP", "false"}}; });
    // The identifier consent has no status here, so the remote switch alone has to stop the
    // question.
    StartAds({{ConsentType::Analytics, ConsentStatus::Granted}});
    TQSDK::SetReviewMode(true);
    EXPECT_TRUE(consent->asked.empty());
}

TEST_F(OperationsTest, ReviewModeDoesNotAskAfterADeniedIdentifierConsent) {
    StartAds({{ConsentType::Analytics, ConsentStatus::Granted},
              {ConsentType::AdvertisingIdentifier, ConsentStatus::Denied}});
    // No remote switch is configured in this test, so the earlier denial is what stops the
    // question.
    TQSDK::SetReviewMode(true);
    EXPECT_TRUE(consent->asked.empty());
}

TEST_F(OperationsTest, AFailingReviewPopupIsLogged) {
    StartAds();
    consent->failAsks = true;
    // The call returns normally although the popup fails; the failure shows up only in the log,
    // after a frame.
    TQSDK::SetReviewMode(true);
    Step();
    EXPECT_TRUE(log.Contains("Error while showing popup"));
}

TEST_F(OperationsTest, ShowConsentAsksForPolicyAndAnalyticsTogetherAndEndsWithTheAnswer) {
    StartAds();
    auto task = TQSDK::ShowConsent();
    // One question carries both consents as combined flags. Two separate questions would give a
    // list of two and fail here.
    EXPECT_EQ(consent->asked,
              (std::vector<ConsentType>{ConsentType::PrivacyPolicy | ConsentType::Analytics}));
    EXPECT_FALSE(task.IsDone());
    consent->AnswerAsks();
    Step();
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_FALSE(task.IsFaulted());
}

TEST_F(OperationsTest, ShowConsentFailsWhenTheFlowFails) {
    StartAds();
    consent->failAsks = true;
    auto task = TQSDK::ShowConsent();
    Step();
    // Here the failure reaches the caller through the task, unlike in review mode, where it is
    // only logged.
    EXPECT_TRUE(task.IsFaulted());
}

TEST_F(OperationsTest, PassThroughsReachTheirServices) {
    platform::device::DevicePlugin::Configure([](auto& s) { s.country = "deu"; });
    StartAds();
    // The device reports a three-letter lower-case country, and the facade answers with the
    // two-letter upper-case code.
    EXPECT_EQ(TQSDK::GetDeviceRegion(), "DE");
    TQSDK::ShowWifiSettings();
    ASSERT_EQ(activity->StartedActivities().size(), 1u);
    EXPECT_EQ(activity->StartedActivities()[0].action, "android.settings.WIFI_SETTINGS");
    TQSDK::SendEvent("level_start", {{"level", int32_t{3}}});
    TQSDK::SetProperty("skin", "Rover");
    EXPECT_EQ(Events().back(), "level_start");
    EXPECT_EQ(Properties().back(), "skin=Rover");
    TQSDK::CrashlyticsLogMessage("one");
    TQSDK::CrashlyticsSetCustomKey("level", "3");
    int crashWarnings = 0;
    for (const auto& m : log.Messages())
        crashWarnings +=
            m.text ==
            "TQSDK: the crash-report service is not part of the framework; crash reports are skipped";
    // Two crash-report calls were made above, but the warning about the skipped service is logged
    // only once.
    EXPECT_EQ(crashWarnings, 1);
}

TEST_F(OperationsTest, OperationsOnAGoneFacadeDoNothing) {
    StartAds();
    // Both ads are made ready so that the false answers below can only come from the missing
    // facade.
    provider->interstitialReady = true;
    provider->videoReady = true;
    engine::Destroy(&TQSDK::Instance()->gameObject());
    // Gives the destruction a frame to take effect before the static calls are tried.
    Step();
    EXPECT_FALSE(TQSDK::IsInterstitialReady("default"));
    EXPECT_FALSE(TQSDK::IsRewardedReady("default"));
    EXPECT_FALSE(TQSDK::IsRewardedShowed());
    TQSDK::ShowInterstitial("default");
    TQSDK::ShowBanner();
    TQSDK::SetReviewMode(true);
    EXPECT_EQ(TQSDK::GetDeviceRegion(), "");
    EXPECT_TRUE(consent->asked.empty());
}

TEST_F(OperationsTest, TheRewardedMechanismWithoutAProviderIsNotReadyAndFailsAtTheEndOfTheFrame) {
    StartFramework({});
    TQSDK::StartTQSDK();
    // Without consent no ad start happens, so the mechanism exists but has not been given a
    // provider.
    auto* rewarded = TQSDK::Instance()->Rewarded();
    EXPECT_FALSE(rewarded->IsRewardedReady("bonus"));
    std::vector<Placement> failures;
    auto watch = rewarded->VideoFailEvent.Subscribe([&](const Placement& p) { failures.push_back(p); });
    rewarded->ShowRewarded("bonus");
    // The failure is put off to the end of the frame: nothing has arrived right after the call,
    // and one step later it comes with the placement that was asked for.
    EXPECT_TRUE(failures.empty());
    Step();
    EXPECT_EQ(failures, (std::vector<Placement>{std::string("bonus")}));
}

TEST_F(OperationsTest, TheMechanismsKeepTheFirstProviderAndFollowTheRemoteIntervals) {
    RemoteConfigPlugin::Configure([](auto&, auto& values) {
        values = {{"ZeltInterstitialInterval", "3"}, {"ZeltRewardedInterval", "abc"}};
    });
    StartAds();
    auto* sdk = TQSDK::Instance();
    auto* other = engine::GameObject::Create("Other")->AddComponent<ScriptedProvider>();
    // A provider is already set from the ad start, so these calls must change nothing.
    sdk->Interstitials()->SetAdsProvider(other);
    sdk->Rewarded()->SetAdsProvider(other);
    EXPECT_EQ(sdk->Interstitials()->AdsProvider(), provider);
    EXPECT_EQ(sdk->Rewarded()->AdsProvider(), provider);
    EXPECT_EQ(sdk->Interstitials()->CpInterstitialInterval(), 3);
    // "abc" is not a number, and the interval is then -1.
    EXPECT_EQ(sdk->Rewarded()->CpRewardedInterval(), -1);
    // An empty value keeps the interval.
    RemoteConfigPlugin::Configure([](auto&, auto& values) { values = {{"ZeltInterstitialInterval", ""}}; });
    // A pause followed by a resume triggers a new fetch, which delivers the empty value without
    // restarting the facade.
    sdk->OnApplicationPause(true);
    sdk->OnApplicationPause(false);
    RunFor(0.5);
    EXPECT_EQ(sdk->Interstitials()->CpInterstitialInterval(), 3);
}

}  // namespace

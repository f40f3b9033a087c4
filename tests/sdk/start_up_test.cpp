// The facade's creation and start-up timeline under scripted plugins, with real time stepped by hand.
#include "tests/sdk/sdk_test_support.h"

#include "sdk/apps_flyer_provider.h"
#include "sdk/interstitial_mechanism.h"
#include "sdk/rewarded_mechanism.h"

namespace {

using namespace sdk_testing;
using platform::attribution::AttributionSdk;
using platform::remoteconfig::RemoteConfigPlugin;
using platform::simulation::AnswerMode;
using Quorvel::HyperCasual::AppsFlyerProvider;
using Quorvel::HyperCasual::FirebaseRemoteConfig;
using Quorvel::HyperCasual::TQSDK;

// Timed tests write the property list and script the plugins first, then start the framework,
// subscribe with WatchAdStart and only then start the facade, so that nothing is read or raised
// too early.
class StartUpTest : public SdkTest {
protected:
    void ConversionDataAt(double seconds, AnswerMode mode = AnswerMode::Succeed) {
        AttributionSdk::Configure([&](auto& s) {
            s.conversion = mode;
            s.delaySeconds = seconds;
        });
    }
    static bool HasChild(const char* name) { return engine::GameObject::Find(name) != nullptr; }
    static int InitializeCalls() { return RemoteConfigPlugin::Calls().Count("initialize"); }
};

TEST_F(StartUpTest, CreatesOnePersistentFacadeWithItsChildrenAndIgnoresASecondStart) {
    // All three consents are granted because AppsFlyerProvider and FirebaseRemoteConfig are
    // created only after the analytics decision.
    StartFrameworkGranted();
    TQSDK::StartTQSDK();
    TQSDK* sdk = TQSDK::Instance();
    ASSERT_NE(sdk, nullptr);
    TQSDK::StartTQSDK();
    EXPECT_EQ(TQSDK::Instance(), sdk);
    EXPECT_EQ(sdk->gameObject().scene(), &runtime->Scenes().PersistentScene());
    for (const char* child : {"InterstitialMechanism", "RewardedMechanism", "FirebaseManager",
                              "WhitelistMechanism", "DeviceRegionMechanism", "AnalyticsTracker",
                              "AppsFlyerProvider", "BannerMechanism", "FirebaseRemoteConfig"}) {
        auto* object = engine::GameObject::Find(child);
        ASSERT_NE(object, nullptr) << child;
        EXPECT_EQ(object->transform().Parent(), &sdk->transform()) << child;
    }
    EXPECT_EQ(Quorvel::HyperCasual::WhitelistMechanism::Instance(), sdk->Whitelist());
    // The app instance id is asked for at the start and arrives as a message.
    Step();
    // Two frames give the request and its message time to pass through, even with zero latency.
    Step();
    EXPECT_EQ(Quorvel::HyperCasual::FirebaseManager::AppInstanceId, "desktop-app-instance-id");
}

TEST_F(StartUpTest, ADestroyedFacadeAnswersEmptyAndIsNeverCreatedAgain) {
    StartFrameworkGranted();
    // This list still takes effect although the framework already runs, because the facade does
    // not exist until the next line: Instance creates it on first use.
    WritePropertyList(Entry("appId", "com.example"));
    TQSDK* sdk = TQSDK::Instance();
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(TQSDK::GetAppId(), "com.example");
    engine::Destroy(&sdk->gameObject());
    Step();
    EXPECT_EQ(TQSDK::Instance(), nullptr);
    TQSDK::StartTQSDK();
    EXPECT_EQ(engine::GameObject::Find("TQSDK"), nullptr);
    // The key is still in the property list, so the empty answer shows that a destroyed facade no
    // longer consults its configuration.
    EXPECT_EQ(TQSDK::GetLocalParameter("appId"), "");
    EXPECT_FALSE(TQSDK::IsInterstitialReady("default"));
    EXPECT_FALSE(TQSDK::IsRewardedReady("default"));
}

TEST_F(StartUpTest, NothingStartsOutsidePlayMode) {
    engine::Application::SetPlaying(false);
    TQSDK::StartTQSDK();
    engine::Application::SetPlaying(true);
    // Looked up by name because Instance would create the facade now that play mode is back on.
    EXPECT_EQ(engine::GameObject::Find("TQSDK"), nullptr);
}

TEST_F(StartUpTest, FirstLaunchWithTheDeepLinkWaitAndSilentAttributionStartsAdsAtTheAttributionTimeOut) {
    WritePropertyList(Entry("wait_for_deeplink", "TRUE"));
    StartFrameworkGranted();
    WatchAdStart();
    TQSDK::StartTQSDK();
    ASSERT_TRUE(RunUntil([&] { return adStartAt.has_value(); }));
    // The 6 s first-launch wait ends first; the 10 s time-out counted from the attribution start decides.
    EXPECT_GE(*adStartAt, 10.0);
    // The margin of two frames lets the start land between 10.0 and 10.25 s; a start near 6 s
    // would mean the attribution wait was dropped.
    EXPECT_LE(*adStartAt, 10.0 + 2 * kFrame);
    EXPECT_TRUE(TQSDK::InitializationComplete());
    EXPECT_EQ(Properties(), (std::vector<std::string>{"ad_network=unknown"}));
}

TEST_F(StartUpTest, FirstLaunchWithConversionDataAtOneSecondStartsAdsWhenTheDeepLinkWaitEnds) {
    WritePropertyList(Entry("wait_for_deeplink", "TRUE"));
    // Both waits must end, so the later one decides: data at 1 s and the wait at 6 s give a start
    // between 6.0 and 6.25 s.
    ConversionDataAt(1.0);
    StartFrameworkGranted();
    WatchAdStart();
    TQSDK::StartTQSDK();
    ASSERT_TRUE(RunUntil([&] { return adStartAt.has_value(); }));
    EXPECT_GE(*adStartAt, 6.0);
    EXPECT_LE(*adStartAt, 6.0 + 2 * kFrame);
}

TEST_F(StartUpTest, LaterLaunchesSkipTheFirstLaunchWaitButStillWaitForConversionData) {
    // Must be stored before the facade starts; 0 marks the first session as over. The 6 s wait
    // then falls away and the data at 1 s decides, giving a start between 1.0 and 1.375 s.
    engine::PlayerPrefs::SetInt("TQSDK_FIRST_SESSION", 0);
    WritePropertyList(Entry("wait_for_deeplink", "TRUE"));
    ConversionDataAt(1.0);
    StartFrameworkGranted();
    WatchAdStart();
    TQSDK::StartTQSDK();
    EXPECT_FALSE(TQSDK::Instance()->IsFirstSession());
    ASSERT_TRUE(RunUntil([&] { return adStartAt.has_value(); }));
    EXPECT_GE(*adStartAt, 1.0);
    EXPECT_LE(*adStartAt, 1.0 + 3 * kFrame);
}

TEST_F(StartUpTest, TheFirstLaunchIsStoredAsDone) {
    StartFrameworkGranted();
    TQSDK::StartTQSDK();
    EXPECT_TRUE(TQSDK::Instance()->IsFirstSession());
    // The stored flag already reads 0 while IsFirstSession stays true for this run, so the next
    // launch counts as a later one even if this one is cut short. The fallback of 1 makes a
    // missing entry fail the check.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("TQSDK_FIRST_SESSION", 1), 0);
}

struct WaitCase {
    const char* entries;
    double expected;
};

class DeepLinkWaitTime : public StartUpTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(DeepLinkWaitTime, IsReadInTheInvariantCultureWithTheOldKeyAsFallback) {
    WritePropertyList(Entry("wait_for_deeplink", "TRUE") + GetParam().entries);
    // Early enough to be over before the shortest expected wait of 1.0 s, so the deep-link wait
    // alone decides the time.
    ConversionDataAt(0.25);
    StartFrameworkGranted();
    WatchAdStart();
    TQSDK::StartTQSDK();
    ASSERT_TRUE(RunUntil([&] { return adStartAt.has_value(); }));
    EXPECT_GE(*adStartAt, GetParam().expected);
    EXPECT_LE(*adStartAt, GetParam().expected + 2 * kFrame);
}

// The older key is spelled deepling_wait_time and must stay so. It works alone but loses when both
// are present, so 1 and 4 give 1.0 s. A value that is no number in the invariant culture, such as
// "1,5" or "soon", falls back to the 6 s default; the comma is not read as a decimal point.
INSTANTIATE_TEST_SUITE_P(Cases, DeepLinkWaitTime,
                         ::testing::Values(WaitCase{"<key>deeplink_wait_time</key><string>2.5</string>", 2.5},
                                           WaitCase{"<key>deepling_wait_time</key><string>2.5</string>", 2.5},
                                           WaitCase{"<key>deeplink_wait_time</key><string>1</string>"
                                                    "<key>deepling_wait_time</key><string>4</string>",
                                                    1.0},
                                           WaitCase{"<key>deeplink_wait_time</key><string>1,5</string>", 6.0},
                                           WaitCase{"<key>deeplink_wait_time</key><string>soon</string>",
                                                    6.0}));

TEST_F(StartUpTest, UndecidedAnalyticsConsentStartsOnlyTheBannerAndTheDecisionStartsTheRestInOneCheck) {
    auto& consent = StartFramework({{ConsentType::PrivacyPolicy, ConsentStatus::Granted}});
    WatchAdStart();
    TQSDK::StartTQSDK();
    // Longer than the 6 s and 10 s waits of the other tests, so no time-out can stand in for the
    // decision.
    RunFor(15.0);
    EXPECT_TRUE(HasChild("BannerMechanism"));
    EXPECT_FALSE(HasChild("AppsFlyerProvider"));
    EXPECT_FALSE(HasChild("FirebaseRemoteConfig"));
    EXPECT_FALSE(FirebaseRemoteConfig::FirebaseConfigInitialized());
    EXPECT_FALSE(TQSDK::Instance()->AdsInitialized());
    EXPECT_EQ(AttributionSdk::Calls().Count("initSDK"), 0);

    consent.Decide(ConsentType::Analytics, ConsentStatus::Granted);
    // No frame is stepped after Decide: attribution, remote configuration and ads are started by
    // the change event before Decide returns.
    EXPECT_EQ(AttributionSdk::Calls().Count("initSDK"), 1);
    EXPECT_EQ(InitializeCalls(), 1);
    EXPECT_TRUE(TQSDK::Instance()->AdsInitialized());
    auto consents = platform::analytics::AnalyticsPlugin::Calls().CallsTo("setConsent");
    ASSERT_EQ(consents.size(), 1u);
    EXPECT_TRUE(consents[0].args[0].AsBool());
    EXPECT_TRUE(TQSDK::Instance()->AppsFlyer()->HasGdprConsent());
    // Later changes repeat nothing.
    consent.Decide(ConsentType::Profiling, ConsentStatus::Granted);
    // Deciding another type raises the same event; the counts of 1 show that steps already done
    // are not run again.
    EXPECT_EQ(AttributionSdk::Calls().Count("initSDK"), 1);
    EXPECT_EQ(InitializeCalls(), 1);
    ASSERT_TRUE(RunUntil([&] { return adStartAt.has_value(); }));
}

TEST_F(StartUpTest, DeniedAnalyticsSwitchesCollectionOffButStillStartsRemoteConfigurationAndAds) {
    // A refusal is a decision too, so nothing keeps waiting; false is passed on to analytics and
    // attribution instead.
    StartFramework({{ConsentType::Analytics, ConsentStatus::Denied}});
    WatchAdStart();
    TQSDK::StartTQSDK();
    auto consents = platform::analytics::AnalyticsPlugin::Calls().CallsTo("setConsent");
    ASSERT_EQ(consents.size(), 1u);
    EXPECT_FALSE(consents[0].args[0].AsBool());
    EXPECT_FALSE(TQSDK::Instance()->AppsFlyer()->HasGdprConsent());
    EXPECT_EQ(InitializeCalls(), 1);
    ASSERT_TRUE(RunUntil([&] { return adStartAt.has_value(); }));
    EXPECT_TRUE(log.Contains(
        "TQSDK: the crash-report service is not part of the framework; crash reports are skipped"));
}

TEST_F(StartUpTest, TheAdStartWaitsForTheFirstFetchToEndWhenAsked) {
    WritePropertyList(Entry("initialize_after_remote_config", "TRUE"));
    RemoteConfigPlugin::Configure([](auto& s, auto&) { s.latencySeconds = 2.0; });
    StartFrameworkGranted();
    WatchAdStart();
    TQSDK::StartTQSDK();
    ASSERT_TRUE(RunUntil([&] { return adStartAt.has_value(); }));
    // Initialisation answers after 2 s, the fetch it triggers after 2 s more.
    EXPECT_GE(*adStartAt, 4.0);
    // Four frames of margin, up to 4.5 s, because two answers in a row can each arrive a little
    // late.
    EXPECT_LE(*adStartAt, 4.0 + 4 * kFrame);
}

TEST_F(StartUpTest, AFailedFirstFetchAlsoEndsTheWait) {
    WritePropertyList(Entry("initialize_after_remote_config", "TRUE"));
    RemoteConfigPlugin::Configure([](auto& s, auto&) { s.fetch = AnswerMode::Fail; });
    StartFrameworkGranted();
    WatchAdStart();
    TQSDK::StartTQSDK();
    // With zero latency the failure comes early, and 2 s is well below the 10 s attribution
    // time-out, so the start must follow from the failed fetch itself.
    EXPECT_TRUE(RunUntil([&] { return adStartAt.has_value(); }, 2.0));
}

TEST_F(StartUpTest, ASilentFetchHoldsTheAdStart) {
    WritePropertyList(Entry("initialize_after_remote_config", "TRUE"));
    RemoteConfigPlugin::Configure([](auto& s, auto&) { s.fetch = AnswerMode::Silent; });
    StartFrameworkGranted();
    WatchAdStart();
    TQSDK::StartTQSDK();
    // The wait for the fetch does not give up within these 30 s, unlike the wait for conversion
    // data, which ends after 10 s.
    RunFor(30.0);
    EXPECT_FALSE(adStartAt.has_value());
}

TEST_F(StartUpTest, ADeviceWithoutTheStoresServicesNeverFetchesAndStartsAdsWithoutWaiting) {
    WritePropertyList(Entry("initialize_after_remote_config", "TRUE") + Entry("FORCE_HMS", "true"));
    StartFrameworkGranted();
    WatchAdStart();
    TQSDK::StartTQSDK();
    EXPECT_TRUE(RunUntil([&] { return adStartAt.has_value(); }, 2.0));
    // The initialised flag is set although the plugin received no call at all, so code that waits
    // on the flag is not held up.
    EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigInitialized());
    EXPECT_EQ(RemoteConfigPlugin::Calls().Calls().size(), 0u);
}

TEST_F(StartUpTest, AFetchThatEndedBeforeTheCheckIsNotAwaited) {
    WritePropertyList(Entry("initialize_after_remote_config", "TRUE"));
    // Set by hand before the facade starts, as if the fetch had ended earlier. The check then
    // finds nothing to wait for, and AdsInitialized is true straight after StartTQSDK.
    FirebaseRemoteConfig::firebaseConfigFetched = true;
    StartFrameworkGranted();
    WatchAdStart();
    TQSDK::StartTQSDK();
    EXPECT_TRUE(TQSDK::Instance()->AdsInitialized());
    EXPECT_TRUE(RunUntil([&] { return adStartAt.has_value(); }, 1.0));
}

struct DelayCase {
    const char* value;
    double initializedAt;
};

class RemoteConfigDelay : public StartUpTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(RemoteConfigDelay, StartsRemoteConfigurationAfterAPositiveDelayOnly) {
    WritePropertyList(Entry("delay_for_remote_config", GetParam().value));
    StartFrameworkGranted();
    TQSDK::StartTQSDK();
    // RunUntil checks before stepping, so an undelayed call is seen at once and Now stays near 0.
    // For "1.5" the accepted range is 1.5 to 1.75 s.
    ASSERT_TRUE(RunUntil([&] { return InitializeCalls() == 1; }, 5.0));
    EXPECT_GE(Now(), GetParam().initializedAt);
    EXPECT_LE(Now(), GetParam().initializedAt + 2 * kFrame);
}

// Zero, negative and unreadable values all mean no delay. "1,5" is among them: the comma is not a
// decimal point here, so the start comes at 0 and not at 1.5 s.
INSTANTIATE_TEST_SUITE_P(Cases, RemoteConfigDelay,
                         ::testing::Values(DelayCase{"1.5", 1.5}, DelayCase{"0", 0.0}, DelayCase{"-2", 0.0},
                                           DelayCase{"later", 0.0}, DelayCase{"1,5", 0.0}));

TEST_F(StartUpTest, TheSocialNetworkStartsOnceAndFollowsThePrivacyAndIdentifierConsents) {
    auto& consent = StartFramework({{ConsentType::PrivacyPolicy, ConsentStatus::Granted},
                                    {ConsentType::AdvertisingIdentifier, ConsentStatus::Denied}});
    int completions = 0;
    auto watch = TQSDK::FbInitComplete.Subscribe([&] { ++completions; });
    TQSDK::StartTQSDK();
    auto inits = platform::social::SocialSdk::Calls().CallsTo("init");
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0].args[0].AsString(), "social-app");
    EXPECT_EQ(inits[0].args[1].AsString(), "en_US");
    Step();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(platform::social::SocialSdk::DataProcessingOptions(), std::vector<std::string>{});
    // The identifier consent was denied, so tracking is off even though the policy was granted;
    // the later grant changes the setting without a second init.
    EXPECT_EQ(platform::social::SocialSdk::AdvertiserTrackingEnabled(), false);
    consent.Decide(ConsentType::AdvertisingIdentifier, ConsentStatus::Granted);
    EXPECT_EQ(platform::social::SocialSdk::AdvertiserTrackingEnabled(), true);
    EXPECT_EQ(platform::social::SocialSdk::Calls().Count("init"), 1);
    EXPECT_EQ(platform::social::SocialSdk::Calls().Count("setDataProcessingOptions"), 1);
}

TEST_F(StartUpTest, TheAdStartCreatesTheProviderAndHandsItToTheMechanisms) {
    UseScriptedProvider();
    StartFrameworkGranted();
    WatchAdStart();
    TQSDK::StartTQSDK();
    ASSERT_TRUE(RunUntil([&] { return adStartAt.has_value(); }, 2.0));
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->gameObject().GetName(), "ScriptedProvider");
    // The exact order matters: the provider has to know the consent before it is initialised.
    EXPECT_EQ(provider->calls, (std::vector<std::string>{"SetConsent", "Initialize"}));
    EXPECT_EQ(provider->consent, true);
    EXPECT_EQ(provider->autoCaching, true);
    TQSDK* sdk = TQSDK::Instance();
    EXPECT_EQ(sdk->AdsProvider(), provider);
    EXPECT_EQ(sdk->Interstitials()->AdsProvider(), provider);
    EXPECT_EQ(sdk->Rewarded()->AdsProvider(), provider);
    EXPECT_EQ(BannerMechanism::Instance()->AdsProvider(), provider);
    auto data = AttributionSdk::Calls().CallsTo("setAdditionalData");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].args[0].AsString(), R"({"mediation":"AL"})");
}

TEST_F(StartUpTest, ManualInterstitialCachingAndAnUngrantedPolicyReachTheProvider) {
    WritePropertyList(Entry("manual_interstitial_caching", "TRUE"));
    UseScriptedProvider();
    StartFramework({{ConsentType::Analytics, ConsentStatus::Granted}});
    WatchAdStart();
    TQSDK::StartTQSDK();
    ASSERT_TRUE(RunUntil([&] { return adStartAt.has_value(); }, 2.0));
    EXPECT_EQ(provider->autoCaching, false);
    // The provider's consent follows the privacy policy, which has no status here. The granted
    // analytics consent is enough to start ads but does not count as consent for the provider.
    EXPECT_EQ(provider->consent, false);
    TQSDK::StartCachingInterstitial();
    EXPECT_EQ(provider->calls.back(), "StartCachingInterstitial");
}

TEST_F(StartUpTest, TheAlternativeStoreGetsItsOwnProviderWithHalfSecondLoadDelays) {
    // The last part of the package name selects the alternative store, so it must be set before
    // the facade starts.
    engine::Application::SetIdentity("com.veldane.mower.huawei", "1.0.0");
    std::vector<float> delays;
    auto alternative = std::make_shared<ScriptedProvider>();
    TQSDK::SetAlternativeProvider([&](float interstitial, float video) {
        delays = {interstitial, video};
        return alternative;
    });
    UseScriptedProvider();
    StartFrameworkGranted();
    WatchAdStart();
    TQSDK::StartTQSDK();
    ASSERT_TRUE(RunUntil([&] { return adStartAt.has_value(); }, 2.0));
    EXPECT_EQ(delays, (std::vector<float>{0.5f, 0.5f}));
    // The mediation factory was installed too; a null provider shows that it was never called.
    EXPECT_EQ(provider, nullptr);
    EXPECT_EQ(TQSDK::Instance()->AdsProvider(), alternative.get());
    EXPECT_EQ(alternative->calls, (std::vector<std::string>{"SetConsent", "Initialize"}));
}

TEST_F(StartUpTest, WithoutAScriptedProviderTheMediationProviderStartsAndAnEarlyRequestFails) {
    StartFrameworkGranted();
    WatchAdStart();
    int fails = 0;
    auto watch = TQSDK::InterstitialFailEvent.Subscribe([&] { ++fails; });
    TQSDK::StartTQSDK();
    ASSERT_TRUE(RunUntil([&] { return adStartAt.has_value(); }, 2.0));
    EXPECT_FALSE(log.Contains("ads are unavailable"));
    auto* child = TQSDK::Instance()->transform().Find("AppLovinProvider");
    ASSERT_NE(child, nullptr);
    // The facade hands out an interface pointer, whose address may differ from the component's, so
    // it is cast across to Component before the two are compared.
    EXPECT_EQ(dynamic_cast<engine::Component*>(TQSDK::Instance()->AdsProvider()),
              child->gameObject().GetComponent<Quorvel::HyperCasual::AppLovinProvider>());
    TQSDK::ShowInterstitial("default");
    Step();
    EXPECT_EQ(fails, 1);
}

TEST_F(StartUpTest, AMissingPropertyListIsLoggedAndNothingWaitsForAttribution) {
    std::filesystem::remove(dir.path() / "content/resources/Android/AndroidConfiguration.plist");
    StartFrameworkGranted();
    WatchAdStart();
    TQSDK::StartTQSDK();
    EXPECT_TRUE(
        log.Contains("TQSDK: the local configuration \"Android/AndroidConfiguration\" is missing; the start "
                     "steps that need its values are skipped"));
    EXPECT_FALSE(TQSDK::Instance()->Configuration().has_value());
    EXPECT_EQ(AttributionSdk::Calls().Count("initSDK"), 0);
    EXPECT_EQ(platform::social::SocialSdk::Calls().Count("init"), 0);
    // Attribution never started, yet the conversion data counts as present. That releases the ad
    // start, which would otherwise wait for an answer that cannot come.
    EXPECT_TRUE(TQSDK::Instance()->AppsFlyer()->HasConversionData());
    EXPECT_TRUE(RunUntil([&] { return adStartAt.has_value(); }, 2.0));
}

TEST_F(StartUpTest, AMissingRequiredKeySkipsOnlyItsStep) {
    // Two of the three required keys are written by hand, leaving out the developer key. Social
    // and remote configuration still start, each exactly once.
    WritePropertyList(Entry("Facebook_appId", "social-app") + Entry("AppsFlyer_appId", "attribution-app"),
                      false);
    StartFrameworkGranted();
    TQSDK::StartTQSDK();
    EXPECT_TRUE(log.Contains(
        "TQSDK: the local configuration has no \"AppsFlyer_devKey\"; attribution does not start"));
    EXPECT_EQ(AttributionSdk::Calls().Count("initSDK"), 0);
    EXPECT_EQ(platform::social::SocialSdk::Calls().Count("init"), 1);
    EXPECT_EQ(InitializeCalls(), 1);
}

TEST_F(StartUpTest, WithoutAConsentServiceNothingConsentGatedStarts) {
    // Created but not initialised, so no consent service is running when the facade looks for one.
    Core::Create();
    WatchAdStart();
    TQSDK::StartTQSDK();
    // Longer than the 10 s attribution time-out, so a start that ignores the missing service would
    // show up.
    RunFor(12.0);
    EXPECT_TRUE(log.Contains(
        "TQSDK: the consent service is missing; attribution, remote configuration and ads wait for it"));
    EXPECT_TRUE(HasChild("BannerMechanism"));
    EXPECT_FALSE(HasChild("AppsFlyerProvider"));
    EXPECT_FALSE(adStartAt.has_value());
}

TEST_F(StartUpTest, StatusesDecidedInAnEarlierLaunchStartEverythingOnceTheFrameworkComesUpAfterTheFacade) {
    TQSDK::StartTQSDK();
    EXPECT_FALSE(HasChild("AppsFlyerProvider"));
    WatchAdStart();
    StartFrameworkGranted();
    // The service existed only after the facade's check; the framework's start runs it again.
    EXPECT_TRUE(HasChild("AppsFlyerProvider"));
    EXPECT_EQ(AttributionSdk::Calls().Count("initSDK"), 1);
    EXPECT_TRUE(RunUntil([&] { return adStartAt.has_value(); }, 2.0));
    consent->Decide(ConsentType::Profiling, ConsentStatus::Denied);
    EXPECT_EQ(AttributionSdk::Calls().Count("initSDK"), 1);
}

TEST_F(StartUpTest, APhoneSendsNoTabletOnceAndATabletNever) {
    StartFrameworkGranted();
    TQSDK::StartTQSDK();
    // Raises a consent change after the start, which must not send the event a second time. The
    // stored preference records that it was sent.
    consent->Decide(ConsentType::Profiling, ConsentStatus::Granted);
    EXPECT_EQ(EventCount("no_tablet"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("event_no_tablet_tracked"), 1);
}

TEST_F(StartUpTest, ATenInchTabletNeverSendsNoTablet) {
    // 1920 x 1080 pixels at 220 dpi: about 10 inches.
    activity->SetSettings({{}, 220.f, 220.f, {}});
    StartFrameworkGranted();
    TQSDK::StartTQSDK();
    EXPECT_TRUE(Quorvel::HyperCasual::AnalyticsTracker::IsTabletDevice());
    EXPECT_EQ(EventCount("no_tablet"), 0);
}

TEST_F(StartUpTest, TheTesterPanelComesOnlyWhenTheFirstSuccessfulFetchSwitchesItOn) {
    int panels = 0;
    TQSDK::SetTesterPanel([&](engine::GameObject& object) {
        EXPECT_EQ(object.GetName(), "TesterGUI");
        ++panels;
    });
    RemoteConfigPlugin::Configure([](auto&, auto& values) { values = {{"TESTER_GUI_ON", "TRUE"}}; });
    StartFrameworkGranted();
    TQSDK::StartTQSDK();
    RunFor(1.0);
    EXPECT_EQ(panels, 1);
    // A second fetch after a return from the background does not make another.
    TQSDK::Instance()->OnApplicationPause(true);
    TQSDK::Instance()->OnApplicationPause(false);
    RunFor(1.0);
    // Confirms that the second fetch took place; without it the unchanged panel count would prove
    // nothing.
    EXPECT_EQ(RemoteConfigPlugin::Calls().Count("fetch"), 2);
    EXPECT_EQ(panels, 1);
}

TEST_F(StartUpTest, ATesterSwitchOtherThanTRUEMakesNoPanel) {
    int panels = 0;
    TQSDK::SetTesterPanel([&](engine::GameObject&) { ++panels; });
    // The switch is compared exactly, so a lower-case "true" does not count as on, although the
    // fetch itself succeeds as in the test above.
    RemoteConfigPlugin::Configure([](auto&, auto& values) { values = {{"TESTER_GUI_ON", "true"}}; });
    StartFrameworkGranted();
    TQSDK::StartTQSDK();
    RunFor(1.0);
    EXPECT_EQ(panels, 0);
}

}  // namespace

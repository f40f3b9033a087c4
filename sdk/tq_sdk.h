#pragma once
// The SDK facade: one persistent engine object "TQSDK", created at first use and never replaced,
// through which the game reaches ads, attribution, analytics, remote configuration, consent and
// crash reports. Its mechanisms are child objects. Start-up follows the user's consents: the
// banner mechanism at once; attribution once the analytics consent is decided; remote
// configuration once it is granted or denied; the ad network after attribution, after an optional
// wait for the first remote fetch and, on the first launch, an optional wait for deep-link data.
//
// The facade reads its local configuration from the property list "Android/AndroidConfiguration".
// Every wait runs in real time. Everything runs on the main thread; the static events may be
// subscribed to from any thread.
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime_state.h"
#include "engine/core/task.h"
#include "sdk/ads_provider.h"
#include "sdk/parameters.h"

namespace Veldane::Privacy {
class IConsentService;
}
namespace Veldane::Native {
class IFirebaseCrashlyticsService;
class IFirebaseMessagingService;
}  // namespace Veldane::Native

class BannerMechanism;

namespace Quorvel::HyperCasual {

class AnalyticsTracker;
class AppsFlyerProvider;
class DeviceRegionMechanism;
class InterstitialMechanism;
class RewardedMechanism;
class WhitelistMechanism;

class TQSDK : public engine::Component {
public:
    static constexpr const char* kObjectName = "TQSDK";
    static constexpr const char* kConfigurationPath = "Android/AndroidConfiguration";
    static constexpr const char* kFirstSessionKey = "TQSDK_FIRST_SESSION";
    static constexpr float kDefaultDeepLinkWaitSeconds = 6.f;
    static constexpr float kAlternativeLoadDelaySeconds = 0.5f;

    // The component class of the ad-network provider: its name (the provider's child object is
    // named after it) and how it is added to that object. Set once at load by the provider's module.
    struct ProviderClass {
        std::string name;
        std::function<IAdsProvider*(engine::GameObject&)> addComponent;
    };
    static void SetMediationProvider(ProviderClass providerClass);
    // The alternative store's provider, a plain object made with its interstitial and video load delays.
    using AlternativeProviderFactory =
        std::function<std::shared_ptr<IAdsProvider>(float interstitialLoadDelay, float videoLoadDelay)>;
    static void SetAlternativeProvider(AlternativeProviderFactory factory);
    // Adds the hidden tester panel to its child object "TesterGUI"; set by the panel's module.
    static void SetTesterPanel(std::function<void(engine::GameObject&)> addComponent);

    // Creation and parameters.
    // Empty once the facade object was destroyed; otherwise starts the facade when there is none.
    static TQSDK* Instance();
    // Creates and starts the facade, unless it was destroyed, the engine is not playing, or it exists.
    static void StartTQSDK();
    // The text of a local configuration value; empty when there is none (reading starts the facade).
    static std::string GetLocalParameter(std::string_view key);
    static std::string GetRemoteParameter(std::string_view key);
    // The remote value when it is not empty, else the local one.
    static std::string GetParameter(std::string_view key);
    // The framework's services, looked up at every read; empty when the framework has none.
    static std::shared_ptr<Veldane::Privacy::IConsentService> ConsentService();
    static std::shared_ptr<Veldane::Native::IFirebaseCrashlyticsService> FirebaseCrashlytics();
    static std::shared_ptr<Veldane::Native::IFirebaseMessagingService> FirebaseMessaging();

    // Operations. When the facade was destroyed or the mechanism in question does not exist, they do
    // nothing and readiness queries answer false.
    static bool InitializationComplete() { return initializationComplete; }
    static bool IsInterstitialReady(const std::string& placement);
    static bool IsRewardedReady(const std::string& placement);
    static bool IsRewardedShowed();
    static void ShowInterstitial(const std::string& placement);
    static void ShowRewarded(const std::string& placement);
    static void ShowBanner();
    static void HideBanner();
    static void StartCachingInterstitial();
    static std::string GetAppId();
    static std::string GetDeviceRegion();
    static void SetReviewMode(bool reviewMode);
    // Asks for the privacy-policy and analytics consents together; fails when the flow fails.
    static engine::Task<void> ShowConsent();
    static void SendEvent(const std::string& name);
    static void SendEvent(const std::string& name, const Parameters& parameters);
    static void SetProperty(const std::string& name, const std::string& value);
    static void TrackNoRewardedVideo(const std::string& placement);
    static void RegisterNotification();
    static void CrashlyticsSetCustomKey(const std::string& key, const std::string& value);
    static void CrashlyticsSetCustomKey(const std::string& key, const char* value);
    static void CrashlyticsSetCustomKey(const std::string& key, int32_t value);
    static void CrashlyticsSetCustomKey(const std::string& key, float value);
    static void CrashlyticsSetCustomKey(const std::string& key, bool value);
    static void CrashlyticsLogMessage(const std::string& message);
    static void CrashlyticsSetUserId(const std::string& id);
    static void CrashlyticsLogException(const std::exception& exception);
    static void SetCrashlyticsCollectionEnabled(bool enabled);
    static void ShowWifiSettings();

    // Events, without arguments.
    static engine::RuntimeField<engine::LockedEvent<>> VideoSuccessEvent;
    static engine::RuntimeField<engine::LockedEvent<>> VideoFailEvent;
    static engine::RuntimeField<engine::LockedEvent<>> VideoCancelEvent;
    static engine::RuntimeField<engine::LockedEvent<>> VideoDisplayEvent;
    static engine::RuntimeField<engine::LockedEvent<>> VideoClickEvent;
    static engine::RuntimeField<engine::LockedEvent<>> InterstitialCloseEvent;
    static engine::RuntimeField<engine::LockedEvent<>> InterstitialDisplayEvent;
    static engine::RuntimeField<engine::LockedEvent<>> InterstitialClickEvent;
    static engine::RuntimeField<engine::LockedEvent<>> InterstitialFailEvent;
    static engine::RuntimeField<engine::LockedEvent<>> InitializationStartEvent;
    static engine::RuntimeField<engine::LockedEvent<>> BannerDisplayEvent;
    static engine::RuntimeField<engine::LockedEvent<>> BackFromBackgroundEvent;
    static engine::RuntimeField<engine::LockedEvent<>> FbInitComplete;
    // A game-service sign-in this platform does not have: declared, never raised.
    static engine::RuntimeField<engine::LockedEvent<>> LoginInGCSuccessfullEvent;
    static engine::RuntimeField<engine::LockedEvent<>> LoginInGCFailEvent;
    static engine::RuntimeField<engine::LockedEvent<>> LoggedOutGC;

    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    // The mechanisms and start-up state, for the parts that work with them and for tests.
    const std::optional<std::map<std::string, std::string>>& Configuration() const { return configuration; }
    IAdsProvider* AdsProvider() const;
    AppsFlyerProvider* AppsFlyer() const;
    AnalyticsTracker* Tracker() const;
    InterstitialMechanism* Interstitials() const;
    RewardedMechanism* Rewarded() const;
    DeviceRegionMechanism* DeviceRegion() const;
    WhitelistMechanism* Whitelist() const;
    bool IsFirstSession() const { return isFirstSession; }
    bool AdsInitialized() const { return adsInitialized; }
    bool ConsentApplied() const { return fConsent; }

private:
    // Start-up.
    void BeginStart();
    void LoadConfiguration();
    engine::GameObject* CreateChildObject(const std::string& name);
    template <typename T>
    T* CreateChild(const char* name);
    void OnConsentStatusChanged();
    void SubscribeToConsent();
    void CheckAndInitProviders();
    void InitAppsFlyer(bool analyticsGranted);
    void InitBannerMechanism();
    void InitRemoteConfig();
    void StartRemoteConfig();
    engine::Routine DelayRemoteConfig(float seconds);
    void InitTesterGUI();
    void WaitForFetchConfig();
    engine::Routine WaitBeforeInitAdsProvider();
    bool ShouldWaitBeforeIS(float& waitSeconds) const;
    void InitAds();
    void CreateProvider();
    void SetAdEvents();
    static void OnFbInitComplete();
    static engine::Task<void> AskForAdvertisingIdentifier(
        std::shared_ptr<Veldane::Privacy::IConsentService> consent);
    // The facade unless it was destroyed; operations never start it.
    static TQSDK* Live();
    // The crash-report service, or nothing with a warning the first time.
    static std::shared_ptr<Veldane::Native::IFirebaseCrashlyticsService> Crashlytics();
    // A required local value; its absence is logged with what it stops.
    std::optional<std::string> Required(const char* key, const char* what) const;
    static bool FlagOn(std::string_view key) { return GetLocalParameter(key) == "TRUE"; }

    static engine::RuntimeField<engine::Ref<TQSDK>> instance;
    static engine::RuntimeField<bool> wasDestroyed;
    static engine::RuntimeField<bool> initializationComplete;
    static engine::RuntimeField<bool> crashlyticsMissingLogged;

    std::optional<std::map<std::string, std::string>> configuration;
    IAdsProvider* adsProvider = nullptr;
    std::shared_ptr<IAdsProvider> ownedProvider;  // the alternative store's plain provider object
    engine::Ref<engine::Component> providerComponent;
    engine::Ref<AppsFlyerProvider> appsFlyer;
    engine::Ref<AnalyticsTracker> analyticsTracker;
    engine::Ref<WhitelistMechanism> whitelistMechanism;
    engine::Ref<DeviceRegionMechanism> deviceRegionMechanism;
    engine::Ref<InterstitialMechanism> interstitialMechanism;
    engine::Ref<RewardedMechanism> rewardedMechanism;
    bool isFirstSession = false;
    bool adsInitialized = false;
    bool waitingForFetch = false;
    bool fConsent = false;
    bool isFbInitStarted = false;
    bool isFbCcpaSet = false;
    bool isPaused = false;
    bool reviewPopupShowed = false;
    bool consentMissingLogged = false;

    engine::Subscription consentSubscription;
    engine::Subscription coreSucceededSubscription;
    engine::Subscription coreWillDeinitializeSubscription;
    engine::Subscription remoteInitializedSubscription;
    engine::Subscription backFromBackgroundSubscription;
    engine::Subscription testerFetchSuccess, testerFetchFailure;
    engine::Subscription waitFetchSuccess, waitFetchFailure;
    engine::Subscription conversionDataSubscription;
    engine::Subscription bannerShownSubscription;
    std::vector<engine::Subscription> adEventSubscriptions;
};

}  // namespace Quorvel::HyperCasual

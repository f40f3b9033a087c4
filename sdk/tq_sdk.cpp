/*
 * Starts and joins the SDK's services behind one facade object that outlives scene loads.
 * BeginStart reads the local configuration and creates the child mechanisms; CheckAndInitProviders
 * then starts whatever the current consent allows and is run again at each consent change,
 * framework start and social SDK completion, with flags keeping the one-time steps from repeating.
 * Ads come last: WaitBeforeInitAdsProvider holds them back for remote values, deep links or
 * conversion data, and InitAds creates the provider and hands it to the mechanisms. Parameters are
 * looked up remotely first and locally second.
 */
#include "sdk/tq_sdk.h"

#include <cmath>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/prefs/player_prefs.h"
#include "framework/core/core.h"
#include "framework/privacy/i_consent_service.h"
#include "framework/utilities/invariant_number.h"
#include "platform/attribution/attribution_sdk.h"
#include "platform/social/social_sdk.h"
#include "sdk/analytics_tracker.h"
#include "sdk/android_utils.h"
#include "sdk/app_lovin_provider.h"
#include "sdk/apps_flyer_provider.h"
#include "sdk/banner_mechanism.h"
#include "sdk/device_region_mechanism.h"
#include "sdk/firebase_binding.h"
#include "sdk/firebase_manager.h"
#include "sdk/firebase_remote_config.h"
#include "sdk/i_firebase_crashlytics_service.h"
#include "sdk/i_firebase_messaging_service.h"
#include "sdk/interstitial_mechanism.h"
#include "sdk/property_list.h"
#include "sdk/rewarded_mechanism.h"
#include "sdk/whitelist_mechanism.h"

namespace Quorvel::HyperCasual {

namespace {

using Veldane::Privacy::ConsentStatus;
using Veldane::Privacy::ConsentType;

// The mediation service's provider unless a test sets another.
TQSDK::ProviderClass DefaultMediationProvider() {
    // The provider is described by a name and a function that adds it, so its game object is made
    // only when CreateProvider needs it.
    return {AppLovinProvider::kClassName, [](engine::GameObject& object) -> IAdsProvider* {
                return object.AddComponent<AppLovinProvider>();
            }};
}
engine::RuntimeField<TQSDK::ProviderClass> mediationProvider;
engine::RuntimeField<TQSDK::AlternativeProviderFactory> alternativeProvider;
engine::RuntimeField<std::function<void(engine::GameObject&)>> testerPanel;

// A decimal number of the local configuration, read in the invariant culture.
std::optional<double> Decimal(const std::string& text) {
    auto value = Veldane::ParseInvariant(text);
    // Infinities and NaN parse as numbers but make no sense as a wait, so they count as no value.
    if (value && std::isfinite(*value)) return value;
    return std::nullopt;
}

}  // namespace

engine::RuntimeField<engine::Ref<TQSDK>> TQSDK::instance;
engine::RuntimeField<bool> TQSDK::wasDestroyed = false;
engine::RuntimeField<bool> TQSDK::initializationComplete = false;

// Has to be called before InitAds creates the provider; a later call does not replace the one in
// use.
void TQSDK::SetMediationProvider(ProviderClass providerClass) {
    mediationProvider = std::move(providerClass);
}
void TQSDK::SetAlternativeProvider(AlternativeProviderFactory factory) {
    alternativeProvider = std::move(factory);
}
void TQSDK::SetTesterPanel(std::function<void(engine::GameObject&)> addComponent) {
    testerPanel = std::move(addComponent);
}

TQSDK* TQSDK::Instance() {
    // After the facade's destruction this stays null, so a late caller during shutdown does not
    // bring up a new one. Callers must therefore be ready for null.
    if (wasDestroyed) return nullptr;
    if (!instance) StartTQSDK();
    return instance.Get();
}

// Gives the facade only if it already exists, for callbacks that must not start one as Instance
// would.
TQSDK* TQSDK::Live() {
    return wasDestroyed ? nullptr : instance.Get();
}

void TQSDK::StartTQSDK() {
    if (wasDestroyed || !engine::Application::IsPlaying() || instance) return;
    if (!engine::Runtime::Current()) {
        engine::Debug::LogError("TQSDK cannot start without a running engine");
        return;
    }
    engine::GameObject* object = engine::GameObject::Create(kObjectName);
    TQSDK* sdk = object->AddComponent<TQSDK>();
    // The reference is set before BeginStart, because the mechanisms read parameters while they
    // initialise and reach Instance from there; with it still empty they would start a second
    // facade.
    instance = sdk;
    engine::DontDestroyOnLoad(object);
    sdk->BeginStart();
}

void TQSDK::BeginStart() {
    // This comes first because the mechanisms below read their intervals in Initialize, and the
    // local values must be there by then.
    LoadConfiguration();

    interstitialMechanism = CreateChild<InterstitialMechanism>(InterstitialMechanism::kObjectName);
    interstitialMechanism->Initialize();
    rewardedMechanism = CreateChild<RewardedMechanism>(RewardedMechanism::kObjectName);
    rewardedMechanism->Initialize();

    CreateChild<FirebaseManager>(FirebaseManager::kObjectName);
    FirebaseBinding::RequestAppInstanceId();

    // The key is absent on the first launch, so the default of 1 marks a first session; the stored
    // 0 makes every later launch an ordinary one.
    if (engine::PlayerPrefs::GetInt(kFirstSessionKey, 1) == 1) {
        isFirstSession = true;
        engine::PlayerPrefs::SetInt(kFirstSessionKey, 0);
    }

    SubscribeToConsent();

    whitelistMechanism = CreateChild<WhitelistMechanism>(WhitelistMechanism::kObjectName);
    WhitelistMechanism::SetInstance(whitelistMechanism.Get());
    deviceRegionMechanism = CreateChild<DeviceRegionMechanism>(DeviceRegionMechanism::kObjectName);

    analyticsTracker = CreateChild<AnalyticsTracker>(AnalyticsTracker::kObjectName);

    // The tracker is already in place here, since the check ends by calling it. Without a consent
    // service each status reads as Unknown, so the steps that need a decision wait for a later
    // run.
    CheckAndInitProviders();

    // Statuses decided in an earlier launch raise no change event, so when the framework finishes
    // its start after the facade's the check runs again with the consent service in place.
    coreSucceededSubscription = Core::InitializationSucceeded.Subscribe([this] {
        SubscribeToConsent();
        CheckAndInitProviders();
    });
    // The consent service belongs to the framework, so its subscription is dropped before the
    // framework goes down.
    coreWillDeinitializeSubscription =
        Core::WillDeinitialize.Subscribe([this] { consentSubscription.Reset(); });

    InitTesterGUI();
}

void TQSDK::LoadConfiguration() {
    auto text = engine::Resources::LoadText(kConfigurationPath);
    if (!text) {
        engine::Debug::LogError(std::string("TQSDK: the local configuration \"") + kConfigurationPath +
                                "\" is missing; the start steps that need its values are skipped");
        return;
    }
    // A text that cannot be parsed leaves the configuration empty, as a missing one does: Required
    // then logs each key it is asked for, and GetLocalParameter gives empty text.
    configuration = PropertyList::ReadDictionary(*text, kConfigurationPath);
}

// For values a service cannot start without: a missing key is logged together with what stays off,
// and the caller skips that start. A key present with an empty text still counts as found.
std::optional<std::string> TQSDK::Required(const char* key, const char* what) const {
    if (configuration) {
        auto it = configuration->find(key);
        if (it != configuration->end()) return it->second;
    }
    engine::Debug::LogError(std::string("TQSDK: the local configuration has no \"") + key + "\"; " + what +
                            " does not start");
    return std::nullopt;
}

engine::GameObject* TQSDK::CreateChildObject(const std::string& name) {
    // The child is made in the facade's own scene, so it lives as long as the facade across scene
    // loads.
    engine::GameObject* child = engine::GameObject::Create(name, gameObject().scene());
    child->transform().SetParent(&transform(), false);
    return child;
}

template <typename T>
T* TQSDK::CreateChild(const char* name) {
    return CreateChildObject(name)->AddComponent<T>();
}

std::string TQSDK::GetLocalParameter(std::string_view key) {
    // Instance may start the facade here, so reading a local parameter can be what brings the SDK
    // up.
    TQSDK* sdk = Instance();
    if (!sdk || !sdk->configuration) return {};
    auto it = sdk->configuration->find(std::string(key));
    return it == sdk->configuration->end() ? std::string() : it->second;
}

std::string TQSDK::GetRemoteParameter(std::string_view key) {
    return FirebaseRemoteConfig::GetValueForKey(key);
}

std::string TQSDK::GetParameter(std::string_view key) {
    // A remote value that is present but empty counts as missing. With remote "5" and local "3"
    // the result is "5"; with no remote value it is "3".
    std::string remote = GetRemoteParameter(key);
    return remote.empty() ? GetLocalParameter(key) : remote;
}

std::shared_ptr<Veldane::Privacy::IConsentService> TQSDK::ConsentService() {
    return Core::GetService<Veldane::Privacy::IConsentService>();
}

std::shared_ptr<Veldane::Native::IFirebaseCrashlyticsService> TQSDK::FirebaseCrashlytics() {
    return Core::GetService<Veldane::Native::IFirebaseCrashlyticsService>();
}

std::shared_ptr<Veldane::Native::IFirebaseMessagingService> TQSDK::FirebaseMessaging() {
    return Core::GetService<Veldane::Native::IFirebaseMessagingService>();
}

void TQSDK::SubscribeToConsent() {
    // The old subscription goes first, so a repeated call leaves one handler rather than two, and
    // none when the service is gone.
    consentSubscription.Reset();
    auto consent = ConsentService();
    if (!consent) {
        // This runs at the facade's start and again after the framework's, so the flag keeps the
        // same error from being logged twice.
        if (!consentMissingLogged) {
            consentMissingLogged = true;
            engine::Debug::LogError(
                "TQSDK: the consent service is missing; attribution, remote configuration and ads wait for "
                "it");
        }
        return;
    }
    consentSubscription = consent->ConsentStatusChanged().Subscribe(
        [this](ConsentType, ConsentStatus) { OnConsentStatusChanged(); });
}

void TQSDK::OnConsentStatusChanged() {
    CheckAndInitProviders();
}

// Safe to repeat: each step tests its own flag or object before it acts. The order matters, since
// attribution must exist before the ads step, and remote configuration is started before that step
// asks whether a fetch has ended.
void TQSDK::CheckAndInitProviders() {
    if (wasDestroyed) return;
    auto consent = ConsentService();
    auto status = [&](ConsentType type) {
        return consent ? consent->GetConsentStatus(type) : ConsentStatus::Unknown;
    };
    const ConsentStatus analytics = status(ConsentType::Analytics);

    // Granted and denied both start attribution, with the choice passed on; only an undecided
    // status holds it back.
    if (analytics != ConsentStatus::Unknown && !appsFlyer) InitAppsFlyer(analytics == ConsentStatus::Granted);

    // The banner mechanism needs no consent. It is found by its object name, so changing that name
    // on the object would create another at the next check.
    if (!engine::GameObject::Find(BannerMechanism::kObjectName)) InitBannerMechanism();

    if (!fConsent && analytics != ConsentStatus::Unknown) {
        const bool granted = analytics == ConsentStatus::Granted;
        FirebaseBinding::SetConsent(granted);
        SetCrashlyticsCollectionEnabled(granted);
        InitRemoteConfig();
        fConsent = true;
    }

    // Ads need attribution's object, and so a decided analytics consent. The editor only reports
    // the start and creates no provider. A fetch that has already ended takes the last branch,
    // instead of waiting for an event that has gone by.
    if (!adsInitialized && !waitingForFetch && appsFlyer) {
        if (engine::Application::IsEditor()) {
            initializationComplete = true;
            adsInitialized = true;
            InitializationStartEvent.Invoke();
        } else if (FlagOn("initialize_after_remote_config") &&
                   !FirebaseRemoteConfig::FirebaseConfigFetched() && !AndroidUtils::IsHmsOnly()) {
            // Without the store's services remote configuration never fetches, so nothing is awaited.
            waitingForFetch = true;
            waitFetchSuccess = FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe(
                [this] { WaitForFetchConfig(); });
            waitFetchFailure = FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Subscribe(
                [this] { WaitForFetchConfig(); });
        } else {
            StartCoroutine(WaitBeforeInitAdsProvider());
        }
    }

    if (!isFbInitStarted && !platform::social::SocialSdk::IsInitialized()) {
        // Set before the app identifier is looked up, so a missing one is logged once and not at
        // every check.
        isFbInitStarted = true;
        if (auto appId = Required("Facebook_appId", "the social network's SDK")) {
            platform::social::InitOptions options;
            options.appId = *appId;
            options.javascriptSdkLocale = "en_US";
            platform::social::SocialSdk::Init(options, &TQSDK::OnFbInitComplete);
        }
    }

    if (platform::social::SocialSdk::IsInitialized()) {
        // The data-processing options are set once, while the tracking choice below is applied at
        // every check so that a changed consent gets through. An undecided tracking status leaves
        // the SDK's setting as it is.
        if (!isFbCcpaSet && status(ConsentType::PrivacyPolicy) == ConsentStatus::Granted) {
            isFbCcpaSet = true;
            platform::social::SocialSdk::SetDataProcessingOptions({});
        }
        const ConsentStatus idfa = status(ConsentType::AdvertisingIdentifier);
        if (idfa == ConsentStatus::Granted)
            platform::social::SocialSdk::SetAdvertiserTrackingEnabled(true);
        else if (idfa == ConsentStatus::Denied)
            platform::social::SocialSdk::SetAdvertiserTrackingEnabled(false);
    }

    if (auto* tracker = analyticsTracker.Get()) tracker->TrackNoTablet();
}

void TQSDK::OnFbInitComplete() {
    FbInitComplete.Invoke();
    // The callback may come after the facade is gone, so it uses Live. The new check is what
    // reaches the consent steps that need an initialised social SDK.
    if (TQSDK* sdk = Live()) sdk->CheckAndInitProviders();
}

void TQSDK::InitAppsFlyer(bool analyticsGranted) {
    appsFlyer = CreateChild<AppsFlyerProvider>(AppsFlyerProvider::kObjectName);
    appsFlyer->SetConsent(analyticsGranted);
    // Both keys are read before either is tested, so that two missing keys give two errors in one
    // run. The object already exists by now, which lets the ads step go on without attribution.
    auto appId = Required("AppsFlyer_appId", "attribution");
    auto devKey = Required("AppsFlyer_devKey", "attribution");
    if (!appId || !devKey) {
        // Nothing will ever deliver conversion data, so nothing may wait for it.
        appsFlyer->GiveUp("not started");
        return;
    }
    appsFlyer->Initialize(*appId, *devKey);
}

void TQSDK::InitBannerMechanism() {
    auto* banner = CreateChild<BannerMechanism>(BannerMechanism::kObjectName);
    bannerShownSubscription = banner->BannerShown.Subscribe([] { BannerDisplayEvent.Invoke(); });
}

void TQSDK::InitRemoteConfig() {
    // Read locally, because it governs when remote values begin to arrive. "2.5" starts remote
    // configuration 2.5 real seconds later; a missing, unreadable, zero or negative value starts
    // it at once.
    auto delay = Decimal(GetLocalParameter("delay_for_remote_config"));
    if (delay && *delay > 0)
        StartCoroutine(DelayRemoteConfig(static_cast<float>(*delay)));
    else
        StartRemoteConfig();
}

engine::Routine TQSDK::DelayRemoteConfig(float seconds) {
    co_await engine::RealSeconds{seconds};
    StartRemoteConfig();
}

void TQSDK::StartRemoteConfig() {
    // A delayed start may find remote configuration already begun elsewhere, and a second
    // component must not be made.
    if (FirebaseRemoteConfig::FirebaseConfigInitialized()) return;
    CreateChild<FirebaseRemoteConfig>(FirebaseRemoteConfig::kObjectName);
    // The component and this subscription come before Initialize, so an answer that arrives during
    // the call is not lost. The first fetch follows a successful initialisation, and from then on
    // each return from the background fetches again.
    remoteInitializedSubscription =
        FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent.Subscribe([this] {
            remoteInitializedSubscription.Reset();
            FirebaseRemoteConfig::FetchFirebaseRemoteConfig();
            backFromBackgroundSubscription =
                BackFromBackgroundEvent.Subscribe([] { FirebaseRemoteConfig::FetchFirebaseRemoteConfig(); });
        });
    FirebaseRemoteConfig::Initialize();
}

// The panel is decided by the first fetch to end. Either outcome drops both subscriptions, so a
// later fetch cannot create a second panel.
void TQSDK::InitTesterGUI() {
    testerFetchSuccess = FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe([this] {
        testerFetchSuccess.Reset();
        testerFetchFailure.Reset();
        // The comparison is exact: "TRUE" opens the panel, "true" does not.
        if (GetParameter("TESTER_GUI_ON") != "TRUE") return;
        if (!testerPanel) {
            engine::Debug::LogWarning("TQSDK: the tester panel is not part of this build");
            return;
        }
        testerPanel(*CreateChildObject("TesterGUI"));
    });
    testerFetchFailure = FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Subscribe([this] {
        testerFetchSuccess.Reset();
        testerFetchFailure.Reset();
    });
}

void TQSDK::WaitForFetchConfig() {
    // Success and failure both lead here, and both subscriptions are dropped so that later fetches
    // do not start the ads again.
    waitFetchSuccess.Reset();
    waitFetchFailure.Reset();
    StartCoroutine(WaitBeforeInitAdsProvider());
}

bool TQSDK::ShouldWaitBeforeIS(float& waitSeconds) const {
    // The output is filled before any test, so it holds the default even when the answer is no.
    waitSeconds = kDefaultDeepLinkWaitSeconds;
    if (!isFirstSession || !FlagOn("wait_for_deeplink")) return false;
    std::optional<std::string> text;
    if (configuration) {
        // The second spelling is read only when the first key is absent; a first key with an
        // unreadable value falls back to the default, not to the other key.
        if (auto it = configuration->find("deeplink_wait_time"); it != configuration->end())
            text = it->second;
        else if (auto old = configuration->find("deepling_wait_time"); old != configuration->end())
            text = old->second;
    }
    if (text)
        if (auto value = Decimal(*text)) waitSeconds = static_cast<float>(*value);
    return true;
}

engine::Routine TQSDK::WaitBeforeInitAdsProvider() {
    // Set before the first wait, so a check that runs while this coroutine is waiting does not
    // start another.
    adsInitialized = true;
    co_await engine::EndOfFrame{};
    float wait = 0.f;
    if (ShouldWaitBeforeIS(wait)) co_await engine::RealSeconds{wait};
    // This applies in every session, not just the first. When the data is still missing, the
    // coroutine ends and the arrival of the data calls InitAds in its place.
    if (FlagOn("wait_for_deeplink") && appsFlyer && !appsFlyer->HasConversionData()) {
        conversionDataSubscription = appsFlyer->ReceivedConversionData.Subscribe([this] { InitAds(); });
        co_return;
    }
    InitAds();
}

void TQSDK::InitAds() {
    conversionDataSubscription.Reset();
    auto consent = ConsentService();
    if (!consent) {
        engine::Debug::LogError("TQSDK: the consent service is missing; ads do not start");
        return;
    }
    // The editor path sets this flag too, so a start is reported only once whichever way it came.
    if (initializationComplete) return;
    initializationComplete = true;
    // Raised before CreateProvider, so a listener can subscribe to the facade's events in time but
    // finds no provider yet.
    InitializationStartEvent.Invoke();

    const bool manualCaching = FlagOn("manual_interstitial_caching");
    CreateProvider();
    if (IAdsProvider* provider = AdsProvider())
        provider->SetConsent(consent->GetConsentStatus(ConsentType::PrivacyPolicy) == ConsentStatus::Granted);
    // Consent and the event forwards are in place before Initialize, so that the network starts
    // with the right choice and its first events are not missed. An undecided privacy status is
    // passed on as not granted.
    SetAdEvents();
    platform::attribution::AttributionSdk::SetAdditionalData({{"mediation", "AL"}});

    IAdsProvider* provider = AdsProvider();
    if (!provider) return;
    provider->Initialize(!manualCaching);
    // The mechanisms get the provider only now; until this point they have cross-promotion alone
    // to offer.
    if (auto* banner = BannerMechanism::Instance()) banner->SetAdsProvider(provider);
    if (auto* mechanism = interstitialMechanism.Get()) mechanism->SetAdsProvider(provider);
    if (auto* mechanism = rewardedMechanism.Get()) mechanism->SetAdsProvider(provider);
}

void TQSDK::CreateProvider() {
    // On this storefront the mediation provider is not used, even when no alternative was handed
    // in: the provider stays null and InitAds stops there.
    if (AndroidUtils::GetCurrentStorefront() == AndroidUtils::Storefront::HuaweiAppGallery) {
        if (alternativeProvider) {
            ownedProvider = alternativeProvider(kAlternativeLoadDelaySeconds, kAlternativeLoadDelaySeconds);
            adsProvider = ownedProvider.get();
        }
        if (!adsProvider)
            engine::Debug::LogWarning(
                "TQSDK: the alternative store's ad network is not part of this build; ads are unavailable");
        return;
    }
    if (!mediationProvider.Value().addComponent) mediationProvider = DefaultMediationProvider();
    adsProvider = mediationProvider.Value().addComponent(*CreateChildObject(mediationProvider.Value().name));
    // The facade owns the alternative provider, but this one belongs to its game object, so the
    // component is kept to tell whether it still exists. A provider that is not a component gives
    // null here, and AdsProvider then returns null.
    providerComponent = dynamic_cast<engine::Component*>(adsProvider);
}

// A mechanism may raise its events on a plugin's thread: each forward holds the event it raises,
// taken here on the main thread, and never looks it up in the runtime from there.
void TQSDK::SetAdEvents() {
    // The tracker is looked up at each event, and without one only the tracking is skipped; the
    // public event is still raised.
    auto track = [this](auto&& f) {
        if (auto* tracker = analyticsTracker.Get()) f(*tracker);
    };
    if (auto* m = interstitialMechanism.Get()) {
        adEventSubscriptions.push_back(m->InterstitialCloseEvent.Subscribe(
            [&raised = InterstitialCloseEvent.Value()] { raised.Invoke(); }));
        adEventSubscriptions.push_back(m->InterstitialDisplayEvent.Subscribe(
            [track, &raised = InterstitialDisplayEvent.Value()](const Placement& placement) {
                // The display is tracked before the public event, so the game's handlers run after
                // it is recorded. The placement goes to the tracker alone, as the public event
                // carries none.
                track([&](AnalyticsTracker& t) { t.TrackDisplay(AdType::interstitial, placement); });
                raised.Invoke();
            }));
        adEventSubscriptions.push_back(m->InterstitialClickEvent.Subscribe(
            [&raised = InterstitialClickEvent.Value()] { raised.Invoke(); }));
        adEventSubscriptions.push_back(m->InterstitialFailEvent.Subscribe(
            [&raised = InterstitialFailEvent.Value()] { raised.Invoke(); }));
    }
    if (auto* m = rewardedMechanism.Get()) {
        // A cached video is only recorded as a fill; the facade raises no event of its own for it.
        adEventSubscriptions.push_back(m->VideoCachedSuccessfulEvent.Subscribe(
            [track] { track([](AnalyticsTracker& t) { t.TrackFill(AdType::rewarded); }); }));
        adEventSubscriptions.push_back(
            m->VideoCanceledEvent.Subscribe([track, &raised = VideoCancelEvent.Value()] {
                raised.Invoke();
                track([](AnalyticsTracker& t) { t.TrackFill(AdType::rewarded); });
            }));
        adEventSubscriptions.push_back(
            m->VideoClickEvent.Subscribe([&raised = VideoClickEvent.Value()] { raised.Invoke(); }));
        adEventSubscriptions.push_back(
            m->VideoSuccessEvent.Subscribe([&raised = VideoSuccessEvent.Value()] { raised.Invoke(); }));
        adEventSubscriptions.push_back(m->VideoFailEvent.Subscribe(
            [track, &raised = VideoFailEvent.Value()](const Placement& placement) {
                track([&](AnalyticsTracker& t) { t.TrackAdFail(AdType::rewarded, placement); });
                raised.Invoke();
            }));
        adEventSubscriptions.push_back(m->VideoDisplayEvent.Subscribe(
            [track, &raised = VideoDisplayEvent.Value()](const Placement& placement) {
                track([&](AnalyticsTracker& t) { t.TrackDisplay(AdType::rewarded, placement); });
                raised.Invoke();
            }));
    }
    // This works only after CreateProvider, since the banner event is taken from the provider
    // itself. A banner has no placement, so the tracker gets an empty one.
    if (IAdsProvider* provider = AdsProvider()) {
        adEventSubscriptions.push_back(
            provider->BannerShowEvent().Subscribe([track, &raised = BannerDisplayEvent.Value()] {
                track([](AnalyticsTracker& t) { t.TrackDisplay(AdType::banner, std::string()); });
                raised.Invoke();
            }));
    }
}

IAdsProvider* TQSDK::AdsProvider() const {
    if (ownedProvider) return ownedProvider.get();
    return providerComponent ? adsProvider : nullptr;
}

AppsFlyerProvider* TQSDK::AppsFlyer() const {
    return appsFlyer.Get();
}
AnalyticsTracker* TQSDK::Tracker() const {
    return analyticsTracker.Get();
}
InterstitialMechanism* TQSDK::Interstitials() const {
    return interstitialMechanism.Get();
}
RewardedMechanism* TQSDK::Rewarded() const {
    return rewardedMechanism.Get();
}
DeviceRegionMechanism* TQSDK::DeviceRegion() const {
    return deviceRegionMechanism.Get();
}
WhitelistMechanism* TQSDK::Whitelist() const {
    return whitelistMechanism.Get();
}

void TQSDK::OnApplicationPause(bool paused) {
    // Only a change from paused to running counts as a return, so a repeated false raises nothing
    // and causes no extra fetch.
    if (isPaused && !paused) BackFromBackgroundEvent.Invoke();
    isPaused = paused;
}

void TQSDK::OnDestroy() {
    // From here on Instance and Live give null and CheckAndInitProviders returns at once, so late
    // callbacks start nothing.
    wasDestroyed = true;
}

}  // namespace Quorvel::HyperCasual

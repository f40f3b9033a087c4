// The facade's static operations and events.
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "engine/core/debug.h"
#include "framework/privacy/i_consent_service.h"
#include "platform/java/java_bridge.h"
#include "sdk/analytics_tracker.h"
#include "sdk/android_activity.h"
#include "sdk/banner_mechanism.h"
#include "sdk/device_region_mechanism.h"
#include "sdk/firebase_binding.h"
#include "sdk/i_firebase_crashlytics_service.h"
#include "sdk/interstitial_mechanism.h"
#include "sdk/rewarded_mechanism.h"
#include "sdk/tq_sdk.h"

namespace Quorvel::HyperCasual {

namespace {

using Veldane::Native::IFirebaseCrashlyticsService;
using Veldane::Privacy::ConsentStatus;
using Veldane::Privacy::ConsentType;

}  // namespace

engine::RuntimeField<bool> TQSDK::crashlyticsMissingLogged = false;

// One warning per process: a game reports often.
std::shared_ptr<IFirebaseCrashlyticsService> TQSDK::Crashlytics() {
    // The service is looked up again on each call, so the flag silences only the repeated warning:
    // a service that turns up after the warning is still returned and used.
    auto service = FirebaseCrashlytics();
    if (!service && !crashlyticsMissingLogged) {
        crashlyticsMissingLogged = true;
        engine::Debug::LogWarning(
            "TQSDK: the crash-report service is not part of the framework; crash reports are skipped");
    }
    return service;
}

// Static storage lets game code subscribe before the facade object exists. The operations below
// only forward requests and raise none of these events themselves.
engine::RuntimeField<engine::LockedEvent<>> TQSDK::VideoSuccessEvent;
engine::RuntimeField<engine::LockedEvent<>> TQSDK::VideoFailEvent;
engine::RuntimeField<engine::LockedEvent<>> TQSDK::VideoCancelEvent;
engine::RuntimeField<engine::LockedEvent<>> TQSDK::VideoDisplayEvent;
engine::RuntimeField<engine::LockedEvent<>> TQSDK::VideoClickEvent;
engine::RuntimeField<engine::LockedEvent<>> TQSDK::InterstitialCloseEvent;
engine::RuntimeField<engine::LockedEvent<>> TQSDK::InterstitialDisplayEvent;
engine::RuntimeField<engine::LockedEvent<>> TQSDK::InterstitialClickEvent;
engine::RuntimeField<engine::LockedEvent<>> TQSDK::InterstitialFailEvent;
engine::RuntimeField<engine::LockedEvent<>> TQSDK::InitializationStartEvent;
engine::RuntimeField<engine::LockedEvent<>> TQSDK::BannerDisplayEvent;
engine::RuntimeField<engine::LockedEvent<>> TQSDK::BackFromBackgroundEvent;
engine::RuntimeField<engine::LockedEvent<>> TQSDK::FbInitComplete;
engine::RuntimeField<engine::LockedEvent<>> TQSDK::LoginInGCSuccessfullEvent;
engine::RuntimeField<engine::LockedEvent<>> TQSDK::LoginInGCFailEvent;
engine::RuntimeField<engine::LockedEvent<>> TQSDK::LoggedOutGC;

// Live() does not create the facade, so a query made before start-up answers false instead of
// triggering it. The mechanism is tested separately because a live facade may not have one yet.
bool TQSDK::IsInterstitialReady(const std::string& placement) {
    TQSDK* sdk = Live();
    auto* mechanism = sdk ? sdk->interstitialMechanism.Get() : nullptr;
    return mechanism && mechanism->IsInterstitialReady(placement);
}

bool TQSDK::IsRewardedReady(const std::string& placement) {
    TQSDK* sdk = Live();
    auto* mechanism = sdk ? sdk->rewardedMechanism.Get() : nullptr;
    return mechanism && mechanism->IsRewardedReady(placement);
}

// Asks the ad provider directly, unlike IsRewardedReady, which goes through the rewarded
// mechanism.
bool TQSDK::IsRewardedShowed() {
    TQSDK* sdk = Live();
    IAdsProvider* provider = sdk ? sdk->AdsProvider() : nullptr;
    return provider && provider->IsVideoShowed();
}

void TQSDK::ShowInterstitial(const std::string& placement) {
    TQSDK* sdk = Live();
    auto* mechanism = sdk ? sdk->interstitialMechanism.Get() : nullptr;
    if (!mechanism) return;
    // The banner is told before the ad is shown, and only when the placement is ready; otherwise
    // it would react to a fullscreen ad that is not coming. The show request below is passed on in
    // either case, so the mechanism also receives requests for placements that are not ready.
    if (mechanism->IsInterstitialReady(placement))
        if (auto* banner = BannerMechanism::Instance()) banner->FullscreenAdShowed();
    mechanism->ShowInterstitial(placement);
}

void TQSDK::ShowRewarded(const std::string& placement) {
    TQSDK* sdk = Live();
    auto* mechanism = sdk ? sdk->rewardedMechanism.Get() : nullptr;
    if (!mechanism) return;
    // Same order as for interstitials: readiness, banner notice, then the show request whatever
    // the readiness was.
    if (mechanism->IsRewardedReady(placement))
        if (auto* banner = BannerMechanism::Instance()) banner->FullscreenAdShowed();
    mechanism->ShowRewarded(placement);
}

void TQSDK::ShowBanner() {
    if (!Live()) return;
    // The banner mechanism is reached through its own Instance() and not through a facade member,
    // so the Live() test above is what ties this call to the facade's lifetime.
    if (auto* banner = BannerMechanism::Instance()) banner->ShowBanner();
}

void TQSDK::HideBanner() {
    if (!Live()) return;
    if (auto* banner = BannerMechanism::Instance()) banner->HideBanner(true);
}

void TQSDK::StartCachingInterstitial() {
    TQSDK* sdk = Live();
    if (IAdsProvider* provider = sdk ? sdk->AdsProvider() : nullptr) provider->StartCachingInterstitial();
}

std::string TQSDK::GetAppId() {
    // Unlike the operations around it, this one can start the facade, because it reads through
    // GetLocalParameter.
    return GetLocalParameter("appId");
}

std::string TQSDK::GetDeviceRegion() {
    TQSDK* sdk = Live();
    auto* mechanism = sdk ? sdk->deviceRegionMechanism.Get() : nullptr;
    return mechanism ? mechanism->GetDeviceLocalization() : std::string();
}

// Only a true argument has an effect; passing false neither hides a popup nor resets
// reviewPopupShowed.
void TQSDK::SetReviewMode(bool reviewMode) {
    TQSDK* sdk = Live();
    if (!sdk || !reviewMode || sdk->reviewPopupShowed) return;
    std::string show = GetParameter("TQSDK_SHOW_IDFA_POPUP");
    // The lambda takes unsigned char because std::toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(show.begin(), show.end(), show.begin(), [](unsigned char c) { return std::toupper(c); });
    // Only an explicit "false" in any letter case stops the popup: "False" becomes "FALSE" and
    // returns, while an empty or absent value goes on. This return comes before the flag is set,
    // so a later call can still ask if the parameter has changed.
    if (show == "FALSE") return;
    // Set before the consent checks, so the single attempt per facade is spent even if the service
    // is missing or the status is Denied.
    sdk->reviewPopupShowed = true;
    auto consent = ConsentService();
    if (!consent || consent->GetConsentStatus(ConsentType::AdvertisingIdentifier) == ConsentStatus::Denied)
        return;
    // The task is not awaited, so SetReviewMode returns without knowing the user's answer.
    AskForAdvertisingIdentifier(std::move(consent));
}

// The service is taken by value so that the coroutine's own state keeps it alive while suspended;
// a reference to the caller's local would dangle by then.
engine::Task<void> TQSDK::AskForAdvertisingIdentifier(
    std::shared_ptr<Veldane::Privacy::IConsentService> consent) {
    try {
        co_await consent->AskForConsentAsync(ConsentType::AdvertisingIdentifier);
    } catch (const std::exception&) {
        // Handled here because the caller drops the task and would not see the failure.
        engine::Debug::LogError("Error while showing popup");
    }
}

engine::Task<void> TQSDK::ShowConsent() {
    auto consent = ConsentService();
    // In a coroutine this exception reaches the caller through the task, in the same way as a
    // failure of the request below.
    if (!consent) throw std::runtime_error("The consent service is missing.");
    co_await consent->AskForConsentAsync(ConsentType::PrivacyPolicy | ConsentType::Analytics);
}

void TQSDK::SendEvent(const std::string& name) {
    // Tests wasDestroyed instead of Live(), so events are also sent before the facade has been
    // created and stop only after its destruction.
    if (!wasDestroyed) FirebaseBinding::LogEvent(name);
}

void TQSDK::SendEvent(const std::string& name, const Parameters& parameters) {
    if (!wasDestroyed) FirebaseBinding::LogEvent(name, parameters);
}

void TQSDK::SetProperty(const std::string& name, const std::string& value) {
    if (!wasDestroyed) FirebaseBinding::SetProperty(name, value);
}

void TQSDK::TrackNoRewardedVideo(const std::string& placement) {
    TQSDK* sdk = Live();
    if (auto* tracker = sdk ? sdk->analyticsTracker.Get() : nullptr)
        tracker->TrackAdFail(AdType::rewarded, placement);
}

void TQSDK::RegisterNotification() {}

// The crash-report calls depend on the service alone and do not test Live(), so they need no
// running facade.
void TQSDK::CrashlyticsSetCustomKey(const std::string& key, const std::string& value) {
    if (auto service = Crashlytics()) service->SetCustomKey(key, value);
}
// Without this overload a string literal would select the bool version, since pointer to bool is a
// standard conversion and beats the user-defined one to std::string: "level" would be recorded as
// true. A null pointer is stored as an empty string.
void TQSDK::CrashlyticsSetCustomKey(const std::string& key, const char* value) {
    CrashlyticsSetCustomKey(key, std::string(value ? value : ""));
}
void TQSDK::CrashlyticsSetCustomKey(const std::string& key, int32_t value) {
    if (auto service = Crashlytics()) service->SetCustomKey(key, value);
}
void TQSDK::CrashlyticsSetCustomKey(const std::string& key, float value) {
    if (auto service = Crashlytics()) service->SetCustomKey(key, value);
}
void TQSDK::CrashlyticsSetCustomKey(const std::string& key, bool value) {
    if (auto service = Crashlytics()) service->SetCustomKey(key, value);
}
void TQSDK::CrashlyticsLogMessage(const std::string& message) {
    if (auto service = Crashlytics()) service->LogMessage(message);
}
void TQSDK::CrashlyticsSetUserId(const std::string& id) {
    if (auto service = Crashlytics()) service->SetUserId(id);
}
void TQSDK::CrashlyticsLogException(const std::exception& exception) {
    if (auto service = Crashlytics()) service->LogException(exception);
}
void TQSDK::SetCrashlyticsCollectionEnabled(bool enabled) {
    if (auto service = Crashlytics()) service->SetCrashlyticsCollectionEnabled(enabled);
}

void TQSDK::ShowWifiSettings() {
    // Both creating the intent and starting the activity are inside the try, so a Java exception
    // from either is logged and does not reach the game.
    try {
        auto intent = platform::java::JavaBridge::NewObject("android.content.Intent",
                                                            {"android.settings.WIFI_SETTINGS"});
        CurrentActivity().Call("startActivity", {intent});
    } catch (const platform::java::JavaException& e) {
        engine::Debug::LogError(std::string("TQSDK: the Wi-Fi settings cannot be opened: ") + e.what());
    }
}

}  // namespace Quorvel::HyperCasual

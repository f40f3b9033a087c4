/*
 * Runs ads as a chain of service callbacks. `Initialize` stores the settings, passes on consent
 * and starts the service; the other callbacks are subscribed once the service reports that it is
 * ready. Interstitials and rewarded videos then each cycle through load, show, close and load
 * again, with a failed load coming back through a delayed coroutine. The show methods record the
 * placement that later events report. The callbacks capture `this`, and their subscriptions are
 * held as members.
 */
#include "sdk/app_lovin_provider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "platform/admediation/mediation_sdk.h"
#include "platform/attribution/attribution_sdk.h"
#include "platform/java/java_bridge.h"
#include "sdk/ad_impression_tracker.h"
#include "sdk/firebase_binding.h"
#include "sdk/tq_sdk.h"

namespace Quorvel::HyperCasual {

namespace {

using platform::admediation::AdInfo;
using platform::admediation::MediationSdk;

// The social network's audience ad SDK's settings class on the phone.
constexpr const char* kAudienceAdSettingsClass = "com.social.audience.ads.AdSettings";

}  // namespace

// Attempt 1 waits about 1.4 s, attempt 2 waits 2 s, attempt 4 waits 4 s, and from attempt 12 on
// the cap of 64 s holds.
float AppLovinProvider::RetryDelaySeconds(float attempt) {
    return std::min(kMaxRetrySeconds, std::pow(2.f, 0.5f * attempt));
}

// The order matters: flag, ad-unit ids, consent and the ready callback must all be in place before
// `InitializeSdk`, because the callback uses them to start the first loads.
void AppLovinProvider::Initialize(bool autoCaching) {
    engine::Debug::Log("START Init AppLovin");
    engine::GameObject* trackerObject =
        engine::GameObject::Create(AdImpressionTracker::kObjectName, gameObject().scene());
    impressionTracker = trackerObject->AddComponent<AdImpressionTracker>();
    impressionTracker->Initialize();
    trackerObject->transform().SetParent(&transform(), false);
    autoInterstitialCaching = autoCaching;
    const std::string sdkKey = TQSDK::GetLocalParameter("AppLovin_id");
    videoId = TQSDK::GetLocalParameter("applovin_video_id");
    interstitialId = TQSDK::GetLocalParameter("applovin_interstitial_id");
    bannerId = TQSDK::GetLocalParameter("applovin_banner_id");
    // Applies whatever `SetConsent` recorded earlier, since that setter stores the value without
    // telling the service. Without a prior call the value is false.
    ChangeConsent(consent);
    MediationSdk::SetUserId(platform::attribution::AttributionSdk::GetAttributionId());
    // Subscribed before the start so that the ready signal cannot be missed.
    initializedSubscription =
        MediationSdk::Callbacks().SdkInitialized.Subscribe([this] { OnSdkInitializedEvent(); });
    MediationSdk::SetSdkKey(sdkKey);
    MediationSdk::InitializeSdk();
    engine::Debug::Log("END Init AppLivin");
}

// One answer drives two opposite service flags: consent true gives user consent true and
// do-not-sell false, and consent false gives the reverse.
void AppLovinProvider::ChangeConsent(bool hasConsent) {
    if (hasConsent) SetFacebookCCPA();
    consent = hasConsent;
    MediationSdk::SetHasUserConsent(hasConsent);
    MediationSdk::SetDoNotSell(!hasConsent);
}

void AppLovinProvider::SetFacebookCCPA() {
    using platform::java::JavaBridge;
    // A Java exception here is logged and swallowed, so `ChangeConsent` still goes on to set the
    // mediation service's own flags.
    try {
        auto options =
            JavaBridge::CallStatic("java.lang.reflect.Array", "newInstance", {"java.lang.String", 0});
        JavaBridge::CallStatic(kAudienceAdSettingsClass, "setDataProcessingOptions", {options, 0, 0});
    } catch (const platform::java::JavaException& e) {
        engine::Debug::LogWarning(std::string("AppLovinProvider: the audience ad SDK's data-processing "
                                              "options cannot be set: ") +
                                  e.what());
    }
}

void AppLovinProvider::OnSdkInitializedEvent() {
    // Unsubscribing inside the dispatch is safe; the handler runs once.
    initializedSubscription.Reset();
    auto& c = MediationSdk::Callbacks();
    // One handler serves all four ad formats. It ignores the ad-unit argument because `AdInfo`
    // carries the id as well.
    auto revenue = [this](const std::string&, const AdInfo& info) { OnAdRevenuePaid(info); };
    subscriptions.push_back(c.InterstitialRevenuePaid.Subscribe(revenue));
    subscriptions.push_back(c.RewardedRevenuePaid.Subscribe(revenue));
    subscriptions.push_back(c.BannerRevenuePaid.Subscribe(revenue));
    subscriptions.push_back(c.RewardedInterstitialRevenuePaid.Subscribe(revenue));
    InitializeRewardedAds();
    InitializeInterstitialAds();
    InitializeBannerAds();
}

// Subscribes everything before the first load, so even an immediate result finds its handler.
void AppLovinProvider::InitializeRewardedAds() {
    auto& c = MediationSdk::Callbacks();
    subscriptions.push_back(c.RewardedLoaded.Subscribe([this](const std::string&, const AdInfo&) {
        // The delay grows with consecutive failures, so one success brings it back to the
        // shortest.
        retryAttempt = 0;
        VideoCachedSuccessfulEvent().Invoke();
    }));
    subscriptions.push_back(c.RewardedLoadFailed.Subscribe([this](const std::string&, int) {
        VideoCachedFailEvent().Invoke();
        // Raised before the delay is computed: the first failure counts as attempt 1, not 0.
        retryAttempt += 1;
        StartCoroutine(RetryRewarded(RetryDelaySeconds(retryAttempt)));
    }));
    subscriptions.push_back(c.RewardedDisplayFailed.Subscribe([this](const std::string&, int, const AdInfo&) {
        // Drops any reward mark so that it cannot count for the next video.
        wasRewarded = false;
        VideoFailEvent().Invoke(lastVideoPlacement);
        isVideoShowed = false;
        LoadRewardedAd();
    }));
    subscriptions.push_back(c.RewardedDisplayed.Subscribe(
        [this](const std::string&, const AdInfo&) { VideoDisplayEvent().Invoke(lastVideoPlacement); }));
    subscriptions.push_back(c.RewardedClicked.Subscribe(
        [this](const std::string&, const AdInfo&) { VideoClickEvent().Invoke(); }));
    // Just notes the reward. Success is announced by `RewardedHidden`, after the video has closed.
    subscriptions.push_back(c.RewardedReceivedReward.Subscribe(
        [this](const std::string&, const AdInfo&) { wasRewarded = true; }));
    subscriptions.push_back(c.RewardedHidden.Subscribe(
        [this](const std::string&, const AdInfo&) { StartCoroutine(RewardedHidden()); }));
    LoadRewardedAd();
}

// Same cycle as for rewarded videos, with its own failure counter so that trouble with one kind
// does not slow the other. The close needs no grace period here, as there is no reward to wait
// for.
void AppLovinProvider::InitializeInterstitialAds() {
    auto& c = MediationSdk::Callbacks();
    subscriptions.push_back(c.InterstitialLoaded.Subscribe([this](const std::string&, const AdInfo&) {
        retryInterstitialAttempt = 0;
        InterstitialCachedSuccessfulEvent().Invoke();
    }));
    subscriptions.push_back(c.InterstitialLoadFailed.Subscribe([this](const std::string&, int) {
        InterstitialCachedFailEvent().Invoke();
        retryInterstitialAttempt += 1;
        StartCoroutine(RetryInterstitial(RetryDelaySeconds(retryInterstitialAttempt)));
    }));
    subscriptions.push_back(
        c.InterstitialDisplayFailed.Subscribe([this](const std::string&, int, const AdInfo&) {
            // Cleared before the event, so a handler that asks `IsAdShow` already sees the ad as
            // gone.
            isAdShow = false;
            AdFailEvent().Invoke();
            LoadInterstitial();
        }));
    subscriptions.push_back(c.InterstitialHidden.Subscribe([this](const std::string&, const AdInfo&) {
        isAdShow = false;
        EndOfAdEvent().Invoke();
        LoadInterstitial();
    }));
    subscriptions.push_back(c.InterstitialDisplayed.Subscribe([this](const std::string&, const AdInfo&) {
        InterstitialDisplayEvent().Invoke(lastInterstitialPlacement);
    }));
    subscriptions.push_back(c.InterstitialClicked.Subscribe(
        [this](const std::string&, const AdInfo&) { InterstitialClickedEvent().Invoke(); }));
    // Governs the first load alone; reloads after a close or a failure run whatever the flag says.
    if (autoInterstitialCaching) LoadInterstitial();
}

void AppLovinProvider::InitializeBannerAds() {
    auto& c = MediationSdk::Callbacks();
    subscriptions.push_back(c.BannerClicked.Subscribe(
        [this](const std::string& adUnit, const AdInfo&) { ClickOnBannerEvent().Invoke(adUnit); }));
    // Banner load failures are accepted without an event or a retry from this class.
    subscriptions.push_back(c.BannerLoadFailed.Subscribe([](const std::string&, int) {}));
    MediationSdk::CreateBanner(bannerId, platform::admediation::BannerPosition::BottomCenter);
}

// Before the service is ready this does nothing and raises no request event, so an early
// `StartCachingInterstitial` has no effect.
void AppLovinProvider::LoadInterstitial() {
    if (!MediationSdk::IsInitialized()) return;
    MediationSdk::LoadInterstitial(interstitialId);
    GetInterstitialRequestEvent().Invoke();
}

// Needs no readiness check: each path to it begins in `OnSdkInitializedEvent`.
void AppLovinProvider::LoadRewardedAd() {
    GetVideoRequestEvent().Invoke();
    MediationSdk::LoadRewardedAd(videoId);
}

engine::Routine AppLovinProvider::RetryInterstitial(float seconds) {
    co_await engine::RealSeconds{seconds};
    LoadInterstitial();
}

// Goes through `LoadRewardedAd`, so each retry also raises the request event.
engine::Routine AppLovinProvider::RetryRewarded(float seconds) {
    co_await engine::RealSeconds{seconds};
    LoadRewardedAd();
}

// Settles the outcome of a closed video. The next load starts at once, so its request event comes
// before the success or cancel event. The reward callback may set `wasRewarded` at any time up to
// the end of the wait.
engine::Routine AppLovinProvider::RewardedHidden() {
    isVideoShowed = false;
    LoadRewardedAd();
    co_await engine::RealSeconds{kRewardGraceSeconds};
    if (wasRewarded)
        VideoSuccessEvent().Invoke();
    else
        VideoCaneceledEvent().Invoke();
    // Reset after the outcome is announced; otherwise the next video would count as rewarded even
    // if closed early.
    wasRewarded = false;
}

// Reports the last video actually started, or no placement if there was none; the refused
// placement is not recorded.
engine::Routine AppLovinProvider::FailVideoAtEndOfFrame() {
    co_await engine::EndOfFrame{};
    VideoFailEvent().Invoke(lastVideoPlacement);
}

void AppLovinProvider::StartCachingInterstitial() {
    // With automatic caching on, the provider loads by itself and a call here would only request a
    // second ad.
    if (!autoInterstitialCaching) LoadInterstitial();
}

// Readiness belongs to the ad unit, so the placement does not affect the answer.
bool AppLovinProvider::IsInterstitialReady(const std::string&) {
    return MediationSdk::IsInitialized() && MediationSdk::IsInterstitialReady(interstitialId);
}

void AppLovinProvider::ShowAdWithLocation(const std::string& placement) {
    // Returns without any event, so callers that need an answer must ask `IsInterstitialReady`
    // first.
    if (!IsInterstitialReady(placement)) return;
    lastInterstitialPlacement = placement;
    MediationSdk::ShowInterstitial(interstitialId, placement);
    isAdShow = true;
}

bool AppLovinProvider::IsVideoAvailable(const std::string&) {
    return MediationSdk::IsInitialized() && MediationSdk::IsRewardedAdReady(videoId);
}

void AppLovinProvider::ShowVideo(const std::string& placement) {
    if (!IsVideoAvailable(placement)) {
        // Deferred to the end of the frame, so the failure event does not run inside the caller's
        // own `ShowVideo` call.
        StartCoroutine(FailVideoAtEndOfFrame());
        return;
    }
    // Both fields are set before the show, since the display and failure callbacks read the
    // placement and clear the flag.
    lastVideoPlacement = placement;
    isVideoShowed = true;
    MediationSdk::ShowRewardedAd(videoId, placement);
}

void AppLovinProvider::ShowBanner() {
    if (!MediationSdk::IsInitialized()) return;
    BannerShowEvent().Invoke();
    MediationSdk::ShowBanner(bannerId);
}

void AppLovinProvider::HideBanner() {
    if (!MediationSdk::IsInitialized()) return;
    MediationSdk::HideBanner(bannerId);
    BannerHideEvent().Invoke();
}

// Reports one paid impression along two routes: the impression tracker, which a parameter can
// switch off, and two analytics events that are sent regardless of it.
void AppLovinProvider::OnAdRevenuePaid(const AdInfo& info) {
    Parameters impression = {{"adUnitId", info.adUnitIdentifier},
                             {"networkName", info.networkName},
                             {"creativeIdentifier", info.creativeIdentifier},
                             {"placement", info.placement},
                             {"revenue", info.revenue}};
    // The comparison is exact: "TRUE" switches the tracker off, while "true" or an empty value
    // leaves it on.
    if (TQSDK::GetParameter(kDisableImpressionDataKey) != "TRUE")
        if (auto* tracker = impressionTracker.Get())
            tracker->TrackImpression(impression, kMediationName, info.revenue);
    const Parameters parameters = {{"ad_platform", std::string("appLovinMAX")},
                                   {"ad_source", info.networkName},
                                   {"ad_format", info.placement},
                                   {"ad_unit_name", info.adUnitIdentifier},
                                   {"currency", std::string("USD")},
                                   {"value", info.revenue}};
    FirebaseBinding::LogEvent("ad_impression", parameters);
    FirebaseBinding::LogEvent("custom_ad_impression", parameters);
}

}  // namespace Quorvel::HyperCasual

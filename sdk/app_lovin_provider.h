#pragma once
// The ad-network provider over the ad-mediation service: initialises it with the SDK key and
// ad-unit ids of the local configuration, loads interstitials and rewarded videos and reloads them
// after failures with a growing delay, shows them by placement, keeps one banner at the bottom
// centre, and turns the service's callbacks into the provider events. Every paid impression goes
// to ad analytics. A component on the facade's child object named after the class; main thread.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "sdk/ads_provider.h"

namespace platform::admediation {
struct AdInfo;
}

namespace Quorvel::HyperCasual {

class AdImpressionTracker;

class AppLovinProvider : public engine::Component, public AdsProviderEvents {
public:
    static constexpr const char* kClassName = "AppLovinProvider";
    static constexpr const char* kMediationName = "AppLovinMAX";
    static constexpr const char* kDisableImpressionDataKey = "TQSDK_DISABLE_SENDING_IMPRESSION_DATA_IS";
    // Uncapped, an hour offline would make the next reload wait about 24 minutes.
    static constexpr float kMaxRetrySeconds = 64.f;
    // A reward reported just after the close still counts.
    static constexpr float kRewardGraceSeconds = 0.5f;

    // The delay before the reload after `attempt` consecutive failures: 2^(attempt/2) s, capped.
    static float RetryDelaySeconds(float attempt);

    void Initialize(bool autoInterstitialCaching) override;
    void SetConsent(bool hasConsent) override { consent = hasConsent; }
    void ChangeConsent(bool hasConsent);
    void StartCachingInterstitial() override;
    bool IsInterstitialReady(const std::string& placement) override;
    void ShowAdWithLocation(const std::string& placement) override;
    bool IsVideoAvailable(const std::string& placement) override;
    bool IsVideoShowed() override { return isVideoShowed; }
    void ShowVideo(const std::string& placement) override;
    void ShowBanner() override;
    void HideBanner() override;

    AdImpressionTracker* ImpressionTracker() const { return impressionTracker.Get(); }
    bool IsAdShow() const { return isAdShow; }
    bool Consent() const { return consent; }
    const Placement& LastVideoPlacement() const { return lastVideoPlacement; }
    float RetryAttempt() const { return retryAttempt; }
    float RetryInterstitialAttempt() const { return retryInterstitialAttempt; }

    bool isProviderEnable = true;
    bool isVideoEnable = true;
    bool isBannerEnable = true;
    std::string PluginVersion;
    // Never raised by this system.
    engine::Event<> FalseBackFromBackgroundEvent;
    engine::Event<> EndOfMoreGamesEvent;

private:
    void OnSdkInitializedEvent();
    void InitializeRewardedAds();
    void InitializeInterstitialAds();
    void InitializeBannerAds();
    void LoadInterstitial();
    void LoadRewardedAd();
    void OnAdRevenuePaid(const platform::admediation::AdInfo& info);
    void SetFacebookCCPA();
    engine::Routine RetryInterstitial(float seconds);
    engine::Routine RetryRewarded(float seconds);
    engine::Routine RewardedHidden();
    engine::Routine FailVideoAtEndOfFrame();

    std::string videoId, interstitialId, bannerId;
    bool autoInterstitialCaching = true;
    bool consent = false;
    engine::Ref<AdImpressionTracker> impressionTracker;
    Placement lastVideoPlacement, lastInterstitialPlacement;
    bool isVideoShowed = false;
    bool isAdShow = false;
    bool wasRewarded = false;
    float retryAttempt = 0;
    float retryInterstitialAttempt = 0;
    engine::Subscription initializedSubscription;
    std::vector<engine::Subscription> subscriptions;
};

}  // namespace Quorvel::HyperCasual

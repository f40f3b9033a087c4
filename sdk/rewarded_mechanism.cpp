#include "sdk/rewarded_mechanism.h"

#include "sdk/ad_interval.h"
#include "sdk/firebase_remote_config.h"
#include "sdk/tq_sdk.h"

namespace Quorvel::HyperCasual {

void RewardedMechanism::Initialize() {
    GetConfiguration();
    subscriptions.push_back(FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe(
        [this] { GetConfiguration(); }));
}

void RewardedMechanism::GetConfiguration() {
    if (auto interval = ParseAdInterval(TQSDK::GetParameter("ZeltRewardedInterval")))
        cpRewardedInterval = *interval;
}

void RewardedMechanism::SetAdsProvider(IAdsProvider* provider) {
    if (adsProvider || !provider) return;
    adsProvider = provider;
    subscriptions.push_back(
        provider->VideoCachedSuccessfulEvent().Subscribe([this] { OnVideoCachedSuccessfulEvent(); }));
    subscriptions.push_back(
        provider->VideoDisplayEvent().Subscribe([this](const Placement& p) { OnVideoDisplayEvent(p); }));
    subscriptions.push_back(provider->VideoSuccessEvent().Subscribe([this] { OnVideoSuccessEvent(); }));
    subscriptions.push_back(
        provider->VideoFailEvent().Subscribe([this](const Placement& p) { OnVideoFailEvent(p); }));
    subscriptions.push_back(provider->VideoCaneceledEvent().Subscribe([this] { OnVideoCanceledEvent(); }));
    subscriptions.push_back(provider->VideoClickEvent().Subscribe([this] { OnVideoClickEvent(); }));
}

// Cross-promotion rewarded ads come from the framework's cross-promotion service, which is not part
// of this build: no turn or fallback finds one.
bool RewardedMechanism::IsCpRewardedReady() {
    return false;
}

bool RewardedMechanism::IsRewardedReady(const std::string& placement) {
    if (adsProvider) return adsProvider->IsVideoAvailable(placement);
    return IsCpRewardedReady();
}

void RewardedMechanism::ShowRewarded(const std::string& placement) {
    lastPlacement = placement;
    if (!adsProvider || !adsProvider->IsVideoAvailable(placement)) {
        StartCoroutine(WaitBeforeFail());
        return;
    }
    ++normalAdsCounter;
    adsProvider->ShowVideo(placement);
}

bool RewardedMechanism::IsRewardedShowed() {
    return adsProvider && adsProvider->IsVideoShowed();
}

engine::Routine RewardedMechanism::WaitBeforeFail() {
    co_await engine::EndOfFrame{};
    OnVideoFailEvent(lastPlacement);
}

}  // namespace Quorvel::HyperCasual

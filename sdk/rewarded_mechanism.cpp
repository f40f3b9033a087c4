/*
 * Decides between network and cross-promotion rewarded video and funnels both into the same
 * virtual On... handlers, which raise the public events. ShowRewarded gives a due cross-promotion
 * ad the first chance, then the network, then cross-promotion as a fallback. When a
 * cross-promotion ad ends, a coroutine waits for the end of the frame, reports the result,
 * releases the ad and loads the next. The counter holds the network shows since the last
 * cross-promotion one.
 */
#include "sdk/rewarded_mechanism.h"

#include "crosspromo/service/cross_promo_service.h"
#include "framework/core/core.h"
#include "sdk/ad_interval.h"
#include "sdk/firebase_remote_config.h"
#include "sdk/tq_sdk.h"

namespace Quorvel::HyperCasual {

using Veldane::CrossPromo::AdUnit;
using Veldane::CrossPromo::ICrossPromoService;

void RewardedMechanism::Initialize() {
    GetConfiguration();
    subscriptions.push_back(FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe(
        [this] { GetConfiguration(); }));
}

void RewardedMechanism::GetConfiguration() {
    if (auto interval = ParseAdInterval(TQSDK::GetParameter("ZeltRewardedInterval"))) {
        cpRewardedInterval = *interval;
        // The ad is loaded early only for a positive interval and only when none is held, so
        // repeated fetches do not replace a waiting ad.
        if (cpRewardedInterval > 0 && !cpRewarded) LoadCpRewarded();
    }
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

void RewardedMechanism::LoadCpRewarded() {
    if (cpRewardedInterval < 0) return;
    auto service = Core::GetService<ICrossPromoService>();
    if (!service) return;
    // The cast gives null both when the service has no ad and when the ad is of another kind;
    // either way nothing is held and a later readiness check tries again.
    auto ad = std::dynamic_pointer_cast<Veldane::CrossPromo::Rewarded>(service->GetAd(AdUnit::Rewarded));
    if (!ad) return;
    cpRewarded = ad;
    cpSubscriptions.push_back(ad->Clicked().Subscribe([this] { OnVideoClickEvent(); }));
    // The ad's own event carries no placement, so the one remembered by ShowRewarded is reported.
    cpSubscriptions.push_back(ad->Shown().Subscribe([this] { OnVideoDisplayEvent(lastPlacement); }));
    cpSubscriptions.push_back(ad->Hidden().Subscribe([this] { StartCoroutine(CpHidden()); }));
    cpSubscriptions.push_back(ad->ShowFailed().Subscribe([this] { StartCoroutine(CpFailed()); }));
}

void RewardedMechanism::DestroyCpRewarded() {
    cpSubscriptions.clear();
    if (auto ad = std::exchange(cpRewarded, nullptr)) ad->Destroy();
}

bool RewardedMechanism::IsCpRewardedReady() {
    if (!cpRewarded) LoadCpRewarded();
    return static_cast<bool>(cpRewarded);
}

bool RewardedMechanism::IsRewardedReady(const std::string& placement) {
    if (adsProvider) return adsProvider->IsVideoAvailable(placement);
    return IsCpRewardedReady();
}

void RewardedMechanism::ShowRewarded(const std::string& placement) {
    lastPlacement = placement;
    const int interval = cpRewardedInterval;
    // An interval of 2 lets one network video through: the first call sees 0 + 1 < 2, the second 1
    // + 1 >= 2. An interval of 1 prefers cross-promotion on every call.
    if (interval > 0 && normalAdsCounter + 1 >= interval && IsCpRewardedReady()) {
        ShowCpRewarded();
        return;
    }
    if (!adsProvider || !adsProvider->IsVideoAvailable(placement)) {
        // An interval of 0 never passes the test above but still allows this fallback; a negative
        // one goes straight to the failure.
        if (interval >= 0 && IsCpRewardedReady())
            ShowCpRewarded();
        else
            StartCoroutine(WaitBeforeFail());
        return;
    }
    ++normalAdsCounter;
    adsProvider->ShowVideo(placement);
}

void RewardedMechanism::ShowCpRewarded() {
    normalAdsCounter = 0;
    // The local copy keeps the ad alive through Show even if the member is released meanwhile.
    auto ad = cpRewarded;
    ad->Show();
}

engine::Routine RewardedMechanism::CpHidden() {
    co_await engine::EndOfFrame{};
    // The ad itself knows whether the reward was earned, so it is asked before DestroyCpRewarded
    // lets it go. With no ad held the result is a cancel.
    const bool granted = cpRewarded && cpRewarded->GrantReward();
    if (granted)
        OnVideoSuccessEvent();
    else
        OnVideoCanceledEvent();
    DestroyCpRewarded();
    LoadCpRewarded();
}

engine::Routine RewardedMechanism::CpFailed() {
    co_await engine::EndOfFrame{};
    OnVideoFailEvent(lastPlacement);
    DestroyCpRewarded();
    LoadCpRewarded();
}

bool RewardedMechanism::IsRewardedShowed() {
    return adsProvider && adsProvider->IsVideoShowed();
}

engine::Routine RewardedMechanism::WaitBeforeFail() {
    co_await engine::EndOfFrame{};
    OnVideoFailEvent(lastPlacement);
}

}  // namespace Quorvel::HyperCasual

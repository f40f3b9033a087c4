#include "sdk/interstitial_mechanism.h"

#include "sdk/ad_interval.h"
#include "sdk/firebase_remote_config.h"
#include "sdk/tq_sdk.h"

namespace Quorvel::HyperCasual {

void InterstitialMechanism::Initialize() {
    GetConfiguration();
    subscriptions.push_back(FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe(
        [this] { GetConfiguration(); }));
}

void InterstitialMechanism::GetConfiguration() {
    if (auto interval = ParseAdInterval(TQSDK::GetParameter("ZeltInterstitialInterval"))) {
        cpInterstitialInterval = *interval;
    }
}

void InterstitialMechanism::SetAdsProvider(IAdsProvider* provider) {
    if (adsProvider || !provider) return;
    adsProvider = provider;
    subscriptions.push_back(provider->EndOfAdEvent().Subscribe([this] { InterstitialCloseEvent.Invoke(); }));
    subscriptions.push_back(
        provider->InterstitialClickedEvent().Subscribe([this] { InterstitialClickEvent.Invoke(); }));
    subscriptions.push_back(provider->InterstitialDisplayEvent().Subscribe(
        [this](const Placement& placement) { InterstitialDisplayEvent.Invoke(placement); }));
    subscriptions.push_back(provider->AdFailEvent().Subscribe([this] { InterstitialFailEvent.Invoke(); }));
}

// Cross-promotion interstitials come from the framework's cross-promotion service, which is not
// part of this build: no cross-promotion turn or fallback ever finds an ad, so the network
// decides alone and a request it cannot serve fails.
bool InterstitialMechanism::IsCpInterstitalReady() {
    return false;
}

bool InterstitialMechanism::IsInterstitialReady(const std::string& placement) {
    return adsProvider && adsProvider->IsInterstitialReady(placement);
}

void InterstitialMechanism::ShowInterstitial(const std::string& placement) {
    lastPlacement = placement;
    if (adsProvider && adsProvider->IsInterstitialReady(placement)) {
        ++normalAdsCounter;
        adsProvider->ShowAdWithLocation(placement);
        return;
    }
    StartCoroutine(WaitBeforeFail());
}

void InterstitialMechanism::StartCachingInterstitial() {
    if (adsProvider) adsProvider->StartCachingInterstitial();
}

engine::Routine InterstitialMechanism::WaitBeforeFail() {
    co_await engine::EndOfFrame{};
    InterstitialFailEvent.Invoke();
}

}  // namespace Quorvel::HyperCasual

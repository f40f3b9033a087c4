/*
 * Counts network shows against the configured interval to pick the source of each interstitial,
 * then relays either source's outcome through the component's own events. ShowInterstitial tries a
 * due cross-promotion ad, then the network, then cross-promotion as a fallback, and reports a
 * failure when none can serve. The held ad and its subscriptions are made together in
 * LoadCpInterstitial and dropped together in DestroyCpInterstitial. The end of a cross-promotion
 * ad is handled in coroutines that first wait for the end of the frame.
 */
#include "sdk/interstitial_mechanism.h"

#include "crosspromo/service/cross_promo_service.h"
#include "framework/core/core.h"
#include "sdk/ad_interval.h"
#include "sdk/banner_mechanism.h"
#include "sdk/firebase_remote_config.h"
#include "sdk/tq_sdk.h"

namespace Quorvel::HyperCasual {

using Veldane::CrossPromo::AdUnit;
using Veldane::CrossPromo::ICrossPromoService;

void InterstitialMechanism::Initialize() {
    GetConfiguration();
    subscriptions.push_back(FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe(
        [this] { GetConfiguration(); }));
}

void InterstitialMechanism::GetConfiguration() {
    // An empty result keeps the interval already in force. Only a positive interval gets an ad
    // ahead of time; with 0 it is got when first asked for.
    if (auto interval = ParseAdInterval(TQSDK::GetParameter("ZeltInterstitialInterval"))) {
        cpInterstitialInterval = *interval;
        if (cpInterstitialInterval > 0 && !cpInterstitial) LoadCpInterstitial();
    }
}

void InterstitialMechanism::SetAdsProvider(IAdsProvider* provider) {
    // A second provider would add a second set of subscriptions and double every event, so later
    // calls change nothing.
    if (adsProvider || !provider) return;
    adsProvider = provider;
    subscriptions.push_back(provider->EndOfAdEvent().Subscribe([this] {
        if (showBannerAgain) {
            showBannerAgain = false;
            TQSDK::ShowBanner();
        }
        InterstitialCloseEvent.Invoke();
    }));
    subscriptions.push_back(
        provider->InterstitialClickedEvent().Subscribe([this] { InterstitialClickEvent.Invoke(); }));
    subscriptions.push_back(provider->InterstitialDisplayEvent().Subscribe(
        [this](const Placement& placement) { InterstitialDisplayEvent.Invoke(placement); }));
    subscriptions.push_back(provider->AdFailEvent().Subscribe([this] { InterstitialFailEvent.Invoke(); }));
}

void InterstitialMechanism::LoadCpInterstitial() {
    if (cpInterstitialInterval < 0) return;
    auto service = Core::GetService<ICrossPromoService>();
    if (!service) return;
    auto ad = service->GetAd(AdUnit::Interstitial);
    if (!ad) return;
    cpInterstitial = ad;
    cpSubscriptions.push_back(ad->Clicked().Subscribe([this] { InterstitialClickEvent.Invoke(); }));
    cpSubscriptions.push_back(ad->Shown().Subscribe([this] { OnCpDisplay(); }));
    cpSubscriptions.push_back(ad->Hidden().Subscribe([this] { StartCoroutine(CpClosed()); }));
    cpSubscriptions.push_back(ad->ShowFailed().Subscribe([this] { StartCoroutine(CpFailed()); }));
}

void InterstitialMechanism::DestroyCpInterstitial() {
    // Subscriptions and the member are emptied before Destroy, so a call that comes back in during
    // it finds no ad held.
    cpSubscriptions.clear();
    if (auto ad = std::exchange(cpInterstitial, nullptr)) ad->Destroy();
}

bool InterstitialMechanism::IsCpInterstitalReady() {
    if (!cpInterstitial) LoadCpInterstitial();
    return static_cast<bool>(cpInterstitial);
}

bool InterstitialMechanism::IsInterstitialReady(const std::string& placement) {
    if (adsProvider && adsProvider->IsInterstitialReady(placement)) return true;
    return IsCpInterstitalReady();
}

void InterstitialMechanism::ShowInterstitial(const std::string& placement) {
    lastPlacement = placement;
    const int interval = cpInterstitialInterval;
    // With an interval of 3, two network shows take the counter from 0 to 2, and the third call
    // sees 2 + 1 >= 3 and takes cross-promotion. If no such ad is ready the network serves, the
    // counter keeps growing and the next call tries again.
    if (interval >= 1 && normalAdsCounter + 1 >= interval && IsCpInterstitalReady()) {
        ShowCpInterstitial();
        return;
    }
    if (adsProvider && adsProvider->IsInterstitialReady(placement)) {
        ++normalAdsCounter;
        adsProvider->ShowAdWithLocation(placement);
        return;
    }
    // An ad may still be held from before a fetch made the interval negative, so the sign is
    // tested as well as readiness.
    if (interval < 0 || !IsCpInterstitalReady()) {
        StartCoroutine(WaitBeforeFail());
        return;
    }
    ShowCpInterstitial();
}

void InterstitialMechanism::ShowCpInterstitial() {
    normalAdsCounter = 0;
    // Hold the ad: a synchronous failure inside Show may release it.
    auto ad = cpInterstitial;
    ad->Show();
}

void InterstitialMechanism::OnCpDisplay() {
    // Only a banner that was on screen is noted for return, so the close does not bring up one
    // that was not showing.
    if (BannerMechanism::BannerOnScreen()) {
        TQSDK::HideBanner();
        showBannerAgain = true;
    }
    InterstitialDisplayEvent.Invoke(lastPlacement);
}

engine::Routine InterstitialMechanism::CpClosed() {
    co_await engine::EndOfFrame{};
    // The used ad is released before the close event, so a listener that asks for readiness makes
    // the mechanism get a new one.
    DestroyCpInterstitial();
    if (showBannerAgain) {
        showBannerAgain = false;
        TQSDK::ShowBanner();
    }
    InterstitialCloseEvent.Invoke();
}

engine::Routine InterstitialMechanism::CpFailed() {
    co_await engine::EndOfFrame{};
    DestroyCpInterstitial();
    InterstitialFailEvent.Invoke();
}

void InterstitialMechanism::StartCachingInterstitial() {
    if (adsProvider) adsProvider->StartCachingInterstitial();
}

engine::Routine InterstitialMechanism::WaitBeforeFail() {
    co_await engine::EndOfFrame{};
    InterstitialFailEvent.Invoke();
}

}  // namespace Quorvel::HyperCasual

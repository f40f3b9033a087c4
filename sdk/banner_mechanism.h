#pragma once
// Keeps one banner at the bottom of the screen while the game wants one: the network provider's,
// or on its turns (every "ZeltBannerInterval"-th banner, from the first) the cross-promotion
// one, rotated after the remote "BannerRefreshTime" of real time. The banner is hidden while a
// full-screen ad is up and comes back after it. A request made before the provider exists waits
// for it, checking once a second.
//
// Cross-promotion banners come from the framework's cross-promotion service; the one held survives
// rotations, hidden, until its total screen time exceeds the refresh time. A turn on which the
// service has none shows no banner for its refresh period. Main thread only.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/runtime_state.h"
#include "sdk/ads_provider.h"

namespace Veldane::CrossPromo {
class IAd;
}

class BannerMechanism : public engine::Component {
public:
    static constexpr const char* kObjectName = "BannerMechanism";
    static constexpr float kDefaultRefreshSeconds = 20.f;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static BannerMechanism* Instance() { return instance.Get(); }
    static bool BannerOnScreen();

    void ShowBanner();
    void HideBanner(bool userAction);
    void ReloadBanners();
    void FullscreenAdShowed();
    void AfterFullscreenAd();

    Quorvel::HyperCasual::IAdsProvider* AdsProvider() const { return adsProvider; }
    void SetAdsProvider(Quorvel::HyperCasual::IAdsProvider* provider);

    engine::Event<> BannerShown;
    engine::Event<>& BannerShowedEvent() { return BannerShown; }

    bool IsBannerOnScreen() const { return bannerOnScreen; }
    bool BannerShouldBeShowed() const { return bannerShouldBeShowed; }
    bool ZeltOnScreen() const { return zeltOnScreen; }
    bool BannerQueued() const { return bannerQueued; }
    int Count() const { return count; }
    float RefreshTime() const { return refreshTimer; }
    int Interval() const { return interval; }
    Veldane::CrossPromo::IAd* CrossPromoBanner() const { return currentlyDisplayedCrossPromoBanner.get(); }

private:
    void CatchBanner();
    void ReadRefreshTime();
    void ReadInterval();
    engine::Routine WaitForProvider();

    static engine::RuntimeField<engine::Ref<BannerMechanism>> instance;

    bool bannerOnScreen = false;
    bool bannerShouldBeShowed = false;
    bool interstitialOnScreen = false;
    int count = 0;
    int interval = 0;
    double timer = 0.0;
    float refreshTimer = 0.f;
    bool timerRunning = false;
    float zeltBannerTime = 0.f;
    bool zeltOnScreen = false;
    bool bannerQueued = false;
    Quorvel::HyperCasual::IAdsProvider* adsProvider = nullptr;
    std::shared_ptr<Veldane::CrossPromo::IAd> currentlyDisplayedCrossPromoBanner;
    engine::Subscription crossPromoShownSubscription;
    engine::Subscription catchSubscription;
    std::vector<engine::Subscription> subscriptions;
};

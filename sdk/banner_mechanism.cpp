/*
 * Decides which of two banner sources fills each turn and when that turn ends. ShowBanner starts a
 * turn: it closes the previous one, reads the remote settings again, then picks the source from
 * the running count. Update ends a turn by the clock through ReloadBanners, and full-screen ads
 * interrupt it through FullscreenAdShowed and AfterFullscreenAd. HideBanner sits on each of these
 * paths, and its userAction flag separates a banner that is no longer wanted from one that should
 * return.
 */
#include "sdk/banner_mechanism.h"

#include <charconv>

#include "crosspromo/service/cross_promo_service.h"
#include "engine/core/debug.h"
#include "engine/core/time.h"
#include "framework/core/core.h"
#include "framework/utilities/invariant_number.h"
#include "sdk/firebase_remote_config.h"
#include "sdk/tq_sdk.h"

using Quorvel::HyperCasual::FirebaseRemoteConfig;
using Quorvel::HyperCasual::TQSDK;

namespace {
constexpr const char* kParseError = "Input string was not in a correct format.";
}

engine::RuntimeField<engine::Ref<BannerMechanism>> BannerMechanism::instance;

void BannerMechanism::Awake() {
    instance = this;
    // An interstitial or video can end in any of these ways, and each must clear
    // interstitialOnScreen, or ShowBanner would keep refusing.
    for (auto* event : {&TQSDK::InterstitialCloseEvent.Value(), &TQSDK::InterstitialFailEvent.Value(),
                        &TQSDK::VideoCancelEvent.Value(), &TQSDK::VideoFailEvent.Value(),
                        &TQSDK::VideoSuccessEvent.Value()})
        subscriptions.push_back(event->Subscribe([this] { AfterFullscreenAd(); }));
}

void BannerMechanism::OnDestroy() {
    // A newer component may have taken the slot in its own Awake, so it is cleared just when it
    // still points here.
    if (instance.Get() == this) instance.Reset();
}

bool BannerMechanism::BannerOnScreen() {
    auto* self = instance.Get();
    return self && self->bannerOnScreen;
}

void BannerMechanism::SetAdsProvider(Quorvel::HyperCasual::IAdsProvider* provider) {
    // Dropped before the switch, so that the former provider's show event no longer reaches
    // CatchBanner.
    catchSubscription.Reset();
    adsProvider = provider;
    if (provider) catchSubscription = provider->BannerShowEvent().Subscribe([this] { CatchBanner(); });
}

void BannerMechanism::CatchBanner() {
    // The provider can raise its show event during a cross-promotion turn; hiding it again keeps
    // two banners from overlapping.
    if (zeltOnScreen && adsProvider) adsProvider->HideBanner();
}

void BannerMechanism::ReadRefreshTime() {
    const std::string text = FirebaseRemoteConfig::GetValueForKey("BannerRefreshTime");
    if (text.empty()) {
        refreshTimer = kDefaultRefreshSeconds;
    } else if (auto value = Veldane::ParseInvariant(text)) {
        refreshTimer = static_cast<float>(*value);
    } else {
        engine::Debug::LogWarning(std::string("zelt banner time refresh parse error: ") + kParseError);
    }
    // A parse failure keeps the previous time, which is 0 before the first successful read; that
    // case and a remote "0" both become 20 seconds.
    if (refreshTimer == 0.f) refreshTimer = kDefaultRefreshSeconds;
}

void BannerMechanism::ReadInterval() {
    const std::string text = FirebaseRemoteConfig::GetValueForKey("ZeltBannerInterval");
    interval = 0;
    if (text.empty()) return;
    std::string_view digits = text;
    while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t')) digits.remove_prefix(1);
    while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t')) digits.remove_suffix(1);
    // from_chars accepts neither blanks nor a plus sign, so " +3 " is trimmed to "3" first.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The end check rejects trailing text: "3x" parses as 3 but stops early, so the interval stays
    // 0 and the provider gets the turn.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        engine::Debug::LogWarning(std::string("kiv banner config parse error: ") + kParseError);
        return;
    }
    interval = value;
}

void BannerMechanism::ShowBanner() {
    if (!TQSDK::InitializationComplete() || bannerOnScreen || interstitialOnScreen) return;
    // Must run before timer is reset, because it measures elapsed time from the old value. It also
    // clears bannerShouldBeShowed, hence the assignment after it.
    HideBanner(true);
    bannerShouldBeShowed = true;
    ReadRefreshTime();
    timerRunning = true;
    timer = engine::Time::RealtimeSinceStartup();
    ReadInterval();

    // With an interval of 3, counts 0, 3 and 6 are cross-promotion turns and the others go to the
    // provider.
    if (interval >= 1 && count % interval == 0) {
        zeltOnScreen = true;
        if (!currentlyDisplayedCrossPromoBanner)
            if (auto service = Core::GetService<Veldane::CrossPromo::ICrossPromoService>())
                currentlyDisplayedCrossPromoBanner = service->GetAd(Veldane::CrossPromo::AdUnit::Banner);
        if (auto banner = currentlyDisplayedCrossPromoBanner) {
            // Subscribed before Show, so that a Shown event raised during that call is still
            // passed on.
            crossPromoShownSubscription = banner->Shown().Subscribe([this] { BannerShown.Invoke(); });
            banner->Show();
        }
        if (adsProvider) adsProvider->HideBanner();
        bannerOnScreen = true;
        ++count;
        return;
    }
    if (adsProvider) {
        adsProvider->ShowBanner();
        bannerOnScreen = true;
        ++count;
        return;
    }
    // Repeated requests share one waiting coroutine.
    if (!bannerQueued) {
        bannerQueued = true;
        StartCoroutine(WaitForProvider());
    }
}

engine::Routine BannerMechanism::WaitForProvider() {
    while (!adsProvider) co_await engine::RealSeconds{1.f};
    adsProvider->ShowBanner();
    bannerQueued = false;
}

void BannerMechanism::HideBanner(bool userAction) {
    if (zeltOnScreen) zeltBannerTime += static_cast<float>(engine::Time::RealtimeSinceStartup() - timer);
    if (userAction) bannerShouldBeShowed = false;
    bannerOnScreen = false;
    zeltOnScreen = false;
    timerRunning = false;
    crossPromoShownSubscription.Reset();
    // Screen time adds up over turns: with a 20 second refresh, 12 seconds leaves the banner
    // hidden for reuse, and 9 more make 21, so it is destroyed and the sum restarts.
    if (zeltBannerTime > refreshTimer) {
        if (auto banner = std::exchange(currentlyDisplayedCrossPromoBanner, nullptr)) banner->Destroy();
        zeltBannerTime = 0.f;
    } else if (auto banner = currentlyDisplayedCrossPromoBanner) {
        banner->Hide();
    }
    if (adsProvider) adsProvider->HideBanner();
}

void BannerMechanism::ReloadBanners() {
    if (interval == 0) return;
    // Passing false keeps the wish for a banner, and clearing bannerOnScreen lets ShowBanner get
    // past its first check.
    HideBanner(false);
    ShowBanner();
}

void BannerMechanism::Update() {
    if (timerRunning && engine::Time::RealtimeSinceStartup() - timer > refreshTimer) ReloadBanners();
}

void BannerMechanism::FullscreenAdShowed() {
    interstitialOnScreen = true;
    if (bannerOnScreen) HideBanner(false);
}

void BannerMechanism::AfterFullscreenAd() {
    interstitialOnScreen = false;
    if (bannerShouldBeShowed && !bannerOnScreen) ShowBanner();
}

/*
 * Turns ready promotions into ad objects and brings the plugin's reports back to them.
 * GetAdForPlacement stores a web-view ad under a new identifier; a later report enters through the
 * static HandleAdEvent, which takes the current controller, and Route picks the method that looks
 * the ad up and acts on it. Initialize must have run before reports can be delivered. An entry
 * leaves the map on "hidden" for interstitials and rewarded promotions, but on "unloaded" for
 * banners.
 */
#include "crosspromo/service/unit_controllers.h"

#include <algorithm>
#include <cctype>

#include "framework/logging/log.h"
#include "framework/utilities/native_proxy_utility.h"

namespace Veldane::CrossPromo {

namespace {

using Native::NativeProxyUtility;

// The reports every web-view unit shares, as the plugin's texts give them.
template <typename Controller, typename Hidden>
void Route(Controller* controller, const char* unit, const char* kind, const std::string& adId,
           const std::string& eventId, const std::string& data, Hidden&& hidden) {
    // Must come before the dispatch, because the `hidden` callables go through the same controller
    // pointer without a test of their own.
    if (!controller) {
        Log::Error(std::string("[CP] ") + unit + " event received, but the controller is not set!");
        return;
    }
    // Event names are compared exactly: "click" is routed, while "Click" ends in the error log.
    if (eventId == "click")
        controller->OnAdClicked(adId);
    else if (eventId == "hidden")
        hidden();
    else if (eventId == "shown")
        controller->OnAdExecuted(adId, ReadAdEventFlag(data));
    else
        Log::Error("[CP] Unrecognized ad event " + eventId + " for " + kind + " with id " + adId +
                   " and data: " + data);
}

}  // namespace

// "TRUE" and "True" read as true; "1", " true" with a leading space and an empty text read as
// false.
bool ReadAdEventFlag(const std::string& data) {
    std::string lower = data;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "true";
}

std::shared_ptr<IAd> WebViewController::GetAdForPlacement(const std::string& placement) {
    DisplayedAdInfo info;
    // The true marks a unit that needs its host page as well as the content; the square passes
    // false. On success `info` has been filled for the ad made below.
    auto element = NextReady(placement, true, info);
    if (!element) return nullptr;
    std::string identifier = NewIdentifier();
    auto ad =
        Make(std::move(info), identifier, element->LocalHostAssetUrl(), element->LocalContentAssetUrl());
    // The map shares ownership, so the ad can still receive reports after the caller has dropped
    // its own pointer.
    ads[identifier] = ad;
    return ad;
}

// Returns a shared pointer rather than a reference, so the ad stays alive while a report is
// handled even if its entry is erased meanwhile. An unknown identifier gives null.
std::shared_ptr<WebViewPromotion> WebViewController::FindAd(const std::string& identifier) const {
    auto found = ads.find(identifier);
    return found == ads.end() ? nullptr : found->second;
}

// Banners.

engine::RuntimeField<BannerController*> BannerController::controller = nullptr;

BannerController::~BannerController() {
    // Compared with this so that an old controller does not clear its successor: if A is
    // initialized, then B, destroying A leaves B in place.
    if (controller == this) controller = nullptr;
    if (auto* proxy = bannerCommunication.Get()) proxy->Deinitialize();
}

void BannerController::Initialize() {
    // Set before the proxy is initialized, so that a report arriving as soon as the proxy works
    // already finds its controller.
    controller = this;
    GetSupportedBannerSize();
    bannerCommunication = NativeProxyUtility::GetOrAddNativeProxy<BannerCommunication>(kProxyName);
    if (auto* proxy = bannerCommunication.Get()) proxy->Initialize(this);
}

void BannerController::Deinitialize() {
    if (controller == this) controller = nullptr;
    if (auto* proxy = bannerCommunication.Get()) proxy->Deinitialize();
    // With the reference dropped, the destructor that follows finds no proxy and does not
    // deinitialize it a second time.
    bannerCommunication.Reset();
    NativeProxyUtility::RemoveNativeProxy<BannerCommunication>(kProxyName);
}

std::shared_ptr<WebViewPromotion> BannerController::Make(DisplayedAdInfo info, std::string identifier,
                                                         std::string host, std::string content) {
    return std::make_shared<Banner>(std::move(info), service, std::move(identifier), std::move(host),
                                    std::move(content));
}

void BannerController::OnAdExecuted(const std::string& bannerId, bool success) {
    // A report for an unknown banner is dropped silently, whereas interstitials and rewarded
    // promotions log a warning.
    if (auto ad = FindAd(bannerId)) ad->OnAdExecuted(success);
}

void BannerController::OnAdClicked(const std::string& bannerId) {
    if (auto ad = FindAd(bannerId)) ad->Click();
}

void BannerController::OnAdOverriden(const std::string& bannerId) {
    Log::Warning("[CP] You've shown another banner w/o properly destroying previous banner.");
    // The old banner is only marked disposed here; its entry stays until an "unloaded" report. The
    // cast is needed because DestroyInternal belongs to Banner, and it passes a null through when
    // the identifier is unknown.
    if (auto banner = std::dynamic_pointer_cast<Banner>(FindAd(bannerId))) banner->DestroyInternal();
}

void BannerController::OnBannerUnloaded(const std::string& bannerId) {
    // The map's share ends here; the banner itself lives on if the caller still holds it.
    Forget(bannerId);
}

// Hidden was already raised by Banner::Hide, and the entry must stay so that the banner can be
// shown again and still get its reports.
void BannerController::OnAdHidden(const std::string&) {
    Log::Info("[CP] Banner hidden.");
}

void BannerController::HandleAdEvent(const std::string& adId, const std::string& eventId,
                                     const std::string& data) {
    // The two events only banners have are taken out first, since Route would log them as
    // unrecognized. Without a controller both tests fail and Route logs that instead.
    if (controller && eventId == "override") {
        controller->OnAdOverriden(adId);
        return;
    }
    if (controller && eventId == "unloaded") {
        controller->OnBannerUnloaded(adId);
        return;
    }
    Route(controller.Value(), "Banner", "banner", adId, eventId, data, [&] { controller->OnAdHidden(adId); });
}

// Interstitials.

engine::RuntimeField<InterstitialController*> InterstitialController::controller = nullptr;

// Clears the static pointer only if it is still this controller, and detaches the proxy, which was
// given this object in Initialize.
InterstitialController::~InterstitialController() {
    if (controller == this) controller = nullptr;
    if (auto* proxy = platformProxy.Get()) proxy->Deinitialize();
}

void InterstitialController::Initialize() {
    controller = this;
    platformProxy = NativeProxyUtility::GetOrAddNativeProxy<InterstitialCommunication>(kProxyName);
    if (auto* proxy = platformProxy.Get()) proxy->Initialize(this);
}

// The order matters: the proxy is detached from this controller before the reference is dropped
// and the proxy removed under its name.
void InterstitialController::Deinitialize() {
    if (controller == this) controller = nullptr;
    if (auto* proxy = platformProxy.Get()) proxy->Deinitialize();
    platformProxy.Reset();
    NativeProxyUtility::RemoveNativeProxy<InterstitialCommunication>(kProxyName);
}

std::shared_ptr<WebViewPromotion> InterstitialController::Make(DisplayedAdInfo info, std::string identifier,
                                                               std::string host, std::string content) {
    return std::make_shared<Interstitial>(std::move(info), service, std::move(identifier), std::move(host),
                                          std::move(content));
}

void InterstitialController::OnAdExecuted(const std::string& adId, bool success) {
    if (auto ad = FindAd(adId))
        ad->OnAdExecuted(success);
    else
        Log::Warning("Received an 'executed' event for interstitial which is no longer available.");
}

void InterstitialController::OnAdClicked(const std::string& adId) {
    if (auto ad = FindAd(adId))
        ad->Click();
    else
        Log::Warning("Received a 'clicked' event for interstitial which is no longer available.");
}

void InterstitialController::OnAdHidden(const std::string& adId) {
    // This local pointer keeps the ad alive through the handlers and past Forget.
    auto ad = FindAd(adId);
    if (!ad) {
        Log::Warning("Received a 'hidden' event for interstitial which is no longer available.");
        return;
    }
    // Raised before the ad is disposed, so handlers still see it undisposed; a rewarded promotion
    // does it the other way round.
    ad->Hidden().Invoke();
    ad->Destroy();
    // A repeated "hidden" report finds no entry and ends in the warning, so Hidden is not raised
    // twice by the plugin.
    Forget(adId);
}

void InterstitialController::HandleAdEvent(const std::string& adId, const std::string& eventId,
                                           const std::string& data) {
    Route(controller.Value(), "Interstitial", "interstitial", adId, eventId, data,
          [&] { controller->OnAdHidden(adId); });
}

// Rewarded promotions.

engine::RuntimeField<RewardedController*> RewardedController::controller = nullptr;

// There is no proxy to detach: rewarded reports come through the listener that Rewarded::Show
// creates for each show.
RewardedController::~RewardedController() {
    if (controller == this) controller = nullptr;
}

void RewardedController::Deinitialize() {
    if (controller == this) controller = nullptr;
}

std::shared_ptr<WebViewPromotion> RewardedController::Make(DisplayedAdInfo info, std::string identifier,
                                                           std::string host, std::string content) {
    return std::make_shared<Rewarded>(std::move(info), service, std::move(identifier), std::move(host),
                                      std::move(content));
}

void RewardedController::OnAdExecuted(const std::string& adId, bool success) {
    if (auto ad = FindAd(adId))
        ad->OnAdExecuted(success);
    else
        Log::Warning("Received an 'executed' event for rewarded which is no longer available.");
}

void RewardedController::OnAdClicked(const std::string& adId) {
    if (auto ad = FindAd(adId))
        ad->Click();
    else
        Log::Warning("Received a 'clicked' event for rewarded which is no longer available.");
}

void RewardedController::OnAdHidden(const std::string& adId, bool grantReward) {
    // The cast gives access to HideWithResult, which only Rewarded has; null covers both an
    // unknown identifier and an ad of another type.
    auto ad = std::dynamic_pointer_cast<Rewarded>(FindAd(adId));
    if (!ad) {
        Log::Warning("Received a 'hidden' event for rewarded which is no longer available.");
        return;
    }
    ad->HideWithResult(grantReward);
    // Forgetting the ad means a second "hidden" report cannot deliver the reward again.
    Forget(adId);
}

void RewardedController::HandleAdEvent(const std::string& adId, const std::string& eventId,
                                       const std::string& data) {
    // The data text has two meanings here: with "shown" it tells whether the show succeeded, with
    // "hidden" whether the reward was earned. So "hidden" with "True" grants it, and "hidden" with
    // an empty text does not.
    Route(controller.Value(), "Rewarded", "rewarded", adId, eventId, data,
          [&] { controller->OnAdHidden(adId, ReadAdEventFlag(data)); });
}

std::shared_ptr<IAd> EmbeddedSquareController::GetAdForPlacement(const std::string& placement) {
    DisplayedAdInfo info;
    auto element = NextReady(placement, false, info);
    if (!element) return nullptr;
    // No identifier and no map entry are needed, as no plugin reports on a square; the caller's
    // pointer is its only owner at this point.
    return std::make_shared<EmbeddedSquare>(std::move(info), service, element->LocalContentAssetUrl());
}

}  // namespace Veldane::CrossPromo

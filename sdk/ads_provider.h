/*
 * Separates what a provider must do from how it announces results: callers hold an `IAdsProvider`,
 * start operations on it and learn the outcome from its events, because the show and load calls
 * return nothing. `AdsProviderEvents` owns the event objects and answers each accessor with a
 * reference to its own member. Subscribing and raising therefore go through the same accessor, and
 * a derived provider raises events that way too, since the members are private. The references are
 * good for as long as the provider lives.
 */
#pragma once
// The ad-network provider's contract: the mechanisms and the facade show network ads only
// through it. `AdsProviderEvents` holds the nineteen events, so a provider implements only the
// operations. Placements travel as optional texts: a provider reports no placement (not even an
// empty one) for the ad kind it has not shown yet.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/event.h"

namespace Quorvel::HyperCasual {

// The member names are the analytics parameter "ad_type".
enum class AdType : int32_t { interstitial = 0, rewarded = 1, banner = 2 };
// The result is a view, so code that puts the name into a parameter map copies it into a
// `std::string` first, as the analytics tracker does.
std::string_view AdTypeName(AdType type);

using Placement = std::optional<std::string>;

// Callers cannot tell from a show call whether an ad appeared: they check readiness first and then
// wait for the matching event.
class IAdsProvider {
public:
    virtual ~IAdsProvider() = default;

    virtual engine::Event<>& AdFailEvent() = 0;
    virtual engine::Event<>& EndOfAdEvent() = 0;
    virtual engine::Event<>& InterstitialCachedSuccessfulEvent() = 0;
    virtual engine::Event<>& InterstitialCachedFailEvent() = 0;
    // Carries the placement recorded when the show was requested, as the display callback itself
    // arrives later.
    virtual engine::Event<const Placement&>& InterstitialDisplayEvent() = 0;
    virtual engine::Event<>& InterstitialClickedEvent() = 0;
    virtual engine::Event<>& GetInterstitialRequestEvent() = 0;
    virtual engine::Event<>& VideoCachedSuccessfulEvent() = 0;
    virtual engine::Event<>& VideoCachedFailEvent() = 0;
    virtual engine::Event<const Placement&>& VideoDisplayEvent() = 0;
    virtual engine::Event<>& VideoSuccessEvent() = 0;
    // Also the answer to a `ShowVideo` with no video available, so the placement may be absent or
    // belong to an earlier video.
    virtual engine::Event<const Placement&>& VideoFailEvent() = 0;
    virtual engine::Event<>& VideoCaneceledEvent() = 0;
    virtual engine::Event<>& VideoClickEvent() = 0;
    virtual engine::Event<>& GetVideoRequestEvent() = 0;
    virtual engine::Event<>& BannerShowEvent() = 0;
    virtual engine::Event<>& BannerHideEvent() = 0;
    virtual engine::Event<>& BannerIsNotShownEvent() = 0;
    // Unlike the display events, this passes a plain text: the mediation provider sends the
    // ad-unit id here, not a placement.
    virtual engine::Event<const std::string&>& ClickOnBannerEvent() = 0;

    // The flag decides who starts the first interstitial load: the provider itself when true, a
    // caller of `StartCachingInterstitial` when false.
    virtual void Initialize(bool autoInterstitialCaching) = 0;
    virtual void SetConsent(bool hasConsent) = 0;
    virtual void StartCachingInterstitial() = 0;
    virtual bool IsInterstitialReady(const std::string& placement) = 0;
    virtual void ShowAdWithLocation(const std::string& placement) = 0;
    virtual bool IsVideoAvailable(const std::string& placement) = 0;
    virtual bool IsVideoShowed() = 0;
    virtual void ShowVideo(const std::string& placement) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
};

// The virtual base keeps a single `IAdsProvider` subobject even if a provider also reaches the
// interface by another path. The class stays abstract until a provider implements the operations.
class AdsProviderEvents : public virtual IAdsProvider {
public:
    engine::Event<>& AdFailEvent() override { return adFail; }
    engine::Event<>& EndOfAdEvent() override { return endOfAd; }
    engine::Event<>& InterstitialCachedSuccessfulEvent() override { return interstitialCached; }
    engine::Event<>& InterstitialCachedFailEvent() override { return interstitialCacheFailed; }
    engine::Event<const Placement&>& InterstitialDisplayEvent() override { return interstitialDisplay; }
    engine::Event<>& InterstitialClickedEvent() override { return interstitialClicked; }
    engine::Event<>& GetInterstitialRequestEvent() override { return interstitialRequest; }
    engine::Event<>& VideoCachedSuccessfulEvent() override { return videoCached; }
    engine::Event<>& VideoCachedFailEvent() override { return videoCacheFailed; }
    engine::Event<const Placement&>& VideoDisplayEvent() override { return videoDisplay; }
    engine::Event<>& VideoSuccessEvent() override { return videoSuccess; }
    engine::Event<const Placement&>& VideoFailEvent() override { return videoFail; }
    engine::Event<>& VideoCaneceledEvent() override { return videoCanceled; }
    engine::Event<>& VideoClickEvent() override { return videoClick; }
    engine::Event<>& GetVideoRequestEvent() override { return videoRequest; }
    engine::Event<>& BannerShowEvent() override { return bannerShow; }
    engine::Event<>& BannerHideEvent() override { return bannerHide; }
    engine::Event<>& BannerIsNotShownEvent() override { return bannerNotShown; }
    engine::Event<const std::string&>& ClickOnBannerEvent() override { return bannerClick; }

private:
    engine::Event<> adFail, endOfAd, interstitialCached, interstitialCacheFailed;
    engine::Event<const Placement&> interstitialDisplay;
    engine::Event<> interstitialClicked, interstitialRequest, videoCached, videoCacheFailed;
    engine::Event<const Placement&> videoDisplay;
    engine::Event<> videoSuccess;
    engine::Event<const Placement&> videoFail;
    engine::Event<> videoCanceled, videoClick, videoRequest, bannerShow, bannerHide, bannerNotShown;
    engine::Event<const std::string&> bannerClick;
};

}  // namespace Quorvel::HyperCasual

/*
 * Declares the controllers that hand out ads for a placement and, for the web-view units, match
 * later reports to them. WebViewController holds the common part, the lookup and the map of live
 * ads, and leaves only the concrete ad type to its subclasses. Each web-view subclass also keeps a
 * static pointer to its current instance, set by Initialize and cleared by Deinitialize or the
 * destructor, because reports enter through a static method. The square's controller stands apart
 * and keeps nothing.
 */
#pragma once
// The four unit controllers. The web-view units need host and content on the device; each ad they
// hand out gets a new GUID, under which the controller keeps it until the plugin is done with it
// and routes the plugin's reports to it. The square needs only its video.
#include <map>
#include <memory>
#include <string>

#include "crosspromo/service/ad_unit_controller_base.h"
#include "crosspromo/service/promotion_ads.h"
#include "crosspromo/service/web_view_communication.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"

namespace Veldane::CrossPromo {

// Owns the path from a ready promotion to a registered ad. A subclass supplies Make and must call
// Forget when its plugin has finished with an ad, or the entry stays for the controller's
// lifetime.
class WebViewController : public AdUnitControllerBase {
public:
    using AdUnitControllerBase::AdUnitControllerBase;
    // Null when nothing is ready for the placement; in that case no identifier is spent and
    // nothing is registered.
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
    std::shared_ptr<WebViewPromotion> FindAd(const std::string& identifier) const;
    // Counts the ads handed out and not yet forgotten, whether or not they have been shown.
    size_t RegisteredCount() const { return ads.size(); }

protected:
    // Creates the ad and nothing more: the caller registers it under the same identifier, so an
    // implementation must pass that identifier on unchanged for reports to match.
    virtual std::shared_ptr<WebViewPromotion> Make(DisplayedAdInfo info, std::string identifier,
                                                   std::string host, std::string content) = 0;
    // Harmless for an identifier that is not in the map, since erasing a missing key does nothing.
    void Forget(const std::string& identifier) { ads.erase(identifier); }

private:
    // Private, so subclasses reach the ads only through FindAd and Forget.
    std::map<std::string, std::shared_ptr<WebViewPromotion>> ads;
};

// The reports as (ad, event, data) texts; "true" or "false" in any letter case, anything else false.
bool ReadAdEventFlag(const std::string& data);

struct BannerSize {
    int width = 0;
    int height = 0;
};

// Differs from the other web-view controllers in that hiding does not end an ad: a banner stays
// registered until it is unloaded, and it has an extra report for being replaced by another
// banner.
class BannerController : public WebViewController {
public:
    // Used both to get the proxy and to remove it, so both calls have to go through this one
    // constant.
    static constexpr const char* kProxyName = "core_CrossPromo_banners";

    using WebViewController::WebViewController;
    ~BannerController() override;
    AdUnit SupportedAdUnit() const override { return AdUnit::Banner; }
    // Fixed at 320 by 50, whatever the device.
    static BannerSize GetSupportedBannerSize() { return {320, 50}; }
    void Initialize() override;
    void Deinitialize() override;

    void OnAdExecuted(const std::string& bannerId, bool success);
    void OnAdClicked(const std::string& bannerId);
    void OnAdOverriden(const std::string& bannerId);
    void OnBannerUnloaded(const std::string& bannerId);
    void OnAdHidden(const std::string& bannerId);
    // Static because the report carries only texts; the controller is found through the static
    // pointer below.
    static void HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data);

protected:
    std::shared_ptr<WebViewPromotion> Make(DisplayedAdInfo info, std::string identifier, std::string host,
                                           std::string content) override;

private:
    // The controller initialized last receives the reports. An earlier one that goes away leaves
    // the pointer alone unless it still points to itself.
    static engine::RuntimeField<BannerController*> controller;
    // Filled by Initialize and reset by Deinitialize; the code tests Get for null before each use.
    engine::Ref<BannerCommunication> bannerCommunication;
};

// An interstitial is shown once: its "hidden" report raises the event, disposes the ad and drops
// it from the map.
class InterstitialController : public WebViewController {
public:
    static constexpr const char* kProxyName = "core_CrossPromo_Interstitials";

    using WebViewController::WebViewController;
    ~InterstitialController() override;
    AdUnit SupportedAdUnit() const override { return AdUnit::Interstitial; }
    void Initialize() override;
    void Deinitialize() override;

    void OnAdExecuted(const std::string& adId, bool success);
    void OnAdClicked(const std::string& adId);
    void OnAdHidden(const std::string& adId);
    // Handles just the shared events, so "override" or "unloaded" would be logged as unrecognized
    // here.
    static void HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data);

protected:
    std::shared_ptr<WebViewPromotion> Make(DisplayedAdInfo info, std::string identifier, std::string host,
                                           std::string content) override;

private:
    static engine::RuntimeField<InterstitialController*> controller;
    engine::Ref<InterstitialCommunication> platformProxy;
};

// Needs no proxy object, since each show brings its own listener, so initializing amounts to
// setting the static pointer.
class RewardedController : public WebViewController {
public:
    using WebViewController::WebViewController;
    ~RewardedController() override;
    AdUnit SupportedAdUnit() const override { return AdUnit::Rewarded; }
    // Until this has run, reports from the listener are logged and dropped.
    void Initialize() override { controller = this; }
    void Deinitialize() override;

    void OnAdExecuted(const std::string& adId, bool success);
    void OnAdClicked(const std::string& adId);
    // Takes the reward flag along with the identifier, unlike the other units, whose "hidden"
    // report carries no result.
    void OnAdHidden(const std::string& adId, bool grantReward);
    // The listener's reports, on the main thread.
    static void HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data);

protected:
    std::shared_ptr<WebViewPromotion> Make(DisplayedAdInfo info, std::string identifier, std::string host,
                                           std::string content) override;

private:
    static engine::RuntimeField<RewardedController*> controller;
};

// Derives from the base directly because a square involves no plugin: there are no reports to
// route, so it needs neither a map of ads nor a static pointer.
class EmbeddedSquareController : public AdUnitControllerBase {
public:
    using AdUnitControllerBase::AdUnitControllerBase;
    AdUnit SupportedAdUnit() const override { return AdUnit::EmbeddedSquare; }
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
};

}  // namespace Veldane::CrossPromo

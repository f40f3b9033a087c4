#pragma once
// The four unit controllers. The web-view units need host and content on the device and
// register each ad they hand out under a new GUID; the square needs only its video.
#include <map>
#include <memory>
#include <string>

#include "crosspromo/service/ad_unit_controller_base.h"
#include "crosspromo/service/promotion_ads.h"

namespace Veldane::CrossPromo {

class WebViewController : public AdUnitControllerBase {
public:
    using AdUnitControllerBase::AdUnitControllerBase;
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
    std::shared_ptr<PromotionAd> FindAd(const std::string& identifier) const;

protected:
    virtual std::shared_ptr<PromotionAd> Make(DisplayedAdInfo info, std::string identifier) = 0;

private:
    std::map<std::string, std::weak_ptr<PromotionAd>> registeredAds;
};

struct BannerSize {
    int width = 0;
    int height = 0;
};

class BannerController : public WebViewController {
public:
    using WebViewController::WebViewController;
    AdUnit SupportedAdUnit() const override { return AdUnit::Banner; }
    static BannerSize GetSupportedBannerSize() { return {320, 50}; }

protected:
    std::shared_ptr<PromotionAd> Make(DisplayedAdInfo info, std::string identifier) override;
};

class InterstitialController : public WebViewController {
public:
    using WebViewController::WebViewController;
    AdUnit SupportedAdUnit() const override { return AdUnit::Interstitial; }

protected:
    std::shared_ptr<PromotionAd> Make(DisplayedAdInfo info, std::string identifier) override;
};

class RewardedController : public WebViewController {
public:
    using WebViewController::WebViewController;
    AdUnit SupportedAdUnit() const override { return AdUnit::Rewarded; }

protected:
    std::shared_ptr<PromotionAd> Make(DisplayedAdInfo info, std::string identifier) override;
};

class EmbeddedSquareController : public AdUnitControllerBase {
public:
    using AdUnitControllerBase::AdUnitControllerBase;
    AdUnit SupportedAdUnit() const override { return AdUnit::EmbeddedSquare; }
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
};

}  // namespace Veldane::CrossPromo

#pragma once
// The cross-promotion service: one controller per ad unit, the installed-app filter, the
// waterfall source named by node "CrossPromo", the impression and click targets (every registered
// class implementing the contracts, highest priority first) and the creative download manager.
// Started after the consent, advertisements and application-metadata services; requires the
// asset service. Main thread, except the impressions a rewarded ad records from its plugin's
// thread.
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "crosspromo/service/ad_unit_configuration.h"
#include "crosspromo/service/assets_download_manager.h"
#include "crosspromo/service/cross_promo_config_node.h"
#include "crosspromo/service/cross_promo_contracts.h"
#include "crosspromo/service/promotion_ads.h"
#include "engine/core/task.h"
#include "framework/core/core_service.h"

namespace Veldane::CrossPromo {

class ICrossPromoService : public virtual ICoreService {
public:
    virtual std::shared_ptr<IAd> GetAd(AdUnit adUnit) = 0;
    virtual std::shared_ptr<IAd> GetAd(AdUnit adUnit, const std::string& placement) = 0;
    virtual bool IsAdAvailable(AdUnit adUnit) = 0;
    virtual bool IsAdAvailable(AdUnit adUnit, const std::string& placement) = 0;
    virtual void ExecuteImpression(AdUnit adUnit, DisplayedAdInfo info) = 0;
    virtual engine::Task<void> ExecuteClickAsync(AdUnit adUnit, DisplayedAdInfo info) = 0;
    virtual bool CanShowAd(const AdFilterArgs& args) = 0;
    virtual IAdUnitController& GetAdUnitController(AdUnit adUnit) = 0;
    virtual const AdUnitConfiguration& GetAdUnitConfiguration(AdUnit adUnit) = 0;

    // The ad of class T (Banner, EmbeddedSquare, Interstitial or Rewarded), or nothing.
    template <typename T>
    std::shared_ptr<T> GetAd() {
        const AdUnit unit = ConvertTypeToAdUnit(typeid(T));
        return std::dynamic_pointer_cast<T>(GetAd(unit));
    }
    template <typename T>
    std::shared_ptr<T> GetAd(const std::string& placement) {
        return std::dynamic_pointer_cast<T>(GetAd(ConvertTypeToAdUnit(typeid(T)), placement));
    }
    template <typename T>
    bool IsAdAvailable() {
        return IsAdAvailable(ConvertTypeToAdUnit(typeid(T)));
    }

    // Raises ArgumentException "Unsupported ad type: {0}" for any other class.
    static AdUnit ConvertTypeToAdUnit(std::type_index type);
};

class CrossPromoService : public CoreService, public virtual ICrossPromoService {
public:
    CrossPromoService();
    ~CrossPromoService() override;

    using ICrossPromoService::GetAd;
    using ICrossPromoService::IsAdAvailable;
    std::shared_ptr<IAd> GetAd(AdUnit adUnit) override;
    std::shared_ptr<IAd> GetAd(AdUnit adUnit, const std::string& placement) override;
    bool IsAdAvailable(AdUnit adUnit) override;
    bool IsAdAvailable(AdUnit adUnit, const std::string& placement) override;
    void ExecuteImpression(AdUnit adUnit, DisplayedAdInfo info) override;
    engine::Task<void> ExecuteClickAsync(AdUnit adUnit, DisplayedAdInfo info) override;
    bool CanShowAd(const AdFilterArgs& args) override;
    IAdUnitController& GetAdUnitController(AdUnit adUnit) override;
    const AdUnitConfiguration& GetAdUnitConfiguration(AdUnit adUnit) override;

    IWaterfallsSource* WaterfallsSource() const { return waterfallsSource.get(); }
    bool IsServiceInitialized() const { return initialized; }
    AssetsDownloadManager& GetAssetsDownloadManager() { return assetsDownloadManager; }
    const std::vector<std::shared_ptr<IImpressionTarget>>& ImpressionTargets() const {
        return impressionTargets;
    }
    const std::vector<std::shared_ptr<IClickTarget>>& ClickTargets() const { return clickTargets; }
    // Replaces the filter (tests; the service creates a LocalAdFilter).
    void SetAdFilter(std::shared_ptr<IAdFilter> filter) { adFilter = std::move(filter); }

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    engine::Task<void> ProcessImpression(AdUnit adUnit, DisplayedAdInfo info);
    // The node's configuration, or the defaults before start and after stop.
    const CrossPromoConfigNode& Node() const;

    std::shared_ptr<CrossPromoConfigNode> configNode;
    CrossPromoConfigNode defaults;
    std::unique_ptr<IAdUnitController> embeddedSquareController;
    std::unique_ptr<IAdUnitController> interstitialController;
    std::unique_ptr<IAdUnitController> bannerController;
    std::unique_ptr<IAdUnitController> rewardedController;
    std::shared_ptr<IAdFilter> adFilter;
    std::shared_ptr<IWaterfallsSource> waterfallsSource;
    std::vector<std::shared_ptr<IImpressionTarget>> impressionTargets;
    std::vector<std::shared_ptr<IClickTarget>> clickTargets;
    bool initialized = false;
    AssetsDownloadManager assetsDownloadManager;
};

}  // namespace Veldane::CrossPromo

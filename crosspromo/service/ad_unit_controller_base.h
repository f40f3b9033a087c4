#pragma once
// The part every unit's controller shares: one promotion queue per placement, filled from the
// waterfall source's entries and prewarmed on arrival. A controller is unavailable until its first
// data and available ever after; new data replaces every queue.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "crosspromo/service/ad_queue.h"
#include "crosspromo/service/cross_promo_contracts.h"

namespace Veldane::CrossPromo {

class CrossPromoService;

class AdUnitControllerBase : public IAdUnitController {
public:
    explicit AdUnitControllerBase(CrossPromoService* service) : service(service) {}

    bool IsAvailable() const override { return isAvailable; }
    bool IsAdAvailableForPlacement(const std::string& placement) override;
    void AdvanceQueue(const std::string& placement) override;
    void Initialize() override {}
    void Deinitialize() override {}
    virtual AdUnit SupportedAdUnit() const = 0;
    std::shared_ptr<IAd> GetAdForPlacement(const std::string&) override { return nullptr; }
    void SetWaterfallsData(const std::vector<WaterfallEntry>& entries) override;

    std::shared_ptr<AdQueue> QueueFor(const std::string& placement) const;

protected:
    // The next ready entry of the placement's queue with the unit's requirements, and its info.
    std::shared_ptr<AdData> NextReady(const std::string& placement, bool requireHost, DisplayedAdInfo& info);
    static std::string NewIdentifier();

    CrossPromoService* service;
    std::map<std::string, std::shared_ptr<AdQueue>> placementQueues;
    bool isAvailable = false;
};

}  // namespace Veldane::CrossPromo

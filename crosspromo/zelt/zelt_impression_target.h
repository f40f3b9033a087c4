#pragma once
// Reports a "display" event to the promotion server for impressions of entries that came
// without an impression address. The event carries the advertising identifier only while its
// consent is granted, and none is sent while the analytics consent is denied.
#include <memory>
#include <string>

#include "crosspromo/service/cross_promo_contracts.h"
#include "crosspromo/zelt/zelt_payloads.h"
#include "engine/core/event.h"
#include "engine/net/http_client.h"

namespace Veldane::CrossPromo::Zelt {

class ZeltImpressionTarget : public IImpressionTarget,
                             public std::enable_shared_from_this<ZeltImpressionTarget> {
public:
    ZeltImpressionTarget();

    int32_t Priority() const override { return -10; }
    void Initialize() override;
    void Deinitialize() override;
    engine::Task<bool> ExecuteImpression(AdUnit adUnit, DisplayedAdInfo adInfo) override;

    // The "placement_name" of a unit; raises ArgumentOutOfRangeException ("adUnit") for another.
    static std::string PlacementName(AdUnit adUnit);
    std::string Idfa() const;

private:
    void OnAdvertisingConsent(int status);
    void FetchIdentifier();
    engine::Task<void> Fetch(std::weak_ptr<ZeltImpressionTarget> weak);
    engine::Task<void> SendEvent(EventPayload payload);

    mutable std::mutex idfaMutex;
    std::string idfa;
    std::string idfv;
    std::string appId;
    std::unique_ptr<engine::HttpClient> httpClient;
    engine::Subscription consentSubscription;
};

}  // namespace Veldane::CrossPromo::Zelt

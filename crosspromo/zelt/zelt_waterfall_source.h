#pragma once
// The waterfall source of the promotion server: once per process start, after the
// advertising-identifier consent is decided, one POST "api/queue" asks for this app's queues (at
// most three attempts, 3 s of real time apart) and each unit's entries go to its controller.
// Entries whose creatives are not http or https addresses are dropped, so a hostile server
// cannot make the device fetch anything else.
#include <memory>
#include <string>

#include "crosspromo/service/cross_promo_contracts.h"
#include "crosspromo/zelt/zelt_config_node.h"
#include "crosspromo/zelt/zelt_payloads.h"
#include "engine/core/event.h"
#include "engine/net/http_client.h"

namespace Veldane::CrossPromo::Zelt {

class ZeltWaterfallSource : public IWaterfallsSource,
                            public std::enable_shared_from_this<ZeltWaterfallSource> {
public:
    static constexpr int kAttempts = 3;
    static constexpr int kRetryWaitSeconds = 3;

    ZeltWaterfallSource();

    void Initialize(ControllerLookup getAdController) override;
    void Deinitialize() override;
    engine::Task<std::shared_ptr<IAdSignature>> GetSkAdNetworkSignatureAsync(
        const std::string& promotedAppId, AdUnit adUnit, const std::string& fidelityType) override;

    // The payload the query sends (for tests and the log).
    QueuePayload BuildPayload() const;
    // The queue address for a base address; empty when the base is not an http or https address.
    static std::string QueueUrl(const std::string& serviceUrl);

private:
    void OnConsentStatus(int status);
    void FetchIdentifierAndQuery();
    engine::Task<void> FetchThenQuery(std::shared_ptr<ZeltWaterfallSource> self);
    void Query();
    engine::Task<void> Send(std::shared_ptr<ZeltWaterfallSource> self, QueuePayload payload);
    void ProcessResponse(const std::string& text);
    template <typename E, typename Convert>
    void Deliver(const std::vector<E>& elements, bool enabled, AdUnit unit, const char* unitName,
                 Convert convert);

    ControllerLookup GetAdController;
    std::shared_ptr<ZeltConfigNode> configNode;
    std::string idfa;
    std::string idfv;
    std::string appId;
    std::unique_ptr<engine::HttpClient> client;
    engine::Subscription consentSubscription;
};

}  // namespace Veldane::CrossPromo::Zelt

#pragma once
// One placement's promotion queue: the entries in delivery order, a rotating position, the
// positions asked for while their creatives were missing ("misses", served first once ready),
// and the prewarm steps that hand missing creatives to the download manager. Every read and
// change happens under the queue's own lock; a prewarm step takes the download manager's lock
// inside it, never the other way round.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "crosspromo/service/ad_data.h"
#include "crosspromo/service/cross_promo_contracts.h"

namespace Veldane::CrossPromo {

class CrossPromoService;

class AdQueue {
public:
    AdQueue(std::string placementId, CrossPromoService* service);

    void Append(std::shared_ptr<AdData> element);
    void StartDownloadingAssets(int32_t adsDownloadedInAdvance);
    void QueueNextAdForDownload();
    std::shared_ptr<AdData> GetNextReadyQueueElement(bool requireHostContent, bool requireAssetContent);
    void Advance();
    bool IsNextAdAvailable(bool requireHostContent, bool requireAssetContent);
    // Moves the rotating position one on; the wrap comes with the next scan.
    void MoveOn();

    const std::string& PlacementId() const { return placementId; }
    int32_t CurrentAdIndex() const;
    std::vector<int32_t> NotReadyElements() const;
    size_t Count() const;
    std::shared_ptr<AdData> At(size_t index) const;

private:
    enum class Readiness { NotReady, Ready, Missing };
    Readiness Test(size_t index, bool requireHost, bool requireContent) const;
    bool Accepted(const AdData& element) const;

    std::string placementId;
    CrossPromoService* service;
    std::vector<std::shared_ptr<AdData>> queue;
    int32_t currentAdIndex = 0;
    std::vector<int32_t> notReadyElements;
    mutable std::recursive_mutex queueLock;
    bool isAnyAdReady = false;
};

}  // namespace Veldane::CrossPromo

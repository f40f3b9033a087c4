/*
 * Picks the next promotion entry to show, judging candidates by their assets and by the service's
 * filter. GetNextReadyQueueElement first serves a miss that has since become ready, then scans at
 * most one lap from the rotating position. Picking leaves that position on the returned entry, so
 * Advance or MoveOn must follow to get past it. QueueNextAdForDownload feeds the download manager,
 * whose completions fill in the local paths that Test reads on the next scan.
 */
#include "crosspromo/service/ad_queue.h"

#include <algorithm>

#include "crosspromo/service/assets_download_manager.h"
#include "crosspromo/service/cross_promo_service.h"
#include "framework/logging/log.h"

namespace Veldane::CrossPromo {

namespace {
constexpr int32_t kPrewarmPriority = 2;
}

AdQueue::AdQueue(std::string placementId, CrossPromoService* service)
    : placementId(std::move(placementId)), service(service) {}

void AdQueue::Append(std::shared_ptr<AdData> element) {
    std::lock_guard lock(queueLock);
    queue.push_back(std::move(element));
}

bool AdQueue::Accepted(const AdData& element) const {
    if (!service) return true;
    AdFilterArgs args;
    args.bundleId = element.internalIdentifier;
    args.numericId = element.internalIdentifier;
    args.name = element.name;
    return service->CanShowAd(args);
}

void AdQueue::StartDownloadingAssets(int32_t adsDownloadedInAdvance) {
    Log::InfoFormat("[CP] Starting assets prewarm for placement {0}", placementId);
    size_t count = 0;
    {
        std::lock_guard lock(queueLock);
        count = queue.size();
    }
    // Negative settings become 0 and the steps never exceed the entries: with 5 entries, 2 gives 2
    // steps, 9 gives 5 and -1 gives none.
    const size_t steps = std::min(static_cast<size_t>(std::max(adsDownloadedInAdvance, 0)), count);
    for (size_t i = 0; i < steps; ++i) QueueNextAdForDownload();
}

void AdQueue::QueueNextAdForDownload() {
    std::lock_guard lock(queueLock);
    AssetsDownloadManager* manager = service ? &service->GetAssetsDownloadManager() : nullptr;
    if (!manager) return;
    for (const auto& element : queue) {
        const bool contentReady = element->ContentAssetReady();
        const bool hostReady = element->HostAssetReady();
        if (contentReady && hostReady) continue;
        if (!Accepted(*element)) continue;
        // A step ends at the first entry that gets a request in, covering both of its assets if
        // both are missing. An entry whose missing assets are all waiting already is passed over
        // for the next.
        bool queued = false;
        if (!contentReady && !manager->IsQueued(element->remoteContentAssetUrl)) {
            manager->QueueAssetDownload(element->remoteContentAssetUrl, true, element, kPrewarmPriority);
            queued = true;
        }
        if (!hostReady && !manager->IsQueued(element->remoteHostAssetUrl)) {
            manager->QueueAssetDownload(element->remoteHostAssetUrl, false, element, kPrewarmPriority);
            return;
        }
        if (queued) return;
    }
}

// An undownloaded asset counts even if its kind isn't required: with requireHost false, an entry
// whose host address is set but not yet local is still Missing. NotReady means a required address
// is absent or the filter refused the entry.
AdQueue::Readiness AdQueue::Test(size_t index, bool requireHost, bool requireContent) const {
    const AdData& element = *queue[index];
    if ((requireHost && element.remoteHostAssetUrl.empty()) ||
        (requireContent && element.remoteContentAssetUrl.empty()) || !Accepted(element))
        return Readiness::NotReady;
    if (element.ContentAssetReady() && element.HostAssetReady()) return Readiness::Ready;
    return Readiness::Missing;
}

std::shared_ptr<AdData> AdQueue::GetNextReadyQueueElement(bool requireHostContent, bool requireAssetContent) {
    std::lock_guard lock(queueLock);
    // Until some entry has tested Ready, the call returns null without recording misses or moving
    // the position. The flag is never cleared, so later calls skip this pass.
    if (!isAnyAdReady) {
        for (size_t i = 0; i < queue.size() && !isAnyAdReady; ++i)
            if (Test(i, requireHostContent, requireAssetContent) == Readiness::Ready) isAnyAdReady = true;
        if (!isAnyAdReady) return nullptr;
    }
    // MoveOn can leave the position past the end: 3 in a queue of 3 becomes 0. The queue can't be
    // empty here, since an entry has tested Ready and none is ever removed, so the modulo below is
    // valid.
    if (currentAdIndex < 0 || static_cast<size_t>(currentAdIndex) >= queue.size()) currentAdIndex = 0;
    for (auto it = notReadyElements.begin(); it != notReadyElements.end(); ++it) {
        const int32_t position = *it;
        if (position < 0 || static_cast<size_t>(position) >= queue.size()) continue;
        if (Test(static_cast<size_t>(position), requireHostContent, requireAssetContent) ==
            Readiness::Ready) {
            // The erase invalidates the iterator, so the position was copied beforehand and the
            // loop is left at once.
            notReadyElements.erase(it);
            return queue[static_cast<size_t>(position)];
        }
    }
    for (size_t step = 0; step < queue.size(); ++step) {
        const bool recorded = std::find(notReadyElements.begin(), notReadyElements.end(), currentAdIndex) !=
                              notReadyElements.end();
        if (!recorded) {
            const Readiness readiness =
                Test(static_cast<size_t>(currentAdIndex), requireHostContent, requireAssetContent);
            if (readiness == Readiness::Ready) return queue[static_cast<size_t>(currentAdIndex)];
            if (readiness == Readiness::Missing) notReadyElements.push_back(currentAdIndex);
        }
        currentAdIndex = (currentAdIndex + 1) % static_cast<int32_t>(queue.size());
    }
    return nullptr;
}

void AdQueue::MoveOn() {
    std::lock_guard lock(queueLock);
    ++currentAdIndex;
}

void AdQueue::Advance() {
    MoveOn();
    QueueNextAdForDownload();
}

// Runs the full scan, so merely asking can record misses, drop a ready one from the list and move
// the position.
bool AdQueue::IsNextAdAvailable(bool requireHostContent, bool requireAssetContent) {
    return GetNextReadyQueueElement(requireHostContent, requireAssetContent) != nullptr;
}

int32_t AdQueue::CurrentAdIndex() const {
    std::lock_guard lock(queueLock);
    return currentAdIndex;
}

std::vector<int32_t> AdQueue::NotReadyElements() const {
    std::lock_guard lock(queueLock);
    return notReadyElements;
}

size_t AdQueue::Count() const {
    std::lock_guard lock(queueLock);
    return queue.size();
}

std::shared_ptr<AdData> AdQueue::At(size_t index) const {
    std::lock_guard lock(queueLock);
    return index < queue.size() ? queue[index] : nullptr;
}

}  // namespace Veldane::CrossPromo

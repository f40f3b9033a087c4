/*
 * Turns the waterfall source's entries into per-placement queues and answers availability and pick
 * requests from them. SetWaterfallsData rebuilds the map, prewarms it and only then sets
 * isAvailable, which IsAdAvailableForPlacement and NextReady check first. Both pick through the
 * queue's own scan, and AdvanceQueue moves past the current entry, as picking alone doesn't.
 */
#include "crosspromo/service/ad_unit_controller_base.h"

#include <cstdio>
#include <random>
#include <stdexcept>

#include "crosspromo/service/cross_promo_service.h"
#include "framework/logging/log.h"
#include "framework/utilities/errors.h"
#include "framework/utilities/exceptions.h"

namespace Veldane::CrossPromo {

// Only content is required here, so NextReady with requireHost true can still return null after a
// true answer. The scan may also change the queue's position and misses.
bool AdUnitControllerBase::IsAdAvailableForPlacement(const std::string& placement) {
    if (!isAvailable) return false;
    auto queue = QueueFor(placement);
    return queue && queue->GetNextReadyQueueElement(false, true) != nullptr;
}

void AdUnitControllerBase::AdvanceQueue(const std::string& placement) {
    if (placement.empty()) {
        Exceptions::Throw(ArgumentNullException("placement"));
        return;
    }
    auto queue = QueueFor(placement);
    if (!queue) return;
    queue->MoveOn();
    queue->QueueNextAdForDownload();
}

void AdUnitControllerBase::SetWaterfallsData(const std::vector<WaterfallEntry>& entries) {
    const std::string unit = ToString(SupportedAdUnit());
    Log::Info("[CP] Received waterfalls for " + unit + ". Entries: " + std::to_string(entries.size()));
    // Queues are shared pointers, so one already handed out by QueueFor outlives this clear but
    // receives no further entries.
    placementQueues.clear();
    for (const auto& entry : entries) {
        auto& queue = placementQueues[entry.targetPlacement];
        if (!queue) queue = std::make_shared<AdQueue>(entry.targetPlacement, service);
        auto video = entry.contentAssetsUrl.find("video");
        if (video == entry.contentAssetsUrl.end())
            throw std::out_of_range("The given key 'video' was not present in the dictionary.");
        // The plain fields are filled before Append publishes the entry, because only the two
        // local paths have a lock.
        auto element = std::make_shared<AdData>();
        element->internalIdentifier = entry.internalId;
        element->name = entry.displayName;
        element->remoteHostAssetUrl = entry.hostAssetUrl;
        element->remoteContentAssetUrl = video->second;
        element->impressionUrl = entry.impressionUrl;
        element->clickUrl = entry.clickUrl;
        element->creationId = entry.creationId;
        element->mediaType = entry.mediaType;
        element->appStoreProductPageId = entry.appStoreProductPageId;
        element->alternativeClickUrl = entry.alternativeClickUrl;
        queue->Append(std::move(element));
    }
    Log::InfoFormat("[CP] Finished setting waterfalls data for {0}", unit);
    const int32_t inAdvance =
        service ? service->GetAdUnitConfiguration(SupportedAdUnit()).adsDownloadedInAdvance : 1;
    // Prewarming waits until all entries are in, since StartDownloadingAssets caps its steps at
    // the queue's length: run after the first entry, a setting of 2 would give one step.
    for (auto& [placement, queue] : placementQueues) queue->StartDownloadingAssets(inAdvance);
    isAvailable = true;
}

std::shared_ptr<AdQueue> AdUnitControllerBase::QueueFor(const std::string& placement) const {
    auto found = placementQueues.find(placement);
    return found == placementQueues.end() ? nullptr : found->second;
}

// The info is written only when an entry is found; on null it keeps what the caller put there.
std::shared_ptr<AdData> AdUnitControllerBase::NextReady(const std::string& placement, bool requireHost,
                                                        DisplayedAdInfo& info) {
    if (!isAvailable) return nullptr;
    auto queue = QueueFor(placement);
    if (!queue) return nullptr;
    auto element = queue->GetNextReadyQueueElement(requireHost, true);
    if (!element) return nullptr;
    info.placementIdentifier = placement;
    info.creationId = element->creationId;
    info.promotedAppId = element->internalIdentifier;
    info.promotedAppName = element->name;
    info.clickTrackingUrl = element->clickUrl;
    info.impressionTrackingUrl = element->impressionUrl;
    info.promotedMediaType = element->mediaType;
    info.appStoreProductPageId = element->appStoreProductPageId;
    info.alternativeClickUrl = element->alternativeClickUrl;
    return element;
}

// Builds a random version 4 UUID, whose 36 characters and terminator fill the 37 bytes. The
// literal 4 is the version; the mask and OR force the variant bits, so ffff becomes 3fff and then
// bfff. Each thread has its own generator, so no lock is needed.
std::string AdUnitControllerBase::NewIdentifier() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const uint64_t high = random(), low = random();
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xffff), static_cast<unsigned>(high & 0x0fff),
                  static_cast<unsigned>(((low >> 48) & 0x3fff) | 0x8000),
                  static_cast<unsigned long long>(low & 0xffffffffffffull));
    return text;
}

}  // namespace Veldane::CrossPromo

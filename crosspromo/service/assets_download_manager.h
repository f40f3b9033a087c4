#pragma once
// Downloads the creatives of the promotion queues before they are shown. One record per remote
// address, shared by every entry that wants it; waiting records leave by priority (new ones at 2,
// halved for each further entry attached while they wait, first-come among equals); at most
// MaximumActiveDownloads run at once through the asset service. A failed address is never tried
// again while the process runs.
//
// `requestLock` is re-entrant: a download that is already cached reports its success inside the
// start, which runs under the lock. Callers that hold a queue's lock take this one second.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "crosspromo/service/ad_data.h"
#include "engine/core/priority_queue.h"

namespace Veldane::Assets {
class IAssetFileDownloadRequest;
class IAssetsService;
}  // namespace Veldane::Assets

namespace Veldane::CrossPromo {

class AssetsDownloadManager {
public:
    struct AssetRequest {
        std::string remoteUrl;
        std::string localUrl;
        bool isContent = false;
        bool isBeingDownloaded = false;
        std::vector<std::shared_ptr<AdData>> elements;
    };

    void QueueAssetDownload(const std::string& remoteUrl, bool isContent,
                            const std::shared_ptr<AdData>& element, int32_t priority);
    // Waiting in the queue, not yet started.
    bool IsQueued(const std::string& assetUrl) const;
    // Empties the waiting queue; started downloads go on.
    void StopAllDownloads();

    int32_t MaximumActiveDownloads() const { return maximumActiveDownloads.load(); }
    void SetMaximumActiveDownloads(int32_t value) { maximumActiveDownloads = value; }

    // The asset service downloads go through; without one, the framework's (tests script one).
    void UseAssetsService(std::shared_ptr<Assets::IAssetsService> service) {
        assetsService = std::move(service);
    }

    // For tests and diagnostics.
    int32_t ActiveDownloads() const;
    std::shared_ptr<const AssetRequest> Record(const std::string& remoteUrl) const;
    std::vector<std::string> WaitingAddresses() const;
    float PriorityOf(const std::string& remoteUrl) const;

private:
    void ProcessNextQueueElement();
    void OnSucceeded(const std::shared_ptr<Assets::IAssetFileDownloadRequest>& request);
    void OnFailed(const std::string& remoteUrl);

    mutable std::recursive_mutex requestLock;
    std::unordered_map<std::string, std::shared_ptr<AssetRequest>> requests;
    engine::PriorityQueue<std::shared_ptr<AssetRequest>> queue;
    int32_t activeDownloads = 0;
    std::atomic<int32_t> maximumActiveDownloads{3};
    std::shared_ptr<Assets::IAssetsService> assetsService;
    // Cleared when the manager goes, so late completions find nothing to write into.
    std::shared_ptr<AssetsDownloadManager*> alive = std::make_shared<AssetsDownloadManager*>(this);
};

}  // namespace Veldane::CrossPromo

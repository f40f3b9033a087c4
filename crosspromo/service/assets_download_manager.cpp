/*
 * Fetches remote assets and hands the resulting local path to the entries attached to each record.
 * QueueAssetDownload finds or creates the record and then calls ProcessNextQueueElement, which
 * starts at most one download if a slot is free. OnSucceeded and OnFailed give the slot back and
 * call it again, so finished downloads keep the waiting queue moving.
 */
#include "crosspromo/service/assets_download_manager.h"
#include "engine/core/log_text.h"

#include <algorithm>

#include "engine/net/url_check.h"
#include "framework/assets/asset_file_download_request.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"

namespace Veldane::CrossPromo {

void AssetsDownloadManager::QueueAssetDownload(const std::string& remoteUrl, bool isContent,
                                               const std::shared_ptr<AdData>& element, int32_t priority) {
    std::lock_guard lock(requestLock);
    auto found = requests.find(remoteUrl);
    if (found != requests.end()) {
        auto& record = found->second;
        record->elements.push_back(element);
        // A finished record passes its path to the new entry right away, with no second download.
        if (!record->localUrl.empty()) {
            if (isContent)
                element->SetLocalContentAssetUrl(record->localUrl);
            else
                element->SetLocalHostAssetUrl(record->localUrl);
        } else if (!record->isBeingDownloaded && queue.Contains(record)) {
            // Another request for a waiting address lowers its number: at 2 it drops to min(1, 1)
            // = 1, and one more request at 2 gives min(0.5, 1) = 0.5.
            const float current = queue.GetPriority(record).value_or(static_cast<float>(priority));
            queue.UpdatePriority(record, std::min(current * 0.5f, static_cast<float>(priority) * 0.5f));
        }
    } else {
        auto record = std::make_shared<AssetRequest>();
        record->remoteUrl = remoteUrl;
        record->isContent = isContent;
        record->elements.push_back(element);
        requests.emplace(remoteUrl, record);
        queue.Enqueue(record, static_cast<float>(priority));
    }
    ProcessNextQueueElement();
}

bool AssetsDownloadManager::IsQueued(const std::string& assetUrl) const {
    for (const auto& record : queue.Items())
        if (record->remoteUrl == assetUrl) return true;
    return false;
}

void AssetsDownloadManager::StopAllDownloads() {
    std::lock_guard lock(requestLock);
    queue.Clear();
}

void AssetsDownloadManager::ProcessNextQueueElement() {
    std::lock_guard lock(requestLock);
    if (activeDownloads >= MaximumActiveDownloads() || queue.Count() == 0) return;
    // Counted before the start because a cached resource can report success inside the
    // DownloadTemporaryResource call, and OnSucceeded then subtracts this slot.
    ++activeDownloads;
    auto record = queue.Dequeue();
    if (!record) return;
    (*record)->isBeingDownloaded = true;
    auto assets = assetsService ? assetsService : Core::GetService<Assets::IAssetsService>();
    if (!assets) return;
    // The callbacks hold only a weak pointer, so they don't extend the life of the manager's token
    // and do nothing once it is gone. The address is copied for OnFailed, which is given no
    // request.
    std::weak_ptr<AssetsDownloadManager*> weak = alive;
    const std::string url = (*record)->remoteUrl;
    assets->DownloadTemporaryResource(
        url, 1, nullptr,
        [weak](std::shared_ptr<Assets::IAssetFileDownloadRequest> request) {
            if (auto self = weak.lock(); self && request) (*self)->OnSucceeded(request);
        },
        [weak, url](std::shared_ptr<Assets::IAssetFileDownloadRequest>) {
            if (auto self = weak.lock()) (*self)->OnFailed(url);
        });
}

void AssetsDownloadManager::OnSucceeded(const std::shared_ptr<Assets::IAssetFileDownloadRequest>& request) {
    const std::string url = request->FileUrl();
    const std::string path = request->DestinationPath();
    Log::InfoFormat("[CP] Received asset {0} {1}", engine::LogText::Cut(url), path);
    {
        std::lock_guard lock(requestLock);
        auto found = requests.find(url);
        if (found == requests.end()) {
            Log::WarningFormat("[CP] Could not find matching request for url {0}", engine::LogText::Cut(url));
        } else {
            auto& record = found->second;
            // Entries attached after this point get the path from localUrl in QueueAssetDownload.
            record->localUrl = path;
            for (const auto& element : record->elements) {
                if (record->isContent)
                    element->SetLocalContentAssetUrl(path);
                else
                    element->SetLocalHostAssetUrl(path);
            }
        }
        // The slot is freed even when no record matches, or the number of usable slots would
        // shrink by one for good.
        --activeDownloads;
    }
    ProcessNextQueueElement();
}

void AssetsDownloadManager::OnFailed(const std::string& remoteUrl) {
    {
        // The record stays in requests with isBeingDownloaded set and localUrl empty, so later
        // requests for the address only attach to it and nothing is enqueued again.
        std::lock_guard lock(requestLock);
        --activeDownloads;
    }
    Log::ErrorFormat("[CP] Could not download asset {0}", engine::LogText::Cut(remoteUrl));
    ProcessNextQueueElement();
}

int32_t AssetsDownloadManager::ActiveDownloads() const {
    std::lock_guard lock(requestLock);
    return activeDownloads;
}

// Gives a read-only view of the live record, not a copy: its fields can still change as downloads
// finish.
std::shared_ptr<const AssetsDownloadManager::AssetRequest> AssetsDownloadManager::Record(
    const std::string& remoteUrl) const {
    std::lock_guard lock(requestLock);
    auto found = requests.find(remoteUrl);
    return found == requests.end() ? nullptr : found->second;
}

std::vector<std::string> AssetsDownloadManager::WaitingAddresses() const {
    std::vector<std::string> list;
    for (const auto& record : queue.Items()) list.push_back(record->remoteUrl);
    return list;
}

// The result is -1 also for an address whose download has started or finished, as its record has
// left the queue.
float AssetsDownloadManager::PriorityOf(const std::string& remoteUrl) const {
    for (const auto& record : queue.Items())
        if (record->remoteUrl == remoteUrl) return queue.GetPriority(record).value_or(-1);
    return -1;
}

}  // namespace Veldane::CrossPromo

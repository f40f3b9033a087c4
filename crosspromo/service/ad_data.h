#pragma once
// One entry of a placement queue, shared with the download manager's records. The local paths
// are written by download completions and read by queue scans on other threads, so they sit
// behind a lock of their own; everything else is fixed at creation.
#include <mutex>
#include <string>

namespace Veldane::CrossPromo {

class AdData {
public:
    std::string internalIdentifier;
    std::string name;
    std::string remoteHostAssetUrl;
    std::string remoteContentAssetUrl;
    std::string impressionUrl;
    std::string clickUrl;
    std::string creationId;
    std::string mediaType;
    std::string appStoreProductPageId;
    std::string alternativeClickUrl;

    std::string LocalContentAssetUrl() const {
        std::lock_guard lock(mutex);
        return localContentAssetUrl;
    }
    std::string LocalHostAssetUrl() const {
        std::lock_guard lock(mutex);
        return localHostAssetUrl;
    }
    void SetLocalContentAssetUrl(std::string path) {
        std::lock_guard lock(mutex);
        localContentAssetUrl = std::move(path);
    }
    void SetLocalHostAssetUrl(std::string path) {
        std::lock_guard lock(mutex);
        localHostAssetUrl = std::move(path);
    }
    bool HostAssetReady() const {
        std::lock_guard lock(mutex);
        return remoteHostAssetUrl.empty() || !localHostAssetUrl.empty();
    }
    bool ContentAssetReady() const {
        std::lock_guard lock(mutex);
        return remoteContentAssetUrl.empty() || !localContentAssetUrl.empty();
    }

private:
    mutable std::mutex mutex;
    std::string localContentAssetUrl;
    std::string localHostAssetUrl;
};

}  // namespace Veldane::CrossPromo

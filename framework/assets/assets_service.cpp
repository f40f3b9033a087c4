/*
 * Serves resources addressed by URL from a disk cache and downloads them when the stored copy is
 * absent or too old. Downloads and loads both start by asking Cache::GetCachedFilePathForUrl for a
 * path and an up-to-date flag; a hit is answered from that file, a miss goes to the extensionless
 * save path built by AssetsUtility. Results travel back through callbacks or through handlers
 * attached to a returned request. The configuration node is shared state: InitializeService fills
 * it before pruning the cache, because the pruning dereferences it without a check.
 */
#include "framework/assets/assets_service.h"
#include "engine/core/log_text.h"

#include <algorithm>
#include <chrono>

#include "engine/net/url_check.h"
#include "framework/assets/assets_resources_loader.h"
#include "framework/assets/assets_utility.h"
#include "framework/assets/cache.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"

namespace Veldane::Assets {

using Utility::FileUtility;
using Utility::TargetDirectory;

void AssetsService::InitializeService() {
    if (auto config = Core::Config())
        configNode = config->GetDeserializedPropertyTree<Config::AssetsConfigNode>("CoreAssets");
    // A default-constructed node stands in when the configuration yields none, so CleanCache below
    // has something to read.
    if (!configNode) configNode = std::make_shared<Config::AssetsConfigNode>();
    defaultVariants.clear();
    CleanCache();
}

// Once the node is released, Timeout falls back to 60000.
void AssetsService::DeinitializeService() {
    defaultVariants.clear();
    configNode.reset();
}

// Starts from the bundle files that have a readable sidecar, strikes out those a configured
// variant owns and deletes the rest. The list is complete before the first deletion, so the
// directory walk is not disturbed.
void AssetsService::CleanCache() {
    std::vector<std::string> files = Cache::GetFilesInDirectory(AssetsUtility::kBundlesDirectory);
    for (const auto& resource : configNode->resources) {
        for (const auto& variant : resource.GetVariants()) {
            const std::string owned = AssetsUtility::GetVariantCachePath(resource, variant);
            // A configured file may carry the extension of its content type.
            files.erase(std::remove_if(files.begin(), files.end(),
                                       [&](const std::string& file) {
                                           if (file == owned) return true;
                                           if (file.rfind(owned, 0) != 0) return false;
                                           // With owned "AssetBundles/ui/hd", the file
                                           // "AssetBundles/ui/hd.bundle" leaves ".bundle" and is
                                           // kept. "AssetBundles/ui/hd2" leaves "2", and
                                           // "AssetBundles/ui/hd.x/a" leaves ".x/a" with a slash,
                                           // so neither belongs to this variant.
                                           const std::string rest = file.substr(owned.size());
                                           return !rest.empty() && rest[0] == '.' &&
                                                  rest.find('/') == std::string::npos;
                                       }),
                        files.end());
        }
    }
    for (const auto& path : files) {
        Log::InfoFormat("Removed undefined assets resource from the cache: {0}", path);
        Cache::DeleteFile(path, true);
    }

    const auto now = std::chrono::system_clock::now();
    const auto retention = configNode->TemporaryResourcesRetention();
    for (const auto& path : Cache::GetFilesInDirectory(AssetsUtility::kTemporaryDirectory)) {
        auto accessed = Cache::GetLastAccessTimeToFile(path);
        // A file whose access time cannot be read is kept, and so is one accessed exactly at the
        // cutoff.
        if (!accessed || *accessed >= now - retention) continue;
        Log::InfoFormat("Removed unused assets temporary file from the cache: {0}", path);
        Cache::DeleteFile(path, false);
    }
}

// On an empty URL or a cache hit the callbacks run before this method returns, progress 1 first.
// The failure callback must accept a null request, which is what an empty URL gives it.
void AssetsService::DownloadTemporaryResource(const std::string& url, uint32_t resourceVersion,
                                              ProgressChanged progressChangedTo, DownloadFinished succeeded,
                                              DownloadFinished failed) {
    if (url.empty()) {
        Log::ErrorFormat("Invalid url `{0}`.", url);
        if (progressChangedTo) progressChangedTo(1);
        if (failed) failed(nullptr);
        return;
    }
    bool upToDate = false;
    auto cached = Cache::GetCachedFilePathForUrl(url, resourceVersion, upToDate);
    if (upToDate && cached) {
        if (progressChangedTo) progressChangedTo(1);
        // The request carries the cached path, extension included, and is finalized as successful
        // without a transfer, so the success callback gets the same kind of object as after a
        // download.
        auto request = std::make_shared<AssetFileDownloadRequest>(url, *cached, resourceVersion, Timeout());
        request->FinalizeWithoutDownload(true, 0);
        if (succeeded) succeeded(request);
        return;
    }
    // Always the path without extension: the new sidecar must land where the lookup reads it.
    const std::string savePath = AssetsUtility::GetTemporarySavePathForUrl(url);
    Log::InfoFormat("Downloading resource \"{0}\" from remote server...", engine::LogText::Cut(url));
    auto request = std::make_shared<AssetFileDownloadRequest>(url, savePath, resourceVersion, Timeout());
    request->StartDownload(std::move(progressChangedTo), std::move(succeeded), std::move(failed));
}

bool AssetsService::IsTemporaryResourceUpToDate(const std::string& url, uint32_t resourceVersion) {
    bool upToDate = false;
    // The returned path is dropped: the flag alone answers, and it stays false when the sidecar or
    // the file is missing.
    Cache::GetCachedFilePathForUrl(url, resourceVersion, upToDate);
    return upToDate;
}

void AssetsService::DeleteTemporaryResource(const std::string& url) {
    std::optional<AssetMetadata> metadata;
    // The metadata is needed just as an output argument. The lookup appends the stored extension
    // to the path, and Cache::DeleteFile then finds the sidecar beside the path without it.
    Cache::DeleteFile(AssetsUtility::GetTemporaryCachePathForUrl(url, metadata), true);
}

std::optional<std::string> AssetsService::GetCachedTemporaryResourcePath(const std::string& url) {
    std::optional<AssetMetadata> metadata;
    const std::string path = AssetsUtility::GetTemporaryCachePathForUrl(url, metadata);
    // The sidecar decides whether a path is returned; the stored version plays no part.
    if (!metadata) return std::nullopt;
    return FileUtility::GetGlobalPathToFile(path, TargetDirectory::PersistentDataPath);
}

// Shared by textures and bundles: the concrete request type decides what is built from the file,
// this method just chooses between disk and download. An older cached copy is not used as a
// stopgap; it leads to a download.
void AssetsService::LoadTemporary(const std::shared_ptr<AssetRequest>& request, const std::string& url,
                                  uint32_t resourceVersion) {
    bool upToDate = false;
    auto cached = Cache::GetCachedFilePathForUrl(url, resourceVersion, upToDate);
    if (upToDate && cached) {
        Log::InfoFormat("Will load resource '{0}' from local cache under path '{1}'.",
                        engine::LogText::Cut(url), *cached);
        AssetsResourcesLoader::LoadResourceFromFile(request, *cached, TargetDirectory::PersistentDataPath);
        return;
    }
    Log::InfoFormat("Will download resource '{0}' from remote server.", engine::LogText::Cut(url));
    AssetsResourcesLoader::DownloadResourceFromRemoteAndLoad(
        request, AssetsUtility::GetTemporarySavePathForUrl(url), url, resourceVersion, Timeout());
}

std::shared_ptr<ITextureRequest> AssetsService::LoadTemporaryTexture(const std::string& url,
                                                                     uint32_t resourceVersion,
                                                                     TextureHandler ended,
                                                                     TextureHandler progressUpdated) {
    auto request = std::make_shared<TextureRequest>();
    // Handlers are attached before loading starts, because a cached texture is loaded at once and
    // could finish before LoadTemporary returns.
    if (ended) request->FinishedInternal.Add(std::move(ended));
    if (progressUpdated) request->ProgressUpdatedInternal.Add(std::move(progressUpdated));
    LoadTemporary(request, url, resourceVersion);
    return request;
}

std::shared_ptr<IBundleRequest> AssetsService::LoadTemporaryBundle(const std::string& url,
                                                                   uint32_t resourceVersion,
                                                                   BundleHandler ended,
                                                                   BundleHandler progressUpdated) {
    auto request = std::make_shared<BundleRequest>();
    // Same order as for textures: handlers first, then the load, so no early event is missed.
    if (ended) request->Finished().Add(std::move(ended));
    if (progressUpdated) request->ProgressUpdated().Add(std::move(progressUpdated));
    LoadTemporary(request, url, resourceVersion);
    return request;
}

}  // namespace Veldane::Assets

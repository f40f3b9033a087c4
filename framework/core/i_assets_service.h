#pragma once
// The asset service's contract: downloads into a versioned cache in the persistent data
// directory, and loads of cached files as engine textures or bundles. Declared with the framework
// core because `Core` keeps a slot for it; implemented by `Veldane::Assets::AssetsService`
// (framework/assets), where the request types are defined. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/core_service.h"

namespace Veldane::Assets {

class IAssetFileDownloadRequest;
class ITextureRequest;
class IBundleRequest;

class IAssetsService : public virtual ICoreService {
public:
    using ProgressChanged = std::function<void(float)>;
    // `failed` may receive no request (an invalid address).
    using DownloadFinished = std::function<void(std::shared_ptr<IAssetFileDownloadRequest>)>;
    using TextureHandler = std::function<void(std::shared_ptr<ITextureRequest>)>;
    using BundleHandler = std::function<void(std::shared_ptr<IBundleRequest>)>;

    // Resources addressed by URL alone, cached under "Temp".
    virtual void DownloadTemporaryResource(const std::string& url, uint32_t resourceVersion,
                                           ProgressChanged progressChangedTo, DownloadFinished succeeded,
                                           DownloadFinished failed) = 0;
    virtual bool IsTemporaryResourceUpToDate(const std::string& url, uint32_t resourceVersion) = 0;
    virtual void DeleteTemporaryResource(const std::string& url) = 0;
    // The absolute path of the cached file, or nothing when the address has no sidecar.
    virtual std::optional<std::string> GetCachedTemporaryResourcePath(const std::string& url) = 0;
    virtual std::shared_ptr<ITextureRequest> LoadTemporaryTexture(const std::string& url,
                                                                  uint32_t resourceVersion,
                                                                  TextureHandler ended = {},
                                                                  TextureHandler progressUpdated = {}) = 0;
    virtual std::shared_ptr<IBundleRequest> LoadTemporaryBundle(const std::string& url,
                                                                uint32_t resourceVersion,
                                                                BundleHandler ended = {},
                                                                BundleHandler progressUpdated = {}) = 0;
};

}  // namespace Veldane::Assets

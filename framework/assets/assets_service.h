#pragma once
// The asset service: temporary resources addressed by URL, cached under "Temp" with their
// sidecars, and loads of cached files as textures and bundles. At start it reads node
// "CoreAssets" and cleans the cache: files in "AssetBundles" that no configured variant owns,
// and temporary files unused for longer than the retention. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "framework/assets/asset_file_download_request.h"
#include "framework/assets/asset_request.h"
#include "framework/assets/assets_config_node.h"
#include "framework/core/core_service.h"
#include "framework/core/i_assets_service.h"

namespace Veldane::Assets {

class AssetsService : public CoreService, public virtual IAssetsService {
public:
    void DownloadTemporaryResource(const std::string& url, uint32_t resourceVersion,
                                   ProgressChanged progressChangedTo, DownloadFinished succeeded,
                                   DownloadFinished failed) override;
    bool IsTemporaryResourceUpToDate(const std::string& url, uint32_t resourceVersion) override;
    void DeleteTemporaryResource(const std::string& url) override;
    std::optional<std::string> GetCachedTemporaryResourcePath(const std::string& url) override;
    std::shared_ptr<ITextureRequest> LoadTemporaryTexture(const std::string& url, uint32_t resourceVersion,
                                                          TextureHandler ended = {},
                                                          TextureHandler progressUpdated = {}) override;
    std::shared_ptr<IBundleRequest> LoadTemporaryBundle(const std::string& url, uint32_t resourceVersion,
                                                        BundleHandler ended = {},
                                                        BundleHandler progressUpdated = {}) override;

    void AddDefaultVariant(const std::string& variantIdentifier) {
        defaultVariants.push_back(variantIdentifier);
    }
    const std::vector<std::string>& GetDefaultVariants() const { return defaultVariants; }
    const std::shared_ptr<Config::AssetsConfigNode>& ConfigNode() const { return configNode; }

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    int32_t Timeout() const { return configNode ? configNode->timeout : 60000; }
    void LoadTemporary(const std::shared_ptr<AssetRequest>& request, const std::string& url,
                       uint32_t resourceVersion);
    void CleanCache();

    std::shared_ptr<Config::AssetsConfigNode> configNode;
    std::vector<std::string> defaultVariants;
};

}  // namespace Veldane::Assets

#pragma once
// Loads a cached file into a request (a texture at once, a bundle over frames on the host
// service), downloading it first when asked to.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/assets/asset_request.h"
#include "framework/utilities/file_utility.h"

namespace Veldane::Assets {

class AssetsResourcesLoader {
public:
    static void LoadResourceFromFile(const std::shared_ptr<AssetRequest>& request,
                                     const std::string& relativePath,
                                     Utility::TargetDirectory targetDirectory);
    static void DownloadResourceFromRemoteAndLoad(const std::shared_ptr<AssetRequest>& request,
                                                  const std::string& relativeSavePath, const std::string& url,
                                                  uint32_t version, int32_t timeout);
};

}  // namespace Veldane::Assets

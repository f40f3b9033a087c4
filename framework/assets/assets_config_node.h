#pragma once
// Node "CoreAssets": the download time-out, how long unused temporary files stay, and the
// configured resources.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/assets/assets_resource.h"
#include "framework/core/config/config_node.h"

namespace Veldane::Assets::Config {

class AssetsConfigNode : public Veldane::Config::ConfigNode {
public:
    static constexpr const char* kKey = "CoreAssets";
    static constexpr const char* DefaultNodeFileName = "Assets Config Node";
    std::string Key() const override { return kKey; }

    // Computed from the days on first use, then kept.
    std::chrono::system_clock::duration TemporaryResourcesRetention();

    int32_t timeout = 60000;
    int32_t temporaryResourcesRetention = 7;
    AssetsServerConfig serverConfig;
    std::vector<AssetsResource> resources;

private:
    std::chrono::system_clock::duration retention = std::chrono::system_clock::duration::min();
};

}  // namespace Veldane::Assets::Config

#pragma once
// Configured resources of node "CoreAssets": each with a default variant or a list of variants.
// Only what the start-up clean-up reads is here: which files in "AssetBundles" belong to a
// configured variant.
#include <cstdint>
#include <string>
#include <vector>

namespace Veldane::Assets::Config {

struct AssetsServerConfig {
    std::string url;
};

class AssetsResourceVariant {
public:
    std::string identifier;
    std::string resourceName;
    uint32_t requiredVersion = 1;
    std::string serverRelativePath;
    AssetsServerConfig customServerConfig;
    std::string streamingAssetsPath;
    uint32_t versionInStreamingAssets = 1;
};

class AssetsResource {
public:
    std::string identifier;
    AssetsResourceVariant defaultVariant;
    std::vector<AssetsResourceVariant> variants;

    bool HasVariants() const { return !variants.empty(); }
    // `variants`, or the default variant alone when there are none.
    std::vector<AssetsResourceVariant> GetVariants() const;
};

}  // namespace Veldane::Assets::Config

#pragma once
// Where things sit in the cache. Names taken from outside (a URL's last segment, a configured
// identifier) are made safe first: letters, digits, '-', '_' and '.' stay, anything else becomes
// '_', at most 64 characters, never "." or "..", so every path stays under "Temp" or
// "AssetBundles" whatever a server or a configuration sends.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/assets/asset_metadata.h"

namespace Veldane::Assets::Config {
class AssetsResource;
class AssetsResourceVariant;
}  // namespace Veldane::Assets::Config

namespace Veldane::Assets {

class AssetsUtility {
public:
    static constexpr const char* kBundlesDirectory = "AssetBundles";
    static constexpr const char* kTemporaryDirectory = "Temp";
    static constexpr std::size_t kMaxNameLength = 64;

    // "AssetBundles" joined with the path, leading separators removed, each segment made safe.
    static std::string GetFilePathInCache(std::string_view relativePath);
    // "Temp/<name>_<hash>" plus the sidecar's extension when a sidecar exists (then `metadata`
    // holds it), else without an extension.
    static std::string GetTemporaryCachePathForUrl(const std::string& url,
                                                   std::optional<AssetMetadata>& metadata);
    // "Temp/<name>_<hash>", the save path of a download, whatever is cached.
    static std::string GetTemporarySavePathForUrl(const std::string& url);
    static std::string GetVariantCachePath(const Config::AssetsResource& resource,
                                           const Config::AssetsResourceVariant& variant);

    // The URL's last path segment without its extension (query and fragment dropped), made safe.
    static std::string NameForUrl(std::string_view url);
    // The 32-bit string hash of the URL's UTF-16 units (two interleaved accumulators).
    static int32_t HashForUrl(std::string_view url);
    // Its absolute value in decimal; the one value without one, -2147483648, keeps its sign.
    static std::string HashText(int32_t hash);
    static std::string SafeName(std::string_view name);
};

}  // namespace Veldane::Assets

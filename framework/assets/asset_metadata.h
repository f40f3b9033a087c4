#pragma once
// The sidecar beside a cached file: the version it was downloaded under, the response's content
// type (none when the response had none) and the extension chosen from it.
#include <cstdint>
#include <optional>
#include <string>

namespace Veldane::Assets {

struct AssetMetadata {
    uint32_t fileVersion = 0;
    std::optional<std::string> mimeType;
    std::string fileExtension;

    // {"fileVersion":1,"mimeType":"image/png","fileExtension":".png"}, no white space.
    std::string ToJson() const;
    // Nothing (logged) for text that is not such a record, or whose extension is not one the cache
    // writes: a tampered sidecar must not steer a load or a delete to another file.
    static std::optional<AssetMetadata> FromJson(const std::string& text, const std::string& origin);

    // The extension of a content type (exact, case-sensitive), "" for any other.
    static std::string ExtensionForContentType(const std::optional<std::string>& contentType);
    static bool IsKnownExtension(const std::string& extension);
};

}  // namespace Veldane::Assets

/*
 * Converts the sidecar record to and from JSON and maps content types to file extensions. One
 * table serves both directions of the check: ExtensionForContentType picks what gets written, and
 * IsKnownExtension limits what FromJson accepts back. FromJson either returns a fully checked
 * record or logs the reason and returns nothing.
 */
#include "framework/assets/asset_metadata.h"
#include "engine/core/log_text.h"

#include <array>
#include <limits>
#include <utility>

#include "engine/net/url_check.h"
#include "framework/json/json.h"
#include "framework/logging/log.h"

namespace Veldane::Assets {

namespace {

// A new row also widens what FromJson accepts. Two types may share an extension, as image/jpg and
// image/jpeg do.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kExtensions = {{
    {"video/mp4", ".mp4"},
    {"text/html", ".html"},
    {"image/png", ".png"},
    {"image/gif", ".gif"},
    {"image/jpg", ".jpg"},
    {"image/jpeg", ".jpg"},
}};

}  // namespace

std::string AssetMetadata::ToJson() const {
    using Serialization::Json::Json;
    // A missing content type is written as a bare null, not as a quoted string; FromJson turns it
    // back into an unset mimeType.
    std::string text = "{\"fileVersion\":" + std::to_string(fileVersion) + ",\"mimeType\":";
    text += mimeType ? Json::Enquote(*mimeType) : std::string("null");
    text += ",\"fileExtension\":" + Json::Enquote(fileExtension) + "}";
    return text;
}

std::string AssetMetadata::ExtensionForContentType(const std::optional<std::string>& contentType) {
    if (!contentType) return {};
    // The whole header value is compared, so "image/png; q=1" matches no row and gives "".
    for (const auto& [type, extension] : kExtensions)
        if (*contentType == type) return std::string(extension);
    return {};
}

bool AssetMetadata::IsKnownExtension(const std::string& extension) {
    // Empty counts as known because files of unlisted content types are stored without an
    // extension.
    if (extension.empty()) return true;
    for (const auto& [type, known] : kExtensions)
        if (extension == known) return true;
    return false;
}

std::optional<AssetMetadata> AssetMetadata::FromJson(const std::string& text, const std::string& origin) {
    using Serialization::Json::Json;
    std::shared_ptr<PropertyTree> tree;
    try {
        tree = Json::GetPropertyTreeFromJson(text);
    } catch (const std::exception&) {
        tree = nullptr;
    }
    if (!tree) {
        Log::ErrorFormat("The cache's meta file {0} is not valid JSON; it is ignored.",
                         engine::LogText::Cut(origin));
        return std::nullopt;
    }
    AssetMetadata metadata;
    auto version = tree->GetProperty("fileVersion");
    uint64_t number = 0;
    // Up to ten digits and nothing else, so std::stoull can neither throw nor overflow. The range
    // test is still needed: 4294967295 passes, while 4294967296 also has ten digits but exceeds
    // uint32_t.
    bool validVersion = version && !version->Value().empty() &&
                        version->Value().find_first_not_of("0123456789") == std::string::npos &&
                        version->Value().size() <= 10;
    if (validVersion) {
        number = std::stoull(version->Value());
        validVersion = number <= std::numeric_limits<uint32_t>::max();
    }
    auto extension = tree->GetProperty("fileExtension");
    if (!validVersion || !extension) {
        Log::ErrorFormat("The cache's meta file {0} lacks a valid version or extension; it is ignored.",
                         engine::LogText::Cut(origin));
        return std::nullopt;
    }
    metadata.fileVersion = static_cast<uint32_t>(number);
    metadata.fileExtension = extension->Value();
    if (!IsKnownExtension(metadata.fileExtension)) {
        Log::ErrorFormat("The cache's meta file {0} names the unknown extension {1}; it is ignored.",
                         engine::LogText::Cut(origin), engine::LogText::Cut(metadata.fileExtension));
        return std::nullopt;
    }
    // The content type is optional: a record without it is still valid.
    if (auto mime = tree->GetProperty("mimeType"); mime && mime->Value() != "null")
        metadata.mimeType = mime->Value();
    return metadata;
}

}  // namespace Veldane::Assets

/*
 * Turns URLs and configured identifiers into cache-relative paths. Saving and looking up a
 * temporary resource both go through GetTemporarySavePathForUrl, so they agree on the name; the
 * lookup then reads the sidecar there to learn the extension. The name and hash rules thus decide
 * whether files already on disk are found again.
 */
#include "framework/assets/assets_utility.h"

#include <limits>

#include "framework/assets/assets_resource.h"
#include "framework/assets/cache.h"
#include "framework/utilities/utf8.h"

namespace Veldane::Assets {

namespace {

bool IsSafe(char c) {
    // Works byte by byte on ASCII, so each byte of a multi-byte UTF-8 character fails and gets its
    // own '_'.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

}  // namespace

std::string AssetsUtility::SafeName(std::string_view name) {
    std::string safe;
    for (char c : name) {
        if (safe.size() >= kMaxNameLength) break;
        safe.push_back(IsSafe(c) ? c : '_');
    }
    // Dots pass IsSafe, so these two names need their own step: ".." becomes "__" and cannot climb
    // a directory.
    if (safe == "." || safe == "..") safe.assign(safe.size(), '_');
    return safe;
}

std::string AssetsUtility::GetFilePathInCache(std::string_view relativePath) {
    std::string path = kBundlesDirectory;
    std::string_view rest = relativePath;
    // Empty segments are skipped: "/ui//../hd" becomes "AssetBundles/ui/__/hd". An empty path
    // gives "AssetBundles" itself.
    while (!rest.empty()) {
        const size_t cut = rest.find_first_of("/\\");
        const std::string_view segment = rest.substr(0, cut);
        if (!segment.empty()) path += "/" + SafeName(segment);
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return path;
}

std::string AssetsUtility::NameForUrl(std::string_view url) {
    // The query goes first, so a slash or dot inside it is not mistaken for part of the name:
    // "a/logo.png?f=x/y.z" gives "logo".
    std::string_view path = url.substr(0, url.find_first_of("?#"));
    const size_t slash = path.find_last_of("/\\");
    std::string_view segment = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = segment.find_last_of('.');
    if (dot != std::string_view::npos) segment = segment.substr(0, dot);
    return SafeName(segment);
}

// Covers the whole URL, query included, so addresses with the same last segment normally get
// separate files. The unsigned arithmetic wraps by design; a signed overflow would be undefined.
int32_t AssetsUtility::HashForUrl(std::string_view url) {
    const std::u16string units = Utility::Utf8::ToUtf16(url);
    uint32_t first = 5381, second = 5381;
    for (size_t i = 0; i < units.size(); ++i) {
        const uint32_t unit = units[i];
        if (unit == 0) break;
        if (i % 2 == 0)
            first = (first * 33u) ^ unit;
        else
            second = (second * 33u) ^ unit;
    }
    return static_cast<int32_t>(first + second * 1566083941u);
}

std::string AssetsUtility::HashText(int32_t hash) {
    // Negating this value would overflow int32_t. Other negatives lose their sign, so -7 and 7
    // both give "7".
    if (hash == std::numeric_limits<int32_t>::min()) return std::to_string(hash);
    return std::to_string(hash < 0 ? -hash : hash);
}

std::string AssetsUtility::GetTemporarySavePathForUrl(const std::string& url) {
    return std::string(kTemporaryDirectory) + "/" + NameForUrl(url) + "_" + HashText(HashForUrl(url));
}

std::string AssetsUtility::GetTemporaryCachePathForUrl(const std::string& url,
                                                       std::optional<AssetMetadata>& metadata) {
    const std::string savePath = GetTemporarySavePathForUrl(url);
    // The sidecar sits at the save path plus ".meta", without the file's extension, since that
    // extension is known just after reading it.
    metadata =
        Cache::LoadFileMeta(savePath + Cache::kMetaExtension, Utility::TargetDirectory::PersistentDataPath);
    if (!metadata) return savePath;
    return savePath + metadata->fileExtension;
}

std::string AssetsUtility::GetVariantCachePath(const Config::AssetsResource& resource,
                                               const Config::AssetsResourceVariant& variant) {
    // A variant without an identifier takes the resource's own path; otherwise it becomes a path
    // below it.
    if (variant.identifier.empty()) return GetFilePathInCache(resource.identifier);
    return GetFilePathInCache(resource.identifier + "/" + variant.identifier);
}

}  // namespace Veldane::Assets

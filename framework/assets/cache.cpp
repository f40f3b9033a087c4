/*
 * Keeps downloaded files on disk together with sidecars that record version, MIME type and
 * extension. Temporary resources are found by URL: AssetsUtility gives the path, the sidecar
 * completes it, and the stored version decides whether the copy is current. Other files are
 * addressed directly by relative path, with the sidecar at that path plus ".meta". Directory
 * listings are built from the sidecars rather than from the data files, so the sidecar is what
 * makes a file visible to the cleanup.
 */
#include "framework/assets/cache.h"
#include "engine/core/log_text.h"

#include <sys/stat.h>

#include <filesystem>

#include "engine/net/url_check.h"
#include "framework/assets/assets_utility.h"
#include "framework/logging/log.h"
#include "framework/utilities/errors.h"

namespace Veldane::Assets {

namespace fs = std::filesystem;
using Utility::FileUtility;

namespace {

std::string Global(const std::string& relativePath, Utility::TargetDirectory target) {
    return FileUtility::GetGlobalPathToFile(relativePath, target);
}

// An empty global path or a file system error counts as no file, because the error_code overload
// does not throw for it.
bool IsFile(const std::string& relativePath, Utility::TargetDirectory target) {
    const std::string full = Global(relativePath, target);
    std::error_code ec;
    return !full.empty() && fs::is_regular_file(full, ec);
}

// The path without the extension of its last segment.
std::string WithoutExtension(const std::string& path) {
    // Cuts the last extension alone: "Temp/logo_12.png" becomes "Temp/logo_12".
    const fs::path p(path);
    const fs::path stem = p.parent_path() / p.stem();
    return stem.string();
}

}  // namespace

bool Cache::ContainsFile(const std::string& relativePath, TargetDirectory targetDirectory) {
    // The sidecar is looked for at the full path plus ".meta", not beside the path without its
    // extension as DeleteFile also does.
    return IsFile(relativePath, targetDirectory) && IsFile(relativePath + kMetaExtension, targetDirectory);
}

void Cache::DeleteFile(const std::string& relativePath, bool deleteEmptyParentDirectories,
                       TargetDirectory targetDirectory) {
    const std::string meta = relativePath + kMetaExtension;
    // For "Temp/logo_12.png" the first candidate is "Temp/logo_12.png.meta", the second
    // "Temp/logo_12.meta". The second is tried just when the first is absent. Sidecar and file are
    // checked separately, so a leftover of either kind can be removed alone.
    const std::string besideMeta = WithoutExtension(relativePath) + kMetaExtension;
    if (IsFile(meta, targetDirectory))
        FileUtility::DeleteFile(meta, targetDirectory);
    else if (IsFile(besideMeta, targetDirectory))
        FileUtility::DeleteFile(besideMeta, targetDirectory);
    if (IsFile(relativePath, targetDirectory)) FileUtility::DeleteFile(relativePath, targetDirectory);
    if (deleteEmptyParentDirectories) RemoveEmptyParentDirectories(relativePath, targetDirectory);
}

// Begins with the path itself, which is passed over if it is not a directory, and climbs one
// parent at a time. For "AssetBundles/ui/hd" it tests "AssetBundles/ui", then "AssetBundles", and
// stops when the relative path is empty, so the storage directory itself is not removed.
void Cache::RemoveEmptyParentDirectories(const std::string& relativePath, TargetDirectory targetDirectory) {
    fs::path path(relativePath);
    while (!path.empty()) {
        const std::string full = Global(path.string(), targetDirectory);
        if (full.empty()) return;
        std::error_code ec;
        if (fs::is_directory(full, ec) && fs::is_empty(full, ec)) {
            // A failed removal ends the walk, since the parents still contain this directory.
            if (!fs::remove(full, ec) || ec) return;
        }
        path = path.parent_path();
    }
}

void Cache::MoveFile(const std::string& oldRelativePath, const std::string& newRelativePath,
                     TargetDirectory targetDirectory) {
    if (!IsFile(oldRelativePath, targetDirectory) ||
        !IsFile(oldRelativePath + kMetaExtension, targetDirectory))
        return;
    FileUtility::MoveFile(oldRelativePath, newRelativePath, targetDirectory);
    // The sidecar follows under the new name plus ".meta", where ContainsFile looks for it.
    FileUtility::MoveFile(oldRelativePath + kMetaExtension, newRelativePath + kMetaExtension,
                          targetDirectory);
}

// Has three outcomes: nothing with the flag false, a path with the flag false for an older copy,
// and a path with the flag true.
std::optional<std::string> Cache::GetCachedFilePathForUrl(const std::string& remoteUrl, uint32_t version,
                                                          bool& isUpToDate) {
    isUpToDate = false;
    std::optional<AssetMetadata> metadata;
    const std::string path = AssetsUtility::GetTemporaryCachePathForUrl(remoteUrl, metadata);
    if (!metadata || !IsFile(path, TargetDirectory::PersistentDataPath)) return std::nullopt;
    // With version 3 stored, asking for 4 returns the path as outdated, asking for 3 is up to
    // date, and asking for 2 is up to date with a warning.
    if (metadata->fileVersion < version) return path;
    isUpToDate = true;
    if (metadata->fileVersion > version)
        Log::WarningFormat(
            "Cached resource for URL '{0}' version is higher than required. It can cause unexpected error in "
            "future updates.",
            engine::LogText::Cut(remoteUrl));
    return path;
}

uint32_t Cache::GetFileVersion(const std::string& relativePath, TargetDirectory targetDirectory) {
    // A sidecar that exists but cannot be loaded ends in the same exception as a missing file.
    if (ContainsFile(relativePath, targetDirectory)) {
        if (auto metadata = LoadFileMeta(relativePath + kMetaExtension, targetDirectory))
            return metadata->fileVersion;
    }
    throw IOException("File \"" + relativePath + "\" could not be found in cache.");
}

// Applies the version rule of GetCachedFilePathForUrl to a direct path; an unreadable sidecar
// counts as not up to date.
bool Cache::IsCachedVersionUpToDate(const std::string& relativePath, uint32_t requiredVersion) {
    if (!ContainsFile(relativePath)) return false;
    auto metadata = LoadFileMeta(relativePath + kMetaExtension, TargetDirectory::PersistentDataPath);
    if (!metadata) return false;
    if (metadata->fileVersion > requiredVersion)
        Log::WarningFormat(
            "Cached resource '{0}' version is higher than required. It can cause unexpected error in future "
            "updates.",
            relativePath);
    return metadata->fileVersion >= requiredVersion;
}

void Cache::CreateFileMeta(const std::string& relativePath, uint32_t version,
                           const std::optional<std::string>& mimeType, const std::string& fileExtension) {
    // The data file must be in place before its sidecar is written, so that a sidecar is not
    // created for nothing.
    if (!IsFile(relativePath, TargetDirectory::PersistentDataPath))
        throw InvalidOperationException("Meta file cannot be created for non existing file: \"" +
                                        relativePath + "\".");
    AssetMetadata metadata{version, mimeType, fileExtension};
    SaveFileMeta(metadata, relativePath + kMetaExtension, TargetDirectory::PersistentDataPath);
}

bool Cache::SaveFileMeta(const AssetMetadata& assetMetadata, const std::string& fileMetaPath,
                         TargetDirectory targetDirectory) {
    return FileUtility::WriteTextFile(fileMetaPath, assetMetadata.ToJson(), targetDirectory);
}

std::optional<AssetMetadata> Cache::LoadFileMeta(const std::string& fileMetaPath,
                                                 TargetDirectory targetDirectory) {
    // A sidecar is a few dozen bytes; anything much larger is not ours.
    constexpr std::uintmax_t kMaxMetaBytes = 4096;
    std::error_code ec;
    const std::string full = Global(fileMetaPath, targetDirectory);
    if (full.empty() || !fs::is_regular_file(full, ec)) return std::nullopt;
    // The size is checked before reading, so an oversized file is not brought into memory. A
    // failed size query takes this branch too.
    if (fs::file_size(full, ec) > kMaxMetaBytes || ec) {
        Log::ErrorFormat("The cache's meta file {0} is too large; it is ignored.", fileMetaPath);
        return std::nullopt;
    }
    auto text = FileUtility::ReadTextFile(fileMetaPath, targetDirectory);
    // An empty sidecar is treated like a missing one and does not reach the JSON parser.
    if (!text || text->empty()) return std::nullopt;
    return AssetMetadata::FromJson(*text, fileMetaPath);
}

std::optional<std::chrono::system_clock::time_point> Cache::GetLastAccessTimeToFile(
    const std::string& relativePath, TargetDirectory targetDirectory) {
    const std::string full = Global(relativePath, targetDirectory);
    struct stat info {};
    if (full.empty() || ::stat(full.c_str(), &info) != 0) return std::nullopt;
    using namespace std::chrono;
    // Seconds and nanoseconds are added first and then cut to the clock's own tick. The result is
    // as recent as the file system's access-time updates, which some mount options reduce or turn
    // off.
    return system_clock::time_point(duration_cast<system_clock::duration>(seconds(info.st_atim.tv_sec) +
                                                                          nanoseconds(info.st_atim.tv_nsec)));
}

std::vector<std::string> Cache::GetFilesInDirectory(const std::string& relativePathToSearch) {
    std::vector<std::string> files;
    const std::string root = Global("", TargetDirectory::PersistentDataPath);
    const std::string full = Global(relativePathToSearch, TargetDirectory::PersistentDataPath);
    std::error_code ec;
    if (full.empty() || !fs::is_directory(full, ec)) return files;
    // An error while stepping ends the walk and the files found so far are returned. Errors on a
    // single entry just skip it, because increment sets the error code anew before the loop
    // condition reads it.
    for (auto it = fs::recursive_directory_iterator(full, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != kMetaExtension) continue;
        const std::string relativeMeta = fs::relative(it->path(), root, ec).string();
        if (ec) continue;
        if (fs::file_size(it->path(), ec) == 0 || ec) continue;
        auto metadata = LoadFileMeta(relativeMeta, TargetDirectory::PersistentDataPath);
        if (!metadata) continue;
        // "Temp/logo_12.meta" with extension ".png" yields "Temp/logo_12.png". The data file is
        // not tested for existence, so a path can be listed for a sidecar standing alone.
        files.push_back(relativeMeta.substr(0, relativeMeta.size() - std::string(kMetaExtension).size()) +
                        metadata->fileExtension);
    }
    return files;
}

}  // namespace Veldane::Assets

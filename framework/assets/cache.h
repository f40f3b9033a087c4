#pragma once
// The download cache on disk: cached files with their JSON sidecars (path + ".meta"), paths
// relative to a storage directory (the persistent data directory unless given). A file counts as
// cached only when both it and its sidecar exist. Main thread only.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/assets/asset_metadata.h"
#include "framework/utilities/file_utility.h"

namespace Veldane::Assets {

class Cache {
public:
    using TargetDirectory = Utility::TargetDirectory;
    static constexpr const char* kMetaExtension = ".meta";

    static bool ContainsFile(const std::string& relativePath,
                             TargetDirectory targetDirectory = TargetDirectory::PersistentDataPath);
    // Deletes the sidecar (path + ".meta", else the one beside the path without its extension),
    // then the file, then, when asked, the directories left empty above it.
    static void DeleteFile(const std::string& relativePath, bool deleteEmptyParentDirectories,
                           TargetDirectory targetDirectory = TargetDirectory::PersistentDataPath);
    static void RemoveEmptyParentDirectories(
        const std::string& relativePath,
        TargetDirectory targetDirectory = TargetDirectory::PersistentDataPath);
    // Moves a cached file with its sidecar; nothing happens unless both exist.
    static void MoveFile(const std::string& oldRelativePath, const std::string& newRelativePath,
                         TargetDirectory targetDirectory = TargetDirectory::PersistentDataPath);
    // The cached file of a temporary resource: nothing when it has no sidecar or file.
    static std::optional<std::string> GetCachedFilePathForUrl(const std::string& remoteUrl, uint32_t version,
                                                              bool& isUpToDate);
    static bool IsCachedVersionUpToDate(const std::string& relativePath, uint32_t requiredVersion);
    // Raises a file-not-found error (IOException) when the file is not cached.
    static uint32_t GetFileVersion(const std::string& relativePath,
                                   TargetDirectory targetDirectory = TargetDirectory::PersistentDataPath);
    // Raises InvalidOperationException when the file does not exist.
    static void CreateFileMeta(const std::string& relativePath, uint32_t version,
                               const std::optional<std::string>& mimeType, const std::string& fileExtension);
    static bool SaveFileMeta(const AssetMetadata& assetMetadata, const std::string& fileMetaPath,
                             TargetDirectory targetDirectory);
    static std::optional<AssetMetadata> LoadFileMeta(const std::string& fileMetaPath,
                                                     TargetDirectory targetDirectory);
    // The file's last access time; nothing when it cannot be read.
    static std::optional<std::chrono::system_clock::time_point> GetLastAccessTimeToFile(
        const std::string& relativePath,
        TargetDirectory targetDirectory = TargetDirectory::PersistentDataPath);
    // The cached files under a directory (relative to the persistent data directory): each
    // sidecar's path without ".meta", plus its extension. Empty when the directory is missing.
    static std::vector<std::string> GetFilesInDirectory(const std::string& relativePathToSearch);
};

}  // namespace Veldane::Assets

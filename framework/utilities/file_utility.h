#pragma once
// File access relative to the application's storage directories.
//
// A path with a target other than `Global` must stay inside its directory: an absolute path, or a
// relative one that climbs out with "..", is refused with a logged error (`Global` paths are used
// as given). Writes go to a temporary file beside the target that is then renamed over it, so a
// crash never leaves half a file. Streaming assets live inside the application package: their
// path has the "jar:file://<data path>!/assets" form, they cannot be written, and they are read
// through the reader installed with `SetStreamingAssetsReader` (without one they are not found,
// which is logged once).
//
// Errors are logged through `Log` and answered with false or nothing. Safe from any thread; the
// asynchronous writes call back on the main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Veldane::Utility {

enum class TargetDirectory {
    Global = 0,  // the path is used unchanged
    DataPath = 1,
    PersistentDataPath = 2,
    Cache = 3,  // the temporary cache
    StreamingAssets = 4,
};

class FileUtility {
public:
    static constexpr std::string_view FileProtocol = "file://";
    static constexpr std::string_view DirectorySeparatorString = "/";

    // Bytes of the package file at a "jar:file://...!/assets/..." address, or nothing.
    using StreamingAssetsReader = std::function<std::optional<std::vector<uint8_t>>(const std::string& url)>;
    using WriteCallback = std::function<void(bool written)>;

    // The full path; empty when the path is refused. Another target value raises an argument error
    // naming "targetDirectory" through Exceptions::Throw.
    static std::string GetGlobalPathToFile(std::string_view path, TargetDirectory target);

    static bool FileExists(std::string_view path, TargetDirectory target);
    // UTF-8 text (a byte-order mark dropped), or nothing when absent. Streaming assets are read line
    // by line, each line followed by a line break.
    static std::optional<std::string> ReadTextFile(std::string_view path, TargetDirectory target);
    static std::optional<std::vector<uint8_t>> ReadBinaryFile(std::string_view path, TargetDirectory target);

    // Create the parent directory when missing, then write the whole file.
    static bool WriteTextFile(std::string_view path, std::string_view text, TargetDirectory target);
    static bool WriteBinaryFile(std::string_view path, std::span<const uint8_t> bytes,
                                TargetDirectory target);
    static void WriteTextFileAsync(std::string path, std::string text, TargetDirectory target,
                                   WriteCallback callback = {});
    static void WriteBinaryFileAsync(std::string path, std::vector<uint8_t> bytes, TargetDirectory target,
                                     WriteCallback callback = {});

    // Each acts only when needed (the file or directory exists, or is missing); false on a refused
    // path or a failure.
    static bool DeleteFile(std::string_view path, TargetDirectory target);
    static bool CreateDirectory(std::string_view path, TargetDirectory target);
    static bool DeleteDirectory(std::string_view path, TargetDirectory target);
    static bool DirectoryExists(std::string_view path, TargetDirectory target);
    // Refuses an occupied destination ("Cannot move file to the occupied path."); creates the
    // destination's directory.
    static bool MoveFile(std::string_view from, std::string_view to, TargetDirectory target);

    // Installed by the platform layer; an empty function removes it.
    static void SetStreamingAssetsReader(StreamingAssetsReader reader);

    // "jar:file://.../name.apk!/..." with the package file named "base": the name installed
    // packages have; nothing when the address names no package file.
    static std::optional<std::string> WithBasePackageName(std::string_view url);
};

}  // namespace Veldane::Utility

/*
 * Turns a path and a target directory into a full path, then reads, writes, moves or deletes what
 * lies there. The file operations get their path from GetGlobalPathToFile, directly or through
 * ModifiablePath, and take an empty result as a refusal. Synchronous and asynchronous writes meet
 * in WriteAtomically, and asynchronous results come back through CallBackOnMainThread. Streaming
 * assets take a separate route: their address goes to an installed reader callback, which is the
 * state shared between threads and is guarded by a mutex. That callback has to be installed before
 * streaming assets can be found.
 */
#include "framework/utilities/file_utility.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>

#include "framework/logging/log.h"
#include "framework/threading/thread_utility.h"
#include "framework/utilities/application.h"
#include "framework/utilities/exceptions.h"

namespace Veldane::Utility {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kWriteStreamingAssets = "You can't write to Streaming assets in runtime!";
constexpr std::string_view kModifyStreamingAssets = "You can't modify Streaming Assets in runtime!";

// The mutex guards `reader`. `reportedMissing` is atomic because it is tested after the lock has
// been released.
struct Reader {
    std::mutex mutex;
    FileUtility::StreamingAssetsReader reader;
    std::atomic<bool> reportedMissing{false};
};

// A function-local static is built on first use, in a way that is safe between threads, so a
// reader can be installed during the start-up of other static objects.
Reader& StreamingReader() {
    static Reader reader;
    return reader;
}

std::optional<std::vector<uint8_t>> ReadStreamingAsset(const std::string& url) {
    Reader& r = StreamingReader();
    // The callback is copied under the lock and called outside it. A slow read therefore does not
    // block other threads, and a callback that itself calls SetStreamingAssetsReader does not
    // deadlock. A read already under way finishes with the old callback when a new one is
    // installed.
    FileUtility::StreamingAssetsReader reader;
    {
        std::lock_guard lock(r.mutex);
        reader = r.reader;
    }
    if (!reader) {
        // exchange returns the previous value, so of several threads arriving together just one
        // sees false and logs.
        if (!r.reportedMissing.exchange(true))
            Log::Warning("Streaming assets cannot be read: no streaming-assets reader is installed.");
        return std::nullopt;
    }
    return reader(url);
}

std::string Base(TargetDirectory target) {
    using Orvin::Application;
    // The cache is filled before the first scene; code that runs earlier (tests, tools) fills it here.
    if (Application::PersistentDataPath().empty()) Application::CacheRuntimeValues();
    // Global does not reach this switch, since GetGlobalPathToFile returns before calling here.
    switch (target) {
        case TargetDirectory::DataPath:
            return Application::DataPath();
        case TargetDirectory::PersistentDataPath:
            return Application::PersistentDataPath();
        case TargetDirectory::Cache:
            return Application::TemporaryCachePath();
        case TargetDirectory::StreamingAssets:
            return "jar:file://" + Application::DataPath() + "!/assets";
        default:
            return {};
    }
}

// Works on the text alone, so the path need not exist. Normalising folds inner ".." parts first:
// "a/../b" becomes "b" and passes, while "a/../../b" becomes "../b" and is caught by its first
// part.
bool Escapes(std::string_view path) {
    const fs::path normal = fs::path(std::string(path)).lexically_normal();
    const auto first = normal.begin();
    return first != normal.end() && *first == "..";
}

// Catches integers cast to the enumeration, such as 7. The test relies on the values being
// consecutive, so a value added after StreamingAssets has to move the upper bound.
bool IsValidTarget(TargetDirectory target) {
    return target >= TargetDirectory::Global && target <= TargetDirectory::StreamingAssets;
}

// Writes to a temporary file in the same directory, flushed to disk, then renamed over `file`.
bool WriteAtomically(const std::string& file, const void* data, size_t size) {
    static std::atomic<uint64_t> counter{0};
    std::error_code ec;
    const fs::path target(file);
    // Errors from creating the directory are not examined here: if the directory is still missing,
    // the open below fails and reports it.
    if (target.has_parent_path() && !fs::exists(target.parent_path(), ec))
        fs::create_directories(target.parent_path(), ec);

    // Takes the error number as an argument because the clean-up calls made before it may change
    // errno. Returning false lets callers log and leave in one statement.
    auto fail = [&file](int error) {
        const std::string reason = std::strerror(error);
        if (error == EACCES || error == EPERM || error == EROFS)
            Log::ErrorFormat("Unauthorized access exception while writing file {0}.\n{1}", file, reason);
        else
            Log::ErrorFormat("Could not write file {0}.\n{1}", file, reason);
        return false;
    };

    // The process id separates processes and the counter separates threads, so two simultaneous
    // writes of the same file do not share a temporary. Keeping it beside the target keeps both in
    // one directory, as rename cannot cross file systems.
    const std::string temporary =
        file + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(errno);
    const auto* bytes = static_cast<const char*>(data);
    size_t written = 0;
    // write may accept fewer bytes than asked. With 10 bytes and a first call that takes 4, the
    // next starts at offset 4 with 6 left. A size of zero skips the loop and yields an empty file.
    while (written < size) {
        const ssize_t n = ::write(fd, bytes + written, size - written);
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same range is
            // tried again.
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            return fail(error);
        }
        written += static_cast<size_t>(n);
    }
    // The flush has to come before the rename. Otherwise a crash could leave the final name
    // pointing at contents that had not reached the disk.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return fail(error);
    }
    // rename replaces an existing file in one step, so a concurrent reader opens either the old
    // contents or the new.
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return fail(error);
    }
    return true;
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& file) {
    std::error_code ec;
    // A missing file or a directory gives nothing without a log entry; a file that exists but
    // cannot be opened is logged below.
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::ErrorFormat("Could not read file {0}.\n{1}", file, std::string(std::strerror(errno)));
        return std::nullopt;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Log::ErrorFormat("Could not read file {0}.\n{1}", file, std::string("read error"));
        return std::nullopt;
    }
    return bytes;
}

// Lines as a line reader gives them (split at "\n", "\r\n" or "\r"), each followed by "\n".
std::string JoinLines(const std::vector<uint8_t>& bytes) {
    std::string out;
    std::string line;
    // True while `line` holds characters not yet written out, so text that ends in a line break
    // gains no extra empty line.
    bool any = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (c == '\n' || c == '\r') {
            out += line + "\n";
            line.clear();
            any = false;
            // Steps over the second half of "\r\n" so the pair counts as one break: "a\r\nb"
            // becomes "a\nb\n", not "a\n\nb\n".
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += c;
            any = true;
        }
    }
    // A last line without a break still receives one.
    if (any) out += line + "\n";
    return out;
}

std::string DropByteOrderMark(std::string text) {
    // Just a mark at the very start is removed; the same bytes later in the text stay.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

void CallBackOnMainThread(FileUtility::WriteCallback callback, bool written) {
    if (!callback) return;
    // The lambda owns the callback, so it outlives the caller or the worker thread that queued it.
    ThreadUtility::ExecuteOnMainThread([callback = std::move(callback), written] { callback(written); });
}

}  // namespace

namespace {
// The full path of a file or directory the framework may change; empty, after logging why, when
// it may not.
std::string ModifiablePath(std::string_view path, TargetDirectory target) {
    if (target == TargetDirectory::StreamingAssets) {
        Log::Error(kModifyStreamingAssets);
        return {};
    }
    return FileUtility::GetGlobalPathToFile(path, target);
}
}  // namespace

// Resolves the target first, then refuses bad paths before the base directory is looked up. With a
// base of "/data/files", "save/a.txt" gives "/data/files/save/a.txt".
std::string FileUtility::GetGlobalPathToFile(std::string_view path, TargetDirectory target) {
    if (!IsValidTarget(target)) {
        Exceptions::Throw(ArgumentOutOfRangeException("targetDirectory"));
        return {};
    }
    // Global paths skip the checks below. An empty one comes back empty, which the callers treat
    // as refused.
    if (target == TargetDirectory::Global) return std::string(path);
    const std::string text(path);
    // The system calls take C strings, which end at the first null character, so the file opened
    // would differ from the path that was checked.
    if (path.find('\0') != std::string_view::npos) {
        Log::Error("Refused a path with a null character.");
        return {};
    }
    if (!path.empty() && path.front() == '/') {
        Log::ErrorFormat("Refused path {0}: an absolute path is not inside its target directory.", text);
        return {};
    }
    if (Escapes(path)) {
        Log::ErrorFormat("Refused path {0}: it leads out of its target directory.", text);
        return {};
    }
    std::string base = Base(target);
    // An empty path names the target directory itself.
    if (path.empty()) return base;
    // Adds a separator just when the base lacks one, so no double slash appears.
    if (!base.empty() && base.back() != '/') base += DirectorySeparatorString;
    return base + text;
}

bool FileUtility::FileExists(std::string_view path, TargetDirectory target) {
    const std::string full = GetGlobalPathToFile(path, target);
    if (full.empty()) return false;
    if (target == TargetDirectory::StreamingAssets) {
        // The reader has no separate existence query, so the asset is read and its bytes dropped.
        // This costs as much as loading it.
        if (ReadStreamingAsset(full)) return true;
        // Second try with the package file named "base", for an address whose package name differs
        // from the installed one.
        auto base = WithBasePackageName(full);
        return base && ReadStreamingAsset(*base);
    }
    std::error_code ec;
    return fs::is_regular_file(full, ec);
}

std::optional<std::string> FileUtility::ReadTextFile(std::string_view path, TargetDirectory target) {
    const std::string full = GetGlobalPathToFile(path, target);
    if (full.empty()) return std::nullopt;
    if (target == TargetDirectory::StreamingAssets) {
        auto bytes = ReadStreamingAsset(full);
        if (!bytes) return std::nullopt;
        // The mark is dropped after the lines are joined; joining leaves the first three bytes in
        // place, so the order does not matter.
        return DropByteOrderMark(JoinLines(*bytes));
    }
    auto bytes = ReadFileBytes(full);
    if (!bytes) return std::nullopt;
    return DropByteOrderMark(std::string(bytes->begin(), bytes->end()));
}

std::optional<std::vector<uint8_t>> FileUtility::ReadBinaryFile(std::string_view path,
                                                                TargetDirectory target) {
    const std::string full = GetGlobalPathToFile(path, target);
    if (full.empty()) return std::nullopt;
    if (target == TargetDirectory::StreamingAssets) return ReadStreamingAsset(full);
    return ReadFileBytes(full);
}

bool FileUtility::WriteTextFile(std::string_view path, std::string_view text, TargetDirectory target) {
    // Views the characters as bytes without copying. The span is used up before this call returns,
    // so the caller's text has to live just that long.
    return WriteBinaryFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                           target);
}

bool FileUtility::WriteBinaryFile(std::string_view path, std::span<const uint8_t> bytes,
                                  TargetDirectory target) {
    // Tested before the path is resolved, so the log says that writing is forbidden, whatever the
    // path looks like.
    if (target == TargetDirectory::StreamingAssets) {
        Log::Error(kWriteStreamingAssets);
        return false;
    }
    const std::string full = GetGlobalPathToFile(path, target);
    if (full.empty()) return false;
    return WriteAtomically(full, bytes.data(), bytes.size());
}

void FileUtility::WriteTextFileAsync(std::string path, std::string text, TargetDirectory target,
                                     WriteCallback callback) {
    // Copies the text into a byte vector that the worker thread can own after the caller has
    // returned.
    std::vector<uint8_t> bytes(text.begin(), text.end());
    WriteBinaryFileAsync(std::move(path), std::move(bytes), target, std::move(callback));
}

void FileUtility::WriteBinaryFileAsync(std::string path, std::vector<uint8_t> bytes, TargetDirectory target,
                                       WriteCallback callback) {
    if (target == TargetDirectory::StreamingAssets) {
        Log::Error(kWriteStreamingAssets);
        // Refusals are queued to the main thread like results, so the caller handles one kind of
        // reply.
        CallBackOnMainThread(std::move(callback), false);
        return;
    }
    // Resolved on the calling thread, so path errors are raised or logged there and the worker
    // receives a finished path.
    std::string full = GetGlobalPathToFile(path, target);
    if (full.empty()) {
        CallBackOnMainThread(std::move(callback), false);
        return;
    }
    // The thread is detached and owns its path, bytes and callback, so it touches nothing of the
    // caller's. Two writes to the same file run unordered, and the one that renames last decides
    // the contents.
    std::thread([full = std::move(full), bytes = std::move(bytes), callback = std::move(callback)]() mutable {
        const bool written = WriteAtomically(full, bytes.data(), bytes.size());
        CallBackOnMainThread(std::move(callback), written);
    }).detach();
}

bool FileUtility::DeleteFile(std::string_view path, TargetDirectory target) {
    const std::string full = ModifiablePath(path, target);
    if (full.empty()) return false;
    std::error_code ec;
    // Nothing to delete counts as success. A directory at this path also ends here and is left
    // alone.
    if (!fs::is_regular_file(full, ec)) return true;
    // remove returns false without an error when the file vanished after the check above; that too
    // is success.
    if (!fs::remove(full, ec) && ec) {
        Log::ErrorFormat("Could not delete file {0}.\n{1}", full, ec.message());
        return false;
    }
    return true;
}

bool FileUtility::CreateDirectory(std::string_view path, TargetDirectory target) {
    const std::string full = ModifiablePath(path, target);
    if (full.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(full, ec)) return true;
    fs::create_directories(full, ec);
    if (ec) {
        Log::ErrorFormat("Could not create directory {0}.\n{1}", full, ec.message());
        return false;
    }
    return true;
}

bool FileUtility::DeleteDirectory(std::string_view path, TargetDirectory target) {
    const std::string full = ModifiablePath(path, target);
    if (full.empty()) return false;
    std::error_code ec;
    if (!fs::is_directory(full, ec)) return true;
    // Removes the directory with everything below it.
    fs::remove_all(full, ec);
    if (ec) {
        Log::ErrorFormat("Could not delete directory {0}.\n{1}", full, ec.message());
        return false;
    }
    return true;
}

bool FileUtility::DirectoryExists(std::string_view path, TargetDirectory target) {
    const std::string full = ModifiablePath(path, target);
    if (full.empty()) return false;
    std::error_code ec;
    return fs::is_directory(full, ec);
}

// Both paths lie under the same target. The checks run before anything is created, so a refused
// move leaves no new directory behind.
bool FileUtility::MoveFile(std::string_view from, std::string_view to, TargetDirectory target) {
    if (target == TargetDirectory::StreamingAssets) {
        Log::Error(kModifyStreamingAssets);
        return false;
    }
    const std::string source = GetGlobalPathToFile(from, target);
    const std::string destination = GetGlobalPathToFile(to, target);
    if (source.empty() || destination.empty()) return false;
    std::error_code ec;
    // Any kind of entry blocks the move, directories included. The test is needed because a POSIX
    // rename would silently replace an existing file.
    if (fs::exists(destination, ec)) {
        Log::Error("Cannot move file to the occupied path.");
        return false;
    }
    if (!fs::is_regular_file(source, ec)) {
        Log::ErrorFormat("Cannot move file {0}: it does not exist.", source);
        return false;
    }
    const fs::path destinationPath(destination);
    if (destinationPath.has_parent_path()) fs::create_directories(destinationPath.parent_path(), ec);
    fs::rename(source, destination, ec);
    // rename cannot move between file systems, so the file is copied and the source removed once
    // the copy has succeeded. If that removal fails, both files exist and the result is false.
    if (ec == std::errc::cross_device_link) {
        ec.clear();
        fs::copy_file(source, destination, ec);
        if (!ec) fs::remove(source, ec);
    }
    if (ec) {
        Log::ErrorFormat("Could not move file {0} to {1}.\n{2}", source, destination, ec.message());
        return false;
    }
    return true;
}

void FileUtility::SetStreamingAssetsReader(StreamingAssetsReader reader) {
    Reader& r = StreamingReader();
    std::lock_guard lock(r.mutex);
    r.reader = std::move(reader);
    // Re-arms the warning, so it can appear once more after a reader has been removed.
    r.reportedMissing = false;
}

std::optional<std::string> FileUtility::WithBasePackageName(std::string_view url) {
    // The pattern (?<=/)([A-Za-z0-9_.]*)(?=\.apk), replaced everywhere, the way a regular
    // expression engine scans: left to right, each match as long as it can be.
    auto inClass = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '.';
    };
    std::string out;
    bool replaced = false;
    size_t i = 0;
    while (i <= url.size()) {
        bool matched = false;
        // Stands for the lookbehind: a match can begin just after a slash.
        if (i > 0 && url[i - 1] == '/') {
            size_t end = i;
            while (end < url.size() && inClass(url[end])) ++end;
            // Tries the longest name first by stepping back from the end of the run. In
            // "/foo.apk!" the run is "foo.apk" (1 to 8) and k falls from 8 to 4, where ".apk"
            // starts, giving "/base.apk!". In "/a.apk.apk" the last ".apk" wins and the result is
            // "/base.apk".
            for (size_t k = end + 1; k-- > i;) {
                if (url.substr(k, 4) != ".apk") continue;
                out += "base";
                replaced = matched = true;
                if (k > i) {
                    // Continues at ".apk", which is then copied as ordinary text. The character
                    // before it is not a slash, so the same place cannot match twice.
                    i = k;
                } else {  // an empty match: the scan moves on by one character
                    if (i < url.size()) out += url[i];
                    // Without this step the position would still follow the slash and match again
                    // without end.
                    ++i;
                }
                break;
            }
        }
        if (matched) continue;
        if (i < url.size()) out += url[i];
        ++i;
    }
    if (!replaced) return std::nullopt;
    return out;
}

}  // namespace Veldane::Utility

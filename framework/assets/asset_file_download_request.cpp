/*
 * Downloads one file into the persistent data directory and turns it into a cache entry.
 * StartDownload chains its own steps behind handlers already placed on the underlying download,
 * and the outcome arrives in OnSucceeded or OnFailed. Success writes the sidecar, removes stale
 * files and moves the file to its name with extension; failure deletes the cached entry. Both end
 * with Finalize, TakeCallback and Release, in that order, before the caller's callback runs, so
 * the callback sees the final state.
 */
#include "framework/assets/asset_file_download_request.h"

#include <chrono>

#include "framework/assets/asset_metadata.h"
#include "framework/assets/assets_request_status_code.h"
#include "framework/assets/cache.h"
#include "framework/logging/log.h"
#include "framework/utilities/errors.h"
#include "framework/utilities/file_utility.h"

namespace Veldane::Assets {

using Utility::FileUtility;
using Utility::TargetDirectory;

// The underlying download is declared first in the class, so it is built while both strings are
// still whole; the moves into the members come after it.
AssetFileDownloadRequest::AssetFileDownloadRequest(std::string url, std::string relativeSavePath,
                                                   uint32_t version, int32_t timeoutMs)
    : fileDownloadRequest(std::make_unique<Web::FileDownloadRequest>(url, relativeSavePath,
                                                                     TargetDirectory::PersistentDataPath)),
      url(std::move(url)),
      relativeSavePath(std::move(relativeSavePath)),
      version(version) {
    fileDownloadRequest->DispatchEventsInMainThread = true;
    fileDownloadRequest->OverwriteIfExists = true;
    // A time-out of 0 or less leaves the download's own StallTimeout in place.
    if (timeoutMs > 0) fileDownloadRequest->StallTimeout = std::chrono::milliseconds(timeoutMs);
}

std::string AssetFileDownloadRequest::Error() const {
    return fileDownloadRequest->Error();
}

std::string AssetFileDownloadRequest::DestinationPath() const {
    return FileUtility::GetGlobalPathToFile(relativeSavePath, TargetDirectory::PersistentDataPath);
}

std::string AssetFileDownloadRequest::FileUrl() const {
    return url;
}

void AssetFileDownloadRequest::StartDownload(ProgressChanged downloadProgressChangedTo,
                                             Finished downloadSucceeded, Finished downloadFailed) {
    // FinalizeWithoutDownload also sets isDone, so a request settled that way cannot be started. A
    // refused call returns without running the callbacks it was given.
    if (isDone) {
        Log::Error("The download process has already been finalized.");
        return;
    }
    if (downloadStarted) {
        Log::Error("The download process has already been started");
        return;
    }
    downloadStarted = true;
    successCallback = std::move(downloadSucceeded);
    failureCallback = std::move(downloadFailed);
    if (downloadProgressChangedTo) {
        // A progress handler already on the download is kept and runs first; a plain assignment
        // would replace it.
        auto previous = fileDownloadRequest->DownloadProgressChangedTo;
        fileDownloadRequest->DownloadProgressChangedTo =
            [previous, progress = std::move(downloadProgressChangedTo)](float value) {
                if (previous) previous(value);
                progress(value);
            };
    }
    // Saved before the assignments below overwrite them, so handlers set through Download() still
    // run, ahead of this request's own step.
    callerSucceeded = fileDownloadRequest->Succeded;
    callerFailed = fileDownloadRequest->Failed;
    // The download's own copies of these keep the request alive until it reports (or its report
    // is dropped); the members are cleared at once so the request never holds itself.
    auto self = shared_from_this();
    fileDownloadRequest->Succeded = [self] {
        if (self->callerSucceeded) self->callerSucceeded();
        self->OnSucceeded();
    };
    fileDownloadRequest->Failed = [self] {
        if (self->callerFailed) self->callerFailed();
        self->OnFailed();
    };
    fileDownloadRequest->StartDownload();
    fileDownloadRequest->Succeded = nullptr;
    fileDownloadRequest->Failed = nullptr;
    fileDownloadRequest->DownloadProgressChangedTo = nullptr;
}

void AssetFileDownloadRequest::CancelDownload() {
    fileDownloadRequest->CancelDownload();
}

// Runs no callback. The save path is reported unchanged as the file's location, so for a cached
// file it must already include the extension.
void AssetFileDownloadRequest::FinalizeWithoutDownload(bool success, int status) {
    isDone = true;
    isSuccessful = success;
    statusCode = status;
    if (success) downloadedFileLocation = relativeSavePath;
}

void AssetFileDownloadRequest::Finalize(bool success) {
    isDone = true;
    isSuccessful = success;
    statusCode = AssetsRequestStatusCodes::AnalyzeFileDownloaderStatusCode(fileDownloadRequest->StatusCode());
}

AssetFileDownloadRequest::Finished AssetFileDownloadRequest::TakeCallback(bool success) {
    // The callbacks often hold the request that holds this one; they run once and go.
    Finished callback = success ? std::move(successCallback) : std::move(failureCallback);
    successCallback = failureCallback = nullptr;
    return callback;
}

void AssetFileDownloadRequest::Release() {
    callerSucceeded = callerFailed = nullptr;
}

void AssetFileDownloadRequest::OnSucceeded() {
    auto keep = shared_from_this();
    std::optional<std::string> contentType;
    if (fileDownloadRequest->HasResponseHeader("Content-Type"))
        contentType = fileDownloadRequest->ResponseHeader("Content-Type");
    const std::string extension = AssetMetadata::ExtensionForContentType(contentType);
    // A file cached earlier under another extension is replaced, not left for the lookup to miss.
    std::optional<AssetMetadata> previous =
        Cache::LoadFileMeta(relativeSavePath + Cache::kMetaExtension, TargetDirectory::PersistentDataPath);
    try {
        // Replaces the sidecar, so `previous` has to be read before this. Both calls use the save
        // path without extension, which is why relativeSavePath gains its extension only further
        // down.
        Cache::CreateFileMeta(relativeSavePath, version, contentType, extension);
    } catch (const InvalidOperationException&) {
        Log::ErrorFormat(
            "Could not create meta file for asset '{0}' in version '{1}'. The file might be corrupted.",
            relativeSavePath, version);
        Finalize(false);
        auto failed = TakeCallback(false);
        Release();
        if (failed) failed(keep);
        return;
    }
    // For example, an entry cached as icon.png whose new response is image/jpeg now gets .jpg, so
    // icon.png is deleted. With equal extensions the old file is left to the step below.
    if (previous && !previous->fileExtension.empty() && previous->fileExtension != extension)
        FileUtility::DeleteFile(relativeSavePath + previous->fileExtension,
                                TargetDirectory::PersistentDataPath);
    // With an unlisted or absent content type the file stays at the bare save path. Otherwise a
    // file already at the target, such as the previous version under the same extension, is
    // removed to make room for the move.
    if (!extension.empty()) {
        const std::string target = relativeSavePath + extension;
        if (FileUtility::FileExists(target, TargetDirectory::PersistentDataPath))
            FileUtility::DeleteFile(target, TargetDirectory::PersistentDataPath);
        FileUtility::MoveFile(relativeSavePath, target, TargetDirectory::PersistentDataPath);
        // From here on DestinationPath and RelativeSavePath give the name with extension, for
        // example icon.png instead of icon.
        relativeSavePath = target;
    }
    downloadedFileLocation = relativeSavePath;
    Finalize(true);
    auto succeeded = TakeCallback(true);
    Release();
    if (succeeded) succeeded(keep);
}

void AssetFileDownloadRequest::OnFailed() {
    auto keep = shared_from_this();
    // The sidecar goes, so a file cached earlier under an extension would be left unlisted.
    if (auto previous = Cache::LoadFileMeta(relativeSavePath + Cache::kMetaExtension,
                                            TargetDirectory::PersistentDataPath);
        previous && !previous->fileExtension.empty())
        FileUtility::DeleteFile(relativeSavePath + previous->fileExtension,
                                TargetDirectory::PersistentDataPath);
    Cache::DeleteFile(relativeSavePath, true);
    Finalize(false);
    // Taken into a local first, since the callback may drop the last outside reference to this
    // request; `keep` holds it until the call returns.
    auto failed = TakeCallback(false);
    Release();
    if (failed) failed(keep);
}

}  // namespace Veldane::Assets

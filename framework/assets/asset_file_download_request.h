#pragma once
// One download into the cache: the file lands at its save path, then a sidecar is written beside
// it and the file takes the extension of its content type. Started once; its events arrive on the
// main thread. The running download keeps the request alive, so a caller may drop it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/native/file_download_request.h"

namespace Veldane::Assets {

class IAssetFileDownloadRequest {
public:
    using ProgressChanged = std::function<void(float)>;
    using Finished = std::function<void(std::shared_ptr<IAssetFileDownloadRequest>)>;

    virtual ~IAssetFileDownloadRequest() = default;
    virtual bool IsDone() const = 0;
    virtual bool IsSuccessful() const = 0;
    virtual int StatusCode() const = 0;
    virtual void SetStatusCode(int code) = 0;
    virtual std::string Error() const = 0;
    // Absolute.
    virtual std::string DestinationPath() const = 0;
    // Relative to the persistent data directory; set on success only.
    virtual std::string DownloadedFileLocation() const = 0;
    virtual std::string FileUrl() const = 0;
    virtual void StartDownload(ProgressChanged downloadProgressChangedTo, Finished downloadSucceeded,
                               Finished downloadFailed) = 0;
    virtual void StartDownload() = 0;
    virtual void CancelDownload() = 0;
};

class AssetFileDownloadRequest : public IAssetFileDownloadRequest,
                                 public std::enable_shared_from_this<AssetFileDownloadRequest> {
public:
    AssetFileDownloadRequest(std::string url, std::string relativeSavePath, uint32_t version,
                             int32_t timeoutMs);

    bool IsDone() const override { return isDone; }
    bool IsSuccessful() const override { return isSuccessful; }
    int StatusCode() const override { return statusCode; }
    void SetStatusCode(int code) override { statusCode = code; }
    std::string Error() const override;
    std::string DestinationPath() const override;
    std::string DownloadedFileLocation() const override { return downloadedFileLocation; }
    std::string FileUrl() const override;
    void StartDownload(ProgressChanged downloadProgressChangedTo, Finished downloadSucceeded,
                       Finished downloadFailed) override;
    void StartDownload() override { StartDownload({}, {}, {}); }
    void CancelDownload() override;

    // Marks the request done without a download (the file is cached, or cannot be fetched).
    void FinalizeWithoutDownload(bool success, int status);
    // The underlying download, for handlers that must run before this request's own.
    Web::FileDownloadRequest& Download() { return *fileDownloadRequest; }
    const std::string& RelativeSavePath() const { return relativeSavePath; }

private:
    void OnSucceeded();
    void OnFailed();
    void Finalize(bool success);
    void Release();
    Finished TakeCallback(bool success);

    std::unique_ptr<Web::FileDownloadRequest> fileDownloadRequest;
    std::string url;
    std::string relativeSavePath;
    uint32_t version;
    bool isDone = false;
    bool isSuccessful = false;
    int statusCode = 0;
    std::string downloadedFileLocation;
    bool downloadStarted = false;
    Finished successCallback;
    Finished failureCallback;
    // Before success and failure steps: handlers the caller put on the download itself.
    std::function<void()> callerSucceeded, callerFailed;
};

}  // namespace Veldane::Assets

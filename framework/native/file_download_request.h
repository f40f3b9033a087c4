#pragma once
// One file download on a worker thread, with progress, a stall rule and main-thread events.
//
// The body is written, as it arrives, to a temporary file beside the destination that is renamed
// over it only on success (so memory stays bounded whatever the size), so a failed or cancelled download
// never leaves part of a file at the destination. The worker polls every `PollInterval`; when no progress
// comes for `StallTimeout` (60 s) the download is cancelled with status Timeout. Each poll that finds new
// body bytes counts as progress: it resets the stall counter and, when the server announced the length,
// reports the whole percentage received.
//
// Events run on the worker thread, or through ThreadUtility::ExecuteOnMainThread when
// `DispatchEventsInMainThread` is set. The request may be destroyed while it runs: the worker keeps
// what it needs alive and still raises the events.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/runtime_state.h"
#include "framework/native/file_downloader_status_code.h"
#include "framework/utilities/file_utility.h"

namespace Veldane::Web {

class FileDownloadRequest {
public:
    static constexpr std::chrono::milliseconds kClientTimeout{60000};
    static constexpr std::chrono::milliseconds kPollInterval{500};

    // When `destinationPath` names an existing directory or ends with '/', the file keeps the
    // URL's file name inside it.
    FileDownloadRequest(std::string fileUrl, std::string destinationPath,
                        Utility::TargetDirectory target = Utility::TargetDirectory::Global);
    ~FileDownloadRequest();
    FileDownloadRequest(const FileDownloadRequest&) = delete;
    FileDownloadRequest& operator=(const FileDownloadRequest&) = delete;

    static engine::RuntimeField<bool> DispatchEventsToMainThreadByDefault;

    void StartDownload();
    void CancelDownload();

    const std::string& FileUrl() const;
    const std::string& DestinationPath() const;

    float DownloadProgress() const;
    bool Completed() const;
    std::string Error() const;
    int StatusCode() const;
    // A header of the last answer (name compared without case); empty before an answer came.
    std::string ResponseHeader(std::string_view name) const;
    bool HasResponseHeader(std::string_view name) const;

    bool OverwriteIfExists = false;
    bool DispatchEventsInMainThread = DispatchEventsToMainThreadByDefault;
    // For tests: how often the worker polls and how long it waits without progress.
    std::chrono::milliseconds PollInterval = kPollInterval;
    std::chrono::milliseconds StallTimeout = kClientTimeout;

    // Set before StartDownload; raised on the thread described above.
    std::function<void(float)> DownloadProgressChangedTo;
    std::function<void()> DownloadProgressChanged;
    std::function<void()> Succeded;
    std::function<void()> Failed;
    std::function<void()> Executed;

private:
    struct State;
    std::shared_ptr<State> state;
};

}  // namespace Veldane::Web

/*
 * Downloads one URL to a file on a detached worker thread and reports progress and the outcome
 * through handlers. The constructor fixes the address and destination, StartDownload copies the
 * handlers into a shared State and starts Run, and Run polls the HTTP client while body pieces go
 * to a temporary file. A started download ends in State::Succeed or State::Fail, which record the
 * result, raise the closing events and drop the handlers. The mutex in State guards the flags,
 * error, status and headers; the progress counters are atomics. A request object runs one
 * download, since started is never reset.
 */
#include "framework/native/file_download_request.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/core/debug.h"
#include "engine/core/main_thread_queue.h"
#include "engine/net/exchanges_in_flight.h"
#include "engine/net/http_client.h"
#include "engine/net/url_check.h"
#include "framework/threading/thread_utility.h"

namespace Veldane::Web {

namespace fs = std::filesystem;

engine::RuntimeField<bool> FileDownloadRequest::DispatchEventsToMainThreadByDefault = false;

namespace {

// Asset downloads can be large; the client's default reply limit is meant for API answers.
constexpr std::size_t kMaxDownloadBytes = 512u << 20;
constexpr std::chrono::milliseconds kAnswerSlice{5};

// The query and fragment are cut off first, so a slash inside them is not taken for a path
// separator: "a/pack.zip?from=x/y" gives "pack.zip". A path ending in a slash, such as "a/b/",
// leaves nothing and gives "download", as do "." and "..", which would name a directory.
std::string UrlFileName(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") name = "download";
    return name;
}

// For example 206 gives Success, 503 gives ServerError, and 302, 404 or a status of 0 give
// BadWebRequest.
int StatusFromHttp(long status) {
    if (status >= 200 && status < 300) return static_cast<int>(FileDownloaderStatusCode::Success);
    if (status >= 500 && status < 600) return static_cast<int>(FileDownloaderStatusCode::ServerError);
    return static_cast<int>(FileDownloaderStatusCode::BadWebRequest);
}

}  // namespace

struct FileDownloadRequest::State {
    std::string url;
    std::string destination;

    std::atomic<float> progress{0};
    // Written by the HTTP client's worker as body bytes arrive, read by the polling worker.
    std::atomic<std::size_t> received{0};
    std::atomic<std::size_t> announced{0};
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool cancelRequested = false;
    bool started = false;
    bool completed = false;
    std::string error;
    // Starts as 0, which is also the value of Success, so it says something only once completed is
    // true.
    int status = 0;
    engine::HttpHeaders headers;

    bool dispatchToMain = false;
    std::function<void(float)> progressTo;
    std::function<void()> progressChanged, succeeded, failed, executed;

    // Runs without the mutex held, so a handler may call Completed or Error, which lock it
    // themselves.
    void Raise(const std::function<void()>& event) {
        if (!event) return;
        if (dispatchToMain)
            Utility::ThreadUtility::ExecuteOnMainThread(event);
        else
            event();
    }

    void Fail(std::string message, FileDownloaderStatusCode code) {
        {
            std::lock_guard lock(mutex);
            error = std::move(message);
            // A 2xx answer can still have failed, and StatusFromHttp maps it to Success; a failed
            // download must not report that code, so it becomes UnknownError.
            status = code == FileDownloaderStatusCode::Success
                         ? static_cast<int>(FileDownloaderStatusCode::UnknownError)
                         : static_cast<int>(code);
            completed = true;
        }
        Raise(failed);
        Raise(executed);
        DropHandlers();
    }

    // The handlers often hold their owner; once raised they are not needed, and keeping them would
    // tie the owner to this state for as long as anything holds it.
    void DropHandlers() {
        progressTo = nullptr;
        progressChanged = succeeded = failed = executed = nullptr;
    }

    // Full progress is reported before completed is set, so a progress handler that runs at once
    // sees 1.0 while Completed() is still false.
    void Succeed() {
        progress = 1.0f;
        Raise(progressChanged);
        // The lambda owns a copy of the handler, because a queued call may run after DropHandlers
        // has cleared progressTo.
        if (progressTo) Raise([f = progressTo] { f(1.0f); });
        {
            std::lock_guard lock(mutex);
            completed = true;
            status = static_cast<int>(FileDownloaderStatusCode::Success);
        }
        Raise(succeeded);
        Raise(executed);
        DropHandlers();
    }

    static void Run(const std::shared_ptr<State>& self, std::chrono::milliseconds interval,
                    std::chrono::milliseconds timeout);
    // Closes the body's temporary file and moves it over the destination, or reports why not.
    void Save(std::ofstream& out, const std::string& temporary, int writeError);
};

void FileDownloadRequest::State::Save(std::ofstream& out, const std::string& temporary, int writeError) {
    std::error_code ec;
    // The last buffered bytes may fail to reach the disk only at this flush, so the stream is
    // checked after it and before the rename.
    if (out.is_open()) out.flush();
    if (writeError == 0 && (!out.is_open() || !out)) writeError = EIO;
    out.close();
    if (writeError != 0) {
        fs::remove(temporary, ec);
        if (writeError == ENOSPC) {
            Fail("There is no space on the disk to download the file",
                 FileDownloaderStatusCode::NoSpaceOnDisk);
        } else {
            Fail("Unhandled IO exception during file download.\nCould not write " + temporary + " ",
                 FileDownloaderStatusCode::FileSaveFailed);
        }
        return;
    }
    // The temporary file lies in the destination's directory, so the rename stays on one file
    // system and replaces an existing file there without copying.
    fs::rename(temporary, destination, ec);
    if (ec) {
        fs::remove(temporary, ec);
        Fail("Unhandled IO exception during file download.\n" + ec.message() + " ",
             FileDownloaderStatusCode::FileSaveFailed);
        return;
    }
    Succeed();
}

void FileDownloadRequest::State::Run(const std::shared_ptr<State>& self, std::chrono::milliseconds interval,
                                     std::chrono::milliseconds timeout) {
    // A private queue, drained only by the loop below, so the answer callback runs on this worker
    // thread and can set response without a lock.
    engine::MainThreadQueue answers;
    std::optional<engine::HttpResponse> response;
    bool timedOut = false;
    // The body goes to disk piece by piece as it arrives: memory stays bounded whatever the size.
    const std::string temporary = self->destination + ".download";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    int writeError = out ? 0 : (errno != 0 ? errno : EIO);
    {
        // The handlers hold references to out and writeError, so the client lives in this inner
        // block and is gone before the code after it uses them.
        engine::HttpClient client(answers, 1);
        engine::HttpRequest request;
        request.url = self->url;
        request.maxResponseBytes = kMaxDownloadBytes;
        request.onBodyData = [&out, &writeError](std::string_view piece) {
            if (writeError != 0) return false;
            errno = 0;
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            if (!out) {
                writeError = errno != 0 ? errno : EIO;
                return false;
            }
            return true;
        };
        request.onBodyProgress = [self](std::size_t bytes, std::size_t total) {
            // The total is stored before the release store of received, so a poll that reads the
            // new byte count with acquire also sees the total that came with it.
            self->announced.store(total, std::memory_order_relaxed);
            self->received.store(bytes, std::memory_order_release);
        };
        const auto id =
            client.Send(std::move(request), [&](engine::HttpResponse r) { response = std::move(r); });
        // With the defaults 60000 / 500 gives 120, so the 121st poll in a row without new bytes
        // cancels. An interval of zero would divide by zero and gives a limit of 0 instead.
        const long limit = interval.count() > 0 ? timeout.count() / interval.count() : 0;
        long stalls = 0;
        std::size_t seen = 0;
        bool cancelSent = false;
        for (;;) {
            answers.Drain();
            if (response) break;
            bool cancel = false;
            // The answer lands in `answers` without a signal, so the poll waits in short slices.
            const auto pollEnd = std::chrono::steady_clock::now() + interval;
            while (!cancel && answers.Empty() && std::chrono::steady_clock::now() < pollEnd) {
                std::unique_lock lock(self->mutex);
                // Once the cancel has been sent the condition stays false; otherwise
                // cancelRequested, which is never cleared, would end each wait at once and the
                // loop would spin.
                self->wake.wait_for(lock,
                                    std::min<std::chrono::steady_clock::duration>(kAnswerSlice, interval),
                                    [&] { return self->cancelRequested && !cancelSent; });
                cancel = self->cancelRequested && !cancelSent;
            }
            // An answer that is already queued wins over a cancel request or a stall, so a
            // finished download is still saved.
            if (!answers.Empty()) continue;
            if (cancelSent) continue;
            if (cancel) {
                cancelSent = true;
                client.Cancel(id);
                continue;
            }
            if (const std::size_t bytes = self->received.load(std::memory_order_acquire); bytes != seen) {
                seen = bytes;
                stalls = 0;
                if (const std::size_t total = self->announced.load(std::memory_order_relaxed); total > 0) {
                    // Whole percents, rounded down: 1500 of 4000 bytes gives 37 and then 0.37. The
                    // minimum keeps the value at 1.0 or below when more bytes arrive than were
                    // announced.
                    const float value =
                        static_cast<float>(std::min<std::size_t>(bytes, total) * 100 / total) / 100.0f;
                    self->progress = value;
                    self->Raise(self->progressChanged);
                    if (self->progressTo) self->Raise([f = self->progressTo, value] { f(value); });
                }
                continue;
            }
            if (++stalls > limit) {
                timedOut = true;
                cancelSent = true;
                client.Cancel(id);
            }
        }
    }
    if (response) {
        std::lock_guard lock(self->mutex);
        self->headers = response->headers;
    }
    if (!timedOut && response && response->IsSuccess()) {
        self->Save(out, temporary, writeError);
        return;
    }
    out.close();
    std::error_code removeError;
    fs::remove(temporary, removeError);
    // Checked first because a stall is ended through the same Cancel call, and its answer could
    // otherwise be reported as a cancelled request.
    if (timedOut) {
        self->Fail(std::string(GetMessage(FileDownloaderStatusCode::Timeout)),
                   FileDownloaderStatusCode::Timeout);
    } else if (response->failure == engine::HttpFailure::Cancelled) {
        self->Fail("Request has been cancelled.", FileDownloaderStatusCode::WebRequestCanceled);
    } else if (writeError != 0 && response->IsNetworkError()) {
        self->Fail(writeError == ENOSPC
                       ? "There is no space on the disk to download the file"
                       : "Unhandled IO exception during file download.\nCould not write " + temporary + " ",
                   writeError == ENOSPC ? FileDownloaderStatusCode::NoSpaceOnDisk
                                        : FileDownloaderStatusCode::FileSaveFailed);
    } else {
        std::string message =
            response->IsNetworkError() ? response->error : "HTTP/1.1 " + std::to_string(response->status);
        self->Fail(std::move(message),
                   static_cast<FileDownloaderStatusCode>(StatusFromHttp(response->status)));
    }
}

FileDownloadRequest::FileDownloadRequest(std::string fileUrl, std::string destinationPath,
                                         Utility::TargetDirectory target)
    : state(std::make_shared<State>()) {
    std::string full = target == Utility::TargetDirectory::Global
                           ? destinationPath
                           : Utility::FileUtility::GetGlobalPathToFile(destinationPath, target);
    std::error_code ec;
    // An empty path stays empty here, since back() needs at least one character, and StartDownload
    // later reports it as refused. A destination "files/" with a URL ending in "/pack.zip" becomes
    // "files/pack.zip".
    if (!full.empty() && (full.back() == '/' || fs::is_directory(full, ec))) {
        if (full.back() != '/') full += '/';
        full += UrlFileName(fileUrl);
    }
    state->url = std::move(fileUrl);
    state->destination = std::move(full);
}

FileDownloadRequest::~FileDownloadRequest() = default;

// Failures found before the worker starts raise Failed and Executed from this call itself unless
// they go to the main thread, so a handler can run before StartDownload returns.
void FileDownloadRequest::StartDownload() {
    {
        std::lock_guard lock(state->mutex);
        if (state->started) {
            engine::Debug::LogWarning("The file download has already been started: " + state->url);
            return;
        }
        state->started = true;
    }
    // These fields are copied without the lock because the worker does not exist yet; handlers set
    // on the request later have no effect.
    state->dispatchToMain = DispatchEventsInMainThread;
    state->progressTo = DownloadProgressChangedTo;
    state->progressChanged = DownloadProgressChanged;
    state->succeeded = Succeded;
    state->failed = Failed;
    state->executed = Executed;

    if (state->destination.empty()) {
        state->Fail("Unhandled IO exception during file download.\nThe destination path was refused ",
                    FileDownloaderStatusCode::FileSaveFailed);
        return;
    }
    std::error_code ec;
    if (fs::exists(state->destination, ec) && !OverwriteIfExists) {
        state->Fail("Destination target file (" + state->destination +
                        ") exists. Set OverwriteIfExists to true, if you want to enable file overwrites.",
                    FileDownloaderStatusCode::FileAlreadyExist);
        return;
    }
    const fs::path parent = fs::path(state->destination).parent_path();
    if (!parent.empty() && !fs::exists(parent, ec)) fs::create_directories(parent, ec);
    if (ec) {
        if (ec.value() == ENOSPC)
            state->Fail("There is no space on the disk to download the file",
                        FileDownloaderStatusCode::NoSpaceOnDisk);
        else
            state->Fail("Unhandled IO exception during file download.\n" + ec.message() + " ",
                        FileDownloaderStatusCode::FileSaveFailed);
        return;
    }
    // Counted from here until the events are raised, so a headless frame loop never steps in
    // between.
    std::thread([self = state, interval = PollInterval, timeout = StallTimeout,
                 token = engine::net::ExchangesInFlight::Begin()]() mutable {
        State::Run(self, interval, timeout);
        token.Release();
    }).detach();
}

// Only sets the flag and wakes the worker, which sends the cancel itself. A call before
// StartDownload is kept and takes effect at the first poll; after the end it changes nothing.
void FileDownloadRequest::CancelDownload() {
    {
        std::lock_guard lock(state->mutex);
        state->cancelRequested = true;
    }
    state->wake.notify_all();
}

const std::string& FileDownloadRequest::FileUrl() const {
    return state->url;
}
const std::string& FileDownloadRequest::DestinationPath() const {
    return state->destination;
}
float FileDownloadRequest::DownloadProgress() const {
    return state->progress;
}
bool FileDownloadRequest::Completed() const {
    std::lock_guard lock(state->mutex);
    return state->completed;
}
std::string FileDownloadRequest::Error() const {
    std::lock_guard lock(state->mutex);
    return state->error;
}
// An absent header and one with an empty value both give an empty string; HasResponseHeader tells
// them apart. Headers of failed answers such as 404 are kept too.
std::string FileDownloadRequest::ResponseHeader(std::string_view name) const {
    std::lock_guard lock(state->mutex);
    for (const auto& [key, value] : state->headers)
        if (engine::net::EqualsIgnoreCase(key, name)) return value;
    return {};
}
bool FileDownloadRequest::HasResponseHeader(std::string_view name) const {
    std::lock_guard lock(state->mutex);
    for (const auto& [key, value] : state->headers)
        if (engine::net::EqualsIgnoreCase(key, name)) return true;
    return false;
}
int FileDownloadRequest::StatusCode() const {
    std::lock_guard lock(state->mutex);
    return state->status;
}

}  // namespace Veldane::Web

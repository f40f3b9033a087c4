/*
 * Runs real downloads against an HTTP server that the fixture starts on the loopback address, and
 * checks status, error text, progress, events and the files left on disk. A typical test builds a
 * request, sets its callbacks and timing, starts it and waits on a promise that an event fulfils
 * before it checks anything. Two server routes block on a condition variable shared with the
 * tests, which makes cancelled, stalled and half-finished transfers repeatable. Teardown releases
 * those routes before it stops the server and deletes the directory.
 */
#include "framework/native/file_download_request.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "engine/core/application.h"
#include "framework/threading/thread_utility.h"
#include "framework/utilities/application.h"

namespace Veldane::Web {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that cannot be opened reads as an empty string. Binary mode keeps the bytes unchanged.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FileDownloadRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files.
        // Tests within one process share the name, and each removes the directory at its end.
        dir = fs::temp_directory_path() / ("download_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        server.Get("/files/grass.bin", [](const httplib::Request&, httplib::Response& res) {
            // The length is given explicitly: two control bytes and five letters make 7.
            res.set_content(std::string("\x01\x02grass", 7), "application/octet-stream");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        server.Get("/busy", [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
        server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex);
            // Bounded so a broken cancel cannot hang the suite.
            released.wait_for(lock, 10s, [this] { return release; });
            res.set_content("late", "text/plain");
        });
        // Half the body, then the rest once the test has seen the half reported (or is tearing down).
        server.Get("/halves", [this](const httplib::Request&, httplib::Response& res) {
            // The declared length of 10 lets the client compute progress: after the first 5 bytes
            // it stands at 0.5. The provider is called again with offset 5 for the rest.
            res.set_content_provider(10, "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0) return sink.write("01234", 5);
                                         std::unique_lock lock(mutex);
                                         released.wait_for(lock, 10s, [this] { return release || halfSeen; });
                                         // Reached when teardown or the 10 s limit ends the wait
                                         // before the half was reported. Returning false breaks
                                         // the transfer off, so the client never gets a complete
                                         // body.
                                         if (!halfSeen) return false;
                                         return sink.write("56789", 5);
                                     });
        });
        // Binding before the thread starts means the port is known as soon as SetUp goes on, and
        // Url depends on it.
        port = server.bind_to_any_port("127.0.0.1");
        serverThread = std::thread([this] { server.listen_after_bind(); });
        // The listening thread may not have reached its loop yet, so it gets up to 5 s before the
        // test sends a request.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!server.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    }
    void TearDown() override {
        {
            // The flag changes under the mutex so that a handler cannot miss it between testing
            // its condition and going to sleep. This must happen before the join, which would
            // otherwise wait for a blocked handler to reach its 10 s limit.
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
        server.stop();
        serverThread.join();
        fs::remove_all(dir);
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    // Starts the download and waits (bounded) for its Executed event.
    void Run(FileDownloadRequest& request) {
        // The callback shares ownership of the promise, so it stays valid even if the wait below
        // gives up while the download is still running. A promise accepts one value only, so
        // Executed has to fire exactly once. Run replaces any Executed handler the test has set.
        auto done = std::make_shared<std::promise<void>>();
        request.Executed = [done] { done->set_value(); };
        request.StartDownload();
        ASSERT_EQ(done->get_future().wait_for(20s), std::future_status::ready);
    }

    fs::path dir;
    httplib::Server server;
    int port = 0;
    std::thread serverThread;
    std::mutex mutex;
    std::condition_variable released;
    // Both flags are guarded by the mutex. This one ends the waits of both blocking routes;
    // halfSeen lets only the second half of the body go out.
    bool release = false;
    bool halfSeen = false;
};

TEST(FileDownloaderStatusCodeTest, MessagesAreTheFixedTexts) {
    EXPECT_EQ(GetMessage(FileDownloaderStatusCode::Success), "File has been successfully downloaded.");
    EXPECT_EQ(GetMessage(FileDownloaderStatusCode::Timeout), "Request timed out.");
    // This general text differs from the Error of a refused request, which also names the
    // destination path.
    EXPECT_EQ(GetMessage(FileDownloaderStatusCode::FileAlreadyExist),
              "Destination target file exists. Set OverwriteIfExists to true, if you want to enable file "
              "overwrites");
    EXPECT_EQ(GetMessage(FileDownloaderStatusCode::WebRequestCanceled), "Web request has been cancelled.");
    // A value without a text of its own gets the general message.
    EXPECT_EQ(GetMessage(static_cast<FileDownloaderStatusCode>(77)), "Unknown file downloading error.");
}

TEST_F(FileDownloadRequestTest, DirectoryDestinationKeepsTheUrlFileNameAndSucceeds) {
    // The trailing slash marks the destination as a directory, and the file name comes from the
    // URL without its query: "grass.bin?v=3" is saved as "grass.bin". The test does not create
    // "sub", so the download has to.
    FileDownloadRequest request(Url("/files/grass.bin?v=3"), (dir / "sub/").string());
    bool succeeded = false;
    float progress = 0;
    // The handlers write to locals, which is sound because Run returns only after Executed. It
    // also means that Succeded must fire before Executed.
    request.Succeded = [&] { succeeded = true; };
    request.DownloadProgressChangedTo = [&](float p) { progress = p; };
    Run(request);
    EXPECT_TRUE(succeeded);
    EXPECT_TRUE(request.Completed());
    EXPECT_EQ(request.StatusCode(), 0);
    EXPECT_FLOAT_EQ(progress, 1.0f);
    EXPECT_EQ(request.DestinationPath(), (dir / "sub" / "grass.bin").string());
    EXPECT_EQ(ReadAll(dir / "sub" / "grass.bin"), std::string("\x01\x02grass", 7));
    EXPECT_FALSE(fs::exists(dir / "sub" / "grass.bin.download"));
}

TEST_F(FileDownloadRequestTest, HttpFailuresMapToStatusesAndLeaveNoFile) {
    struct Case {
        std::string path;
        int status;
    };
    // The reported status is the class of the HTTP code, not the code itself: 404 gives 400 and
    // 503 gives 500.
    for (const Case& c : {Case{"/missing", 400}, Case{"/busy", 500}}) {
        const fs::path target = dir / ("out" + std::to_string(c.status));
        FileDownloadRequest request(Url(c.path), target.string());
        bool failed = false;
        request.Failed = [&] { failed = true; };
        Run(request);
        EXPECT_TRUE(failed) << c.path;
        EXPECT_EQ(request.StatusCode(), c.status) << c.path;
        EXPECT_FALSE(request.Error().empty());
        EXPECT_FALSE(fs::exists(target));
        // Neither the target nor its ".download" companion may remain after a failure.
        EXPECT_FALSE(fs::exists(target.string() + ".download"));
    }
}

TEST_F(FileDownloadRequestTest, ExistingDestinationIsKeptUnlessOverwriteIsSet) {
    const fs::path target = dir / "grass.bin";
    // The temporary stream is closed at the end of this statement, so the old content is on disk
    // before the download looks for it.
    std::ofstream(target) << "old";
    FileDownloadRequest refused(Url("/files/grass.bin"), target.string());
    Run(refused);
    EXPECT_EQ(refused.StatusCode(), 102);
    EXPECT_EQ(refused.Error(),
              "Destination target file (" + target.string() +
                  ") exists. Set OverwriteIfExists to true, if you want to enable file overwrites.");
    EXPECT_EQ(ReadAll(target), "old");

    FileDownloadRequest overwriting(Url("/files/grass.bin"), target.string());
    overwriting.OverwriteIfExists = true;
    Run(overwriting);
    EXPECT_EQ(overwriting.StatusCode(), 0);
    // The 7 bytes from the server have replaced the 3 bytes of "old".
    EXPECT_EQ(ReadAll(target).size(), 7u);
}

// The route does not answer until it is released, so the request is still unfinished when the
// cancel arrives. Run cannot be used because the cancel belongs between start and wait. Executed
// must fire for a cancelled request too.
TEST_F(FileDownloadRequestTest, CancelFailsWith401) {
    FileDownloadRequest request(Url("/stall"), (dir / "late.txt").string());
    auto done = std::make_shared<std::promise<void>>();
    request.Executed = [done] { done->set_value(); };
    request.StartDownload();
    request.CancelDownload();
    ASSERT_EQ(done->get_future().wait_for(20s), std::future_status::ready);
    EXPECT_EQ(request.StatusCode(), 401);
    EXPECT_EQ(request.Error(), "Request has been cancelled.");
    EXPECT_FALSE(fs::exists(dir / "late.txt"));
}

TEST_F(FileDownloadRequestTest, StalledServerTimesOutWithStatus2) {
    FileDownloadRequest request(Url("/stall"), (dir / "late.txt").string());
    request.PollInterval = 5ms;
    // 20 ms is four polls of 5 ms without data, far below the 10 s for which the route holds its
    // answer.
    request.StallTimeout = 20ms;
    Run(request);
    EXPECT_EQ(request.StatusCode(), 2);
    EXPECT_EQ(request.Error(), "Request timed out.");
    EXPECT_FALSE(fs::exists(dir / "late.txt"));
}

TEST_F(FileDownloadRequestTest, BodyBytesReportProgressAndKeepTheStallCounterAtZero) {
    FileDownloadRequest request(Url("/halves"), (dir / "halves.bin").string());
    request.PollInterval = 5ms;
    // Much longer than the exchange needs, so a slow machine does not turn this into a timeout.
    request.StallTimeout = 10s;
    std::vector<float> reported;
    request.DownloadProgressChangedTo = [&](float value) {
        reported.push_back(value);
        // 5 of 10 bytes is 0.5, which a float holds exactly, so comparing for equality works. The
        // server sends the second half only after this signal, so the download can finish only if
        // the half was reported while the transfer was still open.
        if (value == 0.5f) {
            std::lock_guard lock(mutex);
            halfSeen = true;
            released.notify_all();
        }
    };
    Run(request);
    EXPECT_EQ(request.StatusCode(), 0);
    EXPECT_EQ(ReadAll(dir / "halves.bin"), "0123456789");
    ASSERT_FALSE(reported.empty());
    // The first report is already 0.5, so no progress of 0 is announced before the first bytes
    // arrive.
    EXPECT_EQ(reported.front(), 0.5f);
    EXPECT_EQ(reported.back(), 1.0f);
}

// No progress handler is set, so halfSeen stays false and the server holds back the second half.
// The 5 bytes received must not switch the stall check off: after 200 ms without more data the
// request fails, and its progress stays at 0.5.
TEST_F(FileDownloadRequestTest, AStallAfterPartOfTheBodyStillTimesOut) {
    FileDownloadRequest request(Url("/halves"), (dir / "halves.bin").string());
    request.PollInterval = 5ms;
    request.StallTimeout = 200ms;
    Run(request);
    EXPECT_EQ(request.StatusCode(), 2);
    EXPECT_EQ(request.DownloadProgress(), 0.5f);
    EXPECT_FALSE(fs::exists(dir / "halves.bin"));
}

TEST_F(FileDownloadRequestTest, MainThreadDispatchQueuesEventsUntilDrained) {
    // Makes the test's own thread the main thread, which is where the queued events have to run.
    Utility::ThreadUtility::SetMainThreadId();
    FileDownloadRequest request(Url("/files/grass.bin"), (dir / "g.bin").string());
    request.DispatchEventsInMainThread = true;
    bool succeeded = false;
    std::thread::id eventThread;
    request.Succeded = [&] {
        succeeded = true;
        eventThread = std::this_thread::get_id();
    };
    bool executed = false;
    request.Executed = [&] { executed = true; };
    request.StartDownload();
    // Run would block this thread, and the queued events would then never be called. The loop
    // drains the queue itself, for at most about 2000 times 5 ms, or 10 s. Because the handlers
    // run on this thread, plain variables are enough for their results.
    for (int i = 0; i < 2000 && !executed; ++i) {
        Utility::ThreadUtility::InvokeAwaitingCallbacks();
        if (!executed) std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(executed);
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(eventThread, std::this_thread::get_id());
}

TEST_F(FileDownloadRequestTest, RelativeDestinationResolvesInsideItsTargetDirectory) {
    const fs::path previousRoot = engine::Application::DataRoot();
    engine::Application::SetDataRoot(dir / "root");
    // The application values are cached, so they must be read again after the data root changes,
    // and once more after it is restored. The root is put back before the checks, so a failed
    // check cannot leave it changed for later tests.
    Orvin::Application::CacheRuntimeValues();
    FileDownloadRequest request(Url("/files/grass.bin"), "Assets/grass.bin", Utility::TargetDirectory::Cache);
    Run(request);
    engine::Application::SetDataRoot(previousRoot);
    Orvin::Application::CacheRuntimeValues();
    EXPECT_EQ(request.StatusCode(), 0);
    EXPECT_TRUE(fs::exists(dir / "root" / "cache" / "Assets" / "grass.bin"));
}

// The request leaves its scope while the server is still holding the answer, so the running
// download must keep what it needs, including the Failed handler, beyond the object's life.
TEST_F(FileDownloadRequestTest, RequestDestroyedWhileRunningStillReportsTheEnd) {
    auto done = std::make_shared<std::promise<int>>();
    {
        FileDownloadRequest request(Url("/stall"), (dir / "late.txt").string());
        request.PollInterval = 5ms;
        request.StallTimeout = 20ms;
        // Captures the shared promise by value because the handler may run after the request is
        // destroyed. The 2 is this test's own marker, not a status read from the request.
        request.Failed = [done] { done->set_value(2); };
        request.StartDownload();
    }
    // Taking the future only now loses nothing, since a promise keeps a value that was set
    // earlier.
    auto result = done->get_future();
    ASSERT_EQ(result.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(result.get(), 2);
}

}  // namespace
}  // namespace Veldane::Web

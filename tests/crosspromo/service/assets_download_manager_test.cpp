// The creative download manager against a scripted asset service: shared records, priorities,
// the download limit, cached answers inside the call, failures that are never retried.
#include "crosspromo/service/assets_download_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "engine/core/debug.h"
#include "framework/assets/asset_file_download_request.h"
#include "framework/core/i_assets_service.h"

namespace Veldane::CrossPromo {
namespace {

// A request that reports success from the start. The scripted service hands it to the failure
// callback as well, so the manager has to judge the outcome by which callback runs and not by
// asking the request.
class Done : public Assets::IAssetFileDownloadRequest {
public:
    explicit Done(std::string url) : url(std::move(url)) {}
    bool IsDone() const override { return true; }
    bool IsSuccessful() const override { return true; }
    int StatusCode() const override { return 0; }
    void SetStatusCode(int) override {}
    std::string Error() const override { return {}; }
    std::string DestinationPath() const override { return "/device/" + url.substr(url.rfind('/') + 1); }
    std::string DownloadedFileLocation() const override { return DestinationPath(); }
    std::string FileUrl() const override { return url; }
    void StartDownload(ProgressChanged, Finished, Finished) override {}
    void StartDownload() override {}
    void CancelDownload() override {}

private:
    std::string url;
};

// Downloads wait until the test finishes them; cached addresses answer inside the call.
class ScriptedAssets : public Assets::IAssetsService {
public:
    // One download the manager has started and the test has not yet finished, with the two
    // callbacks that can end it.
    struct Pending {
        std::string url;
        DownloadFinished succeeded, failed;
    };
    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}
    void DownloadTemporaryResource(const std::string& url, uint32_t, ProgressChanged,
                                   DownloadFinished succeeded, DownloadFinished failed) override {
        // Recorded before the cache is looked at, so the list counts each start in order, whether
        // it is answered at once or left pending.
        started.push_back(url);
        if (cached.count(url)) {
            // The callback runs before this method returns, which means the manager is re-entered
            // while it is still starting the download.
            succeeded(std::make_shared<Done>(url));
            return;
        }
        pending.push_back({url, std::move(succeeded), std::move(failed)});
    }
    // The cache queries report nothing, so when an address is reused without another start, the
    // path must come from the manager's own record.
    bool IsTemporaryResourceUpToDate(const std::string&, uint32_t) override { return false; }
    void DeleteTemporaryResource(const std::string&) override {}
    std::optional<std::string> GetCachedTemporaryResourcePath(const std::string&) override {
        return std::nullopt;
    }
    std::shared_ptr<Assets::ITextureRequest> LoadTemporaryTexture(const std::string&, uint32_t,
                                                                  TextureHandler, TextureHandler) override {
        return nullptr;
    }
    std::shared_ptr<Assets::IBundleRequest> LoadTemporaryBundle(const std::string&, uint32_t, BundleHandler,
                                                                BundleHandler) override {
        return nullptr;
    }

    // Ends the first pending download of the address through its success or failure callback.
    // Whatever the manager starts in response has been recorded by the time this returns, so tests
    // can look at the started list right away.
    void Finish(const std::string& url, bool success) {
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->url != url) continue;
            // The record is moved out and erased before its callback runs. The callback may start
            // the next download, which appends to the same vector and would invalidate the
            // iterator and any reference into it.
            Pending done = std::move(*it);
            pending.erase(it);
            if (success)
                done.succeeded(std::make_shared<Done>(url));
            else
                done.failed(std::make_shared<Done>(url));
            return;
        }
        // Reached when the address was never started or has already been finished; the test then
        // fails here instead of passing without having delivered anything.
        ADD_FAILURE() << "no pending download of " << url;
    }

    std::set<std::string> cached;
    std::vector<std::string> started;
    std::vector<Pending> pending;
};

class AssetsDownloadManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The echo setting is shared by the whole process, so TearDown turns it on again for the
        // tests that follow.
        engine::Debug::SetEchoToStderr(false);
        manager.UseAssetsService(assets);
    }
    void TearDown() override { engine::Debug::SetEchoToStderr(true); }
    static std::shared_ptr<AdData> Entry() { return std::make_shared<AdData>(); }

    std::shared_ptr<ScriptedAssets> assets = std::make_shared<ScriptedAssets>();
    AssetsDownloadManager manager;
    engine::LogCapture log;
};

TEST_F(AssetsDownloadManagerTest, SharedAddressesGoFirstAndOneDownloadFillsEveryEntry) {
    // With a single slot the first address runs and the others have to wait, which makes their
    // order visible.
    manager.SetMaximumActiveDownloads(1);
    auto first = Entry(), second = Entry(), third = Entry(), fourth = Entry();
    manager.QueueAssetDownload("https://c.example/running.mp4", true, first, 2);
    manager.QueueAssetDownload("https://c.example/alone.mp4", true, second, 2);
    manager.QueueAssetDownload("https://c.example/shared.mp4", true, third, 2);
    EXPECT_EQ(assets->started, std::vector<std::string>{"https://c.example/running.mp4"});
    // Each further entry halves the waiting record's priority: 2, 1, 0.5.
    manager.QueueAssetDownload("https://c.example/shared.mp4", true, fourth, 2);
    EXPECT_FLOAT_EQ(manager.PriorityOf("https://c.example/shared.mp4"), 1.0f);
    // The same entry is queued a second time and the priority still halves, so the calls are
    // counted, not the distinct entries.
    manager.QueueAssetDownload("https://c.example/shared.mp4", true, fourth, 2);
    EXPECT_FLOAT_EQ(manager.PriorityOf("https://c.example/shared.mp4"), 0.5f);
    // The lower value goes first: 0.5 overtakes the 2 of the address that was queued earlier.
    EXPECT_EQ(manager.WaitingAddresses(),
              (std::vector<std::string>{"https://c.example/shared.mp4", "https://c.example/alone.mp4"}));
    EXPECT_TRUE(manager.IsQueued("https://c.example/shared.mp4"));
    // A running download no longer counts as queued.
    EXPECT_FALSE(manager.IsQueued("https://c.example/running.mp4"));

    // The report frees the only slot, and the shared address starts before Finish returns.
    assets->Finish("https://c.example/running.mp4", true);
    EXPECT_EQ(first->LocalContentAssetUrl(), "/device/running.mp4");
    EXPECT_EQ(assets->started.back(), "https://c.example/shared.mp4");
    assets->Finish("https://c.example/shared.mp4", true);
    // One download fills both entries, although they joined the record through separate calls.
    EXPECT_EQ(third->LocalContentAssetUrl(), "/device/shared.mp4");
    EXPECT_EQ(fourth->LocalContentAssetUrl(), "/device/shared.mp4");
    EXPECT_TRUE(log.Contains("[CP] Received asset https://c.example/shared.mp4 /device/shared.mp4"));
    EXPECT_EQ(assets->started.back(), "https://c.example/alone.mp4");
}

TEST_F(AssetsDownloadManagerTest, AtMostTheLimitRunAndTheNextStartsWhenOneReports) {
    std::vector<std::shared_ptr<AdData>> entries;
    for (int i = 0; i < 4; ++i) {
        entries.push_back(Entry());
        manager.QueueAssetDownload("https://c.example/" + std::to_string(i) + ".mp4", true, entries.back(),
                                   2);
    }
    // No limit was set, so the default of three applies: addresses 0, 1 and 2 start and 3 waits.
    EXPECT_EQ(assets->started.size(), 3u);
    EXPECT_EQ(manager.ActiveDownloads(), 3);
    EXPECT_EQ(manager.WaitingAddresses(), std::vector<std::string>{"https://c.example/3.mp4"});
    // A failure gives its slot back just as a success does. Address 1 leaves and address 3 takes
    // its place, so the active count is three again after four starts.
    assets->Finish("https://c.example/1.mp4", false);
    EXPECT_TRUE(log.Contains("[CP] Could not download asset https://c.example/1.mp4"));
    EXPECT_EQ(assets->started.size(), 4u);
    EXPECT_EQ(manager.ActiveDownloads(), 3);
}

TEST_F(AssetsDownloadManagerTest, CachedAddressesAreReadyWhenTheCallReturns) {
    assets->cached.insert("https://c.example/cached.mp4");
    auto entry = Entry();
    entry->remoteContentAssetUrl = "https://c.example/cached.mp4";
    // The success arrives inside the start, under the manager's lock taken again.
    manager.QueueAssetDownload("https://c.example/cached.mp4", true, entry, 2);
    EXPECT_TRUE(entry->ContentAssetReady());
    // The slot was taken and returned within the one call.
    EXPECT_EQ(manager.ActiveDownloads(), 0);
    // Later entries get the path at once, in the slot the call names.
    auto host = Entry();
    // The false flag selects the host slot, so the content path of this entry must stay empty.
    manager.QueueAssetDownload("https://c.example/cached.mp4", false, host, 2);
    EXPECT_EQ(host->LocalHostAssetUrl(), "/device/cached.mp4");
    EXPECT_TRUE(host->LocalContentAssetUrl().empty());
    // The second request was answered from the finished record, without another start.
    EXPECT_EQ(assets->started.size(), 1u);
}

TEST_F(AssetsDownloadManagerTest, AFailedAddressIsNeverTriedAgainAndStoppedOnesNeverStart) {
    auto entry = Entry(), later = Entry();
    manager.QueueAssetDownload("https://c.example/broken.mp4", true, entry, 2);
    assets->Finish("https://c.example/broken.mp4", false);
    // The new entry joins the failed record, which then holds two elements, but it gets no path
    // and causes no download.
    manager.QueueAssetDownload("https://c.example/broken.mp4", true, later, 2);
    EXPECT_EQ(assets->started.size(), 1u);
    EXPECT_FALSE(manager.IsQueued("https://c.example/broken.mp4"));
    EXPECT_EQ(manager.Record("https://c.example/broken.mp4")->elements.size(), 2u);
    EXPECT_TRUE(later->LocalContentAssetUrl().empty());

    // A limit of zero keeps the next address waiting, so that the stop meets it before it has
    // started.
    manager.SetMaximumActiveDownloads(0);
    manager.QueueAssetDownload("https://c.example/waiting.mp4", true, Entry(), 2);
    manager.StopAllDownloads();
    manager.SetMaximumActiveDownloads(3);
    // Neither the raised limit nor a new request revives the stopped address. The one start
    // counted below is still that of the broken address.
    manager.QueueAssetDownload("https://c.example/waiting.mp4", true, Entry(), 2);
    EXPECT_EQ(assets->started.size(), 1u);
}

}  // namespace
}  // namespace Veldane::CrossPromo

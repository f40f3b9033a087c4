// Whole headless runs with the promotion server: offline on the shipped content, then against a
// loopback server named by a content copy, twice, as a player's first and second launch.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/e2e/mower_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using mower::e2e::Launched;
using nlohmann::json;

// Plays the whole program against a small HTTP server living in the test process, which answers
// the promotion queue request and serves the creatives that reply names. SetUp binds a free port
// first, because the queue reply and the edited configuration are both built from it. The handlers
// record request bodies and count creative downloads, and the tests compare these with the files
// left in the cache folder. Runs within a test share one data directory, so a second run finds
// what the first stored.
class CrossPromotionRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One request per connection, so no idle kept-alive connection lingers when the server is
        // stopped.
        server.set_keep_alive_max_count(1);
        server.Post("/api/queue", [this](const httplib::Request& req, httplib::Response& res) {
            {
                // Handlers run on the server's own threads, so the records they share are changed
                // under the mutex. The lock ends before the reply is built.
                std::lock_guard lock(mutex);
                queueBodies.push_back(req.body);
            }
            res.set_content(QueueReply(), "application/json");
        });
        server.Get(R"(/creative/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex);
                ++creativeHits;
            }
            // Only the ending decides the type: "/creative/i.html" is sent as a page,
            // "/creative/i.mp4" as video. The length test comes first because subtracting 5 from a
            // shorter length would wrap around.
            const bool page = req.path.size() > 5 && req.path.substr(req.path.size() - 5) == ".html";
            res.set_content("creative " + req.path, page ? "text/html" : "video/mp4");
        });
        port = server.bind_to_any_port("127.0.0.1");
        // The port is already bound, so the thread only has to accept. SetUp then waits until the
        // server reports that it is running, so that TearDown's stop() meets a live listener and
        // join() can return.
        listener = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
    }
    void TearDown() override {
        server.stop();
        listener.join();
    }
    // Valid only once SetUp has bound the port; before that it would give port 0.
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    std::string QueueReply() const {
        auto element = [this](const std::string& app, const json& assets) {
            return json{{"app_id", app},        {"app_name", app},    {"click_url", Url("/click/" + app)},
                        {"impression_url", ""}, {"app_type", "game"}, {"assets", assets}};
        };
        // Braces around a single element make a JSON array of one, while braces around key and
        // value pairs make an object, so each ad unit lists exactly one app. The interstitial and
        // rewarded apps carry both a page and a video, which the download count below relies on.
        return json{
            {"app", "com.veldane.mower"},
            {"ad_units",
             {{"banner",
               {element("com.b", {{"standard", Url("/creative/b.png")}, {"ipad", Url("/creative/bi.png")}})}},
              {"video", {element("com.s", {{"video", Url("/creative/s.mp4")}})}},
              {"interstitial",
               {element("com.i", {{"html", Url("/creative/i.html")}, {"video", Url("/creative/i.mp4")}})}},
              {"rewarded",
               {element("com.r", {{"html", Url("/creative/r.html")}, {"video", Url("/creative/r.mp4")}})}}}}}
            .dump();
    }
    // The shipped content with the promotion server pointed at this test's server.
    fs::path ContentAtServer() {
        const fs::path content = dir.path() / "content";
        fs::copy(MOWER_CONTENT_DIR, content, fs::copy_options::recursive);
        const fs::path config = content / "resources/Core/config.json";
        json tree = json::parse(mower::e2e::ReadFile(config));
        // The banner's host page comes from the configuration, not from the queue reply, so it has
        // to be redirected separately to be served and counted here.
        tree["CrossPromo.Zelt"]["serviceUrl"] = Url("/");
        tree["CrossPromo.Zelt"]["bannerHtmlContainer"] = Url("/creative/banner.html");
        std::ofstream(config) << tree.dump(2);
        return content;
    }
    Launched Run(const std::vector<std::string>& extra = {}) {
        return mower::e2e::RunMower(dir.path() / "data", dir.path() / "output.txt", {"600", extra});
    }
    // File names only, sorted because directory order is unspecified and two listings are compared
    // for equality. A folder that was never created counts as an empty cache.
    std::vector<fs::path> Cached() const {
        std::vector<fs::path> files;
        const fs::path temp = dir.path() / "data/persistent/Temp";
        if (!fs::exists(temp)) return files;
        for (const auto& entry : fs::directory_iterator(temp)) files.push_back(entry.path().filename());
        std::sort(files.begin(), files.end());
        return files;
    }

    engine::testing::TempDir dir;
    httplib::Server server;
    std::thread listener;
    int port = 0;
    std::mutex mutex;
    std::vector<std::string> queueBodies;
    int creativeHits = 0;
};

TEST_F(CrossPromotionRunTest, TheShippedContentPlaysOfflineAndGivesUpAfterThreeAttempts) {
    // No content directory is passed, so the program uses its shipped configuration and the test's
    // server plays no part.
    const Launched run = Run();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.Logged("[zelt] Could not fetch queue data after 3 failed attempts.")) << run.log;
    EXPECT_TRUE(run.Logged("Load Screen Destroyed")) << run.log;
    EXPECT_TRUE(Cached().empty());
}

TEST_F(CrossPromotionRunTest, WithAServerTheQueueIsAskedOnceAndItsCreativesStayCached) {
    const fs::path content = ContentAtServer();
    const Launched first = Run({"--content-dir", content.string()});
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_TRUE(first.Logged("Load Screen Destroyed")) << first.log;
    // Stops the test here if no request came, since the next line reads the first body.
    ASSERT_EQ(queueBodies.size(), 1u) << first.log;
    const json sent = json::parse(queueBodies[0]);
    EXPECT_EQ(sent["app_id"], "com.veldane.mower");
    EXPECT_EQ(sent["ad_units"], json({"banner", "video", "interstitial", "rewarded"}));
    EXPECT_EQ(sent["idfa"], "6f1c2a4e-93b5-4d7e-8a20-5b3c9e7d1f42");
    // The device identifier is sent to the server but must not be written to the log.
    EXPECT_FALSE(first.Logged("6f1c2a4e-93b5-4d7e-8a20-5b3c9e7d1f42"));
    // Each unit prewarms its one entry: banner (its host page and picture), square, and the
    // interstitial's and rewarded's page and video, each with its sidecar.
    const auto cached = Cached();
    // Banner 2, square 1, interstitial 2 and rewarded 2 make 7 downloads; a sidecar for each
    // doubles that to 14 files.
    EXPECT_EQ(cached.size(), 14u) << first.log;
    const int downloads = creativeHits;
    EXPECT_EQ(downloads, 7);

    const Launched second = Run({"--content-dir", content.string()});
    EXPECT_EQ(second.exitCode, 0) << second.output;
    // The queue is asked again at every launch, so the total rises to 2, while the download count
    // and the file list stay as they were: the second launch uses the cached creatives.
    EXPECT_EQ(queueBodies.size(), 2u);
    EXPECT_EQ(creativeHits, downloads) << second.log;
    EXPECT_EQ(Cached(), cached);
}

}  // namespace

// The promotion server connector against a real HTTP server on loopback: what it sends, how it
// reads every kind of answer, when it retries, and what hostile entries can reach.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "crosspromo/service/unit_controllers.h"
#include "crosspromo/zelt/zelt_config_node.h"
#include "crosspromo/zelt/zelt_waterfall_source.h"
#include "tests/crosspromo/zelt/zelt_environment.h"

namespace Veldane::CrossPromo::Zelt {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

// Builds one queue entry as JSON text, which callers join with commas into a list. The assets
// differ by unit: "html" and "video" for rewarded and interstitial, "standard" and "ipad" for
// banners. The app id also yields the name, so "com.b" becomes "Name com.b".
std::string Element(const std::string& app, const json& assets,
                    const std::string& click = "https://click.example/c") {
    return json{{"app_id", app},
                {"app_name", "Name " + app},
                {"click_url", click},
                {"impression_url", ""},
                {"app_type", "game"},
                {"alternative_click_url", ""},
                {"app_store_product_page_id", ""},
                {"assets", assets}}
        .dump();
}

// Every test follows one path: set the server's reply, store consent, Launch, then pump until a
// log line, a request or a queue shows that the exchange has ended. What the server received, what
// was logged and what the controllers hold are then compared.
class ZeltWaterfallSourceTest : public testing::ZeltEnvironment {
protected:
    void SetUp() override {
        ZeltEnvironment::SetUp();
        // Creatives 0 to 2 exist on the server, so Rewarded can name at most three entries whose
        // files can be fetched.
        for (int i = 0; i < 3; ++i) {
            ServeFile("/v/" + std::to_string(i) + ".mp4");
            ServeFile("/p/" + std::to_string(i) + ".html", "text/html");
        }
        // Answers any name under "/w/", so the odd names of the hostile test get a real file and
        // the cache has to find a place for it.
        server.Get(R"(/w/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            Count("weird");
            res.set_content("creative " + req.path, "video/mp4");
        });
        // Denied is the starting point: no identifier has to be awaited, so the query goes out
        // during start. Tests that need another answer overwrite this before Launch.
        StoreConsent("AdvertisingIdentifier", 2);
        StartServer();
    }
    // Null until a queue has been delivered for the unit, and also when the controller is not an
    // AdUnitControllerBase. The tests therefore use a non-null result as their sign of delivery.
    std::shared_ptr<AdQueue> QueueOf(AdUnit unit) {
        auto* base = dynamic_cast<AdUnitControllerBase*>(&CrossPromo()->GetAdUnitController(unit));
        return base ? base->QueueFor("default") : nullptr;
    }
    // The arguments are captured by value because the reply runs later on a server thread, when
    // the caller's strings are gone. An empty body sets no content at all, which is what the 204
    // reply needs.
    static std::function<void(httplib::Response&)> Status(int status, std::string body = "",
                                                          std::string type = "application/json") {
        return [status, body, type](httplib::Response& res) {
            res.status = status;
            if (!body.empty()) res.set_content(body, type);
        };
    }
    std::string Rewarded(int count) {
        std::string list;
        // A comma goes before every entry but the first: a count of 2 gives r0, a comma and r1,
        // with none trailing.
        for (int i = 0; i < count; ++i)
            list += (i ? "," : "") + Element("com.veldane.r" + std::to_string(i),
                                             {{"html", Url("/p/" + std::to_string(i) + ".html")},
                                              {"video", Url("/v/" + std::to_string(i) + ".mp4")}});
        return R"({"app":"com.veldane.mower","ad_units":{"rewarded":[)" + list + "]}}";
    }
    // Frames until the send has ended one way or another.
    bool Settled() {
        // The phrase is "failed attempts", not "attempt", so the line for a single failed try ("on
        // attempt 1 of 3") does not end the wait while retries are still due. The log must be
        // cleared before each launch, or an earlier ending would count.
        return log.ContainsSubstring("failed attempts") || log.ContainsSubstring("[zelt] Bad Request") ||
               log.ContainsSubstring("no content is available") ||
               log.ContainsSubstring("response body is null") ||
               log.ContainsSubstring("Exception during communication") ||
               log.ContainsSubstring("[CP] Finished setting waterfalls data for Rewarded");
    }
};

TEST_F(ZeltWaterfallSourceTest, EveryKindOfAnswer) {
    // Written on a server thread and read by the test, hence atomic.
    std::atomic<size_t> hugeSent{0};
    struct Case {
        std::string name;
        std::function<void(httplib::Response&)> reply;
        int requests;
        // Each must occur exactly once, so a line that repeats per attempt has to include its
        // attempt number to be usable here.
        std::vector<std::string> lines;  // log lines (prefixes) expected once each
        // Seconds allowed for one exchange. The two rows about slow servers lower it so that they
        // run out quickly.
        double timeout = 2;
    };
    // The rows fall into two groups. A usable answer, 400, 204, malformed JSON and a null body are
    // final after one request. A 500, a timeout and an oversized body count as failed attempts and
    // lead to three requests.
    const std::vector<Case> cases = {
        {"two rewarded elements",
         Status(200, Rewarded(2)),
         1,
         {"[CP] Received waterfalls for Rewarded. Entries: 2",
          "[zelt] Response for banners was successful, but the queue is empty!",
          "[zelt] Response for embedded squares was successful, but the queue is empty!"}},
        {"500 three times",
         Status(500, "down"),
         3,
         {"[zelt] Could not fetch data from server on attempt 3 of 3. Http return code: InternalServerError. "
          "Waiting 3 "
          "seconds to retry.",
          "[zelt] Could not fetch queue data after 3 failed attempts."}},
        {"400",
         Status(400, "bad\x01request"),
         1,
         {"[zelt] Bad Request. No retry attempts will be made.\nRequest sent:{"}},
        {"204",
         Status(204),
         1,
         {"[zelt] queue request was successful, but no content is available for this app."}},
        {"no answer",
         [](httplib::Response& res) {
             // 700 ms outlasts this row's limit of 0.2 s, so the client gives up before any status
             // arrives and logs the code as 0.
             std::this_thread::sleep_for(700ms);
             res.status = 200;
         },
         3,
         {"[zelt] Could not fetch data from server on attempt 1 of 3. Http return code: 0. Waiting 3 seconds "
          "to retry.",
          "[zelt] Could not fetch queue data after 3 failed attempts."},
         0.2},
        {"not JSON",
         Status(200, "<html>oops</html>", "text/html"),
         1,
         {"[zelt] Exception during communication with server.\n"}},
        {"null",
         Status(200, "null"),
         1,
         {"[zelt] Queue response was successful, but the response body is null!"}},
        {"100 MiB body",
         [&hugeSent](httplib::Response& res) {
             // Declares 100 << 20 = 104,857,600 bytes and hands them out in 64 KiB pieces, so the
             // full body is never held in memory.
             res.set_content_provider(100u << 20, "application/json",
                                      [&hugeSent](size_t offset, size_t, httplib::DataSink& sink) {
                                          static const std::string chunk(64 << 10, ' ');
                                          // The write fails once the client has closed the
                                          // connection; returning false then ends the transfer.
                                          if (!sink.write(chunk.data(), chunk.size())) return false;
                                          // The offset starts again at 0 with each request, so
                                          // after three attempts this holds how far the last one
                                          // got.
                                          hugeSent = offset + chunk.size();
                                          return true;
                                      });
         },
         3,
         {"[zelt] Could not fetch queue data after 3 failed attempts."}},
        {"slow drip",
         [](httplib::Response& res) {
             // One byte every 50 ms keeps the connection busy, so a limit on single reads would
             // not trip. Only a limit on the whole exchange ends it: at 0.3 s about six bytes have
             // come. The sink is never marked done, so the body has no end of its own.
             res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
                 std::this_thread::sleep_for(50ms);
                 return sink.write(" ", 1);
             });
         },
         3,
         {"[zelt] Could not fetch queue data after 3 failed attempts."},
         0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Bodies, reply, timeout and log are all set before Launch, because the query can leave
        // during the launch itself.
        ClearBodies();
        ReplyToQueue(c.reply);
        PromoHttp::ExchangeTimeoutSeconds = c.timeout;
        log.Clear();
        Launch();
        ASSERT_TRUE(PumpNetwork([&] { return Settled(); }, 400));
        // A few more rounds after the ending, so that a surplus request or log line is caught by
        // the counts below.
        PumpNetwork([] { return false; }, 5);
        EXPECT_EQ(static_cast<int>(QueueBodies().size()), c.requests);
        for (const auto& line : c.lines) EXPECT_EQ(LogCount(line), 1) << line;
        // The client's own count of attempts has to agree with the number of bodies the server
        // saw.
        EXPECT_EQ(LogCount("Querying " + Url("/api/queue?key=1") + " on attempt"), c.requests);
        // Either all three attempts fail and each is logged, or none is: the final answers, 400
        // included, do not log a failed attempt.
        EXPECT_EQ(LogCount("[zelt] Could not fetch data from server on attempt"), c.requests == 3 ? 3 : 0);
        for (const auto& message : log.Messages()) {
            EXPECT_EQ(message.text.find(kDeviceIdfa), std::string::npos) << message.text;
            // The 400 row answers with a raw 0x01 byte, which must not reach the log unescaped.
            EXPECT_EQ(message.text.find('\x01'), std::string::npos) << message.text;
        }
    }
    // The large answer was cut at the reply cap: the server got far less than it meant to send.
    EXPECT_LT(hugeSent.load(), size_t{16} << 20);

    // The two rewarded elements, as the rewarded controller holds them.
    ReplyToQueue(Status(200, Rewarded(2)));
    Launch();
    ASSERT_TRUE(PumpNetwork([&] { return QueueOf(AdUnit::Rewarded) != nullptr; }));
    auto queue = QueueOf(AdUnit::Rewarded);
    // Fatal, since At(1) below needs a second element.
    ASSERT_EQ(queue->Count(), 2u);
    EXPECT_EQ(queue->PlacementId(), "default");
    // Index 1 is the second element of the reply, so this also shows that the server's order is
    // kept.
    EXPECT_EQ(queue->At(1)->internalIdentifier, "com.veldane.r1");
    EXPECT_EQ(queue->At(1)->remoteHostAssetUrl, Url("/p/1.html"));
    EXPECT_EQ(queue->At(1)->remoteContentAssetUrl, Url("/v/1.mp4"));
    // The creation identifier is the video's address, not the page's. The display event later
    // sends this field as "asset".
    EXPECT_EQ(queue->At(1)->creationId, Url("/v/1.mp4"));
    // The timeout is a static setting that outlives the test, so it goes back to the value the
    // other tests expect.
    PromoHttp::ExchangeTimeoutSeconds = 2;
}

TEST_F(ZeltWaterfallSourceTest, RetriesWaitThreeSecondsOfTheSteppedClock) {
    ReplyToQueue(Status(500));
    Launch();
    // Waits for the logged failure as well as the request, so the first measurement starts when
    // the pause starts and not while the answer is still on its way.
    ASSERT_TRUE(
        PumpNetwork([&] { return QueueBodies().size() == 1 && log.ContainsSubstring("attempt 1 of 3"); }));
    for (size_t next = 2; next <= 3; ++next) {
        // The pause is measured on the runtime's clock, which the pumping steps forward. Wall time
        // would say nothing about it.
        const double failedAt = runtime->GetTime().realtimeSinceStartup;
        ASSERT_TRUE(PumpNetwork([&] { return QueueBodies().size() == next; }));
        const double waited = runtime->GetTime().realtimeSinceStartup - failedAt;
        // The range around 3 s leaves room for the clock moving in steps and for the request
        // reaching the server.
        EXPECT_GE(waited, 2.95) << next;
        EXPECT_LE(waited, 3.25) << next;
    }
    ASSERT_TRUE(PumpNetwork([&] { return log.ContainsSubstring("after 3 failed attempts"); }));
    // Long enough for a stray fourth request to show up after the final failure line.
    PumpNetwork([] { return false; }, 50);
    EXPECT_EQ(QueueBodies().size(), 3u);
}

TEST_F(ZeltWaterfallSourceTest, AnIdentifierThatNeverComesStillLetsTheQueryGo) {
    // A platform that never answers the identifier request. Consent is granted below, so the query
    // really does wait for it and has to go on without it.
    platform::NativeAdvertisementsSettings silent;
    silent.latencySeconds = 0;
    silent.answers = false;
    // Replaces the plugin before Launch and keeps it in the fixture's member for the rest of the
    // test.
    advertisements = platform::NativeAdvertisementsPlugin::Install(silent);
    StoreConsent("AdvertisingIdentifier", 1);
    ReplyToQueue(Status(204));
    Launch();
    ASSERT_TRUE(PumpNetwork([&] { return QueueBodies().size() == 1; }));
    // Consent was granted, yet the all-zero identifier goes out: a missing answer has the same
    // effect on the payload as a refusal.
    EXPECT_EQ(json::parse(QueueBodies()[0])["idfa"], kZeroIdfa);
    EXPECT_TRUE(log.Contains(
        "[zelt] The advertising identifier did not arrive in time; the all-zero identifier is used."));
}

TEST_F(ZeltWaterfallSourceTest, ThePayloadFollowsConsentAndTheQuerySwitches) {
    // Denied: one request during start, with the all-zero identifier.
    ReplyToQueue(Status(204));
    Launch();
    ASSERT_TRUE(PumpNetwork([&] { return QueueBodies().size() == 1; }));
    json sent = json::parse(QueueBodies()[0]);
    EXPECT_EQ(sent["idfa"], kZeroIdfa);
    EXPECT_EQ(sent["idfv"], "");
    EXPECT_EQ(sent["app_id"], "com.veldane.mower");
    EXPECT_EQ(sent["device_region"], "US");
    EXPECT_EQ(sent["device_language"], "en");
    // Arrays compare in order, so the sequence counts too. The embedded square is asked for as
    // "video"; the other three units use their own names.
    EXPECT_EQ(sent["ad_units"], json({"banner", "video", "interstitial", "rewarded"}));

    // Unknown at start: nothing until the platform's answer grants it; then the device's identifier.
    engine::PlayerPrefs::DeleteKey("consent_status_AdvertisingIdentifier");
    ClearBodies();
    Launch();
    // Checked straight after Launch with nothing pumped, in contrast to the denied case, where the
    // request belongs to the start.
    EXPECT_TRUE(QueueBodies().empty());
    ASSERT_TRUE(PumpNetwork([&] { return QueueBodies().size() == 1; }));
    EXPECT_EQ(json::parse(QueueBodies()[0])["idfa"], kDeviceIdfa);
    PumpNetwork([] { return false; }, 10);
    // The late grant sets off the held query once and does not add a second one.
    EXPECT_EQ(QueueBodies().size(), 1u);

    // Only interstitials: only they are asked for and delivered; a banner list is ignored.
    StoreConsent("AdvertisingIdentifier", 2);
    ClearBodies();
    // The reply names a foreign app and includes a banner list nobody asked for, so one launch
    // covers both the mismatch and the ignored unit.
    ReplyToQueue(
        Status(200, R"({"app":"someone.else","ad_units":{"banner":[)" +
                        Element("com.b", {{"standard", Url("/v/0.mp4")}, {"ipad", Url("/v/1.mp4")}}) +
                        R"(],"interstitial":[)" +
                        Element("com.i", {{"html", Url("/p/0.html")}, {"video", Url("/v/0.mp4")}}) + "]}}"));
    // The argument is a piece of JSON that continues an object already begun, hence the leading
    // comma.
    Launch(R"(, "queryForBanners": false, "queryForEmbeddedSquare": false, "queryForRewarded": false)");
    ASSERT_TRUE(PumpNetwork([&] { return QueueOf(AdUnit::Interstitial) != nullptr; }));
    EXPECT_EQ(json::parse(QueueBodies()[0])["ad_units"], json({"interstitial"}));
    EXPECT_FALSE(CrossPromo()->GetAdUnitController(AdUnit::Banner).IsAvailable());
    // The mismatch is only reported. The interstitial queue had already arrived above, so the
    // answer is used all the same.
    EXPECT_TRUE(
        log.Contains("[zelt] Queue response has a different app id than queried!. Queried: "
                     "`com.veldane.mower` Got: `someone.else`"));
    // A unit that was not asked for is passed over silently, without even the "queue is empty"
    // line.
    EXPECT_FALSE(log.ContainsSubstring("Response for banners"));

    // No unit asked for: no request at all.
    ClearBodies();
    Launch(R"(, "queryForBanners": false, "queryForEmbeddedSquare": false, "queryForRewarded": false,
              "queryForInterstitials": false)");
    PumpNetwork([] { return false; }, 10);
    EXPECT_TRUE(QueueBodies().empty());
    EXPECT_TRUE(log.ContainsSubstring("[zelt] There's no ad unit for which 'Use' is marked as 'true'"));
}

TEST_F(ZeltWaterfallSourceTest, HostileEntriesReachNothingOutsideTheCache) {
    // The last fails (its dot segments leave "/w/"), and prewarming stops there.
    const std::string weird[] = {"/w/..%2F..%2Fescape.mp4", "/w/ctl%01%1b%7f.mp4",
                                 "/w/" + std::string(300, 'n') + ".mp4", "/w/../../up.mp4"};
    std::string list;
    const char* hostile[] = {"file:///etc/passwd", "javascript:alert(1)", "intent://x#Intent;scheme=evil;end",
                             "data:text/html,<b>hi</b>"};
    // Each of the four addresses is used once as the page and once as the video, which makes eight
    // entries, all with the other asset valid. Each one ends in a comma because the odd names
    // follow.
    for (const char* address : hostile)
        list += Element("com.h", {{"html", address}, {"video", Url("/v/0.mp4")}}) + "," +
                Element("com.h", {{"html", Url("/p/0.html")}, {"video", address}}) + ",";
    // These entries have acceptable assets but a hostile click address, so they must stay in the
    // queue and still open nothing when clicked. The last one gets no comma, which closes the list
    // properly.
    for (size_t i = 0; i < std::size(weird); ++i)
        list += Element("com.w" + std::to_string(i), {{"html", Url("/p/1.html")}, {"video", Url(weird[i])}},
                        hostile[i % std::size(hostile)]) +
                (i + 1 < std::size(weird) ? "," : "");
    ReplyToQueue(Status(200, R"({"app":"com.veldane.mower","ad_units":{"interstitial":[)" + list + "]}}"));
    // Four in advance equals the number of odd names, so prewarming has reason to try them all.
    Launch("", R"(, "interstitialConfiguration": {"adsDownloadedInAdvance": 4})");
    ASSERT_TRUE(PumpNetwork([&] { return QueueOf(AdUnit::Interstitial) != nullptr; }));
    auto queue = QueueOf(AdUnit::Interstitial);
    // Only entries with a bad asset address are dropped. A bad click address alone does not remove
    // an entry, so the four odd names remain.
    EXPECT_EQ(queue->Count(), std::size(weird));
    EXPECT_EQ(LogCount("[zelt] Skipping the interstitials entry of com.h"), 8);
    // Prewarm and impressions bring every weird creative onto the device.
    auto service = CrossPromo();
    // Eight rounds for four entries, so each has more than one chance to be loaded and shown.
    for (int i = 0; i < 8; ++i) {
        PumpNetwork([] { return false; }, 3);
        if (auto ad = service->GetAd(AdUnit::Interstitial)) {
            ad->Impress();
            ad->Click();
        } else {
            // With no ad ready the queue is moved on by hand, so a creative that cannot be loaded
            // does not block those behind it.
            service->GetAdUnitController(AdUnit::Interstitial).AdvanceQueue("default");
        }
    }
    PumpNetwork([] { return false; }, 10);
    // The shown ads were clicked, and all of them carry a hostile address, so not one address may
    // have been handed to the opener.
    EXPECT_EQ(engine::UrlOpener::OpenedUrls(), std::vector<std::string>{});
    EXPECT_FALSE(log.ContainsSubstring("HttpClient: refused"));
    // Every file the run wrote is a cached creative directly in persistent/Temp (or the preferences).
    const fs::path temp = fs::path(engine::Application::PersistentDataPath()) / "Temp";
    int cached = 0;
    // Walks the whole temporary directory, not just Temp, because a name that climbed out of the
    // cache would land elsewhere.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
        if (!entry.is_regular_file()) continue;
        const fs::path file = entry.path();
        if (file.parent_path() == temp) {
            ++cached;
            // The limit is 82 characters, while one of the requested names has 300 before its
            // extension, so long names have to be shortened.
            EXPECT_LE(file.filename().string().size(), 64u + 12u + 6u) << file;
            continue;
        }
        const std::string text = file.string();
        EXPECT_TRUE(text.find("/prefs/") != std::string::npos || text.find("/content/") != std::string::npos)
            << file;
    }
    EXPECT_EQ(cached, 8);
}

TEST(ZeltConfigNodeTest, TheUpgradeMovesOnlyThePlainHttpDefaultToHttps) {
    ZeltConfigNode node;
    // The result says whether something was changed. A fresh node already has the current default,
    // so there is nothing to upgrade.
    EXPECT_FALSE(node.TryUpgradeVersion());
    node.serviceUrl = ZeltConfigNode::kPlainHttpServiceUrl;
    EXPECT_TRUE(node.TryUpgradeVersion());
    EXPECT_EQ(node.serviceUrl, ZeltConfigNode::kDefaultServiceUrl);
    // An address somebody configured is left alone even though it is plain http; only the exact
    // old default is replaced.
    node.serviceUrl = "http://elsewhere.example/";
    EXPECT_FALSE(node.TryUpgradeVersion());
    // The path is replaced as a whole, so "/a/b" disappears, while the query and the fragment
    // stay. A missing path gives the same result, and a scheme other than http or https yields an
    // empty address.
    EXPECT_EQ(ZeltWaterfallSource::QueueUrl("https://h.example/a/b?k=1#f"),
              "https://h.example/api/queue?k=1#f");
    EXPECT_EQ(ZeltWaterfallSource::QueueUrl("https://h.example"), "https://h.example/api/queue");
    EXPECT_EQ(ZeltWaterfallSource::QueueUrl("file:///etc"), "");
}

}  // namespace
}  // namespace Veldane::CrossPromo::Zelt

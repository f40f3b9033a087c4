// The service on the framework with creatives on a loopback server: start and configuration,
// ads by unit and class, and the promotion queues' rotation, misses and prewarm steps.
#include <gtest/gtest.h>

#include <condition_variable>

#include "crosspromo/service/unit_controllers.h"
#include "framework/utilities/errors.h"
#include "tests/crosspromo/cross_promo_environment.h"

namespace Veldane::CrossPromo {
namespace {

using namespace std::chrono_literals;

// A waterfall source the test feeds by hand.
class ScriptedSource : public IWaterfallsSource {
public:
    // Static because the source is named in the configuration by its registered type name and the
    // tests never hold the object. Through this lookup they reach the unit controllers and feed
    // them entries.
    static inline ControllerLookup lookup;
    void Initialize(ControllerLookup getAdController) override { lookup = std::move(getAdController); }
    void Deinitialize() override { lookup = nullptr; }
    engine::Task<std::shared_ptr<IAdSignature>> GetSkAdNetworkSignatureAsync(const std::string&, AdUnit,
                                                                             const std::string&) override {
        // Answers with a finished task that holds a null signature, so nothing has to wait for it.
        return engine::FromResult(std::shared_ptr<IAdSignature>());
    }
};

// Runs the service against local creatives. Tests launch it with a configuration, push entries
// through the scripted source, and pump the network until the creatives they need are ready. One
// creative can be held back to keep a download running for as long as a test wants.
class CrossPromoServiceTest : public testing::CrossPromoEnvironment {
protected:
    void SetUp() override {
        CrossPromoEnvironment::SetUp();
        // The registration has to come before a launch, since the configuration refers to the
        // source by this name.
        Reflection::TypeRegistry::Register<ScriptedSource>("Tests.ScriptedSource")
            .Implements<IWaterfallsSource>();
        for (int i = 0; i < 4; ++i) {
            ServeFile("/c/" + std::to_string(i) + ".mp4");
            ServeFile("/h/" + std::to_string(i) + ".html", "text/html");
        }
        server.Get("/c/held.mp4", [this](const httplib::Request&, httplib::Response& res) {
            Count("/c/held.mp4");
            std::unique_lock lock(mutex);
            // The request is counted first and then blocks until Release, or for ten seconds at
            // most, so a test that never releases it still ends. The flag stays set, so requests
            // after a release are answered at once.
            released.wait_for(lock, 10s, [this] { return release; });
            res.set_content("late", "video/mp4");
        });
        server.Get("/c/missing.mp4",
                   [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        server.Post("/api/event",
                    [this](const httplib::Request&, httplib::Response&) { Count("/api/event"); });
        StartServer();
    }
    void TearDown() override {
        // Comes first so that a handler still blocked on the held creative can return now rather
        // than at the end of its ten seconds.
        Release();
        CrossPromoEnvironment::TearDown();
        // The static outlives the fixture; clearing it keeps a later test from calling into
        // controllers of this one.
        ScriptedSource::lookup = nullptr;
    }
    void Release() {
        {
            // The flag changes under the mutex the handler waits with, so a handler can't miss the
            // wake-up between testing the flag and going to sleep.
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
    }

    // Starts the framework with the given text as the raw JSON of the service's node, and points
    // the second node's service address at the loopback server. The result is null if the
    // registered service has another type.
    std::shared_ptr<CrossPromoService> Launch(const std::string& crossPromo) {
        Start(R"("CrossPromo": )" + crossPromo + R"(, "CrossPromo.Zelt": {"serviceUrl": ")" + Url("/") +
              R"("})");
        EXPECT_EQ(started, 1);
        return CrossPromo();
    }
    // The extra text is pasted inside the JSON object behind the source's name, so it has to begin
    // with a comma.
    std::shared_ptr<CrossPromoService> LaunchScripted(const std::string& units = "") {
        return Launch(R"({"waterfallsSource": "Tests.ScriptedSource")" + units + "}");
    }

    // Content and host are paths on the loopback server and are made into full addresses here; an
    // empty one stays empty and does not become the server's root. The id returns as the promoted
    // app that AppOf reads, which is how tests tell which entry an ad came from.
    WaterfallEntry Entry(const std::string& id, const std::string& content, const std::string& host = "") {
        WaterfallEntry entry;
        entry.internalId = id;
        entry.targetPlacement = "default";
        entry.displayName = "App " + id;
        entry.contentAssetsUrl["video"] = content.empty() ? "" : Url(content);
        entry.hostAssetUrl = host.empty() ? "" : Url(host);
        entry.creationId = entry.contentAssetsUrl["video"];
        entry.clickUrl = "https://click.example/" + id;
        return entry;
    }
    // A missing ad or one of another class gives "none", so a wrong result shows up as a failed
    // comparison and not as a null access.
    static std::string AppOf(const std::shared_ptr<IAd>& ad) {
        auto promotion = std::dynamic_pointer_cast<PromotionAd>(ad);
        return promotion ? promotion->Info().promotedAppId : "none";
    }
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
};

TEST_F(CrossPromoServiceTest, WithoutAWaterfallSourceTheServiceStaysUninitializedAndGivesNoAds) {
    // The download limit is still read from the configuration, although initialization ends at the
    // missing source.
    auto service = Launch(R"({"maximumConcurrentDownloads": 5})");
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(log.Contains("Could not initialize Cross Promo service. The waterfall source is not set!"));
    EXPECT_FALSE(service->IsServiceInitialized());
    EXPECT_TRUE(service->ImpressionTargets().empty());
    EXPECT_EQ(service->GetAssetsDownloadManager().MaximumActiveDownloads(), 5);
    for (AdUnit unit : {AdUnit::EmbeddedSquare, AdUnit::Banner, AdUnit::Interstitial, AdUnit::Rewarded})
        EXPECT_EQ(service->GetAd(unit), nullptr);

    // This type exists but is no waterfall source, which leads to a different message from that
    // for a missing name.
    Relaunch(R"("CrossPromo": {"waterfallsSource": "Veldane.Assets.AssetsService"})");
    EXPECT_TRUE(log.Contains(
        "Could not initialize Cross Promo service. The waterfall source instance type is not assignable to "
        "IWaterfallsSource!"));
    EXPECT_FALSE(CrossPromo()->IsServiceInitialized());
}

TEST_F(CrossPromoServiceTest, AbsentNodeGivesTheDefaultsAndTargetsComeByPriority) {
    // Without a node the service is still created, and the defaults differ by unit: one ad in
    // advance for rewarded, two for the embedded square.
    Start("");
    auto service = CrossPromo();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->GetAdUnitConfiguration(AdUnit::Banner).defaultPlacementIdentifier, "default");
    EXPECT_EQ(service->GetAdUnitConfiguration(AdUnit::Rewarded).adsDownloadedInAdvance, 1);
    EXPECT_EQ(service->GetAdUnitConfiguration(AdUnit::EmbeddedSquare).adsDownloadedInAdvance, 2);
    EXPECT_EQ(service->GetAssetsDownloadManager().MaximumActiveDownloads(), 3);
    // The casts make unit values outside the enumeration, one above and one below, and both must
    // be refused.
    EXPECT_THROW(service->GetAdUnitController(static_cast<AdUnit>(7)), ArgumentOutOfRangeException);
    EXPECT_THROW(service->GetAdUnitConfiguration(static_cast<AdUnit>(-1)), ArgumentOutOfRangeException);
    try {
        // A queue is a class of the module but not an ad, so it has no unit to convert to.
        ICrossPromoService::ConvertTypeToAdUnit(typeid(AdQueue));
        ADD_FAILURE() << "no error";
    } catch (const ArgumentException& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Unsupported ad type: ", 0), 0u);
    }

    Relaunch(R"("CrossPromo": {"waterfallsSource": "DummyWaterfallsSource"})");
    service = CrossPromo();
    ASSERT_TRUE(service->IsServiceInitialized());
    std::vector<int32_t> impressions, clicks;
    for (const auto& target : service->ImpressionTargets()) impressions.push_back(target->Priority());
    for (const auto& target : service->ClickTargets()) clicks.push_back(target->Priority());
    // Targets are listed from the highest priority down, so 0 comes before -10, and 80 before
    // -1000.
    EXPECT_EQ(impressions, (std::vector<int32_t>{0, -10}));
    EXPECT_EQ(clicks, (std::vector<int32_t>{80, -1000}));
    // The service is initialized this time, yet without usable entries a request still gives null.
    EXPECT_EQ(service->GetAd<Banner>(), nullptr);
}

TEST_F(CrossPromoServiceTest, QueuesRotateOnImpressionsAndHandOutNewObjectsForOneEntry) {
    // Three in advance lets a single prewarm reach all three entries once their creatives are on
    // the device.
    auto service = LaunchScripted(R"(, "interstitialConfiguration": {"adsDownloadedInAdvance": 3})");
    ASSERT_TRUE(ScriptedSource::lookup);
    auto* controller =
        static_cast<InterstitialController*>(&service->GetAdUnitController(AdUnit::Interstitial));
    // Prewarming stops at an entry whose download runs, so the creatives come one delivery at a
    // time; the records outlive the data, and the full queue finds them all on the device.
    const std::vector<WaterfallEntry> entries = {Entry("a", "/c/0.mp4", "/h/0.html"),
                                                 Entry("b", "/c/1.mp4", "/h/1.html"),
                                                 Entry("c", "/c/2.mp4", "/h/2.html")};
    for (const auto& entry : entries) {
        // New data brings a new queue, so the queue is fetched again after each delivery.
        ScriptedSource::lookup(AdUnit::Interstitial)->SetWaterfallsData({entry});
        auto single = controller->QueueFor("default");
        ASSERT_TRUE(PumpNetwork(
            [&] { return single->At(0)->ContentAssetReady() && single->At(0)->HostAssetReady(); }));
    }
    ScriptedSource::lookup(AdUnit::Interstitial)->SetWaterfallsData(entries);
    EXPECT_TRUE(log.Contains("[CP] Received waterfalls for Interstitial. Entries: 3"));
    auto queue = controller->QueueFor("default");
    ASSERT_NE(queue, nullptr);
    // No network pumping comes before this check: the paths must already have been filled in from
    // the download records when the data was set.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(queue->At(i)->ContentAssetReady() && queue->At(i)->HostAssetReady());

    // Asking for an ad does not move the queue. Both calls give entry "a", but in separate
    // objects, each with its own impression state.
    auto first = service->GetAd(AdUnit::Interstitial);
    auto again = service->GetAd(AdUnit::Interstitial);
    EXPECT_NE(first, again);
    EXPECT_EQ(AppOf(first), "a");
    EXPECT_EQ(AppOf(again), "a");
    auto typed = service->GetAd<Interstitial>();
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->Identifier().size(), 36u);
    // The controller can find an ad it handed out by its identifier, and returns the same object.
    EXPECT_EQ(controller->FindAd(typed->Identifier()), typed);
    // An empty placement is not a way to ask for the default one; leaving the argument out is.
    EXPECT_FALSE(service->IsAdAvailable(AdUnit::Interstitial, ""));
    EXPECT_TRUE(service->IsAdAvailable(AdUnit::Interstitial));

    // The second call on the same object must not count. If it did, the queue would stand at "c"
    // and not at "b".
    first->Impress();
    first->Impress();  // once per object
    EXPECT_EQ(AppOf(service->GetAd(AdUnit::Interstitial)), "b");
    // Each request gives a fresh object, so both impressions count: the position goes from 1 to 2
    // and then wraps to 0, which is "a" again.
    service->GetAd(AdUnit::Interstitial)->Impress();
    service->GetAd(AdUnit::Interstitial)->Impress();
    EXPECT_EQ(AppOf(service->GetAd(AdUnit::Interstitial)), "a");

    // Single use: a hidden interstitial raises on Show.
    typed->Hide();
    // This ad was never shown; hiding it is enough to use it up.
    EXPECT_THROW(typed->Show(), InvalidOperationException);
}

TEST_F(CrossPromoServiceTest, AMissedEntryIsServedFirstOnceItsCreativeArrives) {
    auto service = LaunchScripted(R"(, "maximumConcurrentDownloads": 1)");
    auto* controller = static_cast<EmbeddedSquareController*>(ScriptedSource::lookup(AdUnit::EmbeddedSquare));
    // Puts the creative of "b" on the device now, since later the only slot will be busy.
    controller->SetWaterfallsData({Entry("b", "/c/1.mp4")});
    ASSERT_TRUE(PumpNetwork([&] { return controller->QueueFor("default")->At(0)->ContentAssetReady(); }));
    // The one download slot is taken: nothing is ready, nothing is yielded or recorded.
    controller->SetWaterfallsData({Entry("blocker", "/c/held.mp4")});
    EXPECT_EQ(service->GetAd(AdUnit::EmbeddedSquare), nullptr);
    EXPECT_TRUE(controller->QueueFor("default")->NotReadyElements().empty());

    // Entry 0 waits for the slot; entry 1's creative is on the device.
    controller->SetWaterfallsData({Entry("a", "/c/held.mp4?second"), Entry("b", "/c/1.mp4")});
    auto queue = controller->QueueFor("default");
    auto ad = service->GetAd(AdUnit::EmbeddedSquare);
    EXPECT_EQ(AppOf(ad), "b");
    // Index 0 was passed over in favour of a ready entry and is remembered as missed.
    EXPECT_EQ(queue->NotReadyElements(), std::vector<int32_t>{0});
    // An embedded square does not support Show, even when its creative is ready.
    EXPECT_THROW(ad->Show(), NotSupportedException);

    // The blocker finishes and frees the slot, then the download for "a" runs through the same
    // handler without waiting, because the flag stays set.
    Release();
    ASSERT_TRUE(PumpNetwork([&] { return queue->At(0)->ContentAssetReady(); }));
    // The missed entry takes precedence and leaves the list as it is handed out, so the following
    // request returns to "b".
    EXPECT_EQ(AppOf(service->GetAd(AdUnit::EmbeddedSquare)), "a");
    EXPECT_TRUE(queue->NotReadyElements().empty());
    EXPECT_EQ(AppOf(service->GetAd(AdUnit::EmbeddedSquare)), "b");
}

TEST_F(CrossPromoServiceTest, PrewarmStepsAttachToRunningAndFailedDownloadsAndSkipInstalledApps) {
    // Makes the simulated phone report this package as installed.
    activity->SetSettings({{"com.installed"}, 0, 0, {}});
    auto service = LaunchScripted(R"(, "embeddedSquareConfiguration": {"adsDownloadedInAdvance": 2})");
    auto& manager = service->GetAssetsDownloadManager();
    auto* controller = ScriptedSource::lookup(AdUnit::EmbeddedSquare);

    // Two steps on a queue whose entry 0 downloads: the second attaches it again and ends.
    controller->SetWaterfallsData({Entry("a", "/c/held.mp4"), Entry("b", "/c/2.mp4")});
    EXPECT_EQ(manager.Record(Url("/c/held.mp4"))->elements.size(), 2u);
    // No record at all means the second entry was never handed to the download manager.
    EXPECT_EQ(manager.Record(Url("/c/2.mp4")), nullptr);
    Release();

    // Two steps asked, one entry: one step.
    controller->SetWaterfallsData({Entry("solo", "/c/3.mp4")});
    // The number of steps is capped by the queue's length: the lower of two and one.
    EXPECT_EQ(manager.Record(Url("/c/3.mp4"))->elements.size(), 1u);

    // The installed app is neither prewarmed nor recorded nor shown.
    controller->SetWaterfallsData({Entry("com.installed", "/c/0.mp4"), Entry("y", "/c/1.mp4")});
    auto queue = static_cast<EmbeddedSquareController*>(controller)->QueueFor("default");
    // Index 1 is the entry that is not installed, and so the one that gets prewarmed.
    ASSERT_TRUE(PumpNetwork([&] { return queue->At(1)->ContentAssetReady(); }));
    EXPECT_EQ(AppOf(service->GetAd(AdUnit::EmbeddedSquare)), "y");
    // The server counts requests, so zero proves that the installed app's creative was never
    // fetched.
    EXPECT_EQ(Hits("/c/0.mp4"), 0);
    EXPECT_TRUE(queue->NotReadyElements().empty());

    // Entry 0 fails: later steps stop at it, so entry 1 is never prewarmed.
    controller->SetWaterfallsData({Entry("x", "/c/missing.mp4"), Entry("z", "/c/2.mp4")});
    queue = static_cast<EmbeddedSquareController*>(controller)->QueueFor("default");
    // A failed download never makes an entry ready, so the log message is what the test waits for.
    ASSERT_TRUE(PumpNetwork([&] { return log.ContainsSubstring("[CP] Could not download asset"); }));
    controller->AdvanceQueue("default");
    controller->AdvanceQueue("default");
    EXPECT_EQ(Hits("/c/2.mp4"), 0);
    // The data's two prewarm steps attached the entry twice and each of the two advances attached
    // it once more, which makes four.
    EXPECT_EQ(manager.Record(Url("/c/missing.mp4"))->elements.size(), 4u);
    // Entry 0 has failed and entry 1 was never fetched, so no entry can be served.
    EXPECT_EQ(service->GetAd(AdUnit::EmbeddedSquare), nullptr);

    // An empty placement is refused and changes nothing.
    const int32_t position = queue->CurrentAdIndex();
    EXPECT_THROW(controller->AdvanceQueue(""), ArgumentNullException);
    EXPECT_EQ(queue->CurrentAdIndex(), position);
    // A placement without a queue: nothing happens.
    controller->AdvanceQueue("elsewhere");
}

}  // namespace
}  // namespace Veldane::CrossPromo

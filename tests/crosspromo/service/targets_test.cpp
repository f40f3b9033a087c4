// Impression and click processing through the service's targets against a loopback server.
#include <gtest/gtest.h>

#include "crosspromo/service/default_targets.h"
#include "tests/crosspromo/cross_promo_environment.h"

namespace Veldane::CrossPromo {
namespace {

// Prepares loopback routes that answer in different ways, then starts the service against them. A
// test builds an ad with Info, runs it through ExecuteImpression or Click, and judges the outcome
// from three records: route hits, the log, and the links handed to engine::UrlOpener.
class TargetsTest : public testing::CrossPromoEnvironment {
protected:
    void SetUp() override {
        CrossPromoEnvironment::SetUp();
        server.Get("/impression/ok",
                   [this](const httplib::Request&, httplib::Response&) { Count("/impression/ok"); });
        server.Get("/impression/broken", [this](const httplib::Request&, httplib::Response& res) {
            Count("/impression/broken");
            res.status = 500;
        });
        server.Get("/click/store", [this](const httplib::Request&, httplib::Response& res) {
            Count("/click/store");
            res.status = 302;
            res.set_header("Location",
                           "https://play.google.com/store/apps/details?id=com.veldane.other&ref=cp");
        });
        server.Get("/click/page", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("page", "text/html");
        });
        server.Get("/click/moved", [](const httplib::Request&, httplib::Response& res) {
            res.status = 301;
            res.set_header("Location", "https://play.google.com/store/apps/details?id=x");
        });
        // Each bad Location gets a route named by its hash, because the text itself holds
        // characters such as slashes and brackets that do not suit a route pattern. BadClick
        // computes the same hash in the same process, so the two paths agree. The handler keeps
        // only a pointer, which stays valid because string literals live as long as the program.
        for (const char* bad : {"javascript:alert(1)", "/relative/path", "file:///etc/passwd"})
            server.Get("/click/to/" + std::to_string(std::hash<std::string>{}(bad)),
                       [bad](const httplib::Request&, httplib::Response& res) {
                           res.status = 302;
                           res.set_header("Location", bad);
                       });
        server.Post("/api/event",
                    [this](const httplib::Request&, httplib::Response&) { Count("/api/event"); });
        // The server has to run before Start, whose configuration carries its address, and consent
        // is stored first so that it is there at launch.
        StartServer();
        StoreConsent("AdvertisingIdentifier", 1);
        StoreConsent("Analytics", 1);
        Start(
            R"("CrossPromo": {"waterfallsSource": "DummyWaterfallsSource"}, "CrossPromo.Zelt": {"serviceUrl": ")" +
            Url("/") + R"("})");
        ASSERT_EQ(started, 1);
        service = CrossPromo();
    }

    DisplayedAdInfo Info(const std::string& impression, const std::string& click,
                         const std::string& alternative = "") {
        DisplayedAdInfo info;
        info.placementIdentifier = "default";
        info.promotedAppId = "com.veldane.other";
        info.impressionTrackingUrl = impression;
        info.clickTrackingUrl = click;
        info.alternativeClickUrl = alternative;
        return info;
    }
    // A fatal assertion here leaves only this helper, not the calling test. If the click does not
    // finish in time, the task's outcome is not read and the caller goes on to its own checks.
    void Click(const DisplayedAdInfo& info) {
        auto task = service->ExecuteClickAsync(AdUnit::Interstitial, info);
        ASSERT_TRUE(PumpNetwork([&] { return task.IsDone(); }));
        EXPECT_FALSE(task.IsFaulted());
    }
    std::string BadClick(const char* location) {
        return Url("/click/to/" + std::to_string(std::hash<std::string>{}(location)));
    }

    std::shared_ptr<CrossPromoService> service;
};

TEST_F(TargetsTest, ImpressionsCallTheirAddressThenFallToTheDisplayEvent) {
    service->ExecuteImpression(AdUnit::Interstitial, Info(Url("/impression/ok"), ""));
    // The predicate is never true, so pumping uses up its limit of 10. That leaves time for an
    // unwanted second request or display event to arrive before the counts are read.
    PumpNetwork([] { return false; }, 10);
    EXPECT_EQ(Hits("/impression/ok"), 1);
    EXPECT_EQ(Hits("/api/event"), 0);
    EXPECT_FALSE(log.ContainsSubstring("Could not find suitable target"));

    service->ExecuteImpression(AdUnit::Interstitial, Info(Url("/impression/broken"), ""));
    ASSERT_TRUE(
        PumpNetwork([&] { return log.Contains("[cp] Could not find suitable target for impression!"); }));
    // One request per attempt: each 500 answer counts as a failure, and the impression is given up
    // after the third.
    EXPECT_EQ(Hits("/impression/broken"), 3);
    for (int attempt = 1; attempt <= 3; ++attempt)
        EXPECT_TRUE(log.Contains("[cp] Can't execute impression request on attempt " +
                                 std::to_string(attempt) + " of 3."));
    // The display event declined: the entry had an impression address.
    EXPECT_EQ(Hits("/api/event"), 0);
}

TEST_F(TargetsTest, ClicksResolveTheStoreRedirectOrOpenTheAddressItself) {
    struct Case {
        std::string name;
        DisplayedAdInfo info;
        std::vector<std::string> opened;
        bool noTarget = false;
    };
    // A 302 to the store page opens as a market link with its query kept, while a 301 opens the
    // click address, not its Location. The alternative is used when the click address cannot be
    // reached, but not when it is empty. A refused Location falls back to the click address.
    const std::vector<Case> cases = {
        {"302 to the store", Info("", Url("/click/store")), {"market://details?id=com.veldane.other&ref=cp"}},
        {"200", Info("", Url("/click/page")), {Url("/click/page")}},
        {"301 is not followed", Info("", Url("/click/moved")), {Url("/click/moved")}},
        {"empty click address with an alternative", Info("", "", "https://alt.example/"), {}, true},
        {"unreachable click address, market alternative",
         Info("", "http://127.0.0.1:1/x", "market://details?id=com.a"),
         {"market://details?id=com.a"}},
        {"refused Location falls back to the click address",
         Info("", BadClick("javascript:alert(1)")),
         {BadClick("javascript:alert(1)")}},
        {"relative Location falls back", Info("", BadClick("/relative/path")), {BadClick("/relative/path")}},
        {"file Location falls back",
         Info("", BadClick("file:///etc/passwd")),
         {BadClick("file:///etc/passwd")}},
        {"hostile click address opens nothing", Info("", "javascript:alert(1)"), {}, true},
        {"hostile alternative opens nothing",
         Info("", "http://127.0.0.1:1/x", "intent://evil#Intent;end"),
         {},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened links are static state and the log spans the whole test, so both are emptied to
        // keep one case from answering for the next.
        engine::UrlOpener::ClearOpenedUrls();
        log.Clear();
        Click(c.info);
        EXPECT_EQ(engine::UrlOpener::OpenedUrls(), c.opened);
        EXPECT_EQ(log.Contains("[cp] Could not find suitable target for invoking click!"), c.noTarget);
    }
}

TEST(OpenableLinkTest, OnlyWebAndStoreDetailLinks) {
    EXPECT_TRUE(IsOpenableLink("https://x.example/a?b=c"));
    EXPECT_TRUE(IsOpenableLink("market://details?id=com.a"));
    EXPECT_TRUE(IsOpenableLink("market://details"));
    for (const char* refused : {"market://search?q=x", "market://detailsX", "javascript:alert(1)",
                                "file:///etc/passwd", "intent://x#Intent;end", "data:text/html,hi",
                                "https://x.example/a b", "", "market://details?id=a\nb"})
        EXPECT_FALSE(IsOpenableLink(refused)) << refused;
    // The fragment is dropped and the query kept: "?id=a#top" becomes "?id=a". A link to another
    // host comes back unchanged, even when it has an id.
    EXPECT_EQ(
        RedirectAndOpenStoreClickTarget::StoreLinkFor("https://play.google.com/store/apps/details?id=a#top"),
        "market://details?id=a");
    EXPECT_EQ(RedirectAndOpenStoreClickTarget::StoreLinkFor("https://other.example/?id=a"),
              "https://other.example/?id=a");
}

}  // namespace
}  // namespace Veldane::CrossPromo

// Display events: when they are sent, what they carry, and what a failing server leaves in the log.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "crosspromo/zelt/zelt_impression_target.h"
#include "framework/utilities/errors.h"
#include "tests/crosspromo/zelt/zelt_environment.h"

namespace Veldane::CrossPromo::Zelt {
namespace {

using nlohmann::json;

// The fixture starts the loopback server once per test. The tests then launch with a chosen
// consent, push a display through Impress, and judge the outcome from two records: the event
// bodies the server received and the log.
class ZeltImpressionTargetTest : public testing::ZeltEnvironment {
protected:
    void SetUp() override {
        ZeltEnvironment::SetUp();
        StartServer();
    }
    // Consent must be stored before Launch, as it is read from there on. The "no content" line
    // marks the end of the start-up query. Only after it are the bodies and the log emptied, so
    // later counts cover the impression alone.
    void LaunchWith(int advertisingConsent, int analyticsConsent) {
        StoreConsent("AdvertisingIdentifier", advertisingConsent);
        StoreConsent("Analytics", analyticsConsent);
        // The queue is not under test here: nothing to deliver.
        ReplyToQueue([](httplib::Response& res) { res.status = 204; });
        Launch();
        ASSERT_TRUE(PumpNetwork([&] { return log.ContainsSubstring("no content is available"); }));
        ClearBodies();
        log.Clear();
    }
    // Each field has its own value, so two swapped fields would show up in the event. The
    // impression address decides the route: empty leaves the display to the Zelt target.
    DisplayedAdInfo Info(const std::string& impression = "") {
        DisplayedAdInfo info;
        info.placementIdentifier = "default";
        info.promotedAppId = "com.veldane.other";
        info.promotedAppName = "Other";
        info.promotedMediaType = "game";
        info.clickTrackingUrl = "https://click.example/other";
        info.impressionTrackingUrl = impression;
        info.creationId = "https://cdn.example/other.mp4";
        return info;
    }
    // The condition given to PumpNetwork never holds, so it runs to its limit of 10. That gives
    // the event time to arrive, and it also gives an unwanted second one the chance to show.
    void Impress(AdUnit unit, const DisplayedAdInfo& info) {
        CrossPromo()->ExecuteImpression(unit, info);
        PumpNetwork([] { return false; }, 10);
    }
};

TEST_F(ZeltImpressionTargetTest, ConsentDecidesWhetherAndWithWhatIdentifierTheEventGoes) {
    // The idfa of an unsent row is never compared, because the loop moves on before reading it.
    struct Case {
        const char* name;
        int advertising, analytics;
        bool sent;
        const char* idfa;
    };
    const Case cases[] = {
        {"both granted", 1, 1, true, kDeviceIdfa},
        {"identifier denied", 2, 1, true, kZeroIdfa},
        {"analytics denied", 1, 2, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LaunchWith(c.advertising, c.analytics);
        Impress(AdUnit::Rewarded, Info());
        const auto bodies = EventBodies();
        // A fatal check, because bodies[0] is read below when one event is expected.
        ASSERT_EQ(bodies.size(), c.sent ? 1u : 0u);
        // The log line and the event exclude each other: with analytics denied no target takes the
        // impression, and the line says so.
        EXPECT_EQ(log.Contains("[cp] Could not find suitable target for impression!"), !c.sent);
        if (!c.sent) continue;
        const json event = json::parse(bodies[0]);
        // Denying the identifier does not hold the event back; it goes out with the all-zero
        // identifier. Denying analytics does hold it back.
        EXPECT_EQ(event["tracking_idfa"], c.idfa);
        EXPECT_EQ(event["tracking_idfv"], "");
        EXPECT_EQ(event["app_id"], "com.veldane.mower");
        EXPECT_EQ(event["event_type"], "display");
        // The name comes from the ad unit passed in, not from info.placementIdentifier, which is
        // "default" here.
        EXPECT_EQ(event["placement_name"], "rewarded");
        EXPECT_EQ(event["promoted_app_id"], "com.veldane.other");
        EXPECT_EQ(event["promoted_app_name"], "Other");
        EXPECT_EQ(event["promoted_app_type"], "game");
        EXPECT_EQ(event["url"], "https://click.example/other");
        EXPECT_EQ(event["asset"], "https://cdn.example/other.mp4");
    }
    // An entry with an impression address is the default target's; no event.
    Impress(AdUnit::Banner, Info("http://127.0.0.1:1/impression"));
    EXPECT_TRUE(EventBodies().empty());
    // The embedded square has no name of its own and maps to "default". A value outside the known
    // units throws instead of falling back to that.
    EXPECT_EQ(ZeltImpressionTarget::PlacementName(AdUnit::EmbeddedSquare), "default");
    EXPECT_EQ(ZeltImpressionTarget::PlacementName(AdUnit::Banner), "banner");
    EXPECT_THROW(ZeltImpressionTarget::PlacementName(static_cast<AdUnit>(9)), ArgumentOutOfRangeException);
}

TEST_F(ZeltImpressionTargetTest, AFailingServerIsLoggedOnceWithTheIdentifierMasked) {
    LaunchWith(1, 1);
    ReplyToEvents([](httplib::Response& res) {
        res.status = 500;
        // The body holds a raw escape byte. The log must show it as the four characters \x1B, so
        // that server text cannot steer a terminal that prints the log.
        res.set_content("broken\x1b[31m", "text/plain");
    });
    Impress(AdUnit::Interstitial, Info());
    // One request despite the 500: a failed event is not sent again, unlike a failed queue query.
    EXPECT_EQ(EventBodies().size(), 1u);
    int errors = 0;
    for (const auto& message : log.Messages()) {
        // This holds for every message, not just the error, so the device's identifier may not
        // leak through another line either.
        EXPECT_EQ(message.text.find(kDeviceIdfa), std::string::npos) << message.text;
        // rfind with position 0 tests for a prefix: it looks at the start of the text only. The
        // payload follows the opening brace and is checked separately.
        if (message.text.rfind(
                "[zelt] Impression event failed server-side.\nHttp code:InternalServerError\nMessage:\n"
                "broken\\x1B[31m\nPayload: {",
                0) == 0) {
            ++errors;
            // Only the value is masked; the key stays, so the logged payload still shows that an
            // identifier was sent.
            EXPECT_NE(message.text.find(R"("tracking_idfa":"***")"), std::string::npos);
        }
    }
    EXPECT_EQ(errors, 1);
    // The impression counted as handled: no other target was looked for.
    EXPECT_FALSE(log.ContainsSubstring("Could not find suitable target"));
}

}  // namespace
}  // namespace Veldane::CrossPromo::Zelt

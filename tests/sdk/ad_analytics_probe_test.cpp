// The ad-failure event's connectivity probe over real HTTP on loopback.
#include <httplib.h>

#include <chrono>
#include <thread>

#include "sdk_test_support.h"

namespace {

using namespace sdk_testing;
using namespace std::chrono_literals;
using Quorvel::HyperCasual::AnalyticsTracker;
using Quorvel::HyperCasual::TQSDK;

class AdAnalyticsProbeTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        server.Get("/",
                   [](const httplib::Request&, httplib::Response& r) { r.set_content("home", "text/html"); });
        server.Get("/down", [](const httplib::Request&, httplib::Response& r) { r.status = 503; });
        // One request per connection, so that stopping never waits for a kept-alive one.
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        listener = std::thread([this] { server.listen_after_bind(); });
        previousAddress = AnalyticsTracker::probeAddress;
    }
    void TearDown() override {
        AnalyticsTracker::probeAddress = previousAddress;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!server.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        server.stop();
        listener.join();
        SdkTest::TearDown();
    }

    // A failed video's analytics with the real probe at `path`; steps until the probe has been
    // answered one way or the other, in wall time, since the answer comes from another thread.
    void FailAVideoProbing(const std::string& path) {
        AnalyticsTracker::SetConnectivityProbe(AnalyticsTracker::HttpProbe());
        AnalyticsTracker::probeAddress = "http://127.0.0.1:" + std::to_string(port) + path;
        UseScriptedProvider();
        StartFrameworkGranted();
        WatchAdStart();
        TQSDK::StartTQSDK();
        ASSERT_TRUE(RunUntil([&] { return adStartAt.has_value(); }, 2.0));
        TQSDK::TrackNoRewardedVideo("shop");
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (EventCount("ad_fail") == 0 && !log.Contains("No internet connection") &&
               std::chrono::steady_clock::now() < deadline) {
            Step();
            std::this_thread::sleep_for(1ms);
        }
    }

    httplib::Server server;
    std::thread listener;
    int port = 0;
    std::string previousAddress;
};

TEST_F(AdAnalyticsProbeTest, AnAnsweringProbeLetsTheFailureEventOut) {
    FailAVideoProbing("/");
    EXPECT_EQ(EventCount("ad_fail"), 1);
    EXPECT_EQ(EventParameter("ad_fail", "ad_location"), "shop");
    EXPECT_EQ(EventParameter("ad_fail", "ad_type"), "rewarded");
    EXPECT_FALSE(log.Contains("No internet connection"));
}

TEST_F(AdAnalyticsProbeTest, AnErrorStatusFromTheProbeOnlyWarns) {
    FailAVideoProbing("/down");
    EXPECT_TRUE(log.Contains("No internet connection"));
    EXPECT_EQ(EventCount("ad_fail"), 0);
}

}  // namespace

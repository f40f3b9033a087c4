/*
 * Drives the simulated analytics plugin through the Java bridge, as the game would, and checks the
 * three places where a call shows. Events are kept in memory, calls are also appended to a journal
 * file with one JSON object a line, and identifier requests are answered later by a message to a
 * receiver object. Time moves only when a test calls RunFor(), so a request is made first, then
 * time is run, then the receiver is read. The journal lives under the application's data root,
 * which is pointed at a temporary directory during a test.
 */
#include <fstream>

#include "engine/core/application.h"
#include "platform/analytics/analytics_journal.h"
#include "platform/analytics/analytics_plugin.h"
#include "platform/java/java_bridge.h"
#include "tests/platform/simulation/plugin_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace platform::analytics;
using platform::java::JavaBridge;
using platform::simulation::AnswerMode;

// The receiver is set up before the plugin is installed and records the two identifier messages as
// "Method(text)".
class AnalyticsPluginTest : public platform::testing::PluginTest {
protected:
    AnalyticsPluginTest()
        : receiver(Receiver(AnalyticsPlugin::kReceiverObject,
                            {"AppInstanceIdReceived", "FirebaseInstallationAuthTokenReceived"})) {
        // The old root is kept before it is replaced, so the destructor can put it back.
        previousRoot = engine::Application::DataRoot();
        engine::Application::SetDataRoot(dir.path());
        AnalyticsSettings settings;
        settings.appInstanceId = "id-1";
        settings.installationAuthToken = "token-1";
        // A latency above zero lets a test see that nothing is answered within the call itself.
        settings.latencySeconds = 0.25;
        AnalyticsPlugin::Install(settings);
    }
    // Runs before `dir` is destroyed, so the application does not go on pointing at a directory
    // that is going away.
    ~AnalyticsPluginTest() override { engine::Application::SetDataRoot(previousRoot); }

    static void Call(const char* method, platform::java::JavaArgs args = {}) {
        JavaBridge::CallStatic(AnalyticsPlugin::kClassName, method, std::move(args));
    }
    // Reads the whole journal in the order written. A missing file gives an empty list, and a line
    // that is not valid JSON throws and so fails the test.
    std::vector<nlohmann::json> JournalLines() const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(AnalyticsJournal::Path());
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }

    engine::testing::TempDir dir;
    std::filesystem::path previousRoot;
    platform::testing::MessageRecorder& receiver;
};

TEST_F(AnalyticsPluginTest, EventsPropertiesAndConsentAreRecordedAndJournaled) {
    auto bundle = JavaBridge::NewObject("android.os.Bundle");
    bundle.Call("putString", {"ad_type", "rewarded"});
    Call("logEvent", {"level_start"});
    Call("logEvent", {"ad", bundle});
    Call("setUserProperty", {"campaign", "summer"});
    Call("setConsent", {false});
    EXPECT_EQ(AnalyticsPlugin::EventNames(), (std::vector<std::string>{"level_start", "ad"}));
    // The record holds the very bundle that was passed, not a text made from it.
    EXPECT_EQ(AnalyticsPlugin::Calls().CallsTo("logEvent")[1].args[1].AsObject(), bundle);

    auto lines = JournalLines();
    // Four calls give four lines; making the bundle and filling it adds none.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["source"], "analytics");
    EXPECT_EQ(lines[0]["type"], "event");
    EXPECT_EQ(lines[0]["name"], "level_start");
    EXPECT_EQ(lines[1]["name"], "ad");
    // A bundle that cannot list its keys is journaled by its size.
    if (lines[1].contains("parameters"))
        EXPECT_EQ(lines[1]["parameters"]["ad_type"], "rewarded");
    else
        EXPECT_EQ(lines[1]["parameterCount"], 1);
    EXPECT_EQ(lines[2]["type"], "user_property");
    EXPECT_EQ(lines[2]["value"], "summer");
    EXPECT_EQ(lines[3]["type"], "consent");
    EXPECT_EQ(lines[3]["granted"], false);
}

TEST_F(AnalyticsPluginTest, TheJournalCanBeSwitchedOff) {
    // Switching the journal off stops the file from being created at all, while the record in
    // memory goes on.
    AnalyticsPlugin::Configure([](auto& s) { s.journal = false; });
    Call("logEvent", {"quiet"});
    EXPECT_FALSE(std::filesystem::exists(AnalyticsJournal::Path()));
    EXPECT_EQ(AnalyticsPlugin::EventNames(), (std::vector<std::string>{"quiet"}));
}

TEST_F(AnalyticsPluginTest, IdentifierRequestsAreAnsweredAsScripted) {
    Call("getAppInstanceId");
    Call("getFirebaseInstallationAuthToken");
    EXPECT_TRUE(receiver.received.empty());
    // Twice the latency of 0.25 s, enough for both answers, which come in the order of the
    // requests.
    RunFor(0.5);
    EXPECT_EQ(receiver.received,
              (std::vector<std::string>{"AppInstanceIdReceived(id-1)",
                                        "FirebaseInstallationAuthTokenReceived(token-1)"}));
    AnalyticsPlugin::Configure([](auto& s) { s.answer = AnswerMode::Fail; });
    Call("getAppInstanceId");
    RunFor(0.5);
    // A failure is still answered, but with an empty text; this is the third message.
    EXPECT_EQ(receiver.received.back(), "AppInstanceIdReceived()");
    AnalyticsPlugin::Configure([](auto& s) { s.answer = AnswerMode::Silent; });
    Call("getAppInstanceId");
    // Eight times the latency passes without a message, so the count stays at 3.
    RunFor(2.0);
    EXPECT_EQ(receiver.received.size(), 3u);
}

TEST_F(AnalyticsPluginTest, AWrongCallIsAJavaError) {
    // A missing argument throws here and one of the wrong type on the next line; neither leaves an
    // event behind.
    EXPECT_THROW(Call("logEvent"), platform::java::JavaException);
    EXPECT_THROW(Call("setConsent", {"yes"}), platform::java::JavaException);
    EXPECT_TRUE(AnalyticsPlugin::EventNames().empty());
}

TEST(AnalyticsSettings, AreReadDefensively) {
    engine::Debug::SetEchoToStderr(false);
    engine::LogCapture log;
    auto s = AnalyticsSettings::FromJson(nlohmann::json::parse(
        R"({"appInstanceId":"x","answer":"silent","latencySeconds":1,"journal":false,"installationAuthToken":7})"));
    EXPECT_EQ(s.appInstanceId, "x");
    EXPECT_EQ(s.answer, AnswerMode::Silent);
    EXPECT_EQ(s.latencySeconds, 1.0);
    EXPECT_FALSE(s.journal);
    // The number 7 is not a text, so this field keeps its default and logs the one error, while
    // the good fields beside it are still read.
    EXPECT_EQ(s.installationAuthToken, AnalyticsSettings{}.installationAuthToken);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
    engine::Debug::SetEchoToStderr(true);
}

}  // namespace

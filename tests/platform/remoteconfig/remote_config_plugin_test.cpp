/*
 * Drives the simulated remote-config plugin through the Java bridge, as a game would, and checks
 * the engine messages it sends back. The fixture creates the receiving object first, then a test
 * installs settings and values, calls the plugin object and steps frames until the scripted answer
 * is due. Fetched values are read back as a Java list, or arrive inside the message when the JSON
 * reply is chosen. The last tests need no frame loop: they check how settings and value files are
 * parsed and what is refused.
 */
#include "platform/remoteconfig/remote_config_plugin.h"
#include "platform/java/java_bridge.h"
#include "tests/platform/simulation/plugin_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace platform::remoteconfig;
using platform::java::JavaBridge;
using platform::java::JavaObject;
using platform::simulation::AnswerMode;

// The recorder handles just these names, so a message added to the plugin must be added here
// before a test can see it.
const std::vector<std::string> kMessages = {"OnInitializeSucceeded", "OnInitializeFailed", "OnFetchSucceeded",
                                            "OnFetchFailed", "ConfigJsonReceiver"};

class RemoteConfigPluginTest : public platform::testing::PluginTest {
protected:
    // The PluginTest base is built first, so the runtime already exists when the receiving object
    // is created.
    RemoteConfigPluginTest() : receiver(Receiver(RemoteConfigPlugin::kReceiverObject, kMessages)) {}
    // The optional change edits the settings before the installation, so a test can script
    // failures or another reply form from the first call on.
    void Install(RemoteValues values, std::function<void(RemoteConfigSettings&)> change = {}) {
        RemoteConfigSettings settings;
        // Four frames of 0.125 s, so a test can look both before and after the answer.
        settings.latencySeconds = 0.5;
        if (change) change(settings);
        RemoteConfigPlugin::Install(settings, std::move(values));
        // This call is recorded as well, which is why initialize is found at index 1 of the call
        // log and not at 0.
        plugin = JavaBridge::CallStatic(RemoteConfigPlugin::kClassName, "getInstance").AsObject();
    }
    // The values of getRemoteConfigs as "key=value".
    std::vector<std::string> Listed() {
        std::vector<std::string> out;
        JavaObject list = plugin.Call("getRemoteConfigs").AsObject();
        for (int32_t i = 0; i < list.Call("size").AsInt(); ++i) {
            JavaObject entry = list.Call("get", {i}).AsObject();
            out.push_back(entry.GetField("key").AsString() + "=" + entry.GetField("value").AsString());
        }
        return out;
    }

    platform::testing::MessageRecorder& receiver;
    JavaObject plugin;
};

TEST_F(RemoteConfigPluginTest, InitialisesAndFetchesAfterTheLatencyAndRecordsTheCalls) {
    Install({{"a", "1"}, {"b", "2"}});
    plugin.Call("initialize", {int32_t{3600}});
    // Two frames, half the latency: no answer may have come yet. The next run passes 0.5 s.
    RunFor(0.25);
    EXPECT_TRUE(receiver.received.empty());
    RunFor(0.5);
    EXPECT_EQ(receiver.received, (std::vector<std::string>{"OnInitializeSucceeded()"}));
    // Initialising alone makes no values visible; the list stays empty until a fetch has
    // succeeded.
    EXPECT_EQ(Listed(), std::vector<std::string>{});
    plugin.Call("fetch");
    RunFor(1.0);
    EXPECT_EQ(receiver.received.back(), "OnFetchSucceeded()");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"a=1", "b=2"}));
    auto calls = RemoteConfigPlugin::Calls().Calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[1].method, "initialize");
    EXPECT_EQ(calls[1].args[0].AsInt(), 3600);
}

TEST_F(RemoteConfigPluginTest, AFetchDeliversTheValuesHeldWhenItWasAsked) {
    Install({{"a", "1"}});
    plugin.Call("fetch");
    // Changes the values while the answer is still due. The fetch must deliver "1", the value held
    // when it was called.
    RemoteConfigPlugin::Configure([](auto&, auto& values) { values = {{"a", "changed"}}; });
    RunFor(1.0);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"a=1"}));
}

TEST_F(RemoteConfigPluginTest, FailingAndSilentStepsAnswerAsScripted) {
    Install({}, [](auto& s) {
        s.initialize = AnswerMode::Fail;
        s.fetch = AnswerMode::Silent;
    });
    plugin.Call("initialize", {int32_t{0}});
    plugin.Call("fetch");
    // Ten times the latency, so the missing fetch message is a real silence and not a late answer.
    RunFor(5.0);
    EXPECT_EQ(receiver.received, (std::vector<std::string>{"OnInitializeFailed()"}));
    RemoteConfigPlugin::Configure([](auto& s, auto&) { s.fetch = AnswerMode::Fail; });
    plugin.Call("fetch");
    RunFor(1.0);
    EXPECT_EQ(receiver.received.back(), "OnFetchFailed()");
}

TEST_F(RemoteConfigPluginTest, TheJsonReplyCarriesTheValuesAsAnObject) {
    // The key "a" is given twice; in the JSON object the later value, "2", wins.
    Install({{"a", "1"}, {"a", "2"}, {"b", "x"}},
            [](auto& s) { s.reply = RemoteConfigSettings::Reply::Json; });
    plugin.Call("fetch");
    RunFor(1.0);
    // The JSON message replaces OnFetchSucceeded; the two are not both sent.
    EXPECT_EQ(receiver.received, (std::vector<std::string>{R"(ConfigJsonReceiver({"a":"2","b":"x"}))"}));
}

TEST_F(RemoteConfigPluginTest, AnUninstalledPluginIsAMissingClass) {
    Install({});
    RemoteConfigPlugin::Uninstall();
    EXPECT_THROW(JavaBridge::CallStatic(RemoteConfigPlugin::kClassName, "getInstance"),
                 platform::java::JavaException);
}

TEST(RemoteConfigSettings, AreReadDefensively) {
    engine::Debug::SetEchoToStderr(false);
    engine::LogCapture log;
    auto s = RemoteConfigSettings::FromJson(nlohmann::json::parse(
        R"({"valuesFile":"/tmp/values.json","initialize":"silent","fetch":"fail","latencySeconds":2,"reply":"json"})"));
    EXPECT_EQ(s.valuesFile, "/tmp/values.json");
    EXPECT_EQ(s.initialize, AnswerMode::Silent);
    EXPECT_EQ(s.fetch, AnswerMode::Fail);
    EXPECT_EQ(s.latencySeconds, 2.0);
    EXPECT_EQ(s.reply, RemoteConfigSettings::Reply::Json);
    // An unknown reply and a negative latency each log one error and fall back to List and 0.5.
    // The absent valuesFile gets its default without an error, so the count is 2.
    auto defaults =
        RemoteConfigSettings::FromJson(nlohmann::json::parse(R"({"reply":"xml","latencySeconds":-3})"));
    EXPECT_EQ(defaults.reply, RemoteConfigSettings::Reply::List);
    EXPECT_EQ(defaults.latencySeconds, 0.5);
    EXPECT_EQ(defaults.valuesFile, "remote_config.json");
    EXPECT_EQ(log.Count(engine::LogType::Error), 2);
    engine::Debug::SetEchoToStderr(true);
}

TEST(RemoteValues, TakeTextsNumbersAndBooleansAndRefuseTheRest) {
    engine::Debug::SetEchoToStderr(false);
    engine::LogCapture log;
    // Numbers and booleans become text, such as 1.5 to "1.5" and true to "true". The object and
    // the null are dropped with one error each.
    auto values = ParseRemoteValues(R"({"t":"x","n":3,"r":1.5,"b":true,"o":{},"z":null})", "test");
    // Compared as a map, so the order of the parsed values does not matter here.
    std::map<std::string, std::string> map(values.begin(), values.end());
    EXPECT_EQ(map, (std::map<std::string, std::string>{{"t", "x"}, {"n", "3"}, {"r", "1.5"}, {"b", "true"}}));
    EXPECT_EQ(log.Count(engine::LogType::Error), 2);
    // A root that is not an object, broken JSON and a missing file all give an empty result
    // instead of throwing.
    EXPECT_TRUE(ParseRemoteValues("[1]", "test").empty());
    EXPECT_TRUE(ParseRemoteValues("{", "test").empty());
    engine::testing::TempDir dir;
    EXPECT_TRUE(LoadRemoteValues(dir.path() / "missing.json").empty());
    EXPECT_EQ(LoadRemoteValues(dir.Write("v.json", R"({"k":"v"})")), (RemoteValues{{"k", "v"}}));
    engine::Debug::SetEchoToStderr(true);
}

}  // namespace

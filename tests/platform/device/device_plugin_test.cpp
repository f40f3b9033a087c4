/*
 * Checks the simulated device utility by fetching its instance over the Java bridge and calling it
 * by method name, with answers taken from the installed settings. A second test reads those
 * settings from JSON with wrong and absent values.
 */
#include "platform/device/device_plugin.h"
#include "engine/core/runtime.h"
#include "platform/java/java_bridge.h"
#include "tests/platform/simulation/plugin_test_support.h"

namespace {

using platform::device::DevicePlugin;
using platform::device::DeviceSettings;
using platform::java::JavaBridge;

TEST(DevicePlugin, TheUtilityAnswersFromTheSettings) {
    engine::Runtime runtime;
    DeviceSettings settings;
    settings.hmsOnly = true;
    settings.country = "FRA";
    settings.systemProperties = {{"ro.brand", "desk"}};
    DevicePlugin::Install(settings);
    auto utility = JavaBridge::CallStatic(DevicePlugin::kUtilsClassName, "instance").AsObject();
    EXPECT_TRUE(utility.Call("IsHmsOnly").AsBool());
    EXPECT_EQ(utility.Call("getISOCountry").AsString(), "FRA");
    EXPECT_EQ(utility.Call("GetAndroidSystemProperty", {"ro.brand"}).AsString(), "desk");
    // A property that was not set reads as an empty text rather than an error, and the lookup is
    // still counted.
    EXPECT_EQ(utility.Call("GetAndroidSystemProperty", {"ro.none"}).AsString(), "");
    // An argument too many is a Java error.
    EXPECT_THROW(utility.Call("getISOCountry", {1}), platform::java::JavaException);
    EXPECT_EQ(DevicePlugin::Calls().Count("GetAndroidSystemProperty"), 2);
    DevicePlugin::Uninstall();
    // Uninstalling also takes the class off the bridge.
    EXPECT_FALSE(JavaBridge::HasClass(DevicePlugin::kUtilsClassName));
}

TEST(DeviceSettings, AreReadDefensively) {
    engine::Debug::SetEchoToStderr(false);
    engine::LogCapture log;
    auto s = DeviceSettings::FromJson(
        nlohmann::json::parse(R"({"hmsOnly":true,"country":"DEU","systemProperties":{"a":"1","b":2}})"));
    EXPECT_TRUE(s.hmsOnly);
    EXPECT_EQ(s.country, "DEU");
    // The number 2 costs only its own entry: "b" is dropped with one error and "a" is kept.
    EXPECT_EQ(s.systemProperties, (std::map<std::string, std::string>{{"a", "1"}}));
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
    auto absent = DeviceSettings::FromJson(nlohmann::json());
    EXPECT_FALSE(absent.hmsOnly);
    EXPECT_EQ(absent.country, "USA");
    engine::Debug::SetEchoToStderr(true);
}

}  // namespace

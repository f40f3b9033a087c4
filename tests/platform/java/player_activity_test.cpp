// The engine's current activity on the simulated phone.
#include "platform/java/player_activity.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/runtime.h"

namespace platform::java {
namespace {

// Each test that needs the activity installs it itself, because the settings differ, and then
// reaches it as a plugin would, through the static field of the player's Java class.
class PlayerActivityTest : public ::testing::Test {
protected:
    engine::Runtime runtime;  // what the plugins install is the runtime's
    void SetUp() override { engine::Debug::SetEchoToStderr(false); }
    // TearDown runs before the members are destroyed, so the activity is uninstalled while its
    // runtime still exists. The echo switch is static and would otherwise stay off for later
    // tests.
    void TearDown() override {
        PlayerActivity::Uninstall();
        engine::Debug::SetEchoToStderr(true);
    }
    // Looks the field up again on every call, so Install has to come first.
    static JavaObject Activity() {
        return JavaBridge::GetStatic(PlayerActivity::PlayerJavaClass, PlayerActivity::CurrentActivityField)
            .AsObject();
    }
    engine::LogCapture log;
};

TEST_F(PlayerActivityTest, StartedActivitiesAreRecordedWithActionAndAddress) {
    // The returned handle is the C++ view of the same activity that the Java calls below act on.
    auto activity = PlayerActivity::Install();
    JavaObject uri =
        JavaBridge::CallStatic("android.net.Uri", "parse", {"market://details?id=com.example"}).AsObject();
    Activity().Call("startActivity",
                    {JavaBridge::NewObject("android.content.Intent", {"android.intent.action.VIEW", uri})});
    Activity().Call("startActivity",
                    {JavaBridge::NewObject("android.content.Intent", {"android.settings.WIFI_SETTINGS"})});
    // Entries keep the order of the starts. The address object is recorded as its text, and an
    // intent without one gets an empty string.
    EXPECT_EQ(activity->StartedActivities(),
              (std::vector<PlayerActivity::StartedActivity>{
                  {"android.intent.action.VIEW", "market://details?id=com.example"},
                  {"android.settings.WIFI_SETTINGS", ""}}));
    EXPECT_THROW(Activity().Call("startActivity", {JavaValue()}), JavaException);
}

TEST_F(PlayerActivityTest, ThePackageManagerKnowsTheInstalledPackages) {
    PlayerActivitySettings settings;
    settings.installedPackages = {"com.example.other"};
    PlayerActivity::Install(settings);
    JavaObject manager = Activity().Call("getPackageManager").AsObject();
    JavaValue installed = manager.Call("getLaunchIntentForPackage", {"com.example.other"});
    // An installed package answers a launch intent that carries its name. An unknown one answers
    // null and does not raise, so callers have to test for null.
    ASSERT_FALSE(installed.IsNull());
    EXPECT_EQ(installed.AsObject().Call("getAction").AsString(), PlayerActivity::LaunchAction);
    EXPECT_EQ(installed.AsObject().Call("getPackage").AsString(), "com.example.other");
    EXPECT_TRUE(manager.Call("getLaunchIntentForPackage", {"com.example.missing"}).IsNull());
}

TEST_F(PlayerActivityTest, DisplayMetricsComeFromTheSettingsOrTheScreen) {
    // The last argument is the density that xdpi reports for as long as the settings give none.
    engine::Screen::Set(1080, 1920, 60, 400.f);
    auto activity = PlayerActivity::Install();
    // getMetrics fills the object it is handed instead of returning one, so each measurement makes
    // a new DisplayMetrics.
    auto measure = [] {
        JavaObject metrics = JavaBridge::NewObject("android.util.DisplayMetrics");
        Activity()
            .Call("getWindowManager")
            .AsObject()
            .Call("getDefaultDisplay")
            .AsObject()
            .Call("getMetrics", {metrics});
        return metrics;
    };
    JavaObject screen = measure();
    EXPECT_FLOAT_EQ(screen.GetField("xdpi").AsFloat(), 400.f);
    EXPECT_EQ(screen.GetField("heightPixels").AsInt(), 1920);

    PlayerActivitySettings settings;
    // The two densities differ so that swapped axes would show.
    settings.xdpi = 160.f;
    settings.ydpi = 240.f;
    // New settings reach the activity that is already installed, and the next measurement uses
    // them.
    activity->SetSettings(settings);
    JavaObject set = measure();
    EXPECT_FLOAT_EQ(set.GetField("xdpi").AsFloat(), 160.f);
    EXPECT_FLOAT_EQ(set.GetField("ydpi").AsFloat(), 240.f);
    EXPECT_THROW(set.GetField("zdpi"), JavaException);
}

TEST_F(PlayerActivityTest, IntentExtrasAreABundleOrNothing) {
    auto activity = PlayerActivity::Install();
    // Without extras the answer is null, not an empty Bundle.
    EXPECT_TRUE(Activity().Call("getIntentExtras").IsNull());
    PlayerActivitySettings settings;
    settings.intentExtras = {{"google.message_id", "42"}};
    activity->SetSettings(settings);
    JavaObject extras = Activity().Call("getIntentExtras").AsObject();
    EXPECT_EQ(extras.Call("getString", {"google.message_id"}).AsString(), "42");
    // Both queries are recorded, including the one that answered null.
    EXPECT_EQ(activity->Calls(), (std::vector<std::string>{"getIntentExtras", "getIntentExtras"}));
}

TEST_F(PlayerActivityTest, SettingsAreReadDefensively) {
    // The package list is a plain string and ydpi is text, so each costs one error and falls back,
    // while the valid xdpi and extras beside them are kept.
    auto settings = PlayerActivitySettings::FromJson(nlohmann::json::parse(
        R"({"installedPackages": "com.example", "xdpi": 300, "ydpi": "tall", "intentExtras": {"a": "b"}})"));
    EXPECT_TRUE(settings.installedPackages.empty());
    EXPECT_FLOAT_EQ(settings.xdpi, 300.f);
    EXPECT_FLOAT_EQ(settings.ydpi, 0.f);
    EXPECT_EQ(settings.intentExtras.at("a"), "b");
    EXPECT_EQ(log.Count(engine::LogType::Error), 2);
    PlayerActivitySettings::FromJson(nlohmann::json::array());
    // The capture spans the whole test, so this is the earlier two errors plus one for a section
    // that is not an object.
    EXPECT_EQ(log.Count(engine::LogType::Error), 3);
}

}  // namespace
}  // namespace platform::java

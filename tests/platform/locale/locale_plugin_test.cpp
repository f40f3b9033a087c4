// The simulated phone's java.util.Locale.
#include "platform/locale/locale_plugin.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/debug.h"
#include "engine/core/runtime.h"
#include "platform/java/java_bridge.h"

namespace platform {
namespace {

using Locale = LocalePlugin::Locale;

TEST(LocalePluginTest, LocaleNamesSplitIntoLanguageAndCountry) {
    struct Case {
        const char* name;
        std::optional<Locale> expected;
    };
    // An encoding after the dot and a modifier after the at sign are dropped, either separator
    // works, and case is normalised, so "pt-br" gives pt and BR. A three-digit region such as 419
    // is accepted. "C", "POSIX" and an empty name mean US English, while a name that does not fit
    // the pattern gives no locale at all.
    const Case cases[] = {
        {"de_AT.UTF-8@euro", Locale{"de", "AT"}},
        {"pt-br", Locale{"pt", "BR"}},
        {"en", Locale{"en", ""}},
        {"es_419", Locale{"es", "419"}},
        {"C", Locale{"en", "US"}},
        {"POSIX", Locale{"en", "US"}},
        {"C.UTF-8", Locale{"en", "US"}},
        {"", Locale{"en", "US"}},
        {"1234", std::nullopt},
        {"de_Austria", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(LocalePlugin::ParseLocaleName(c.name), c.expected) << c.name;
}

class LocalePluginFixture : public ::testing::Test {
protected:
    engine::Runtime runtime;  // what the plugins install is the runtime's
    void SetUp() override { engine::Debug::SetEchoToStderr(false); }
    // Runs while the runtime member still exists, so the plugin is removed from the runtime it was
    // installed in.
    void TearDown() override {
        LocalePlugin::Uninstall();
        engine::Debug::SetEchoToStderr(true);
    }
    // Asks through the bridge as a plugin's caller would, so each use counts as one query.
    static java::JavaValue Default() {
        return java::JavaBridge::CallStatic(LocalePlugin::JavaClassName, "getDefault");
    }
};

TEST_F(LocalePluginFixture, GetDefaultAnswersTheScriptedLocaleOrNull) {
    // The wrong case is deliberate: the language comes back in lower case and the country in upper
    // case.
    auto plugin = LocalePlugin::Install({"DE", "at"});
    java::JavaObject locale = Default().AsObject();
    EXPECT_EQ(locale.Call("getLanguage").AsString(), "de");
    EXPECT_EQ(locale.Call("getCountry").AsString(), "AT");
    plugin->SetDefault("fr", "");
    // An empty country is a valid answer and is not filled in from elsewhere.
    EXPECT_EQ(Default().AsObject().Call("getCountry").AsString(), "");
    plugin->SetNoDefault();
    EXPECT_TRUE(Default().IsNull());
    // The three calls of Default() above, including the one that answered null.
    EXPECT_EQ(plugin->DefaultQueries(), 3);
}

TEST_F(LocalePluginFixture, WithoutSettingsTheProcessLocaleIsTheDevices) {
    LocalePlugin::Install({});
    java::JavaObject locale = Default().AsObject();
    // The expected values are read from the process, because they differ from one machine to the
    // next.
    const Locale process = LocalePlugin::ProcessLocale();
    EXPECT_EQ(locale.Call("getLanguage").AsString(), process.language);
    EXPECT_EQ(locale.Call("getCountry").AsString(), process.country);
}

TEST_F(LocalePluginFixture, SettingsAreReadDefensively) {
    engine::LogCapture log;
    // "english" is a string but not a language code, and 5 is not a string. Each costs one error
    // and leaves its field empty.
    auto settings =
        LocaleSettings::FromJson(nlohmann::json::parse(R"({"language": "english", "country": 5})"));
    EXPECT_EQ(settings.language, "");
    EXPECT_EQ(settings.country, "");
    EXPECT_EQ(log.Count(engine::LogType::Error), 2);
    // The same reader takes valid codes unchanged, so the empty fields above come from the bad
    // values.
    settings = LocaleSettings::FromJson(nlohmann::json::parse(R"({"language": "it", "country": "CH"})"));
    EXPECT_EQ(settings.language, "it");
    EXPECT_EQ(settings.country, "CH");
}

}  // namespace
}  // namespace platform

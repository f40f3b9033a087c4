// The device culture and region, read once from the platform's java.util.Locale.
#include "framework/metadata/system_locale_provider.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/debug.h"
#include "engine/core/runtime.h"
#include "platform/java/java_bridge.h"
#include "platform/locale/locale_plugin.h"

namespace Veldane::Metadata {
namespace {

class SystemLocaleProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetEchoToStderr(false);
        NewDevice();
    }
    void TearDown() override {
        plugin.reset();
        runtime.reset();
        engine::Debug::SetEchoToStderr(true);
    }
    // A fresh runtime, so the provider has read nothing yet, with the locale plugin installed.
    void NewDevice() {
        // The old plugin and runtime are gone before the new ones are made, so two runtimes never
        // exist side by side. The plugin goes first and is installed last, because it belongs to
        // the runtime.
        plugin.reset();
        runtime.reset();
        runtime = std::make_unique<engine::Runtime>();
        plugin = platform::LocalePlugin::Install({"en", "US"});
    }

    std::unique_ptr<engine::Runtime> runtime;
    std::shared_ptr<platform::LocalePlugin> plugin;
    engine::LogCapture log;
};

TEST_F(SystemLocaleProviderTest, CultureAndRegionComeFromTheDeviceLocale) {
    struct Case {
        const char* language;
        const char* country;
        const char* culture;
        const char* languageCode;
        const char* region;  // empty: the runtime's current region
        const char* regionName;
    };
    const Case cases[] = {
        {"de", "AT", "de-AT", "de", "AT", "Austria"},
        {"fr", "CA", "fr-CA", "fr", "CA", "Canada"},
        // No country: the region falls back, and "en-" is no culture, so the language alone counts.
        {"en", "", "en", "en", "", ""},
        // A country ICU has no culture for with this language: the language alone.
        {"de", "JP", "de", "de", "JP", "Japan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + "_" + c.country);
        NewDevice();
        // Must come before Initialize, since a later change of the device locale is not picked up.
        plugin->SetDefault(c.language, c.country);
        SystemLocaleProvider::Initialize();
        // Language and country are joined with a hyphen: "de" and "AT" give "de-AT". When the
        // joined name is not a culture, as with "en-" or "de-JP", the language alone is used.
        EXPECT_EQ(SystemLocaleProvider::CultureInfo().Name(), c.culture);
        EXPECT_EQ(SystemLocaleProvider::CultureInfo().TwoLetterISOLanguageName(), c.languageCode);
        // The first character of an empty string is the terminator, so this is false for the case
        // without a country.
        if (*c.region) {
            EXPECT_EQ(SystemLocaleProvider::RegionInfo().TwoLetterISORegionName(), c.region);
            EXPECT_EQ(SystemLocaleProvider::RegionInfo().EnglishName(), c.regionName);
        } else {
            EXPECT_EQ(SystemLocaleProvider::RegionInfo(), RegionInfo::CurrentRegion());
        }
    }
    // Counts over all four cases, so falling back to the language or to the current region must
    // not be logged as an error.
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

TEST_F(SystemLocaleProviderTest, AnUnknownLanguageKeepsTheInvariantCultureAndIsReportedToTheEngine) {
    // Neither the language nor the country is known, yet exactly one error is expected in total.
    plugin->SetDefault("zz", "ZZ");
    SystemLocaleProvider::Initialize();
    EXPECT_TRUE(SystemLocaleProvider::CultureInfo().IsInvariant());
    EXPECT_EQ(SystemLocaleProvider::CultureInfo().TwoLetterISOLanguageName(), "iv");
    EXPECT_EQ(SystemLocaleProvider::RegionInfo(), RegionInfo::CurrentRegion());
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
}

TEST_F(SystemLocaleProviderTest, WithoutADeviceLocaleTheRuntimeCultureAndRegionAreUsed) {
    // Having no default locale is different from an unknown one: the culture becomes the runtime's
    // current culture here, not the invariant one.
    plugin->SetNoDefault();
    SystemLocaleProvider::Initialize();
    EXPECT_EQ(SystemLocaleProvider::CultureInfo(), CultureInfo::CurrentCulture());
    EXPECT_EQ(SystemLocaleProvider::RegionInfo(), RegionInfo::CurrentRegion());
}

TEST_F(SystemLocaleProviderTest, AMissingLocaleClassIsReportedAndLeavesTheInvariantCulture) {
    // The runtime stays while the plugin that supplies java.util.Locale goes, so the class lookup
    // fails. The exception has to end up in the log and not leave Initialize.
    platform::LocalePlugin::Uninstall();
    SystemLocaleProvider::Initialize();
    EXPECT_TRUE(SystemLocaleProvider::CultureInfo().IsInvariant());
    EXPECT_TRUE(log.ContainsSubstring("java.lang.ClassNotFoundException: java.util.Locale"));
}

TEST_F(SystemLocaleProviderTest, TheLocaleIsReadOnceAndKept) {
    plugin->SetDefault("de", "AT");
    SystemLocaleProvider::Initialize();
    // Changed after the provider has read the locale, so the culture must stay "de-AT". The query
    // count of 1 shows that reading the culture does not ask the platform again.
    plugin->SetDefault("fr", "FR");
    EXPECT_EQ(SystemLocaleProvider::CultureInfo().Name(), "de-AT");
    EXPECT_EQ(plugin->DefaultQueries(), 1);
}

TEST(CultureInfoTest, NamesAreValidatedAgainstTheLocaleData) {
    EXPECT_EQ(CultureInfo::TryCreate("pt-BR")->Name(), "pt-BR");
    // Case and separator are normalized: "PT_br" is accepted and named "pt-BR".
    EXPECT_EQ(CultureInfo::TryCreate("PT_br")->Name(), "pt-BR");
    // Covers names with an empty part ("en-", "-US"), parts of the wrong length ("e", "english",
    // "en-USA"), digits, and "zz", which has the right shape but is no known language.
    for (const char* invalid : {"", "en-", "-US", "zz", "e", "english", "en-USA", "12-34"})
        EXPECT_FALSE(CultureInfo::TryCreate(invalid)) << invalid;
    // A lower-case code is accepted and reported in upper case.
    EXPECT_EQ(RegionInfo::TryCreate("de")->TwoLetterISORegionName(), "DE");
    for (const char* invalid : {"", "D", "ZZ", "DEU", "1A"})
        EXPECT_FALSE(RegionInfo::TryCreate(invalid)) << invalid;
}

}  // namespace
}  // namespace Veldane::Metadata

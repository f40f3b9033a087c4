// Device-clock moments as preference text: written in the current culture's general form of
// local time, read back in that culture, the invariant culture or ISO 8601.
#include "game/progression/device_clock_text.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/prefs/player_prefs.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using TimePoint = DeviceClockText::TimePoint;

// 2026-12-25T10:00:00Z.
const TimePoint kChristmas = std::chrono::sys_days{std::chrono::year{2026} / 12 / 25} + 10h;

// The process's culture and zone for one test, put back after it.
class CultureScope {
public:
    // Both old values are saved in the initialisers, before Set overwrites them.
    CultureScope(const char* locale, const char* zone)
        : savedLocale(icu::Locale::getDefault()), savedZone(icu::TimeZone::createDefault()) {
        Set(locale, zone);
    }
    // Runs on an early return from a failed ASSERT too, so no later test inherits the culture.
    // adoptDefault takes ownership of the zone, hence release().
    ~CultureScope() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(savedLocale, status);
        icu::TimeZone::adoptDefault(savedZone.release());
    }
    // Static, so a test can switch culture midway; the enclosing scope still restores what it
    // saved at the start. The new zone is handed over to ICU, which deletes it.
    static void Set(const char* locale, const char* zone) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(locale), status);
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
    }

private:
    icu::Locale savedLocale;
    std::unique_ptr<icu::TimeZone> savedZone;
};

// Berlin is one hour ahead of UTC in December, so 10:00Z is written as 11:00. The last case adds
// 14 h to reach midnight, which moves the date on and reads 12 AM, not 0.
TEST(DeviceClockTextTest, WritesTheCulturesGeneralFormOfLocalTime) {
    CultureScope scope("en_US", "Europe/Berlin");
    EXPECT_EQ(DeviceClockText::Format(kChristmas), "12/25/2026 11:00:00 AM");
    CultureScope::Set("de_DE", "Europe/Berlin");
    EXPECT_EQ(DeviceClockText::Format(kChristmas), "25.12.2026 11:00:00");
    CultureScope::Set("en_US", "UTC");
    EXPECT_EQ(DeviceClockText::Format(kChristmas + 14h), "12/26/2026 12:00:00 AM");
}

TEST(DeviceClockTextTest, ReadsTheCurrentCultureThenTheInvariantCultureThenIso) {
    CultureScope scope("de_DE", "Europe/Berlin");
    // Text such as 12/25/2026 cannot be day first, since there is no month 25, so it falls through
    // to the invariant form. Texts without an offset are taken as Berlin time: 11:00 in December
    // is 10:00Z, while 12:00 in July, at two hours ahead, is also 10:00Z.
    struct Case {
        const char* text;
        std::optional<TimePoint> read;
    } cases[] = {
        {"25.12.2026 11:00:00", kChristmas},        // the current culture's own
        {"12/25/2026 11:00:00 AM", kChristmas},     // written before the culture changed
        {"12/25/2026 11:00:00", kChristmas},        // the invariant culture's
        {"2026-12-25T11:00:00", kChristmas},        // ISO 8601, local
        {"2026-12-25T10:00:00Z", kChristmas},       // ISO 8601 in UTC
        {"2026-12-25T12:00:00+02:00", kChristmas},  // ISO 8601 with an offset
        {"2026-07-01T12:00:00", std::chrono::sys_days{std::chrono::year{2026} / 7 / 1} + 10h},  // summer
        {"32.12.2026 11:00:00", std::nullopt},        // no field rolls over
        {"25.12.2026 11:00:00 extra", std::nullopt},  // the whole text or nothing
        {"yesterday", std::nullopt},
        {"", std::nullopt},
        {"12/25/2026 11:00:00 AM                                                              ",
         std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DeviceClockText::Parse(c.text), c.read) << c.text;
}

// Here both the current and the invariant culture put the month first, and 25 is no month.
TEST(DeviceClockTextTest, ATextOfAnotherCultureNoFormReadsIsUnreadable) {
    CultureScope scope("en_US", "UTC");
    EXPECT_EQ(DeviceClockText::Parse("25.12.2026 10:00:00"), std::nullopt);
}

TEST(DeviceClockTextTest, StoresAndReadsBackUnderAKey) {
    CultureScope scope("en_US", "America/New_York");
    engine::testing::TempDir dir;
    engine::PlayerPrefs::Open(dir.path());
    // Starts as true so that the false below proves Read sets the flag even when the key is
    // absent.
    bool unreadable = true;
    EXPECT_EQ(DeviceClockText::Read("LastFarmClaimTime", &unreadable), std::nullopt);
    EXPECT_FALSE(unreadable);
    // The text stops at whole seconds, so the extra 500 ms are lost and the value read back is
    // kChristmas itself. New York is five hours behind UTC, giving 5:00 AM.
    DeviceClockText::Store("LastFarmClaimTime", kChristmas + 500ms);
    EXPECT_EQ(engine::PlayerPrefs::GetString("LastFarmClaimTime"), "12/25/2026 5:00:00 AM");
    EXPECT_EQ(DeviceClockText::Read("LastFarmClaimTime", &unreadable), kChristmas);
    engine::PlayerPrefs::SetString("LastFarmClaimTime", "not a time");
    // A missing key and a broken text both give nullopt; only the flag tells them apart.
    EXPECT_EQ(DeviceClockText::Read("LastFarmClaimTime", &unreadable), std::nullopt);
    EXPECT_TRUE(unreadable);
    // Closed while dir still exists, since the preferences were opened on its path.
    engine::PlayerPrefs::Close();
}

}  // namespace

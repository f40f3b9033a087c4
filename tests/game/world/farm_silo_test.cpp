// The farm's silo as numbers: filling by rate up to the maximum, a speed raise keeping the
// count, a capacity raise holding the count at the old maximum, the silo models, the claim's
// pauses and roll value, and the stored claim time against the device clock.
#include "game/world/farm_silo.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/core/runtime.h"
#include "engine/prefs/player_prefs.h"
#include "game/progression/device_clock_text.h"
#include "game/progression/upgrade_information.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Type = UpgradeManager::UpgradeType;

// Treats the silo as arithmetic on one claim time: the count is the time since lastClaimTime
// multiplied by the rolls per minute, and a cap applies only to what is shown or claimed. Most
// tests pass the game time in seconds as an argument, so no frames are run. The fixture supplies
// three upgrades with round numbers and a device clock that stands still at this constant. The
// last test goes through the stored preference, where device time has to be turned into game time.
const auto kNow = std::chrono::sys_days{std::chrono::year{2026} / 12 / 25} + 10h;

class FarmSiloTest : public ::testing::Test {
protected:
    // The upgrades must be in place before OnCapacityLevel, which derives the maximum of 30 from
    // them. The claim time is then set to 0, so each test starts with an empty silo at time 0.
    FarmSiloTest() {
        engine::PlayerPrefs::Open(dir.path());
        runtime = std::make_unique<engine::Runtime>();
        // The clock reads deviceNow at each call, so a test could move device time by assigning
        // the field.
        runtime->SetDeviceClock([this] { return deviceNow; });
        // Base 2 plus 1 per level: two rolls a minute at level 0, three at level 1.
        silo.speedUpgrade = Upgrade(Type::FarmAnimal, 2, 1);
        silo.capacityUpgrade = Upgrade(Type::FarmCapacity, 30, 10);
        silo.grassUpgrade = Upgrade(Type::FarmGrass, 10, 10);
        silo.grassUpgrade->percentOfCost = 0.05f;
        silo.OnCapacityLevel(0, 0.0);
        silo.lastClaimTime = 0.0;
    }
    ~FarmSiloTest() override {
        // The runtime ends while the preferences are still open, the reverse of the constructor's
        // order.
        runtime.reset();
        engine::PlayerPrefs::Close();
    }

    static std::shared_ptr<UpgradeInformation> Upgrade(Type type, std::uint32_t base,
                                                       std::uint32_t perLevel) {
        auto upgrade = std::make_shared<UpgradeInformation>(type);
        upgrade->displayValueBase = base;
        upgrade->displayValuePerLevel = perLevel;
        upgrade->maxLevel = 20;
        upgrade->SetCurrentLevel(0);
        return upgrade;
    }

    // Declared first and so destroyed last, after the preferences opened in it have been closed.
    engine::testing::TempDir dir;
    std::unique_ptr<engine::Runtime> runtime;
    std::chrono::system_clock::time_point deviceNow = kNow;
    FarmSilo silo;
};

TEST_F(FarmSiloTest, TwoRollsAMinuteFillTwentyInTenMinutesAndStopAtThirty) {
    EXPECT_EQ(silo.maxCapacity, 30u);
    EXPECT_EQ(silo.ShownCount(600.0), 20);
    EXPECT_EQ(silo.ShownCount(1200.0), 30);
    EXPECT_EQ(silo.CurrentCapacity(1800.0), 60) << "the count itself is not capped";
    // The multiplier applies to the capped count: 1200 s at two a minute is 40, capped to 30,
    // times 2 is 60, not 80.
    EXPECT_EQ(silo.ClaimCount(2.f, 1200.0), 60);
    EXPECT_EQ(silo.ClaimCount(1.f, -60.0), 0) << "a claim time ahead shows and drops nothing";
}

TEST_F(FarmSiloTest, ASpeedRaiseKeepsTheCountAndACapacityRaiseBelowTheCountSetsTheOldMaximum) {
    silo.speedUpgrade->SetCurrentLevel(1);
    silo.OnSpeedLevel(1, 0, 600.0);
    EXPECT_EQ(silo.NumRollsPerMinute(), 3u);
    // Without a correction 600 s at three a minute would read 30. Twenty rolls at the new rate
    // take 400 s, which equals a claim at 200.
    EXPECT_EQ(silo.CurrentCapacity(600.0), 20);
    EXPECT_EQ(silo.CurrentCapacity(660.0), 23) << "then it fills at the new rate";

    silo.capacityUpgrade->displayValueBase = 10;  // an old maximum of 10 under 23 stored
    silo.OnCapacityLevel(0, 660.0);
    silo.capacityUpgrade->displayValueBase = 30;
    // The level comes from the argument: the upgrade itself is still at level 0, yet the maximum
    // becomes 30 + 10 = 40. The 23 stored rolls exceed the old maximum of 10, so 10 remain.
    silo.OnCapacityLevel(1, 660.0);
    EXPECT_EQ(silo.maxCapacity, 40u);
    EXPECT_EQ(silo.CurrentCapacity(660.0), 10);
}

TEST_F(FarmSiloTest, ZeroRollsAMinuteLeaveTheSiloEmpty) {
    silo.speedUpgrade->displayValueBase = 0;
    // At zero rolls a minute no time span yields 12 rolls, so the claim time becomes the current
    // time instead of the result of a division by zero.
    silo.SetClaimTimeToNumberOfRolls(12.0, 100.0);
    EXPECT_DOUBLE_EQ(silo.lastClaimTime, 100.0);
    EXPECT_EQ(silo.ShownCount(1.0e6), 0);
}

TEST_F(FarmSiloTest, TheSiloModelChangesEveryFiveCapacityLevelsUpToTheLast) {
    // Level divided by 5, rounded down and held at the last of four models: 9 gives 1, while 40
    // would give 8 and is held at 3.
    const int cases[][2] = {{0, 0}, {4, 0}, {5, 1}, {9, 1}, {10, 2}, {15, 3}, {40, 3}};
    for (const auto& c : cases) EXPECT_EQ(FarmSilo::SiloIndex(c[0], 4), c[1]) << c[0];
}

TEST_F(FarmSiloTest, AClaimOfTwentyFivePausesAfterTheEleventhAndTwentyFirstRoll) {
    int pauses = 0;
    for (int i = 0; i < 25; ++i)
        if (FarmSilo::PausesAfter(i)) {
            ++pauses;
            // i counts from zero, so the pauses come at i = 10 and i = 20, and none after the
            // first roll.
            EXPECT_TRUE(i + 1 == 11 || i + 1 == 21) << i;
        }
    EXPECT_EQ(pauses, 2);
    EXPECT_EQ(FarmSilo::PauseMilliseconds(25), 40);
}

TEST_F(FarmSiloTest, ARollIsWorthTheGrassUpgradesTableValueShareAndBase) {
    // Key 1 x (0 + 1) = 1 of the cash table (100): 100 x 0.05 + 10.
    EXPECT_FLOAT_EQ(silo.RollValue(), 15.f);
    // Only the table share follows the level; the added base stays 10.
    silo.grassUpgrade->SetCurrentLevel(500);
    const float last = UpgradeInformation::LevelCostDict().back();
    EXPECT_FLOAT_EQ(silo.RollValue(), last * 0.05f + 10.f) << "past the table, its last entry";
}

// The stored claim time against the device clock, read at the farm's opening (game time 1000).
TEST_F(FarmSiloTest, TheStoredClaimTimeAgainstTheDeviceClock) {
    UErrorCode status = U_ZERO_ERROR;
    // Locale and time zone are global to the process, so both are saved here and put back at the
    // end for the tests that follow.
    const icu::Locale savedLocale = icu::Locale::getDefault();
    std::unique_ptr<icu::TimeZone> savedZone(icu::TimeZone::createDefault());
    icu::Locale::setDefault(icu::Locale("de_DE"), status);
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
    struct Case {
        const char* what;
        std::string stored;  // empty: no key
        int shown;           // at the opening
        bool restarted;      // the silo starts now and the key holds now
    } cases[] = {
        {"two hours ago", DeviceClockText::Format(kNow - 2h), 30, false},
        {"ten minutes ahead", DeviceClockText::Format(kNow + 10min), 0, false},
        {"a year ahead", DeviceClockText::Format(kNow + 24h * 365), 0, false},
        {"1999", "31.12.1999 23:00:00", 30, false},
        {"unreadable", "tomorrow-ish", 0, true},
        {"no key", "", 0, true},
        {"another culture's text", "12/25/2026 8:00:00 AM", 30, false},
        {"twelve minutes ago, in ISO", "2026-12-25T09:48:00Z", 24, false},
    };
    for (const Case& c : cases) {
        if (c.stored.empty())
            engine::PlayerPrefs::DeleteKey(FarmSilo::kClaimTimeKey);
        else
            engine::PlayerPrefs::SetString(FarmSilo::kClaimTimeKey, c.stored);
        // Game time 1000 corresponds to the device's now. A claim twelve minutes ago lands at 1000
        // - 720 = 280, and twelve minutes at two a minute show 24.
        silo.LoadClaimTime(1000.0);
        EXPECT_EQ(silo.ShownCount(1000.0), c.shown) << c.what;
        if (c.restarted) {
            EXPECT_DOUBLE_EQ(silo.lastClaimTime, 1000.0) << c.what;
            EXPECT_EQ(engine::PlayerPrefs::GetString(FarmSilo::kClaimTimeKey), "25.12.2026 10:00:00")
                << c.what;
        }
    }
    icu::Locale::setDefault(savedLocale, status);
    // adoptDefault takes ownership, hence the release. The checks above do not return on failure,
    // so the restore is still reached.
    icu::TimeZone::adoptDefault(savedZone.release());
}

}  // namespace

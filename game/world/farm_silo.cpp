/*
 * Derives every silo number on demand from one stored moment, lastClaimTime, and the current
 * upgrade levels. Keeping a count across a change of rate or maximum therefore means moving that
 * moment, which OnSpeedLevel and OnCapacityLevel do. Sums are made in 64 bits or in double and
 * clamped before they are narrowed, because an out-of-range conversion from double is undefined.
 */
#include "game/world/farm_silo.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/time.h"
#include "game/progression/device_clock_text.h"
#include "game/progression/upgrade_information.h"

std::uint32_t FarmSilo::NumRollsPerMinute(int level) const {
    if (!speedUpgrade) return 0;
    const std::int64_t rate = static_cast<std::int64_t>(speedUpgrade->displayValueBase) +
                              static_cast<std::int64_t>(level) * speedUpgrade->displayValuePerLevel;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(rate, 0, UINT32_MAX));
}

std::uint32_t FarmSilo::NumRollsPerMinute() const {
    return NumRollsPerMinute(speedUpgrade ? speedUpgrade->CurrentLevel() : 0);
}

// 90 seconds at 16 rolls a minute give 24. Rounding is downwards, so a claim time even slightly
// ahead of now gives -1, not 0.
std::int32_t FarmSilo::CapacityAtLevel(int level, double now) const {
    const double count =
        std::floor((now - lastClaimTime) / 60.0 * static_cast<double>(NumRollsPerMinute(level)));
    if (std::isnan(count)) return 0;
    return static_cast<std::int32_t>(
        std::clamp(count, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

std::int32_t FarmSilo::CurrentCapacity(double now) const {
    return CapacityAtLevel(speedUpgrade ? speedUpgrade->CurrentLevel() : 0, now);
}

std::int32_t FarmSilo::ShownCount(double now) const {
    const std::int64_t top = std::min<std::int64_t>(maxCapacity, INT_MAX);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(CurrentCapacity(now), 0, top));
}

// For 10 rolls at 12 a minute the claim time becomes now - 50 seconds.
void FarmSilo::SetClaimTimeToNumberOfRolls(double number, double now) {
    const std::uint32_t rate = NumRollsPerMinute();
    // Without a rate nothing is stored, whatever the claim time: start it now.
    lastClaimTime = rate == 0 ? now : now - number / static_cast<double>(rate) * 60.0;
}

void FarmSilo::LoadClaimTime(double now) {
    if (const auto claimed = DeviceClockText::Read(kClaimTimeKey)) {
        // The device clock supplies just the age of the claim, which is then laid onto game time:
        // a claim 600 seconds old becomes now - 600, often a negative game time.
        lastClaimTime = now - DeviceClockText::SecondsBetween(*claimed, engine::Time::DeviceNow());
        return;
    }
    lastClaimTime = now;
    DeviceClockText::StoreNow(kClaimTimeKey);
}

// Counts at the rate of the level just below, then restates that count at the current rate. 60
// seconds at 10 a minute hold 10 rolls; at 12 a minute the claim time moves to 50 seconds ago. An
// equal or lower level changes nothing.
void FarmSilo::OnSpeedLevel(int level, int lastCheckedLevel, double now) {
    if (lastCheckedLevel < level) SetClaimTimeToNumberOfRolls(CapacityAtLevel(level - 1, now), now);
}

void FarmSilo::OnCapacityLevel(int level, double now) {
    // Both are read before maxCapacity is overwritten, since the hold below compares the old pair.
    // With an old maximum of 50 at 10 rolls a minute, a count of 80 is moved back to 300 seconds'
    // worth.
    const std::uint32_t oldMax = maxCapacity;
    const std::int32_t count = CurrentCapacity(now);
    if (capacityUpgrade) {
        const std::int64_t top = static_cast<std::int64_t>(capacityUpgrade->displayValueBase) +
                                 static_cast<std::int64_t>(level) * capacityUpgrade->displayValuePerLevel;
        maxCapacity = static_cast<std::uint32_t>(std::clamp<std::int64_t>(top, 0, UINT32_MAX));
    }
    const std::uint32_t rate = NumRollsPerMinute();
    if (static_cast<std::int64_t>(oldMax) < count && rate > 0)
        lastClaimTime = std::floor(now - static_cast<double>(oldMax) / static_cast<double>(rate) * 60.0);
}

int FarmSilo::ClaimCount(float multiplier, double now) const {
    const double rolls = std::round(static_cast<double>(ShownCount(now)) * static_cast<double>(multiplier));
    return static_cast<int>(std::clamp(rolls, 0.0, static_cast<double>(INT_MAX)));
}

// Longer pours get shorter pauses: 50 rolls pause 20 ms after indices 10, 20, 30 and 40, 80 ms in
// all. Above 2000 rolls the pause rounds to 0.
int FarmSilo::PauseMilliseconds(int count) {
    return count > 0 ? static_cast<int>(std::lround(1.0 / count * 1000.0)) : 0;
}

float FarmSilo::RollValue() const {
    if (!grassUpgrade) return 0.f;
    const auto& table = UpgradeInformation::LevelCostDict();
    // With a multiplier of 2, an adder of 3 and level 4 the key is 14. Keys outside the table use
    // its nearest end.
    const std::int64_t key = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(grassUpgrade->levelCostStepMultiplier) *
            (static_cast<std::int64_t>(grassUpgrade->CurrentLevel()) + grassUpgrade->levelCostStepAdder),
        0, static_cast<std::int64_t>(table.size()) - 1);
    return table[static_cast<size_t>(key)] * grassUpgrade->percentOfCost +
           static_cast<float>(grassUpgrade->displayValueBase);
}

// Levels 0 to 4 show model 0, 5 to 9 model 1, and so on up to the last model. Without models the
// result is -1, which matches no index.
int FarmSilo::SiloIndex(int capacityLevel, int models) {
    if (models <= 0) return -1;
    return static_cast<int>(
        std::floor(std::clamp(static_cast<float>(capacityLevel) / 5.f, 0.f, static_cast<float>(models - 1))));
}

#pragma once
// The farm's silo as numbers: it fills at the farm speed upgrade's rolls per minute from the
// moment of the last claim (game time, so it can be moved when the rate changes), up to the farm
// capacity upgrade's maximum, and a claim pours the count (times the claim's multiplier) onto the
// trailer at the farm grass upgrade's value per roll. The moment lives in the preference store as
// the device's date and time ("LastFarmClaimTime"), so the silo fills while the game is closed.
//
// A clock set back makes the count negative: the silo shows 0 and a claim drops nothing. A count
// past the int32 range (a claim time decades ago) is held at its end rather than wrapped.
#include <cstdint>
#include <memory>

class UpgradeInformation;

class FarmSilo {
public:
    static constexpr const char* kClaimTimeKey = "LastFarmClaimTime";
    static constexpr int kRollsPerPause = 10;  // a claim pauses after every tenth roll past the first

    std::shared_ptr<UpgradeInformation> speedUpgrade;     // FarmAnimal
    std::shared_ptr<UpgradeInformation> grassUpgrade;     // FarmGrass
    std::shared_ptr<UpgradeInformation> capacityUpgrade;  // FarmCapacity

    double lastClaimTime = -1.0;  // game seconds; -1 until read from the store
    std::uint32_t maxCapacity = 0;

    std::uint32_t NumRollsPerMinute(int level) const;
    std::uint32_t NumRollsPerMinute() const;
    // Rolls stored at `now` (game seconds) at the rate of `level`; not capped, negative when the
    // claim time lies ahead.
    std::int32_t CapacityAtLevel(int level, double now) const;
    std::int32_t CurrentCapacity(double now) const;
    // The stored count clamped to the silo: what the bar shows and a claim takes.
    std::int32_t ShownCount(double now) const;
    // Moves the claim time so that `number` rolls are stored now at the current rate.
    void SetClaimTimeToNumberOfRolls(double number, double now);

    // Reads the stored claim time against the device clock; a missing or unreadable one starts
    // the silo empty now and stores the device's current time.
    void LoadClaimTime(double now);
    // The new speed level keeps the stored count.
    void OnSpeedLevel(int level, int lastCheckedLevel, double now);
    // The new maximum; a count above the old maximum is held at the old maximum.
    void OnCapacityLevel(int level, double now);

    // Rolls a claim drops: the shown count times the multiplier, rounded.
    int ClaimCount(float multiplier, double now) const;
    // The pause after each tenth roll, in whole milliseconds: round(1 / count s).
    static int PauseMilliseconds(int count);
    static bool PausesAfter(int index) { return index > 0 && index % kRollsPerPause == 0; }
    // A farm roll's worth: the grass upgrade's cash-table value x percentOfCost + displayValueBase.
    float RollValue() const;
    // The silo model shown at a capacity level among `models`.
    static int SiloIndex(int capacityLevel, int models);
};

#pragma once
// Moments of the device clock kept as text in the preference store ("LastFarmClaimTime",
// "LastRobotTime"; the daily rewards and free gems are meant to share it). Written as the
// current culture's general date and time (its short date, a blank, its long time: "12/25/2026
// 10:00:00 AM" in en-US, "25.12.2026 10:00:00" in de-DE) of the device's local time, whole
// seconds. Read back robustly, since the player's culture may change between two launches and
// the text is outside input: the current culture's form, then the invariant culture's
// ("12/25/2026 10:00:00", also with AM/PM), then ISO 8601 ("2026-12-25T10:00:00", with an optional
// fraction and zone). A text without a zone is local time.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

class DeviceClockText {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static std::string Format(TimePoint moment);
    // None when no form reads the whole text.
    static std::optional<TimePoint> Parse(std::string_view text);

    // The device clock now, written under `key`; answers the moment written (whole seconds).
    static TimePoint StoreNow(std::string_view key);
    static void Store(std::string_view key, TimePoint moment);
    // None when the key is absent or its text is unreadable (`unreadable` then says which).
    static std::optional<TimePoint> Read(std::string_view key, bool* unreadable = nullptr);

    // Seconds from `from` to `to` (negative when `to` is earlier).
    static double SecondsBetween(TimePoint from, TimePoint to);
};

/*
 * Decides from the device clock whether the robot may start, and shows either the start object or
 * the countdown. Opening the panel reads the stored start into robotTime; while it is open, Update
 * recomputes the elapsed time from that copy each frame, without reading the stored value again.
 */
#include "game/screens/robot_ui_control.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/debug.h"
#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"
#include "game/progression/device_clock_text.h"

namespace {

// Far enough back that the cooldown has run out on any clock set to a later year.
const std::chrono::system_clock::time_point kLongAgo = std::chrono::sys_days{std::chrono::year{2000} / 1 / 1};

}  // namespace

RobotUIControl::~RobotUIControl() = default;

std::chrono::system_clock::time_point RobotUIControl::ReadRobotTime() {
    bool unreadable = false;
    const auto stored = DeviceClockText::Read(kStartKey, &unreadable);
    if (!stored) {
        if (unreadable) {
            // Once: the panel reads it at every opening.
            if (!loggedUnreadable)
                engine::Debug::LogWarning(std::string("Unreadable \"") + kStartKey +
                                          "\": the robot counts as ready");
            loggedUnreadable = true;
        }
        return kLongAgo;
    }
    const auto now = engine::Time::DeviceNow();
    if (*stored > now) return DeviceClockText::StoreNow(kStartKey);
    return *stored;
}

std::string RobotUIControl::TimeLeftText(double elapsed) {
    // Clamped at zero so an elapsed time past the cooldown cannot give negative digits. With 58.5
    // seconds elapsed, 241.5 are left: 4 minutes and 241 % 60 = 1 second, shown as "4:01".
    const double left = std::max(0.0, CooldownTimer * 60.0 - elapsed);
    const long long minutes = static_cast<long long>(std::floor(left / 60.0));
    const long long seconds = static_cast<long long>(std::floor(left)) % 60;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", minutes, seconds);
    return text;
}

void RobotUIControl::OnActivationStatusChanged(bool status) {
    // The time is read before Refresh, which would otherwise judge the cooldown by the previous
    // opening.
    if (status) robotTime = ReadRobotTime();
    currentStatus = status;
    if (status) Refresh();
}

void RobotUIControl::OnRobotActivated() {
    // The copy is updated along with the stored value, so an open panel turns to the countdown at
    // its next Update.
    robotTime = DeviceClockText::StoreNow(kStartKey);
}

void RobotUIControl::ClearPlayerPrefForRobotActivation() {
    // Only the stored key goes; an open panel keeps counting from its own robotTime until it is
    // opened again.
    engine::PlayerPrefs::DeleteKey(kStartKey);
}

void RobotUIControl::Update() {
    if (currentStatus) Refresh();
}

void RobotUIControl::Refresh() {
    const double elapsed = std::chrono::duration<double>(engine::Time::DeviceNow() - robotTime).count();
    canStart = elapsed >= CooldownTimer * 60.0;
    if (!canStart)
        if (engine::ui::Text* text = timerText.Get()) {
            std::string shown =
                timerLocalization ? timerLocalization->GetLocalizedString() : std::string("{0}");
            const size_t at = shown.find("{0}");
            const std::string left = TimeLeftText(elapsed);
            // A translation that lacks the placeholder still shows the bare time.
            if (at == std::string::npos)
                shown = left;
            else
                shown.replace(at, 3, left);
            text->SetText(shown);
        }
    if (engine::GameObject* start = canActivateParent.Get()) start->SetActive(canStart);
    if (engine::GameObject* wait = cantActivateParent.Get()) wait->SetActive(!canStart);
}

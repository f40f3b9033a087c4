#pragma once
// The robot panel on the in-game screen: the start button once 5 minutes of device time have
// passed since the last robot start ("LastRobotTime"), else the cooldown with the time left.
// A stored start in the future (a clock once set ahead) counts as now and is written again, so
// the cooldown never shows more than 5:00; an unreadable one counts as long ago.
#include <chrono>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/localization.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"
#include "engine/ui/text.h"

class RobotUIControl : public engine::Component {
public:
    static constexpr float CooldownTimer = 5.f;  // minutes
    static constexpr const char* kStartKey = "LastRobotTime";

    // Authored.
    engine::Ref<engine::GameObject> canActivateParent;
    engine::Ref<engine::GameObject> cantActivateParent;
    engine::Ref<engine::ui::Text> timerText;
    std::unique_ptr<engine::LocalizedString> timerLocalization;  // contains "{0}"

    ~RobotUIControl() override;
    void Update() override;

    // The panel opens (true) or closes.
    void OnActivationStatusChanged(bool status);
    // The robot started: its start time is stored.
    void OnRobotActivated();
    // Tester operation.
    static void ClearPlayerPrefForRobotActivation();

    // The last start as stored: absent or unreadable reads as 1 January 2000; one in the future
    // is rewritten as now.
    static std::chrono::system_clock::time_point ReadRobotTime();
    // "m:ss" of the cooldown left after `elapsed` seconds.
    static std::string TimeLeftText(double elapsed);

    bool CurrentStatus() const { return currentStatus; }
    bool CanStart() const { return canStart; }

private:
    void Refresh();

    static inline engine::RuntimeField<bool> loggedUnreadable =
        false;  // an unreadable start is logged once per process

    bool currentStatus = false;
    bool canStart = true;
    std::chrono::system_clock::time_point robotTime;
};

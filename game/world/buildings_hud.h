#pragma once
// What the ship's working buildings and the delivery drone tell the in-game screen: the farm
// button's notification, the robot's timer and its exit, the drone popup and timer, and the drone
// zone's upgrade button going rewarded-only (whether a popup covers the screen is the in-game
// screen interface's HasOverlay). The names
// are the in-game screen's own; each call happens where the building's own logic makes it, so
// the screen's work comes before what follows it.
#include <functional>

#include "game/world/screen_hook.h"

namespace engine {
class GameObject;
}
class PlayerController;
class PowerUp;

class BuildingsHud {
public:
    virtual ~BuildingsHud() = default;

    // The registered in-game screen, or one that shows nothing.
    static BuildingsHud& Current();

    virtual void SetFarmButtonStatus(bool status) = 0;
    // The robot's button and badge; also tells the robot panel that the robot started.
    virtual void ActivateRobotTimer(PowerUp& robotPowerup, PlayerController* player) = 0;
    // The robot panel closes and the player leaves the robot.
    virtual void OnRobotExitButtonPressed() = 0;
    // Opens the drone popup with its completion callback (true) or closes it (false).
    virtual void TrySetDroneCanvasActivationStatus(bool status, std::function<void()> callback) = 0;
    virtual void ActivateDroneTimer(PowerUp& dronePowerup, PlayerController* player) = 0;
    // The upgrade button on `buttonObject` offers only the video (or both ways again).
    virtual void SetRVOnlyStatus(engine::GameObject& buttonObject, bool status) = 0;
};

// No screen: nothing is shown. Tests derive from it.
class NullBuildingsHud : public BuildingsHud {
public:
    void SetFarmButtonStatus(bool) override {}
    void ActivateRobotTimer(PowerUp&, PlayerController*) override {}
    void OnRobotExitButtonPressed() override {}
    void TrySetDroneCanvasActivationStatus(bool, std::function<void()>) override {}
    void ActivateDroneTimer(PowerUp&, PlayerController*) override {}
    void SetRVOnlyStatus(engine::GameObject&, bool) override {}
};

using BuildingsHudHook = ScreenHook<BuildingsHud, NullBuildingsHud>;

inline BuildingsHud& BuildingsHud::Current() {
    return BuildingsHudHook::Get();
}

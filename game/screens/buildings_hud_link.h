#pragma once
// The screens' side of the ship's working buildings' calls up: the registry's in-game screen,
// found at every call.
#include <functional>

#include "game/world/buildings_hud.h"

class BuildingsHudLink final : public BuildingsHud {
public:
    void SetFarmButtonStatus(bool status) override;
    void ActivateRobotTimer(PowerUp& robotPowerup, PlayerController* player) override;
    void OnRobotExitButtonPressed() override;
    void TrySetDroneCanvasActivationStatus(bool status, std::function<void()> callback) override;
    void ActivateDroneTimer(PowerUp& dronePowerup, PlayerController* player) override;
    void SetRVOnlyStatus(engine::GameObject& buttonObject, bool status) override;
};

#pragma once
// The robot on the ship. Its panel starts the robot: for 45 seconds the mower turns into the
// robot vehicle, cuts every grass block whatever its health and carries any number of rolls;
// the run is a power-up shared by the whole process. The panel's cooldown (5 minutes of device
// time from the start) is the panel's own.
#include <memory>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"
#include "game/world/power_up.h"
#include "game/world/ship_zone.h"

class PowerupDetails;
class Skin;

class RobotController : public ShipZone {
public:
    static constexpr float RobotActivationDuration = 45.f;

    static engine::RuntimeField<engine::Ref<RobotController>> Instance;
    // The robot's run, made once per process by the first robot.
    static engine::RuntimeField<std::unique_ptr<PowerUp>> robotPowerup;
    static PowerUp* RobotPowerup() { return robotPowerup.get(); }
    static bool IsRobotActive() { return robotPowerup && robotPowerup->IsActive(); }

    // Authored.
    std::shared_ptr<PowerupDetails> robotPowerupDetail;
    std::shared_ptr<Skin> botSkin;                 // the robot vehicle
    engine::Ref<engine::GameObject> robotDisplay;  // the robot standing in the building

    RobotController();
    ~RobotController() override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The panel's start button.
    void ActivateRobot();
    void OnActivationChanged(bool status, PowerUp& powerup);

protected:
    void TriggerContact(engine::Collider& other) override;

private:
    engine::Subscription powerupSubscription;
};

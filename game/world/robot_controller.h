#pragma once
// The robot on the ship: its zone opens the robot panel. The robot's own work comes with it.
#include "engine/core/object.h"
#include "game/world/ship_zone.h"

class RobotController : public ShipZone {
public:
    RobotController();
    ~RobotController() override;

protected:
    void TriggerContact(engine::Collider& other) override;
};

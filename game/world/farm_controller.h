#pragma once
// The farm on the ship: its zone opens the farm panel. The silo and its claim come with the farm.
#include "engine/core/object.h"
#include "game/world/ship_zone.h"

class FarmController : public ShipZone {
public:
    FarmController();
    ~FarmController() override;

protected:
    void TriggerContact(engine::Collider& other) override;
};

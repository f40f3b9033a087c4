#pragma once
// The barn on the ship: its zone parks the mower and opens the barn panel. The pet comes with the barn.
#include "engine/core/object.h"
#include "game/world/ship_zone.h"

class BarnController : public ShipZone {
public:
    // Authored: where the mower parks.
    engine::Ref<engine::GameObject> vehiclePositionTransform;

    BarnController();
    ~BarnController() override;

protected:
    void TriggerContact(engine::Collider& other) override;
};

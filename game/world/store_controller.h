#pragma once
// The skin store on the ship: its zone parks the mower and opens the store panel once parked. The skins and
// their tutorial come with the store.
#include "engine/core/object.h"
#include "game/world/ship_zone.h"

class StoreController : public ShipZone {
public:
    // Authored: where the mower parks.
    engine::Ref<engine::GameObject> vehiclePositionTransform;

    StoreController();
    ~StoreController() override;

protected:
    void TriggerContact(engine::Collider& other) override;
};

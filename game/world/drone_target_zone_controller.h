#pragma once
// The delivery drone's target zone on an island. The gift box keeps clear of it; the drone's
// own flights, deliveries and power-up belong to the drone and arrive with it.
#include "engine/core/component.h"

class DroneTargetZoneController : public engine::Component {
public:
    ~DroneTargetZoneController() override;
};

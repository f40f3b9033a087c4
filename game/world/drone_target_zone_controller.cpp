#include "game/world/drone_target_zone_controller.h"

DroneTargetZoneController::~DroneTargetZoneController() = default;

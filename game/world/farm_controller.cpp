#include "game/world/farm_controller.h"

#include "game/world/player_controller.h"
#include "game/world/player_ship_interaction_control.h"

FarmController::FarmController() {
    thisBuildingType = BuildingType::Farm;
    thisCameraState = CameraControl::CameraState::ShowFarm;
}

FarmController::~FarmController() = default;

void FarmController::TriggerContact(engine::Collider& other) {
    PlayerController* player = EnteringPlayer(other);
    if (!player) return;
    if (PlayerShipInteractionControl* ship = player->PlayerShipInteractionControl())
        ship->OnFarmSectionEntered();
}

/*
 * Passes a mower accepted by EnteringPlayer, together with the store's parking point, to the
 * mower's PlayerShipInteractionControl.
 */
#include "game/world/store_controller.h"

#include "engine/core/game_object.h"
#include "game/world/player_controller.h"
#include "game/world/player_ship_interaction_control.h"

StoreController::StoreController() {
    // The unlock show reads this type for its overlay and the camera state below for its swing.
    thisBuildingType = BuildingType::Store;
    thisCameraState = CameraControl::CameraState::ShowShop;
}

StoreController::~StoreController() = default;

void StoreController::TriggerContact(engine::Collider& other) {
    PlayerController* player = EnteringPlayer(other);
    if (!player) return;
    const engine::Transform* point = ParkingPoint(vehiclePositionTransform);
    if (!point) return;
    if (PlayerShipInteractionControl* ship = player->PlayerShipInteractionControl())
        ship->OnStoreSectionEntered(*point);
}

#include "game/world/barn_controller.h"

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "game/world/player_controller.h"
#include "game/world/player_ship_interaction_control.h"

BarnController::BarnController() {
    thisBuildingType = BuildingType::Barn;
    thisCameraState = CameraControl::CameraState::ShowBarn;
}

BarnController::~BarnController() = default;

void BarnController::TriggerContact(engine::Collider& other) {
    PlayerController* player = EnteringPlayer(other);
    if (!player) return;
    engine::GameObject* parking = vehiclePositionTransform.Get();
    if (!parking) {
        engine::Debug::LogError("A building without its parking point cannot take the mower in", this);
        return;
    }
    const engine::Transform* point = &parking->transform();
    if (PlayerShipInteractionControl* ship = player->PlayerShipInteractionControl())
        ship->OnBarnSectionEntered(*point);
}

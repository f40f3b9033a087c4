#include "game/world/robot_controller.h"

#include "game/world/player_controller.h"
#include "game/world/player_ship_interaction_control.h"

RobotController::RobotController() {
    thisBuildingType = BuildingType::Robot;
    thisCameraState = CameraControl::CameraState::ShowRobot;
}

RobotController::~RobotController() = default;

void RobotController::TriggerContact(engine::Collider& other) {
    PlayerController* player = EnteringPlayer(other);
    if (!player) return;
    if (PlayerShipInteractionControl* ship = player->PlayerShipInteractionControl())
        ship->OnRobotSectionEntered();
}

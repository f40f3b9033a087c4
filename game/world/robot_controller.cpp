/*
 * Driving into the zone opens the panel through the mower's interaction control, and the panel's
 * start calls ActivateRobot. That starts the shared power-up, whose event comes back to
 * OnActivationChanged to update the screen, the display and the mower's skins. Update drives the
 * countdown.
 */
#include "game/world/robot_controller.h"

#include "game/progression/player_skin_controller.h"
#include "game/progression/skin.h"
#include "game/world/buildings_hud.h"
#include "game/world/in_game_hud.h"
#include "game/world/player_controller.h"
#include "game/world/player_ship_interaction_control.h"

engine::RuntimeField<engine::Ref<RobotController>> RobotController::Instance;
engine::RuntimeField<std::unique_ptr<PowerUp>> RobotController::robotPowerup;

RobotController::RobotController() {
    thisBuildingType = BuildingType::Robot;
    thisCameraState = CameraControl::CameraState::ShowRobot;
}

RobotController::~RobotController() = default;

void RobotController::Awake() {
    // A later robot finds the power-up already made and only subscribes to it, so a run in
    // progress carries on.
    if (!robotPowerup && robotPowerupDetail) robotPowerup = std::make_unique<PowerUp>(robotPowerupDetail);
    if (robotPowerup)
        powerupSubscription = robotPowerup->OnActivationStatusChanged.Subscribe(
            [this](bool status, PowerUp& powerup) { OnActivationChanged(status, powerup); });
    Instance = engine::Ref<RobotController>(this);
}

void RobotController::OnDestroy() {
    // The static power-up outlives this object, and its event would otherwise call a lambda
    // holding a dead pointer.
    powerupSubscription.Reset();
    ShipZone::OnDestroy();
}

void RobotController::Update() {
    if (robotPowerup) robotPowerup->Update();
}

void RobotController::TriggerContact(engine::Collider& other) {
    PlayerController* player = EnteringPlayer(other);
    if (!player) return;
    if (PlayerShipInteractionControl* ship = player->PlayerShipInteractionControl())
        ship->OnRobotSectionEntered();
}

void RobotController::ActivateRobot() {
    if (!robotPowerup) return;
    // Shown before the run starts: once it runs, vehicle skins are refused.
    if (Skin* skin = botSkin.get()) skin->SetActiveSkin();
    robotPowerup->Activate(RobotActivationDuration);
    BuildingsHud::Current().ActivateRobotTimer(*robotPowerup, nullptr);
    // Closing the panel comes last, once the run and its timer have started.
    BuildingsHud::Current().OnRobotExitButtonPressed();
}

void RobotController::OnActivationChanged(bool status, PowerUp&) {
    if (status) {
        InGameHud::Current().SetInfiniteCapacityStatus(true);
    } else {
        PlayerController* mower = PlayerController::Instance.Get();
        // The capacity display is shared with the mower's own power-up: if that one still has 10 s
        // left when the robot stops, the display stays on.
        PowerUp* own = mower ? mower->GetPowerupOfType(PowerUpType::InfiniteCapacity) : nullptr;
        if (!(own && own->IsActive())) InGameHud::Current().SetInfiniteCapacityStatus(false);
    }
    // The standing robot is hidden during the run, while the mower itself wears the robot's skin.
    if (engine::GameObject* display = robotDisplay.Get()) display->SetActive(!status);
    // The run replaced the vehicle skin, so its end puts the current skins back on.
    if (!status)
        if (PlayerController* mower = PlayerController::Instance.Get())
            if (auto* skins = mower->gameObject().GetComponent<PlayerSkinController>())
                skins->ActivateCurrentSkins();
}

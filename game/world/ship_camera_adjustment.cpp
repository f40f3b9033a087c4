/*
 * Turns a mower collider crossing the trigger into three effects: a swap between the InGame and
 * InGameFar cameras, an OnFarCameraTriggered event and the blade switch. Enter and exit mirror
 * each other and store nothing between calls; colliders without a PlayerController on or above
 * them are ignored.
 */
#include "game/world/ship_camera_adjustment.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/world/camera_control.h"
#include "game/world/player_controller.h"

engine::RuntimeField<engine::Event<bool>> ShipCameraAdjustment::OnFarCameraTriggered;

namespace {

// Switches `from` -> `to` only when the `from` camera is the one in use.
void SwitchIfEnabled(CameraControl::CameraState from, CameraControl::CameraState to) {
    CameraControl* cameras = CameraControl::Instance.Get();
    if (!cameras) return;
    engine::VirtualCamera* current = cameras->GetCamera(from);
    // When another camera is in use, such as a building's ShowShop, crossing the border leaves it
    // in place.
    if (current && current->Enabled()) cameras->SetCameraState(to);
}

}  // namespace

ShipCameraAdjustment::~ShipCameraAdjustment() = default;

void ShipCameraAdjustment::OnTriggerEnter(engine::Collider& other) {
    PlayerController* player = other.gameObject().GetComponentInParent<PlayerController>(true);
    if (!player) return;
    SwitchIfEnabled(CameraControl::CameraState::InGame, CameraControl::CameraState::InGameFar);
    // Sent even when the camera stayed as it was.
    OnFarCameraTriggered.Invoke(true);
    player->SetBladeActiveSystem(false);
}

void ShipCameraAdjustment::OnTriggerExit(engine::Collider& other) {
    PlayerController* player = other.gameObject().GetComponentInParent<PlayerController>(true);
    if (!player) return;
    SwitchIfEnabled(CameraControl::CameraState::InGameFar, CameraControl::CameraState::InGame);
    OnFarCameraTriggered.Invoke(false);
    player->SetBladeActiveSystem(true);
}

/*
 * Every entry first checks that no building is current, then halts the mower through StopMower,
 * sets the camera and ends in Entered, which records the building and raises the event. The exits
 * run the other way: camera back to InGameFar, movement on, and Left last to clear the record.
 * Panels that need a parked mower are opened from the final callback of the parking sequence, 0.6
 * s after the entry (0.5 s move plus 0.1 s turn).
 */
#include "game/world/player_ship_interaction_control.h"

#include <cmath>
#include <functional>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/tween/tween_sequence.h"
#include "engine/tween/tweens.h"
#include "game/world/character_movement_handler.h"
#include "game/world/farm_controller.h"
#include "game/world/pet_controller.h"
#include "game/world/player_controller.h"

engine::RuntimeField<engine::Event<PlayerShipInteractionControl::BuildingType, bool>>
    PlayerShipInteractionControl::OnActivationStatusChanged;

namespace {
using State = CameraControl::CameraState;
}  // namespace

PlayerShipInteractionControl::~PlayerShipInteractionControl() = default;

// The parking sequence writes to this object's transform, so it has to end before the object does.
void PlayerShipInteractionControl::OnDestroy() {
    parking.Kill();
}

// With no mower or no movement handler this does nothing, and the calling entry still goes on to
// record the building.
void PlayerShipInteractionControl::StopMower() {
    PlayerController* mower = controller.Get();
    CharacterMovementHandler* handler = mower ? mower->GetCharacterMovementHandler() : nullptr;
    if (!handler) return;
    handler->SetMovementStatus(false, std::nullopt, std::nullopt, true);
    handler->SetEnabled(false);
}

void PlayerShipInteractionControl::EnableMovement() {
    PlayerController* mower = controller.Get();
    if (CharacterMovementHandler* handler = mower ? mower->GetCharacterMovementHandler() : nullptr)
        handler->SetEnabled(true);
}

// The building is stored before the event goes out, so a listener that asks CurrentBuilding() gets
// the one just entered.
void PlayerShipInteractionControl::Entered(BuildingType building) {
    currentBuilding = building;
    OnActivationStatusChanged.Invoke(building, true);
}

// During this event CurrentBuilding() already returns None; listeners learn which building was
// left from the argument alone.
void PlayerShipInteractionControl::Left(BuildingType building) {
    currentBuilding = BuildingType::None;
    OnActivationStatusChanged.Invoke(building, false);
}

void PlayerShipInteractionControl::SetCamera(State state) {
    if (CameraControl* cameras = CameraControl::Instance.Get()) cameras->SetCameraState(state, false);
}

// Parking runs in local coordinates, so the target stays put relative to the parent even if the
// parent moves during the tween. Without a parent, local and world coordinates are the same.
engine::Vector3 PlayerShipInteractionControl::ToParentSpace(const engine::Vector3& world) const {
    const engine::Transform* parent = transform().Parent();
    return parent ? parent->InverseTransformPoint(world) : world;
}

// The parent's rotation is taken out of the world rotation: with the parent turned 90 degrees
// about y and the point 120, the local turn is 30.
engine::Quaternion PlayerShipInteractionControl::ToParentSpace(const engine::Quaternion& world) const {
    const engine::Transform* parent = transform().Parent();
    return parent ? glm::inverse(parent->Rotation()) * world : world;
}

// Dropping the height keeps the mower level. Closer than 1e-4 there is no usable direction, so the
// current rotation stays.
void PlayerShipInteractionControl::FacePoint(const engine::Vector3& world) {
    engine::Vector3 flat = world - transform().Position();
    flat.y = 0.f;
    if (engine::Magnitude(flat) > 1e-4f) transform().SetRotation(engine::Quat::LookRotation(flat));
}

void PlayerShipInteractionControl::Park(const engine::Vector3& localPosition,
                                        const engine::Quaternion& localRotation,
                                        std::function<void()> onTurned) {
    // A running parking is stopped first, so two sequences never write the same transform.
    parking.Kill();
    engine::Ref<PlayerShipInteractionControl> self(this);
    parking = engine::Tweens::Sequence();
    parking
        .Append(engine::Tweens::LocalMove(transform(), localPosition, kParkMoveSeconds)
                    .SetEase(engine::Ease::Linear))
        .Append(engine::Tweens::LocalRotateQuaternion(transform(), localRotation, kParkTurnSeconds)
                    .SetEase(engine::Ease::Linear)
                    .OnComplete([self, onTurned = std::move(onTurned)] {
                        // The callback may be empty, as the barn's is, and the weak check on self
                        // skips it when the component has gone.
                        if (self && onTurned) onTurned();
                    }));
}

void PlayerShipInteractionControl::OnFarmSectionEntered() {
    if (currentBuilding != BuildingType::None) return;
    StopMower();
    SetCamera(State::Farm);
    InGameHud::Current().SetFarmStatus(true);
    Entered(BuildingType::Farm);
}

void PlayerShipInteractionControl::OnBarnSectionEntered(const engine::Transform& position) {
    if (currentBuilding != BuildingType::None) return;
    // The callback is null because the barn's panel is opened directly below and does not wait for
    // the turn.
    Park(ToParentSpace(position.Position()), ToParentSpace(position.Rotation()), nullptr);
    StopMower();
    SetCamera(State::Barn);
    InGameHud::Current().SetBarnStatus(true);
    Entered(BuildingType::Barn);
}

void PlayerShipInteractionControl::OnRobotSectionEntered() {
    if (currentBuilding != BuildingType::None) return;
    StopMower();
    SetPetShown(false);
    SetCamera(State::Robot);
    InGameHud::Current().SetRobotStatus(true);
    Entered(BuildingType::Robot);
}

void PlayerShipInteractionControl::OnStoreSectionEntered(const engine::Transform& positionTransform) {
    if (currentBuilding != BuildingType::None) return;
    StopMower();
    SetPetShown(false);
    // This turn is immediate and comes before the move, so the mower travels facing the point; the
    // short turn at the end of Park then gives it the point's own rotation.
    FacePoint(positionTransform.Position());
    SetCamera(State::Store);
    engine::Ref<PlayerController> mower = controller;
    Park(ToParentSpace(positionTransform.Position()), ToParentSpace(positionTransform.Rotation()),
         [] { InGameHud::Current().SetStoreStatus(true); });
    if (PlayerController* player = mower.Get()) player->StopMoving();
    Entered(BuildingType::Store);
}

// Even without a point the pet is hidden and the building counts as entered, so further entries
// are refused until ExitUpgrade.
void PlayerShipInteractionControl::OnUpgradeSectionEntered(const engine::Transform* positionTransform) {
    if (currentBuilding != BuildingType::None) return;
    StopMower();
    SetPetShown(false);
    if (positionTransform) {
        FacePoint(positionTransform->Position());
        // The skin offset is added after the conversion, so it is measured along the parent's
        // axes, not the world's.
        Park(ToParentSpace(positionTransform->Position()) + SkinOffsetUpgradeStation(),
             ToParentSpace(positionTransform->Rotation()),
             [] { InGameHud::Current().SetUpgradeStatus(true); });
        if (PlayerController* player = controller.Get()) player->StopMoving();
        SetCamera(State::Upgrade);
    }
    Entered(BuildingType::Upgrade);
}

void PlayerShipInteractionControl::SetPetShown(bool shown) {
    if (PetController* pet = PetController::Instance.Get()) pet->gameObject().SetActive(shown);
}

// The pet is not touched here because entering the farm does not hide it; the barn's exit is the
// same.
void PlayerShipInteractionControl::ExitFarm() {
    SetCamera(State::InGameFar);
    if (FarmController* farm = engine::FindObjectOfType<FarmController>()) farm->SetBarPositionToShip();
    EnableMovement();
    Left(BuildingType::Farm);
}

void PlayerShipInteractionControl::ExitBarn() {
    SetCamera(State::InGameFar);
    EnableMovement();
    Left(BuildingType::Barn);
}

// Left comes last, so listeners find the camera, the movement and the pet already restored.
void PlayerShipInteractionControl::ExitRobot() {
    SetCamera(State::InGameFar);
    EnableMovement();
    SetPetShown(true);
    Left(BuildingType::Robot);
}

void PlayerShipInteractionControl::ExitStore() {
    SetCamera(State::InGameFar);
    EnableMovement();
    SetPetShown(true);
    Left(BuildingType::Store);
}

void PlayerShipInteractionControl::ExitUpgrade() {
    SetCamera(State::InGameFar);
    EnableMovement();
    SetPetShown(true);
    Left(BuildingType::Upgrade);
}

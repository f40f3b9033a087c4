#pragma once
// Takes the mower into one of the ship's buildings and out again: stops and parks it, switches
// the camera, opens the building's panel on the in-game screen and tells who listens which
// building the player is in. The player is outside (`None`) or in exactly one building: an
// entry while inside one does nothing. Leaving has no guard: the panels' exit buttons call it.
//
// The store and the upgrade station park the mower first (face the point, a 0.5 s move and a
// 0.1 s turn) and open their panel once the turn is done; the barn's tween starts before the
// stop and its panel opens at once, as the farm's and the robot's do.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_sequence.h"
#include "game/world/camera_control.h"
#include "game/world/in_game_hud.h"

class PlayerController;

class PlayerShipInteractionControl : public engine::Component {
public:
    using BuildingType = InGameHud::BuildingType;

    static constexpr float kParkMoveSeconds = 0.5f;
    static constexpr float kParkTurnSeconds = 0.1f;

    // (building, true) when the player enters it, (building, false) when the player leaves it.
    static engine::RuntimeField<engine::Event<BuildingType, bool>> OnActivationStatusChanged;

    // Authored: the mower this belongs to.
    engine::Ref<PlayerController> controller;

    ~PlayerShipInteractionControl() override;
    void OnDestroy() override;

    BuildingType CurrentBuilding() const { return currentBuilding; }

    // The parking point's position and rotation are read at the call.
    void OnFarmSectionEntered();
    void OnBarnSectionEntered(const engine::Transform& position);
    void OnRobotSectionEntered();
    void OnStoreSectionEntered(const engine::Transform& positionTransform);
    // Without a point the mower only stops: no parking, camera or panel.
    void OnUpgradeSectionEntered(const engine::Transform* positionTransform);

    void ExitFarm();
    void ExitBarn();
    void ExitRobot();
    void ExitStore();
    void ExitUpgrade();

    // The vehicle skin's offset of its parking point in the station; the skins bring their own.
    engine::Vector3 SkinOffsetUpgradeStation() const { return engine::Vec3::zero; }

private:
    void StopMower();
    // The pet steps aside in the robot, the store and the upgrade station.
    static void SetPetShown(bool shown);
    void EnableMovement();
    void Entered(BuildingType building);
    void Left(BuildingType building);
    static void SetCamera(CameraControl::CameraState state);
    // The point in the coordinates of the mower's parent (the ship).
    engine::Vector3 ToParentSpace(const engine::Vector3& world) const;
    engine::Quaternion ToParentSpace(const engine::Quaternion& world) const;
    void FacePoint(const engine::Vector3& world);
    // A local move then a turn; `onTurned` runs once the turn completes.
    void Park(const engine::Vector3& localPosition, const engine::Quaternion& localRotation,
              std::function<void()> onTurned);

    BuildingType currentBuilding = BuildingType::None;
    engine::TweenSequence parking;
};

#pragma once
// The common base of the ship's five buildings: a zone on the deck, open from a level on.
//
// A building is judged once when it starts, against the highest level started so far; while
// locked it follows the level flow's level changes, and the first unlock after its start plays
// the unlock show (the screen's unlocked overlay, then the camera swings over while the building
// grows in) and ends that subscription, so a building open once in a scene stays open. An unlock
// at the start shows nothing.
//
// Every building follows one convention for a collider entering its volume: locked, it shows its
// locked sign (bool "Active" on `lockedAnim`) and stops; open, it hands the mower to the mower's
// PlayerShipInteractionControl, unless the mower is driving itself back to its start. Any
// collider leaving the volume hides the sign.
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/ui/text.h"
#include "game/world/camera_control.h"
#include "game/world/in_game_hud.h"

class PlayerController;

class ShipZone : public engine::Component {
public:
    using BuildingType = InGameHud::BuildingType;

    static constexpr float kLockedNameAlpha = 0.7f;
    static constexpr float kShowHoldSeconds = 0.25f;
    static constexpr float kShowBlendSeconds = 0.5f;
    static constexpr float kGrowInSeconds = 1.f;
    static constexpr int kAfterGrowInMilliseconds = 500;

    // Authored.
    int levelToEnable = -1;
    std::vector<engine::Ref<engine::GameObject>> groundDisableObjects;  // shown while locked
    std::vector<engine::Ref<engine::GameObject>> groundEnableObjects;   // shown while open
    engine::Ref<engine::GameObject> scalerObjectForActivation;          // grows in at the unlock
    engine::Ref<engine::ParticleSystem> confettiExplodeSystem;
    BuildingType thisBuildingType = BuildingType::None;
    CameraControl::CameraState thisCameraState = CameraControl::CameraState::InGame;
    engine::Ref<engine::ui::Text> nameText;
    engine::Ref<engine::Animator> lockedAnim;  // bool "Active": the locked sign

    ~ShipZone() override;
    void Start() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) final;
    void OnTriggerExit(engine::Collider& other) override;

    bool IsActive() const { return isActive; }
    bool HasInitialized() const { return hasInitialized; }
    // Buildings that override it call it first and then add their own work.
    virtual void SetActivationStatus(bool status);
    void OnLevelChanged(int level);
    // The grow-in of the unlock show.
    engine::Task<> BuildingActivation();
    void SetBuildingComponentActivationStatus(bool status);
    // The unlock show is running (from the overlay to the name turning opaque).
    bool IsShowingUnlock() const { return showingUnlock; }

protected:
    // The start step; a building may override it and call it.
    virtual void ZoneStart();
    // A collider entered the volume; each building hands the mower over its own way.
    virtual void TriggerContact(engine::Collider& other) = 0;
    // The convention's test: the mower entering an open building and not driving itself to its
    // start, else null (a locked building shows its sign).
    PlayerController* EnteringPlayer(engine::Collider& other);
    // Where a building parks the mower; null, with the error logged, when it has no such point.
    const engine::Transform* ParkingPoint(const engine::Ref<engine::GameObject>& parking);
    // Open from the start without the locking by level (the upgrade station).
    void OpenWithoutLocking();

private:
    engine::Task<> RunActivationStatus(bool status);
    void SetLockedSign(bool status);

    bool isActive = false;
    bool hasInitialized = false;
    bool showingUnlock = false;
    engine::Subscription levelSubscription;
};

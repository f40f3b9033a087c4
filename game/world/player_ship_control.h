#pragma once
// The ship: it carries the buildings and the mower's spawn point, sails in from the left to the
// current island, docks and lowers its bridge; to travel it raises the bridge and sails off to
// the right, jumps back to the left and sails in to the next island, which is spawned meanwhile.
// Its movement status is the game's signal for the start and the end of an island: `Leaving` is
// the clean-up signal for everything that belongs to the island.
//
// The ship moves only while the ad manager exists and no full-screen ad shows; only its x
// changes, at 1200 units per second of game time, and it never overshoots (the last step ends
// exactly on the target and arrival is an exact comparison).
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime_state.h"
#include "engine/core/task.h"
#include "engine/render/particle_system.h"

class RocketShipController;

class PlayerShipControl : public engine::Component {
public:
    enum class CurrentMovementStatus { Idle = 0, Leaving = 1, Entering = 2, DrivingRightIdle = 3 };

    static constexpr float kStartPositionX = -1500.f;
    static constexpr float kLeaveDistance = 1500.f;
    static constexpr float kSpeed = 1200.f;
    static constexpr float kBridgeDelay = 0.5f;
    static constexpr float kBridgeDelayInTransition = 1.f;

    static engine::RuntimeField<engine::Ref<PlayerShipControl>> Instance;
    // Raised on every SetMovementStatus, also when the status does not change.
    static engine::RuntimeField<engine::Event<CurrentMovementStatus>> OnMovementStatusChanged;

    // Authored.
    engine::Ref<engine::Animator> anim;  // bool "BridgeActive" lowers (true) or raises the bridge
    std::vector<engine::Ref<engine::ParticleSystem>> confettiSystems;
    engine::Ref<engine::GameObject> playerSpawnTransform;
    std::string playerTemplate;  // the mower's object template
    engine::Ref<RocketShipController> rocketShip;
    engine::Ref<engine::GameObject> upgradeArrowTargetTransform;
    engine::Ref<engine::GameObject> leaveIslandArrowTargetTransform;
    engine::Ref<engine::GameObject> sellRollsArrowTargetTransform;

    ~PlayerShipControl() override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    CurrentMovementStatus CurrentMovement() const { return currentMovement; }
    engine::GameObject* PlayerTransform() const { return playerTransform.Get(); }
    engine::GameObject* UpgradeArrowTargetTransform() const { return upgradeArrowTargetTransform.Get(); }
    engine::GameObject* LeaveIslandArrowTargetTransform() const {
        return leaveIslandArrowTargetTransform.Get();
    }
    engine::GameObject* SellRollsArrowTargetTransform() const { return sellRollsArrowTargetTransform.Get(); }
    bool HasInitialized() const { return hasInitialized; }
    bool IsAwaiting() const { return isAwaiting; }
    bool GameLoaded() const { return gameLoaded; }

    // Switches at once and raises the event; `forceSetOffset` is the x the ship jumps to when
    // the new status is `Entering`.
    void SetMovementStatus(CurrentMovementStatus status, float forceSetOffset = kStartPositionX);
    // The rocket journey; completes when the rocket's take-off completes.
    engine::Task<> ActivateRocket();
    // Called by the rocket once it has flown off: the next island spawns and the ship jumps to
    // its start position, then holds until `waiter` completes (the rocket has landed).
    engine::Task<> JumpToStartPositionDelayMovement(engine::Task<> waiter);
    void CloseBridge();
    void SetConfettiStatus(bool status);
    // The boot loader has finished loading.
    void GameHasLoaded() { gameLoaded = true; }

    static std::string StatusName(CurrentMovementStatus status);

private:
    engine::Routine BridgeRoutine();
    void CreatePlayer();
    void SetX(float x);
    // The current island object's x, when an island exists.
    static bool IslandX(float& x);

    CurrentMovementStatus currentMovement = CurrentMovementStatus::Idle;
    engine::Ref<engine::GameObject> playerTransform;
    bool hasInitialized = false;
    bool isAwaiting = false;
    bool gameLoaded = false;
    engine::Subscription finishedLoadingSubscription;
};

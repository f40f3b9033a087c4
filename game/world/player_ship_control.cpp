/*
 * Moves the ship along x through a cycle of states: it enters from a start position, stops at the
 * island and lets down its bridge, later leaves past the island and enters again.
 * SetMovementStatus does the one-time work of a change, such as spawning the level or closing the
 * bridge, while Update does the movement and decides when a leg is finished. The mower is created
 * once, as a child of the ship, and the ship does not approach the island before that has been
 * tried. The rocket journey uses the same states but holds the approach until its landing task
 * ends.
 */
#include "game/world/player_ship_control.h"

#include <exception>
#include <string>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/singleton.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "game/progression/ad_manager.h"
#include "game/world/camera_control.h"
#include "game/world/game_manager.h"
#include "game/world/game_save_manager.h"
#include "game/world/player_controller.h"
#include "game/world/rocket_ship_controller.h"
#include "game/world/scene_load_manager.h"

engine::RuntimeField<engine::Ref<PlayerShipControl>> PlayerShipControl::Instance;
engine::RuntimeField<engine::Event<PlayerShipControl::CurrentMovementStatus>>
    PlayerShipControl::OnMovementStatusChanged;

using Status = PlayerShipControl::CurrentMovementStatus;

PlayerShipControl::~PlayerShipControl() = default;

// A value outside the enum comes back as its number, so a log line still shows something useful.
std::string PlayerShipControl::StatusName(CurrentMovementStatus status) {
    switch (status) {
        case Status::Idle:
            return "Idle";
        case Status::Leaving:
            return "Leaving";
        case Status::Entering:
            return "Entering";
        case Status::DrivingRightIdle:
            return "DrivingRightIdle";
    }
    return std::to_string(static_cast<int>(status));
}

void PlayerShipControl::Awake() {
    engine::RegisterSingleton(Instance, this);
}

void PlayerShipControl::OnDestroy() {
    // The subscription's callback captures this ship, so it is dropped before the ship goes away.
    finishedLoadingSubscription.Reset();
    engine::ReleaseSingleton(Instance, this);
}

void PlayerShipControl::Start() {
    // A second ship is already on its way out (its object goes at the end of the frame).
    if (Instance.Get() != this) return;
    SetMovementStatus(Status::Entering, kStartPositionX);
    // Without a loader there is no event to wait for, so the game counts as loaded at once and
    // cannot hold up the mower's creation.
    if (SceneLoadManager* loader = SceneLoadManager::Instance.Get())
        finishedLoadingSubscription = loader->OnFinishedLoading.Subscribe([this] { GameHasLoaded(); });
    else
        gameLoaded = true;
}

// Stores the state and tells the listeners before doing the state's own work, so on Entering they
// are called while the ship is still at its old position. The offset is used by Entering only; the
// other states ignore it.
void PlayerShipControl::SetMovementStatus(CurrentMovementStatus status, float forceSetOffset) {
    currentMovement = status;
    OnMovementStatusChanged.Invoke(status);
    switch (status) {
        case Status::Idle:
            StartCoroutine(BridgeRoutine());
            break;
        case Status::Leaving:
            GameSaveManager::DeleteSave();
            CloseBridge();
            break;
        case Status::Entering: {
            GameManager* game = GameManager::Instance.Get();
            // The routine is started on the level manager, so it runs as that object's coroutine
            // and not as the ship's.
            if (game) game->StartCoroutine(game->SpawnLevel());
            SetX(forceSetOffset);
            if (game) game->TriggerPopups();
            if (!game) engine::Debug::LogError("The ship started entering without a level manager", this);
            break;
        }
        case Status::DrivingRightIdle:
            break;
    }
}

void PlayerShipControl::Update() {
    if (Instance.Get() != this) return;
    if (!hasInitialized) {
        ADManager* ads = ADManager::Instance.Get();
        // Creation waits for the ad manager's callback or for loading to finish, whichever comes
        // first; with no ad manager it happens right away.
        if (!ads || ads->HasReceivedCallback || gameLoaded) CreatePlayer();
    }
    ADManager* ads = ADManager::Instance.Get();
    if (!ads || ads->FullScreenADShowing()) return;

    const float step = kSpeed * engine::Time::DeltaTime();
    switch (currentMovement) {
        case Status::Leaving: {
            float islandX = 0.f;
            if (IslandX(islandX)) {
                // The target is worked out from the island's current position each frame, so
                // nothing needs to be stored when the ship sets off.
                const float target = islandX + kLeaveDistance;
                const float x = engine::Mathf::MoveTowards(transform().Position().x, target, step);
                SetX(x);
                // MoveTowards returns the target itself once it is within one step, so the exact
                // comparison is reliable: from 9.8 towards 10 with a step of 0.5 it gives 10, not
                // 10.3.
                if (x == target) SetMovementStatus(Status::Entering, kStartPositionX);
            } else {
                // With no island to measure from, the leaving leg is skipped and the next entry
                // starts immediately.
                SetMovementStatus(Status::Entering, kStartPositionX);
            }
            SetConfettiStatus(false);
            break;
        }
        case Status::Entering: {
            float islandX = 0.f;
            // The ship holds its position until there is an island, the mower's creation has been
            // tried and no rocket landing is pending.
            if (!IslandX(islandX) || !hasInitialized || isAwaiting) break;
            GameManager* game = GameManager::Instance.Get();
            // The approach also waits while the level is being spawned, so the ship does not dock
            // at an unfinished island.
            if (game && game->IsSpawningLevel) {
                SetConfettiStatus(false);
                break;
            }
            const float x = engine::Mathf::MoveTowards(transform().Position().x, islandX, step);
            SetX(x);
            if (x == islandX) SetMovementStatus(Status::Idle, kStartPositionX);
            SetConfettiStatus(false);
            break;
        }
        case Status::Idle:
        case Status::DrivingRightIdle:
            break;
    }
}

// Returns false and leaves x untouched when there is no level manager or no current island;
// callers must check the result before using x.
bool PlayerShipControl::IslandX(float& x) {
    GameManager* game = GameManager::Instance.Get();
    engine::GameObject* island = game ? game->CurrentLevelOn() : nullptr;
    if (!island) return false;
    x = island->transform().Position().x;
    return true;
}

void PlayerShipControl::SetX(float x) {
    engine::Vector3 p = transform().Position();
    p.x = x;
    transform().SetPosition(p);
}

engine::Routine PlayerShipControl::BridgeRoutine() {
    auto inTransition = [] {
        GameManager* game = GameManager::Instance.Get();
        return game && game->IsRunningLevelTransition;
    };
    // The delay is chosen from the transition state at the start, and the state is read again
    // after the wait because it may have changed. A transition then running keeps its camera, but
    // the bridge opens either way.
    co_await engine::Seconds{inTransition() ? kBridgeDelayInTransition : kBridgeDelay};
    if (!inTransition())
        if (CameraControl* cameras = CameraControl::Instance.Get())
            cameras->SetCameraState(CameraControl::CameraState::InGameFar);
    if (engine::Animator* a = anim.Get()) a->SetBool("BridgeActive", true);
}

void PlayerShipControl::CloseBridge() {
    if (engine::Animator* a = anim.Get()) a->SetBool("BridgeActive", false);
}

void PlayerShipControl::SetConfettiStatus(bool status) {
    for (auto& ref : confettiSystems) {
        engine::ParticleSystem* system = ref.Get();
        if (!system) continue;
        // Each entry stands for a whole effect, so the particle systems below its object are
        // switched along with it.
        for (engine::ParticleSystem* each :
             system->gameObject().GetComponentsInChildren<engine::ParticleSystem>(true)) {
            if (status)
                each->Play();
            else
                each->Stop();
        }
    }
}

void PlayerShipControl::CreatePlayer() {
    // Set before anything can fail, so a missing template is tried once and not on every frame,
    // and the ship can still dock without a mower.
    hasInitialized = true;
    engine::GameObject* spawn = playerSpawnTransform.Get();
    const engine::Vector3 position = spawn ? spawn->transform().Position() : transform().Position();
    const engine::Quaternion rotation = spawn ? spawn->transform().Rotation() : transform().Rotation();
    engine::GameObject* mower =
        engine::Templates::Instantiate(playerTemplate, position, rotation, &transform());
    if (!mower) return;
    mower->transform().SetPosition(position);
    // Keeps the object that carries the controller, which may be a child of the created one;
    // ActivateRocket looks for the component on exactly that object.
    if (PlayerController* player = mower->GetComponentInChildren<PlayerController>(true))
        playerTransform = &player->gameObject();
}

// If the rocket or the mower is missing, the task logs an error and ends normally, so a caller
// awaiting it continues without a take-off.
engine::Task<> PlayerShipControl::ActivateRocket() {
    RocketShipController* rocket = rocketShip.Get();
    engine::GameObject* mower = playerTransform.Get();
    PlayerController* player = mower ? mower->GetComponent<PlayerController>() : nullptr;
    if (!rocket || !player) {
        engine::Debug::LogError("The rocket journey needs the ship's rocket and the mower", this);
        co_return;
    }
    co_await rocket->TakeOff(*player);
}

// Puts the ship at the start and begins spawning the level, then holds the approach until the
// given task ends. No suspension comes between the state change and the flag, so Update cannot
// move the ship in the gap.
engine::Task<> PlayerShipControl::JumpToStartPositionDelayMovement(engine::Task<> waiter) {
    engine::Ref<PlayerShipControl> self(this);
    SetMovementStatus(Status::Entering, kStartPositionX);
    isAwaiting = true;
    CloseBridge();
    try {
        co_await waiter;
    } catch (const std::exception& e) {
        // A failed landing must not hold the ship off-screen for ever.
        engine::Debug::LogError(std::string("The rocket's landing failed: ") + e.what());
    }
    // The ship may have been destroyed during the wait, so the flag is cleared through a reference
    // that is checked first.
    if (self) self->isAwaiting = false;
}

/*
 * Gathers grass progress, ship departure and game state changes into one flag, canLeave, which
 * decides whether the mower entering the trigger has any effect. Start subscribes to the three
 * events and OnDestroy drops them; their handlers all go through PercentChanged, which also drives
 * the particles and the arrow. OnTriggerEnter then either opens the island map or starts the
 * journey directly.
 */
#include "game/world/leave_island.h"

#include "engine/physics/collider.h"
#include "game/world/activatable_rv_level.h"
#include "game/world/game_manager.h"
#include "game/world/grass_section_controller.h"
#include "game/world/in_game_hud.h"
#include "game/world/player_controller.h"
#include "game/world/player_ship_control.h"

engine::RuntimeField<engine::Ref<LeaveIsland>> LeaveIsland::Instance;

namespace {

PlayerController* MowerOf(engine::Collider& other) {
    return other.gameObject().GetComponentInParent<PlayerController>(true);
}

}  // namespace

LeaveIsland::~LeaveIsland() = default;

void LeaveIsland::Awake() {
    Instance = this;
}

void LeaveIsland::Start() {
    // Overwrites the authored value of canLeave.
    canLeave = GameManager::GlobalLevel() != 0;
    progressSubscription = GrassSectionController::OnCurrentLevelProgressChanged.Subscribe(
        [this](float p) { PercentChanged(p); });
    shipSubscription = PlayerShipControl::OnMovementStatusChanged.Subscribe(
        [this](PlayerShipControl::CurrentMovementStatus s) {
            if (s == PlayerShipControl::CurrentMovementStatus::Leaving) PercentChanged(0.f);
        });
    if (GameManager* game = GameManager::Instance.Get())
        stateSubscription = game->OnGameStateChanged.Subscribe([this](GameManager::GameState s) {
            if (s == GameManager::GameState::WorldTransition) PercentChanged(0.f);
        });
    SetEffects();
}

void LeaveIsland::OnDestroy() {
    progressSubscription.Reset();
    shipSubscription.Reset();
    stateSubscription.Reset();
}

void LeaveIsland::PercentChanged(float percent) {
    // One-way: lower progress never takes the permission back. At 0.8 both canLeave and the arrow
    // are on; a later call with 0, as when the ship leaves, hides the arrow but keeps canLeave.
    // Exactly 0.5 does not unlock.
    if (percent > kAllowedProgress) canLeave = true;
    SetEffects();
    const bool arrow = percent > kArrowProgress;
    if (engine::Animator* anim = arrowAnimator.Get()) anim->SetBool("Active", arrow);
    if (engine::GameObject* visual = arrowVisual.Get()) visual->SetActive(arrow);
}

void LeaveIsland::SetEffects() {
    for (const auto& ref : canLeaveSystem)
        if (engine::ParticleSystem* system = ref.Get()) system->emission.enabled = canLeave;
}

void LeaveIsland::OnTriggerEnter(engine::Collider& other) {
    PlayerController* player = MowerOf(other);
    if (!player || !canLeave || player->DelayLeaveLevel > 0.f) return;
    GameManager* game = GameManager::Instance.Get();
    if (game && game->IsRunningLevelTransition) return;
    // Without a rewarded level the mower stops and the map takes over; no travel starts here.
    if (!ActivatableRVLevel::Instance) {
        player->StopMoving();
        InGameHud::Current().SetLeaveIslandStatus(true);
        return;
    }
    if (!game) return;
    // The bonus island has no map: the ship sails on to the island the player was on.
    game->TravelToNewIsland(GameManager::LevelOnCurrent(), kBonusLeaveDelayMilliseconds);
    GameManager::SetLevelPlayedCounter(GameManager::LevelPlayedCounter() + 1);
}

void LeaveIsland::OnTriggerExit(engine::Collider& other) {
    // Not tied to canLeave, so driving out closes the map in any state.
    if (!MowerOf(other)) return;
    InGameHud::Current().SetLeaveIslandStatus(false);
}

/*
 * Offers an item to the mower standing on it and decides on leaving whether the item remains. The
 * trigger callbacks only record who is there; Update makes the offer, and OnExit ends the visit
 * for both the popup and the mower driving off.
 */
#include "game/world/ground_powerup_pickup.h"

#include <algorithm>
#include <climits>

#include "engine/core/game_object.h"
#include "game/progression/powerup_details.h"
#include "game/world/in_game_hud.h"
#include "game/world/player_controller.h"
#include "game/world/player_ship_control.h"

engine::RuntimeField<std::vector<engine::Vector3>> GroundPowerupPickup::AllGroundPowerups;

GroundPowerupPickup::~GroundPowerupPickup() = default;

void GroundPowerupPickup::Awake() {
    // Kept as a copy, so the entry can still be found in the list if the item moves later.
    recordedPosition = transform().Position();
    recorded = true;
    AllGroundPowerups.push_back(recordedPosition);
    shipSubscription = PlayerShipControl::OnMovementStatusChanged.Subscribe(
        [this](PlayerShipControl::CurrentMovementStatus) { engine::Destroy(&gameObject()); });
}

void GroundPowerupPickup::OnDestroy() {
    shipSubscription.Reset();
    if (!recorded) return;
    recorded = false;
    // Removes a single match, so another item at the same spot keeps its entry.
    auto it = std::find(AllGroundPowerups.begin(), AllGroundPowerups.end(), recordedPosition);
    if (it != AllGroundPowerups.end()) AllGroundPowerups.erase(it);
}

void GroundPowerupPickup::OnTriggerEnter(engine::Collider& other) {
    // The first collider holds the visit; others are ignored until it leaves.
    if (activationCollider) return;
    PlayerController* mower = other.gameObject().GetComponentInParent<PlayerController>(true);
    if (!mower) return;
    activationCollider = &other;
    player = mower;
}

void GroundPowerupPickup::OnTriggerExit(engine::Collider& other) {
    if (activationCollider.Get() == &other) OnExit(false, false);
}

void GroundPowerupPickup::Update() {
    PlayerController* mower = player.Get();
    if (!activationCollider || !mower || !powerupDetails) return;
    InGameHud& screen = InGameHud::Current();
    if (screen.HasOverlay()) return;
    PowerUp* powerUp = mower->GetPowerupOfType(powerupDetails->powerUpType);
    if (!powerUp) return;
    // The activation may run after this frame, so it looks the mower up again and does nothing if
    // it is gone.
    engine::Ref<PlayerController> target(mower);
    auto activation = [target](PowerUpType type, float seconds) {
        if (PlayerController* m = target.Get()) m->ActivatePowerup(type, seconds);
    };
    if (!screen.TryActivate(activation, *powerUp, *this)) return;
    // No trigger count can exceed INT_MAX, so only forceDestroy can then remove the item on exit.
    if (!powerUp->HasBeenActivated()) maxTrigger = INT_MAX;
    ++numTriggers;
}

void GroundPowerupPickup::OnExit(bool forceDestroy, bool fromPopup) {
    // With the collider forgotten, Update stops offering until something enters the trigger again,
    // even if the mower never left.
    activationCollider.Reset();
    if (player) {
        // With the default limit of 2, the item survives two offers and goes on the exit after the
        // third.
        if (numTriggers > maxTrigger || forceDestroy) engine::Destroy(&gameObject());
        // A popup that is already closing is not told to close again.
        if (!fromPopup) InGameHud::Current().DeactivatePowerupDisplay(true, false);
    }
    player.Reset();
}

/*
 * Binds the button to one power-up. Initialize subscribes to its activation event and applies its
 * present state; a start hides the button and passes the power-up to the in-game screen for a
 * timer. A finished video activates through the player by type, not through the stored pointer.
 */
#include "game/screens/powerup_display_ui.h"

#include "game/screens/in_game_canvas.h"
#include "game/screens/rewarded_ad_button.h"
#include "game/screens/ui_canvas_manager.h"
#include "game/world/player_controller.h"

PowerupDisplayUI::~PowerupDisplayUI() = default;

void PowerupDisplayUI::OnDestroy() {
    activationSubscription.Reset();
}

void PowerupDisplayUI::Initialize(PowerUp& powerup, PlayerController* owner) {
    powerUp = &powerup;
    type = powerup.PowerUpType();
    player = engine::Ref<PlayerController>(owner);
    // True only if this very object is the one the player holds for its type; otherwise the
    // player's end does not make GetPowerUp return null.
    ownedByPlayer = owner && owner->GetPowerupOfType(type) == &powerup;
    activationSubscription = powerup.OnActivationStatusChanged.Subscribe(
        [this](bool status, PowerUp& p) { OnActivationStatusChanged(status, p); });
    // The subscription reports later changes, so a power-up that is already running has to be
    // handled here.
    OnActivationStatusChanged(powerup.IsActive(), powerup);
    if (RewardedADButton* button = rewardedADButton.Get())
        button->ADLocation = std::string(kLocationPrefix) + PowerUpTypeName(type);
}

PowerUp* PowerupDisplayUI::GetPowerUp() const {
    // A mower's power-up ends with its mower.
    if (ownedByPlayer && !player) return nullptr;
    return powerUp;
}

void PowerupDisplayUI::OnActivationStatusChanged(bool status, PowerUp& p) {
    // The end of a power-up does not bring the button back; SetActivationStatus does that.
    if (!status) return;
    gameObject().SetActive(false);
    if (UICanvasManager* screens = UICanvasManager::Instance())
        if (InGameCanvas* screen = screens->GetCanvasOfType<InGameCanvas>())
            screen->ActivatePowerupTimer(p, ownedByPlayer ? player.Get() : nullptr);
}

void PowerupDisplayUI::SetActivationStatus(bool status) {
    gameObject().SetActive(status);
    if (RewardedADButton* button = rewardedADButton.Get()) button->SetButtonActiveStatus(status, false);
}

void PowerupDisplayUI::OnRewardedADCompleted() {
    if (PlayerController* mower = player.Get()) mower->ActivatePowerup(type, kRewardedSeconds);
}

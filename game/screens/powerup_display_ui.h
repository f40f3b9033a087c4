#pragma once
// A heads-up button that offers one of the mower's power-ups for a rewarded video; it hides
// itself once the power-up runs and asks the in-game screen for its countdown badge.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/world/power_up.h"

class PlayerController;
class RewardedADButton;

class PowerupDisplayUI : public engine::Component {
public:
    static constexpr float kRewardedSeconds = 30.f;
    static constexpr const char* kLocationPrefix = "Powerup_UI_";

    // Authored.
    engine::Ref<RewardedADButton> rewardedADButton;

    ~PowerupDisplayUI() override;
    void OnDestroy() override;

    void Initialize(PowerUp& powerup, PlayerController* player);
    void OnActivationStatusChanged(bool status, PowerUp& powerUp);
    void SetActivationStatus(bool status);
    void OnRewardedADCompleted();

    // The power-up, while its mower lives (robot and drone power-ups live for the process).
    PowerUp* GetPowerUp() const;
    PowerUpType Type() const { return type; }

private:
    PowerUp* powerUp = nullptr;
    PowerUpType type = PowerUpType::InfiniteCapacity;
    engine::Ref<PlayerController> player;
    bool ownedByPlayer = false;
    engine::Subscription activationSubscription;
};

#pragma once
// One timed power-up (PlayerController::PowerUp): the mower's own, the wallet's earnings boost,
// the robot's and the drone's. Its owner calls Update once per frame; the countdown only runs
// while the mower exists with its blade on and no full-screen ad shows, so time on the ship or
// behind an ad is not lost. Activating an active one keeps the longer of the two times. Every
// activation is counted for good under "Powerup_" + the type's name.
#include <memory>
#include <string>

#include "engine/core/event.h"
#include "game/world/power_up_type.h"

class PowerupDetails;

class PowerUp {
public:
    static constexpr const char* kActivationKeyPrefix = "Powerup_";

    explicit PowerUp(std::shared_ptr<::PowerupDetails> details);
    PowerUp(const PowerUp&) = delete;
    PowerUp& operator=(const PowerUp&) = delete;

    // Raised with (is active, this power-up) on every activation, also of an active one, and
    // once when it runs out.
    engine::Event<bool, PowerUp&> OnActivationStatusChanged;

    const std::shared_ptr<::PowerupDetails>& PowerupDetails() const { return details; }
    ::PowerUpType PowerUpType() const { return type; }
    const std::string& PowerUpName() const;
    const std::string& PowerUpSprite() const;
    float SecondsRemaining() const { return secondsRemaining; }
    bool IsActive() const { return isActive; }

    void Activate(float seconds);
    // The countdown step. A power-up that has reached 0 turns off at the next call, so the
    // frame in which it reaches 0 still counts as active.
    void Update();

    int GetNumberActivation() const;
    void IncrementPowerActivationNumber();
    bool HasBeenActivated() const { return GetNumberActivation() > 0; }

private:
    std::string ActivationKey() const;

    std::shared_ptr<::PowerupDetails> details;
    ::PowerUpType type;
    float secondsRemaining = 0.f;
    bool isActive = false;
};

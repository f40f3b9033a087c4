/*
 * Activate starts or extends the run and Update counts it down, both reporting through the same
 * event. The activation count lives in the player preferences, apart from the run's state, so it
 * survives a restart while the remaining time does not.
 */
#include "game/world/power_up.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"
#include "game/progression/ad_manager.h"
#include "game/progression/powerup_details.h"
#include "game/world/player_controller.h"

std::string PowerUpTypeName(PowerUpType type) {
    switch (type) {
        case PowerUpType::InfiniteCapacity:
            return "InfiniteCapacity";
        case PowerUpType::SuperBlade:
            return "SuperBlade";
        case PowerUpType::BigBlade:
            return "BigBlade";
        case PowerUpType::Magnet:
            return "Magnet";
        case PowerUpType::Cash:
            return "Cash";
        case PowerUpType::Drone:
            return "Drone";
    }
    return std::to_string(static_cast<int>(type));
}

namespace {
const std::string kEmpty;
}  // namespace

// The parameter has been moved from by the time type is set, so type reads the member; this relies
// on details being declared before type.
PowerUp::PowerUp(std::shared_ptr<::PowerupDetails> details)
    : details(std::move(details)),
      type(this->details ? this->details->powerUpType : ::PowerUpType::InfiniteCapacity) {}

const std::string& PowerUp::PowerUpName() const {
    return details ? details->displayName : kEmpty;
}
const std::string& PowerUp::PowerUpSprite() const {
    return details ? details->displaySprite : kEmpty;
}

void PowerUp::Activate(float seconds) {
    // With 20 s left, activating for 45 gives 45; with 45 left, activating for 10 keeps 45.
    if (isActive) seconds = std::max(secondsRemaining, seconds);
    secondsRemaining = seconds;
    isActive = true;
    // Listeners run before the count goes up, so on a first activation HasBeenActivated() is still
    // false for them.
    OnActivationStatusChanged.Invoke(true, *this);
    IncrementPowerActivationNumber();
}

void PowerUp::Update() {
    if (!isActive) return;
    // The last step may go below zero: 0.01 s left minus a 0.016 s frame gives -0.006, and the
    // next call ends the run.
    if (secondsRemaining > 0.f) {
        PlayerController* mower = PlayerController::Instance.Get();
        ADManager* ads = ADManager::Instance.Get();
        if (mower && mower->BladeActive() && !(ads && ads->FullScreenADShowing()))
            secondsRemaining -= engine::Time::DeltaTime();
        return;
    }
    isActive = false;
    OnActivationStatusChanged.Invoke(false, *this);
}

std::string PowerUp::ActivationKey() const {
    return kActivationKeyPrefix + PowerUpTypeName(type);
}

int PowerUp::GetNumberActivation() const {
    return engine::PlayerPrefs::GetInt(ActivationKey(), 0);
}

void PowerUp::IncrementPowerActivationNumber() {
    engine::PlayerPrefs::SetInt(ActivationKey(), GetNumberActivation() + 1);
}

// The mower's power-up drops: the rules that refuse an item, and the four triggers that ask for
// one (a magnet among many rolls, infinite capacity for a trailer about full, the big blade past
// a quarter of the island, the super blade after a while of red).
#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "game/progression/powerup_details.h"
#include "game/world/chop_indicator.h"
#include "game/world/game_manager.h"
#include "game/world/grass_roll.h"
#include "game/world/grass_section_controller.h"
#include "game/world/ground_powerup_pickup.h"
#include "game/world/player_controller.h"

namespace {

// The thresholds are compared with a strict >, so 20 rolls on the ground do not yet call for a
// magnet and 21 do.
constexpr float kMagnetProgress = 0.3f;
constexpr int kMagnetRollsOnGround = 20;
constexpr float kCapacityShare = 0.85f;
constexpr int kCapacityRollsOnGround = 15;
constexpr int kCapacityChopsSinceFull = 200;
constexpr float kBigBladeProgress = 0.25f;

// Without a grass field the progress reads as 0, which keeps the magnet and big blade triggers
// below their thresholds.
float IslandProgress() {
    GrassSectionController* field = GrassSectionController::Instance.Get();
    return field ? field->CurrentLevelProgress() : 0.f;
}

}  // namespace

// Counts entries in the list DropPowerup appends to, so a request that was refused does not count.
int PlayerController::GetNumTimesPowerupDroppedThisLevel(PowerUpType type) const {
    return static_cast<int>(std::count(allDroppedPowerups.begin(), allDroppedPowerups.end(), type));
}

// Runs the refusals first and changes state only once they have all passed. A refused request
// therefore leaves the history and the spacing timer untouched, and the trigger can ask again
// later.
bool PlayerController::DropPowerup(const std::shared_ptr<PowerupDetails>& details,
                                   const engine::Vector3& position, bool countLimited) {
    if (!details || !PowerupDropsEnabled) return false;
    // The level must be past the required one, not equal to it: a requirement of 5 first allows
    // the item on level 6.
    if (details->requiredLevelBeforeCanSpawn >= GameManager::UnadjustedGlobalLevelOn) return false;
    GrassSectionController* field = GrassSectionController::Instance.Get();
    if (field && field->CurrentLevelProgress() > kNoDropsPastProgress) return false;
    if (countLimited && GetNumTimesPowerupDroppedThisLevel() > 1) return false;
    const double now = engine::Time::GameTime();
    if (now - lastPowerupDropTimer <= kDropSpacingSeconds) return false;
    if (IsPowerupActive(details->powerUpType)) return false;
    // Measures from the requested position to each item already lying there; a single one closer
    // than the clearance refuses the drop.
    for (const engine::Vector3& lying : GroundPowerupPickup::AllGroundPowerups)
        if (engine::Magnitude(lying - position) < kDropClearance) return false;
    // The drop is recorded before the object is created, so it counts and restarts the spacing
    // even if no object or pickup results.
    allDroppedPowerups.push_back(details->powerUpType);
    lastPowerupDropTimer = now;
    engine::GameObject* item =
        engine::Templates::Instantiate(details->worldDropItem, position, engine::Quat::identity);
    if (GroundPowerupPickup* pickup =
            item ? item->GetComponentInChildren<GroundPowerupPickup>(true) : nullptr)
        pickup->powerupDetails = details;
    return true;
}

// The order of the three requests sets their priority: a successful drop stamps the spacing timer,
// and the later requests in the same call are measured against it.
void PlayerController::TryDropPowerupsAfterCut(const ChopIndicator& block, bool completedKind) {
    const float progress = IslandProgress();
    const engine::Vector3 here = transform().Position();
    if (completedKind && progress > kMagnetProgress && GrassRoll::NumGrassOnGround > kMagnetRollsOnGround &&
        GetNumTimesPowerupDroppedThisLevel(PowerUpType::Magnet) == 0)
        DropPowerup(magnetPowerup, here, false);

    // While capacity is unlimited the maximum is the largest int, so the share stays near 0 and
    // neither condition is met in practice.
    if (GetNumTimesPowerupDroppedThisLevel(PowerUpType::InfiniteCapacity) == 0) {
        const int maximum = AdjustedMaxCount();
        // Needs at least one earlier drop-off. With a capacity of 20, 18 rolls give 0.9 and pass,
        // while 16 give 0.8 and do not.
        const bool aboutFull =
            numDropoffs > 0 && maximum > 0 &&
            static_cast<float>(CurrentCount()) / static_cast<float>(maximum) > kCapacityShare;
        // Needs no earlier drop-off, so it also reaches a player who keeps mowing with a full
        // trailer and has never unloaded.
        const bool fullForLong = CurrentCount() == maximum &&
                                 GrassRoll::NumGrassOnGround > kCapacityRollsOnGround &&
                                 numChopsSinceFull > kCapacityChopsSinceFull;
        if (aboutFull || fullForLong) DropPowerup(capacityPowerup, here, true);
    }

    const PowerUp* bigBlade = GetPowerupOfType(PowerUpType::BigBlade);
    // Someone who has already activated the big blade gets it on even levels only; if the power-up
    // is not found, the level's parity does not matter.
    const bool oddLevelForAUser =
        GameManager::GlobalLevel() % 2 != 0 && bigBlade && bigBlade->HasBeenActivated();
    if (progress > kBigBladeProgress && GetNumTimesPowerupDroppedThisLevel(PowerUpType::BigBlade) == 0 &&
        !oddLevelForAUser)
        DropPowerup(bigBladePowerup, block.transform().Position(), true);
}

// Time in red adds up across frames and drains gradually outside it, so a short break does not
// start the wait over.
void PlayerController::UpdateSuperBladeDrop() {
    const ::CharacterMovementHandler* handler = characterMovementHandler.Get();
    const bool red = handler && handler->IsBigSlowed();
    const float dt = engine::Time::DeltaTime();
    if (!red) {
        // The upper bound of 1 also cuts a long build-up: a timer at 3 falls to 1 or less on the
        // first frame out of red.
        superBladePowerupDropTimer =
            std::clamp(superBladePowerupDropTimer - kSuperBladeTimerDecay * dt, 0.f, 1.f);
        return;
    }
    if (GetNumTimesPowerupDroppedThisLevel(PowerUpType::SuperBlade) > 0) return;
    superBladePowerupDropTimer += dt;
    // The timer is not reset after a request, so if DropPowerup refuses, the next red frame asks
    // again.
    if (superBladePowerupDropTimer <= kSuperBladeRedSeconds) return;
    lastSuperBladePowerupDropTimer = engine::Time::GameTime();
    DropPowerup(superPowerPowerup, transform().Position(), false);
}

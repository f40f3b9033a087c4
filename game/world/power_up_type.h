#pragma once
// The kinds of timed power-up (PlayerController::PowerUpType). Their names build the keys of
// the activation counts ("Powerup_" + name), so they never change.
#include <string>

enum class PowerUpType {
    InfiniteCapacity = 0,
    SuperBlade = 1,
    BigBlade = 2,
    Magnet = 3,
    Cash = 4,
    Drone = 5
};

// "InfiniteCapacity", "SuperBlade", ...; the number as text for a value outside the list.
std::string PowerUpTypeName(PowerUpType type);

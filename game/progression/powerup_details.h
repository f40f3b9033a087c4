#pragma once
// The authored description of one power-up: what it is called and shows, when it may first drop
// and which objects stand for it in the world and in the heads-up display. A data asset, shared
// by every holder (engine::DataAssets).
#include <string>

#include "game/world/power_up_type.h"

class PowerupDetails {
public:
    PowerUpType powerUpType = PowerUpType::InfiniteCapacity;
    int numForFree = 1;
    int requiredLevelBeforeCanSpawn = 0;
    std::string displayName;
    std::string descriptionText;
    std::string displaySprite;         // a sprite name
    std::string uiDisplayObject;       // template of its button
    std::string uiDisplayTimerObject;  // template of its countdown badge
    std::string worldDropItem;         // template of the item dropped on the island
    bool destroyOnPowerupCompleted = false;
};

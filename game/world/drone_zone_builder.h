#pragma once
// Builds an island's delivery-drone zone from its authored description: the pad, the drone with
// its roll slots hovering over it, the zone's trigger and its world-space sign with the blade's
// upgrade button.
#include "engine/core/game_object.h"
#include "game/world/island_catalog.h"

namespace DroneZoneBuilder {

inline constexpr const char* kStringTable = "Buildings";
// The sign's upgrade button, as the interface builds it (an UpgradeButton and its widgets); with
// none registered the button is a bare face.
inline constexpr const char* kUpgradeButtonTemplate = "DroneZone/UpgradeButton";

// Under `islandRoot`, at the zone's position from it.
void Build(engine::GameObject& islandRoot, const IslandDroneZone& zone);

}  // namespace DroneZoneBuilder

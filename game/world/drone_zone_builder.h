#pragma once
// Builds an island's delivery-drone zone from its authored description: the pad, the drone with
// its roll slots hovering over it, the zone's trigger and its world-space signs.
#include "engine/core/game_object.h"
#include "game/world/island_catalog.h"

namespace DroneZoneBuilder {

inline constexpr const char* kStringTable = "Buildings";

// Under `islandRoot`, at the zone's position from it.
void Build(engine::GameObject& islandRoot, const IslandDroneZone& zone);

}  // namespace DroneZoneBuilder

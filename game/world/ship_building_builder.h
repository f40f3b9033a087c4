#pragma once
// Places the ship's buildings of the catalog on the ship: each building's object carries its zone
// (the trigger volume on the building layer), its model (which grows in at the unlock), the
// parking point, the name over it, the locked sign, the open and locked pads, and its confetti;
// the upgrade station also carries its arrows, particles and exclamation mark.
#include <memory>
#include <vector>

#include "game/world/ship_building_catalog.h"

namespace engine {
class GameObject;
}
class UpgradeInformation;

namespace game {

// `stationUpgrades`: what the upgrade station sells.
void BuildShipBuildings(engine::GameObject& ship, const ShipBuildingCatalog& catalog,
                        std::vector<std::shared_ptr<UpgradeInformation>> stationUpgrades);

}  // namespace game

#pragma once
// Builds islands from their plain data (island_catalog.h): each island becomes an addressable
// template "Island/<name>" whose root stands at the ship's docking point, with the ground, the
// blockers, the shredder and animal pens, the grass field with its blocks and the island's grass
// renderer. Also the two templates the grass needs: "GrassBlock" and "GrassRoll".
#include "game/world/island_catalog.h"

class IslandBuilder {
public:
    static void RegisterTemplates(const IslandCatalog& catalog);
    static void RegisterGrassTemplates();
};

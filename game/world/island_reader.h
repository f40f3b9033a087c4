#pragma once
// Reads the islands as authored content (content/islands/) into plain data: islands.json (the
// island order, the bonus islands, the bonus spacing), each island's <name>.json and
// environments.json. Nothing here makes a scene object.
//
// Everything is read defensively: a file is bounded in size, a broken file or field is logged
// with its path and left out (or given its default), and an island's name is used as a file
// name only when it is a plain name.
#include <filesystem>

#include "game/world/island_catalog.h"

class IslandReader {
public:
    static IslandCatalog Load(const std::filesystem::path& directory);
};

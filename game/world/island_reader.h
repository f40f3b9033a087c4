#pragma once
// Reads the islands as authored content (content/islands/) into plain data: islands.json (the
// island order with each island's environment, the bonus islands, the bonus spacing),
// environments.json and each island's <name>.json. Nothing here makes a scene object.
//
// Everything is read defensively: a file is bounded in size and depth, every number in an island
// file lies within the format's limits, a broken field is logged with its file and keeps its
// default, and an island's name is used as a file name only when it is a plain name. A file that
// cannot be read at all is not guessed at: its island cannot be played.
#include <filesystem>
#include <optional>
#include <string>

#include "game/world/island_catalog.h"

class IslandReader {
public:
    // islands.json and environments.json; no island's own file, except for an entry of an older
    // list that gives only a name (its environment is in its file). Every entry keeps its place:
    // one that cannot be played is logged and fails when it is spawned.
    static IslandCatalog LoadList(const std::filesystem::path& directory);
    // Why nothing can be played from islands.json (missing, empty, not JSON, not an object, no
    // usable island); empty when something can. Logs nothing.
    static std::string ListProblem(const std::filesystem::path& directory);
    // The island `listed` names, from its file, with what the list says of it; none when the file
    // cannot be read at all, `problem` then naming the file and saying why.
    static std::optional<IslandDefinition> LoadIsland(const std::filesystem::path& directory,
                                                      const IslandDefinition& listed, bool environmentListed,
                                                      std::string& problem);
};

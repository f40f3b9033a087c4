#pragma once
// The island files behind a catalog read from its list (IslandReader::LoadList): each island's
// file is read at its first use and kept, so a boot reads only the list and a launch only the
// islands it plays. An island that cannot be played (a list entry that names no file, a file that
// cannot be read at all) is said once and stays unplayable, in its own place in the list.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "game/world/island_catalog.h"

class IslandFiles {
public:
    explicit IslandFiles(std::filesystem::path directory) : directory(std::move(directory)) {}

    // An island as the list gives it; `problem` when the entry cannot be played. With
    // `environmentListed` the list's environment is the island's; without, its file says it.
    void Add(const IslandDefinition& listed, std::string problem, bool environmentListed);
    bool Has(const std::string& name) const { return entries.count(name) > 0; }

    // The island, its file read now if it is not yet; null when it cannot be played (logged at the
    // first try, and Problem says why).
    std::shared_ptr<const IslandDefinition> Get(const std::string& name);
    // Why the island cannot be played: empty when it can, or when it is not read yet.
    std::string Problem(const std::string& name) const;

private:
    struct Entry {
        IslandDefinition listed;
        bool environmentListed = false;
        bool tried = false;
        std::string problem;
        std::shared_ptr<const IslandDefinition> island;
    };

    std::filesystem::path directory;
    std::map<std::string, Entry> entries;
};

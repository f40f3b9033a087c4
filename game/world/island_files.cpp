/*
 * Keeps one entry per island name and reads its file at the first request, then answers later
 * requests from the kept island or the kept problem.
 */
#include "game/world/island_files.h"

#include "engine/core/debug.h"
#include "game/world/island_reader.h"

void IslandFiles::Add(const IslandDefinition& listed, std::string problem, bool environmentListed) {
    if (Has(listed.name)) return;  // a bonus island also listed as a regular one is one file
    Entry& entry = entries[listed.name];
    entry.listed = listed;
    entry.environmentListed = environmentListed;
    entry.problem = std::move(problem);
    // With a problem from the list the entry counts as tried, so Get returns null without opening
    // a file or logging again.
    entry.tried = !entry.problem.empty();  // said where the list was read
}

std::shared_ptr<const IslandDefinition> IslandFiles::Get(const std::string& name) {
    auto it = entries.find(name);
    if (it == entries.end()) return nullptr;
    Entry& entry = it->second;
    if (!entry.tried) {
        // Set before the load, so a file that fails is read and logged once.
        entry.tried = true;
        std::string problem;
        if (auto island =
                IslandReader::LoadIsland(directory, entry.listed, entry.environmentListed, problem)) {
            entry.island = std::make_shared<const IslandDefinition>(std::move(*island));
        } else {
            entry.problem = "cannot read " + problem;
            engine::Debug::LogError("Islands: " + entry.problem);
        }
    }
    return entry.island;
}

std::string IslandFiles::Problem(const std::string& name) const {
    auto it = entries.find(name);
    return it == entries.end() ? std::string() : it->second.problem;
}

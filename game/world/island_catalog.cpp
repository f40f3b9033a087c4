/*
 * Answers the level flow from the island lists, turning island names into template names and back,
 * while IslandReader and IslandFiles do the reading and IslandBuilder the building.
 */
#include "game/world/island_catalog.h"

#include "game/world/island_builder.h"
#include "game/world/island_files.h"
#include "game/world/island_reader.h"

std::vector<GameManager::LevelDetail> IslandCatalog::Levels() const {
    std::vector<GameManager::LevelDetail> out;
    for (const auto& island : islands) out.push_back({island.environment, TemplateName(island.name)});
    return out;
}

std::vector<std::string> IslandCatalog::BonusLevels() const {
    std::vector<std::string> out;
    for (const auto& island : bonusIslands) out.push_back(TemplateName(island.name));
    return out;
}

IslandCatalog IslandCatalog::LoadList(const std::filesystem::path& directory) {
    return IslandReader::LoadList(directory);
}

IslandCatalog IslandCatalog::Load(const std::filesystem::path& directory) {
    IslandCatalog catalog = IslandReader::LoadList(directory);
    // An island whose file cannot be read keeps its listed name and environment, so both lists
    // keep their length and order.
    for (auto* list : {&catalog.islands, &catalog.bonusIslands})
        for (IslandDefinition& island : *list)
            if (auto read = catalog.files->Get(island.name)) island = *read;
    return catalog;
}

std::string IslandCatalog::ListProblem(const std::filesystem::path& directory) {
    return IslandReader::ListProblem(directory);
}

std::string IslandCatalog::Read(const std::string& templateName) const {
    const std::string prefix = TemplateName("");
    // A catalog made in memory has no files, and a name without the prefix is no island; both
    // count as no problem.
    if (!files || templateName.rfind(prefix, 0) != 0) return {};
    const std::string name = templateName.substr(prefix.size());
    if (!files->Has(name)) return {};
    // Called for its effect: the first Get reads the file and fills in what Problem returns.
    files->Get(name);
    return files->Problem(name);
}

void IslandCatalog::RegisterGrassTemplates() {
    IslandBuilder::RegisterGrassTemplates();
}

void IslandCatalog::RegisterTemplates() const {
    IslandBuilder::RegisterTemplates(*this);
}

#include "game/world/island_catalog.h"

#include "game/world/island_builder.h"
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

IslandCatalog IslandCatalog::Load(const std::filesystem::path& directory) {
    return IslandReader::Load(directory);
}

void IslandCatalog::RegisterGrassTemplates() {
    IslandBuilder::RegisterGrassTemplates();
}

void IslandCatalog::RegisterTemplates() const {
    IslandBuilder::RegisterTemplates(*this);
}

#pragma once
// The islands as authored content (content/islands/): the island order with each island's
// environment theme, the bonus islands, the bonus spacing, and the environment themes. Each
// island becomes an addressable template "Island/<name>" that builds the island object: its
// root stands at the ship's docking point (the ship docks at the root's x), with the ground
// and the island's grass renderer below it.
//
// Everything is read defensively: a broken file or field is logged with its path and left out
// (or given its default), never trusted as a path.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "game/world/game_manager.h"
#include "game/world/world_environment_manager.h"

struct IslandGround {
    engine::Vector3 position{0.f, -1.f, 500.f};  // of the ground's centre, from the island root
    engine::Vector2 size{400.f, 1000.f};         // x and z
    float thickness = 2.f;
    engine::Color color{0.36f, 0.62f, 0.25f, 1.f};
};

struct IslandDefinition {
    std::string name;  // the file's stem
    WorldEnvironmentManager::WorldEnvironmentTag environment =
        WorldEnvironmentManager::WorldEnvironmentTag::Basic;
    float dockX = 0.f;
    IslandGround ground;
    std::vector<engine::Vector3> grassPositions;
};

// A theme's look; its objects are simple coloured planes (sea, sky band) named in the file.
struct EnvironmentObjectDefinition {
    std::string name;
    engine::Vector3 position{0.f};
    engine::Vector2 size{4000.f, 4000.f};
    engine::Color color = engine::Colors::white;
};

struct EnvironmentDefinition {
    WorldEnvironmentManager::WorldEnvironmentTag environment =
        WorldEnvironmentManager::WorldEnvironmentTag::Basic;
    engine::Color skyTopColor{0.35f, 0.6f, 0.95f, 1.f};
    engine::Color skyBottomColor{0.85f, 0.9f, 1.f, 1.f};
    engine::Color ambientColor{0.2f, 0.2f, 0.2f, 1.f};
    engine::Color lightColor = engine::Colors::white;
    float lightIntensity = 1.f;
    std::string music;  // a clip of content/sounds; empty for none
    std::vector<EnvironmentObjectDefinition> objects;
};

struct IslandCatalog {
    std::vector<IslandDefinition> islands;
    std::vector<IslandDefinition> bonusIslands;
    int levelsBetweenBonusLevels = 6;
    int firstBonusLevel = 3;
    std::vector<EnvironmentDefinition> environments;

    // The level flow's island list and bonus list (template names).
    std::vector<GameManager::LevelDetail> Levels() const;
    std::vector<std::string> BonusLevels() const;

    static std::string TemplateName(const std::string& islandName) { return "Island/" + islandName; }

    // Reads `directory` (content/islands): islands.json, each island's <name>.json and
    // environments.json.
    static IslandCatalog Load(const std::filesystem::path& directory);
    // Registers one template per island and bonus island.
    void RegisterTemplates() const;
};

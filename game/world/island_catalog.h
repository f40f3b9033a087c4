#pragma once
// The islands as authored content (content/islands/): the island order with each island's
// environment theme, the bonus islands, the bonus spacing, and the environment themes. Each
// island becomes an addressable template "Island/<name>" that builds the island object: its
// root stands at the ship's docking point (the ship docks at the root's x), with the ground,
// the blockers (physics layer 17: objects the mower cannot drive through), the grass field with
// its blocks and the island's grass renderer below it.
//
// Also registers the two templates the grass needs: "GrassBlock" (a grass block's trigger) and
// "GrassRoll" (a roll the mower's cuts drop).
//
// Here is the plain data; island_reader.h reads it from the files (defensively: a broken file or
// field is logged with its path and left out, or given its default, never trusted as a path) and
// island_builder.h makes the scene objects from it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "game/world/game_manager.h"
#include "game/world/grass_section_controller.h"
#include "game/world/grass_section_type.h"
#include "game/world/prop_meshes.h"
#include "game/world/world_environment_manager.h"

struct IslandGround {
    engine::Vector3 position{0.f, -1.f, 500.f};  // of the ground's centre, from the island root
    engine::Vector2 size{400.f, 1000.f};         // x and z
    float thickness = 2.f;
    engine::Color color{0.36f, 0.62f, 0.25f, 1.f};
};

// A solid box the mower cannot drive into (a rock, a building, a tree), standing on the ground.
struct IslandBlocker {
    std::string name = "Blocker";
    engine::Vector3 position{0.f};  // of the box's centre, from the island root
    engine::Vector3 size{10.f};
    engine::Color color{0.45f, 0.42f, 0.4f, 1.f};
    prop_meshes::Shape shape = prop_meshes::Shape::Box;  // the mesh that fills the box
};

// The shredder that sells the rolls: a solid body the mower drives up to, inside a trigger
// volume `triggerMargin` wider on every side, so the mower's colliders enter the trigger before
// its body meets the shredder. Positions from the island root; `position` is its base's centre.
struct IslandShredder {
    engine::Vector3 position{-35.f, 0.f, 10.f};
    engine::Vector3 size{14.f, 12.f, 10.f};  // of the body
    float triggerMargin = 6.f;
    engine::Color color{0.85f, 0.3f, 0.2f, 1.f};
};

// A pen of animals that want a number of rolls (the rewarded bonus area's drop-off), with the
// slots their rolls are stacked on and a counter label. Built like the shredder.
struct IslandAnimals {
    std::string name = "Animals";
    engine::Vector3 position{40.f, 0.f, 10.f};
    engine::Vector3 size{12.f, 8.f, 8.f};
    float triggerMargin = 6.f;
    int wanted = 10;
    int slots = 3;
    engine::Color color{0.95f, 0.93f, 0.88f, 1.f};
};

// The island's grass field: its kinds and its blocks, positions from the island root.
struct IslandGrassField {
    std::vector<std::shared_ptr<const GrassSectionType>> kinds;
    std::vector<GrassSectionController::ColliderPositionDetails> blocks;
    bool runWithoutPlayer = false;
    bool forceNoGrassRolls = false;
};

struct IslandDefinition {
    std::string name;  // the file's stem
    WorldEnvironmentManager::WorldEnvironmentTag environment =
        WorldEnvironmentManager::WorldEnvironmentTag::Basic;
    float dockX = 0.f;
    IslandGround ground;
    std::vector<IslandBlocker> blockers;
    std::optional<IslandShredder> shredder;  // none when the file has no "shredder"
    std::vector<IslandAnimals> animals;
    IslandGrassField field;
    std::vector<engine::Vector3> grassPositions;  // the blades the grass renderer draws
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

    static constexpr const char* kBlockTemplate = "GrassBlock";
    static constexpr const char* kRollTemplate = "GrassRoll";

    static std::string TemplateName(const std::string& islandName) { return "Island/" + islandName; }

    // Reads `directory` (content/islands): islands.json, each island's <name>.json and
    // environments.json (IslandReader).
    static IslandCatalog Load(const std::filesystem::path& directory);
    // Registers one template per island and bonus island, and the grass block and roll templates
    // (IslandBuilder).
    void RegisterTemplates() const;
    static void RegisterGrassTemplates();
};

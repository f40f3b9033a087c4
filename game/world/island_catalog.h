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
// Here is the plain data; island_reader.h reads it from the files (defensively: a broken field is
// logged with its path and given its default, a name is never trusted as a path), island_files.h
// reads each island's file at its first use, and island_builder.h makes the scene objects.
//
// An island keeps its place in the list whatever its file holds: the player's index always means
// the same island. One whose file cannot be read at all cannot be played (Read says why), and the
// level flow ends the program rather than play another.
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

// A delivery drone's zone: a square of ground the mower drives onto, the drone hovering over it
// with its roll slots, and the zone's signs (blade power, time left, upgrade button).
struct IslandDroneZone {
    engine::Vector3 position{-60.f, 0.f, 120.f};  // the zone's centre on the ground
    engine::Vector2 size{30.f, 30.f};             // across x and z
    float droneHeight = 30.f;                     // the hover height above the zone
    int slots = 3;
};

// The island's grass field: its kinds and its blocks, positions from the island root.
struct IslandGrassField {
    std::vector<std::shared_ptr<const GrassSectionType>> kinds;
    std::vector<GrassSectionController::ColliderPositionDetails> blocks;
    bool runWithoutPlayer = false;
    bool forceNoGrassRolls = false;
};

// A view of the island for the bonus area's fly-overs: where the camera stands and what it looks at.
struct IslandView {
    engine::Vector3 position{0.f, 200.f, -100.f};
    engine::Vector3 lookAt{0.f, 0.f, 200.f};
};

// The rewarded bonus area: a fence around the island's grass and animal pens, whose gate opens
// after a rewarded video. Positions from the island root.
struct IslandRewardedArea {
    engine::Vector3 position{0.f, 0.f, 250.f};  // the fenced ground's centre
    engine::Vector2 size{280.f, 480.f};         // x and z inside the fence
    float gateWidth = 30.f;                     // the gap in the fence's near side, at the entrance's x
    engine::Vector3 entrance{0.f, 0.f, 10.f};   // the entrance trigger's foot
    engine::Vector3 chest{0.f, 0.f, 150.f};
    IslandView displayCamera;
    IslandView finalCamera{{0.f, 120.f, 20.f}, {0.f, 0.f, 150.f}};
    std::string sprite = "BonusArea";     // the offer's picture
    std::string placement = "BonusArea";  // the rewarded video's placement
    std::string text = "Offer";           // the offer's text, a key of localization/BonusArea.json
    bool shredderActive = false;          // the shredder and the pet still take rolls
    engine::Color fenceColor{0.55f, 0.38f, 0.22f, 1.f};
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
    // With an area the pens are its animals and the grass field is inside it.
    std::optional<IslandRewardedArea> rewardedArea;
    std::vector<IslandDroneZone> droneZones;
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

class IslandFiles;

struct IslandCatalog {
    // In list order. After LoadList an island holds only what the list says (its name and
    // environment) until its file is read.
    std::vector<IslandDefinition> islands;
    std::vector<IslandDefinition> bonusIslands;
    int levelsBetweenBonusLevels = 6;
    int firstBonusLevel = 3;
    std::vector<EnvironmentDefinition> environments;
    // The files behind the list (LoadList, Load); null for a catalog made in memory.
    std::shared_ptr<IslandFiles> files;

    // The level flow's island list and bonus list (template names).
    std::vector<GameManager::LevelDetail> Levels() const;
    std::vector<std::string> BonusLevels() const;

    static constexpr const char* kBlockTemplate = "GrassBlock";
    static constexpr const char* kRollTemplate = "GrassRoll";

    static std::string TemplateName(const std::string& islandName) { return "Island/" + islandName; }

    // The game's boot: islands.json and environments.json of `directory` (content/islands); each
    // island's file is read when it is first spawned (Read, or its template's first build).
    static IslandCatalog LoadList(const std::filesystem::path& directory);
    // LoadList, then every island's file at once (tools, tests and benchmarks that look at them).
    static IslandCatalog Load(const std::filesystem::path& directory);
    // Why `directory`'s islands.json gives nothing to play; empty when it gives something.
    static std::string ListProblem(const std::filesystem::path& directory);
    // Reads the island behind a template (TemplateName) if it is not read yet: why it cannot be
    // played, naming its file, or empty when it can (or is not one of the listed islands).
    std::string Read(const std::string& templateName) const;
    // Registers one template per island and bonus island, and the grass block and roll templates
    // (IslandBuilder). A listed island's template reads its file at its first build; one that
    // cannot be played builds an empty root.
    void RegisterTemplates() const;
    static void RegisterGrassTemplates();
};

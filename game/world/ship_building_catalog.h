#pragma once
// The ship's five buildings as content: the text resource "ship_buildings"
// (content/resources/ship_buildings.json), an object whose `buildings` lists them by `type`.
// Each building starts from its designer's defaults (below) and the file overrides fields by
// name; a field of the wrong kind or out of range is logged and keeps its default, an unknown
// type, a second entry of one type or an unknown field is logged and skipped, and a missing or
// unreadable file keeps every building at its defaults, so the ship always carries all five.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "game/world/in_game_hud.h"

struct ShipBuildingBox {
    engine::Vector3 position{0.f};  // centre, from the building's place
    engine::Vector3 size{1.f};
    engine::Color color = engine::Colors::white;
};

struct ShipBuildingDefinition {
    InGameHud::BuildingType type = InGameHud::BuildingType::Upgrade;
    std::string name;  // shown over the building
    int levelToEnable = -1;
    engine::Vector3 position{0.f};       // on the deck, in the ship's coordinates
    std::vector<ShipBuildingBox> model;  // grows in at the unlock
    ShipBuildingBox trigger;             // the volume the mower drives into
    engine::Vector3 parkingPosition{0.f};
    float parkingRotationY = 0.f;  // degrees about up; 0 faces the bow (+z)
    engine::Vector3 namePosition{0.f};
    engine::Vector3 lockedSignPosition{0.f};
    ShipBuildingBox groundOpen;    // the pad shown while open
    ShipBuildingBox groundLocked;  // the pad shown while locked
};

class ShipBuildingCatalog {
public:
    static constexpr const char* kResource = "ship_buildings";
    static constexpr float kMaxCoordinate = 1000.f;
    static constexpr std::size_t kMaxModelBoxes = 32;
    static constexpr std::size_t kMaxNameLength = 64;
    static constexpr int kMaxLevel = 100000;

    // One per type, in the order Upgrade, Store, Farm, Barn, Robot.
    std::vector<ShipBuildingDefinition> buildings;

    static ShipBuildingCatalog Defaults();
    // The defaults overridden by `text`.
    static ShipBuildingCatalog Parse(std::string_view text);
    // The resource, or the defaults (logged) when it cannot be read.
    static ShipBuildingCatalog Load();

    static std::string TypeName(InGameHud::BuildingType type);
    static std::optional<InGameHud::BuildingType> TypeFromName(std::string_view name);
    const ShipBuildingDefinition* Find(InGameHud::BuildingType type) const;
};

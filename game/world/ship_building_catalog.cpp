/*
 * Supplies the designed buildings and lets a JSON text override them field by field. Load fetches
 * the text and hands it to Parse, which starts from Defaults, matches entries to buildings by type
 * and calls Apply on each match. Reader checks the values and leaves its target untouched when one
 * fails, so a bad value costs only its own field or box. Whatever the text holds, the parsed
 * catalog has one building per type in kTypes, in that order.
 */
#include "game/world/ship_building_catalog.h"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/debug.h"
#include "engine/core/json_reader.h"
#include "engine/core/resources.h"

namespace {

using BuildingType = InGameHud::BuildingType;
using nlohmann::json;

// These are the types that get a building: the list sets the catalog's order and limits which type
// names the JSON may use.
constexpr std::array<BuildingType, 5> kTypes{BuildingType::Upgrade, BuildingType::Store, BuildingType::Farm,
                                             BuildingType::Barn, BuildingType::Robot};

ShipBuildingBox Box(engine::Vector3 position, engine::Vector3 size, engine::Color color) {
    return {position, size, color};
}

// The designer's values. The deck spans x -30..30 and z -55..55 with its top at y 1; the mower
// spawns at (0, 3, -20) with a pickup reach of 12, so no volume comes near it, and the straight
// drive from the spawn to the bridge (+z) passes between the station and the store.
ShipBuildingDefinition Default(BuildingType type) {
    ShipBuildingDefinition d;
    d.type = type;
    // A pad is 0.2 high and centred at 0.1, so it spans 0 to 0.2 above the root. The designed
    // roots stand at y 1, the deck's top, so the pad lies on the deck.
    const auto pad = [](engine::Vector3 size, engine::Color color) {
        return Box({0.f, 0.1f, 0.f}, {size.x, 0.2f, size.z}, color);
    };
    engine::Color body = engine::ColorFromBytes(200, 200, 200);
    engine::Color roof = engine::ColorFromBytes(120, 120, 120);
    struct Designed {
        BuildingType type;
        const char* name;
        int levelToEnable;
        engine::Vector3 position, triggerSize;
        engine::Color body, roof;
    };
    static const Designed kDesigned[] = {
        {BuildingType::Upgrade,
         "Upgrades",
         -1,
         {-20.f, 1.f, 20.f},
         {18.f, 10.f, 26.f},
         engine::ColorFromBytes(70, 130, 220),
         engine::ColorFromBytes(250, 210, 60)},
        {BuildingType::Store,
         "Store",
         1,
         {20.f, 1.f, 20.f},
         {18.f, 10.f, 26.f},
         engine::ColorFromBytes(230, 110, 170),
         engine::ColorFromBytes(250, 250, 250)},
        {BuildingType::Farm,
         "Farm",
         2,
         {-22.f, 1.f, -25.f},
         {14.f, 10.f, 20.f},
         engine::ColorFromBytes(240, 200, 80),
         engine::ColorFromBytes(200, 70, 50)},
        {BuildingType::Barn,
         "Barn",
         3,
         {22.f, 1.f, -25.f},
         {14.f, 10.f, 20.f},
         engine::ColorFromBytes(190, 50, 40),
         engine::ColorFromBytes(240, 240, 240)},
        {BuildingType::Robot,
         "Robot",
         4,
         {0.f, 1.f, -43.f},
         {18.f, 10.f, 14.f},
         engine::ColorFromBytes(150, 160, 175),
         engine::ColorFromBytes(60, 200, 230)},
    };
    for (const Designed& designed : kDesigned) {
        if (designed.type != type) continue;
        d.name = designed.name;
        d.levelToEnable = designed.levelToEnable;
        d.position = designed.position;
        // Centred at 5 with a height of 10, the volume reaches from the root's floor up to 10. The
        // color only fills the box's last member; the builder draws nothing for the trigger.
        d.trigger = Box({0.f, 5.f, 0.f}, designed.triggerSize, engine::Colors::white);
        body = designed.body;
        roof = designed.roof;
    }
    // A hall along the side away from the drive-in lane, open toward it.
    const float outward = type == BuildingType::Robot ? 0.f : (d.position.x < 0.f ? -1.f : 1.f);
    const float depth = type == BuildingType::Robot ? -1.f : 0.f;
    // Moves the wall in by half its thickness of 2 so that it ends flush with the volume. For the
    // station, 18 / 2 - 1 = 8 gives x -8, and the wall spans -9 to -7; for the robot, 14 / 2 - 1 =
    // 6 gives z -6.
    const engine::Vector3 hall{outward * (d.trigger.size.x / 2.f - 1.f), 6.f,
                               depth * (d.trigger.size.z / 2.f - 1.f)};
    // The robot's wall runs along x, the others along z. Below, a cap 1.5 high goes on its upper
    // edge: the wall ends at 12, and the cap's centre at 6 + 6.75 = 12.75 makes it span 12 to
    // 13.5.
    const engine::Vector3 wall = type == BuildingType::Robot ? engine::Vector3{d.trigger.size.x, 12.f, 2.f}
                                                             : engine::Vector3{2.f, 12.f, d.trigger.size.z};
    // No roof: the building's camera looks down onto the parked mower.
    d.model = {Box(hall, wall, body),
               Box(hall + engine::Vector3{0.f, 6.75f, 0.f}, {wall.x + 1.f, 1.5f, wall.z + 1.f}, roof)};
    d.parkingPosition = {0.f, 2.f, 0.f};
    d.parkingRotationY = 0.f;
    // The hall's centre is at 6, so the name hangs at 18, clear of the cap's top at 13.5.
    d.namePosition = hall + engine::Vector3{0.f, 12.f, 0.f};
    d.lockedSignPosition = {0.f, 8.f, 0.f};
    d.groundOpen = pad(d.trigger.size, engine::ColorFromBytes(250, 250, 250));
    d.groundLocked = pad(d.trigger.size, engine::ColorFromBytes(90, 90, 90));
    return d;
}

// Checks JSON values for one building, whose label `where` starts the field path in the messages.
// The reading methods return false after logging and write to `out` only when the whole value has
// passed.
class Reader {
public:
    explicit Reader(std::string where) : where(std::move(where)) {}

    // Returns false in all cases, so a caller can log and fail in a single return statement.
    bool Bad(const std::string& field, const std::string& wanted) const {
        engine::Debug::LogError(std::string(ShipBuildingCatalog::kResource) + ": " + where + "." + field +
                                " must be " + wanted + "; the default is kept");
        return false;
    }

    bool Number(const json& value, const std::string& field, float min, float max, float& out) const {
        if (!value.is_number()) return Bad(field, "a number");
        const double v = value.get<double>();
        // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
        // The test runs on the double, before the narrowing to float.
        if (!(v >= min && v <= max))
            return Bad(field, "between " + std::to_string(min) + " and " + std::to_string(max));
        out = static_cast<float>(v);
        return true;
    }

    bool Vector(const json& value, const std::string& field, float min, float max,
                engine::Vector3& out) const {
        if (!value.is_array() || value.size() != 3) return Bad(field, "[x, y, z]");
        // Collected in a local first: [1, "a", 3] fails at its second number and leaves the whole
        // old vector in place, not one with a new x.
        engine::Vector3 v{0.f};
        for (int i = 0; i < 3; ++i)
            if (!Number(value[static_cast<std::size_t>(i)], field, min, max, v[i])) return false;
        out = v;
        return true;
    }

    bool Colour(const json& value, const std::string& field, engine::Color& out) const {
        if (!value.is_array() || (value.size() != 3 && value.size() != 4))
            return Bad(field, "[r, g, b] or [r, g, b, a]");
        // Alpha starts at 1, so [1, 0.5, 0] becomes an opaque (1, 0.5, 0, 1). The components run
        // from 0 to 1, not 0 to 255.
        float c[4] = {0.f, 0.f, 0.f, 1.f};
        for (std::size_t i = 0; i < value.size(); ++i)
            if (!Number(value[i], field, 0.f, 1.f, c[i])) return false;
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }

    bool BoxField(const json& value, const std::string& field, ShipBuildingBox& out) const {
        if (!value.is_object()) return Bad(field, "an object with position, size and color");
        // Starts as a copy of the current box, so keys that are not given keep their values: a
        // trigger with just a size keeps its position. A bad value in a known key drops all
        // changes to the box, while an unknown key is only logged.
        ShipBuildingBox box = out;
        const float limit = ShipBuildingCatalog::kMaxCoordinate;
        for (const auto& [key, item] : value.items()) {
            const std::string name = field + "." + key;
            if (key == "position") {
                if (!Vector(item, name, -limit, limit, box.position)) return false;
            } else if (key == "size") {
                // The lower limit keeps out zero and negative sizes, which would give a flat or
                // inverted box.
                if (!Vector(item, name, 0.01f, limit, box.size)) return false;
            } else if (key == "color") {
                if (!Colour(item, name, box.color)) return false;
            } else {
                engine::Debug::LogError(std::string(ShipBuildingCatalog::kResource) + ": " + where + "." +
                                        name + " is not a field of a box; skipped");
            }
        }
        out = box;
        return true;
    }

private:
    std::string where;
};

// Overwrites in `d` the fields that the entry gives. The results of the read calls can be ignored,
// because a failed read has already been logged and has left the old value in place.
void Apply(const json& entry, ShipBuildingDefinition& d, const std::string& where) {
    const Reader read(where);
    const float limit = ShipBuildingCatalog::kMaxCoordinate;
    for (const auto& [field, value] : entry.items()) {
        // Parse has already used the type to choose `d`, so it is neither applied again nor
        // reported as unknown.
        if (field == "type") continue;
        if (field == "name") {
            // size() counts bytes, not letters, so in UTF-8 an accented letter uses up two or more
            // of the limit.
            if (!value.is_string() || value.get<std::string>().size() > ShipBuildingCatalog::kMaxNameLength)
                read.Bad(field, "a text of at most 64 bytes");
            else
                d.name = value.get<std::string>();
        } else if (field == "levelToEnable") {
            // The unsigned test catches numbers too large for a signed 64-bit integer:
            // 18446744073709551615 read as signed becomes -1, which would pass both range tests
            // before it.
            if (!value.is_number_integer() || value.get<std::int64_t>() < -1 ||
                value.get<std::int64_t>() > ShipBuildingCatalog::kMaxLevel ||
                (value.is_number_unsigned() && value.get<std::uint64_t>() > ShipBuildingCatalog::kMaxLevel))
                read.Bad(field, "a whole number from -1 to 100000");
            else
                d.levelToEnable = static_cast<int>(value.get<std::int64_t>());
        } else if (field == "position") {
            read.Vector(value, field, -limit, limit, d.position);
        } else if (field == "model") {
            if (!value.is_array() || value.size() > ShipBuildingCatalog::kMaxModelBoxes) {
                read.Bad(field, "a list of at most 32 boxes");
                continue;
            }
            std::vector<ShipBuildingBox> boxes;
            // The model is replaced as a whole or not at all: the loop stops at the first bad box
            // and the default model stays. An empty list is valid and leaves the building without
            // a model.
            bool ok = true;
            for (std::size_t i = 0; ok && i < value.size(); ++i) {
                // Unlike the trigger and the pads, these boxes begin from the struct's initial
                // values, not from the designed model.
                ShipBuildingBox box;
                ok = read.BoxField(value[i], field + "[" + std::to_string(i) + "]", box);
                boxes.push_back(box);
            }
            if (ok) d.model = std::move(boxes);
        } else if (field == "trigger") {
            // The model, the pads and the name's position were worked out from the default trigger
            // and do not follow a change here; an entry that resizes the trigger has to give them
            // as well.
            read.BoxField(value, field, d.trigger);
        } else if (field == "parking") {
            if (!value.is_object()) {
                read.Bad(field, "an object with position and rotationY");
                continue;
            }
            // The two keys are independent, so a bad position still lets a good rotationY through.
            for (const auto& [key, item] : value.items()) {
                if (key == "position")
                    read.Vector(item, field + "." + key, -limit, limit, d.parkingPosition);
                else if (key == "rotationY")
                    read.Number(item, field + "." + key, -360.f, 360.f, d.parkingRotationY);
                else
                    read.Bad(field + "." + key, "position or rotationY (skipped)");
            }
        } else if (field == "namePosition") {
            read.Vector(value, field, -limit, limit, d.namePosition);
        } else if (field == "lockedSignPosition") {
            read.Vector(value, field, -limit, limit, d.lockedSignPosition);
        } else if (field == "groundOpen") {
            read.BoxField(value, field, d.groundOpen);
        } else if (field == "groundLocked") {
            read.BoxField(value, field, d.groundLocked);
        } else {
            engine::Debug::LogError(std::string(ShipBuildingCatalog::kResource) + ": " + where + "." + field +
                                    " is not a field of a building; skipped");
        }
    }
}

}  // namespace

// These names are also the spelling that TypeFromName accepts in the JSON and the start of the
// builder's object names, so renaming one changes which files are understood.
std::string ShipBuildingCatalog::TypeName(BuildingType type) {
    switch (type) {
        case BuildingType::Store:
            return "Store";
        case BuildingType::Farm:
            return "Farm";
        case BuildingType::Upgrade:
            return "Upgrade";
        case BuildingType::Sell:
            return "Sell";
        case BuildingType::Barn:
            return "Barn";
        case BuildingType::Robot:
            return "Robot";
        case BuildingType::None:
            return "None";
    }
    // Reached only by a value outside the named ones, which is then shown as its number.
    return std::to_string(static_cast<int>(type));
}

std::optional<BuildingType> ShipBuildingCatalog::TypeFromName(std::string_view name) {
    // The match is exact, including case, and covers kTypes only, so "store" and "Sell" both give
    // no type.
    for (BuildingType type : kTypes)
        if (TypeName(type) == name) return type;
    return std::nullopt;
}

// The pointer leads into `buildings`, so it must not be kept past a change to that list or the end
// of the catalog.
const ShipBuildingDefinition* ShipBuildingCatalog::Find(BuildingType type) const {
    for (const auto& building : buildings)
        if (building.type == type) return &building;
    return nullptr;
}

ShipBuildingCatalog ShipBuildingCatalog::Defaults() {
    ShipBuildingCatalog catalog;
    for (BuildingType type : kTypes) catalog.buildings.push_back(Default(type));
    return catalog;
}

ShipBuildingCatalog ShipBuildingCatalog::Parse(std::string_view text) {
    // Filled before anything is read, so that the early returns below still hand back a complete
    // catalog.
    ShipBuildingCatalog catalog = Defaults();
    const json document = engine::JsonReader::Parse(text);
    const std::string resource = kResource;
    if (document.is_discarded() || !document.is_object()) {
        engine::Debug::LogError(resource + " is not a JSON object; every building keeps its defaults");
        return catalog;
    }
    for (const auto& [key, value] : document.items())
        if (key != "buildings") engine::Debug::LogError(resource + ": " + key + " is not a field; skipped");
    const auto list = document.find("buildings");
    if (list == document.end()) {
        engine::Debug::LogWarning(resource + " lists no buildings; every building keeps its defaults");
        return catalog;
    }
    if (!list->is_array()) {
        engine::Debug::LogError(resource + ": buildings must be a list; every building keeps its defaults");
        return catalog;
    }
    // Types already claimed by an entry; the first entry of a type wins.
    std::vector<BuildingType> seen;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& entry = (*list)[i];
        const std::string where = "buildings[" + std::to_string(i) + "]";
        // The order of these tests matters: `[]` on a const JSON object must not be used with a
        // key that is absent, so contains comes first.
        const auto type = entry.is_object() && entry.contains("type") && entry["type"].is_string()
                              ? TypeFromName(entry["type"].get<std::string>())
                              : std::nullopt;
        if (!type) {
            engine::Debug::LogError(resource + ": " + where +
                                    " needs a type of Upgrade, Store, Farm, Barn or Robot; skipped");
            continue;
        }
        if (std::find(seen.begin(), seen.end(), *type) != seen.end()) {
            engine::Debug::LogError(resource + ": " + where + " is a second " + TypeName(*type) +
                                    "; skipped");
            continue;
        }
        // Claimed before the fields are read, so an entry full of bad values still shuts out a
        // later one of the same type.
        seen.push_back(*type);
        // Edits the building in place, so the order of entries in the file does not change the
        // catalog's order. The label reads like "buildings[0] (Store)", to which Reader adds the
        // field.
        for (auto& building : catalog.buildings)
            if (building.type == *type) Apply(entry, building, where + " (" + TypeName(*type) + ")");
    }
    return catalog;
}

ShipBuildingCatalog ShipBuildingCatalog::Load() {
    if (std::optional<std::string> text = engine::Resources::LoadText(kResource)) return Parse(*text);
    engine::Debug::LogError(std::string(kResource) + " cannot be read; every building keeps its defaults");
    return Defaults();
}

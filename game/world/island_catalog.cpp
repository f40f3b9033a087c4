#include "game/world/island_catalog.h"

#include <fstream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "game/world/instanced_indirect_grass_renderer.h"

namespace {

using json = nlohmann::json;
using Tag = WorldEnvironmentManager::WorldEnvironmentTag;

constexpr size_t kMaxFileBytes = 64u << 20;  // a grass layout is large, but not this large
constexpr size_t kMaxIslands = 1000;
constexpr size_t kMaxGrassPositions = 2'000'000;
constexpr size_t kMaxNameLength = 64;
constexpr int kGroundLayer = 3;

// Island names become file names: plain names only.
bool IsPlainName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    return true;
}

std::optional<json> ReadJson(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        engine::Debug::LogError("Islands: cannot read " + file.string());
        return std::nullopt;
    }
    if (size > kMaxFileBytes) {
        engine::Debug::LogError("Islands: " + file.string() + " is too large");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    json value = json::parse(text.str(), nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        engine::Debug::LogError("Islands: " + file.string() + " is not a JSON object");
        return std::nullopt;
    }
    return value;
}

// Field readers: a missing field keeps the default silently; a field of the wrong kind keeps it
// with an error naming the file and the field.
class Reader {
public:
    Reader(const json& object, std::string where) : object(object), where(std::move(where)) {}

    const json* Find(const char* field) const {
        auto it = object.find(field);
        return it == object.end() ? nullptr : &*it;
    }
    void Error(const char* field, const char* expected) const {
        engine::Debug::LogError("Islands: " + where + ": \"" + field + "\" must be " + expected);
    }
    float Float(const char* field, float fallback) const {
        const json* v = Find(field);
        if (!v) return fallback;
        if (!v->is_number()) {
            Error(field, "a number");
            return fallback;
        }
        return v->get<float>();
    }
    int Int(const char* field, int fallback) const {
        const json* v = Find(field);
        if (!v) return fallback;
        if (!v->is_number_integer()) {
            Error(field, "a whole number");
            return fallback;
        }
        return v->get<int>();
    }
    std::string String(const char* field, const std::string& fallback) const {
        const json* v = Find(field);
        if (!v) return fallback;
        if (!v->is_string()) {
            Error(field, "a text");
            return fallback;
        }
        return v->get<std::string>();
    }
    template <int N>
    glm::vec<N, float> Vector(const char* field, glm::vec<N, float> fallback) const {
        const json* v = Find(field);
        if (!v) return fallback;
        glm::vec<N, float> out(0.f);
        if (!ReadVector(*v, out)) {
            Error(field, N == 2   ? "an array of 2 numbers"
                         : N == 3 ? "an array of 3 numbers"
                                  : "an array of 3 or 4 numbers");
            return fallback;
        }
        return out;
    }
    engine::Color Color(const char* field, engine::Color fallback) const {
        const json* v = Find(field);
        if (!v) return fallback;
        if (v->is_array() && v->size() == 3) {
            glm::vec3 rgb(0.f);
            if (ReadVector(*v, rgb)) return {rgb, 1.f};
        } else {
            engine::Color rgba(0.f);
            if (ReadVector(*v, rgba)) return rgba;
        }
        Error(field, "an array of 3 or 4 numbers");
        return fallback;
    }
    Tag Environment(const char* field, Tag fallback) const {
        const json* v = Find(field);
        if (!v) return fallback;
        if (v->is_string())
            if (auto tag = WorldEnvironmentManager::ParseTag(v->get<std::string>())) return *tag;
        Error(field,
              "the name of an environment theme (Basic, Clouds, Space, Candy, Desert, Winter, DarkForest, "
              "Sunset)");
        return fallback;
    }

    template <int N>
    static bool ReadVector(const json& v, glm::vec<N, float>& out) {
        if (!v.is_array() || v.size() != static_cast<size_t>(N)) return false;
        for (int i = 0; i < N; ++i) {
            if (!v[static_cast<size_t>(i)].is_number()) return false;
            out[i] = v[static_cast<size_t>(i)].get<float>();
        }
        return true;
    }

    const json& object;
    std::string where;
};

std::optional<IslandDefinition> LoadIsland(const std::filesystem::path& directory, const std::string& name) {
    if (!IsPlainName(name)) {
        engine::Debug::LogError("Islands: \"" + name +
                                "\" is not a plain island name (letters, digits, _ and -)");
        return std::nullopt;
    }
    auto file = directory / (name + ".json");
    auto root = ReadJson(file);
    if (!root) return std::nullopt;
    IslandDefinition island;
    island.name = name;
    const std::string where = name + ".json";
    Reader r(*root, where);
    island.environment = r.Environment("environment", island.environment);
    if (const json* dock = r.Find("dock")) {
        if (dock->is_object())
            island.dockX = Reader(*dock, where + " dock").Float("x", island.dockX);
        else
            r.Error("dock", "an object");
    }
    if (const json* ground = r.Find("ground")) {
        if (ground->is_object()) {
            Reader g(*ground, where + " ground");
            island.ground.position = g.Vector<3>("position", island.ground.position);
            island.ground.size = g.Vector<2>("size", island.ground.size);
            island.ground.thickness = g.Float("thickness", island.ground.thickness);
            island.ground.color = g.Color("color", island.ground.color);
            if (island.ground.size.x <= 0.f || island.ground.size.y <= 0.f ||
                island.ground.thickness <= 0.f) {
                g.Error("size", "two positive numbers (and \"thickness\" positive)");
                island.ground = IslandGround{};
            }
        } else {
            r.Error("ground", "an object");
        }
    }
    if (const json* grass = r.Find("grass")) {
        const json* positions = grass->is_object() ? &(*grass)["positions"] : nullptr;
        if (!positions || positions->is_null()) {
            // A grass section without positions yet.
        } else if (!positions->is_array() || positions->size() > kMaxGrassPositions) {
            Reader(*grass, where + " grass").Error("positions", "an array of [x, y, z] positions");
        } else {
            for (const json& p : *positions) {
                engine::Vector3 v(0.f);
                if (!Reader::ReadVector(p, v)) {
                    Reader(*grass, where + " grass").Error("positions", "an array of [x, y, z] positions");
                    island.grassPositions.clear();
                    break;
                }
                island.grassPositions.push_back(v);
            }
        }
    }
    return island;
}

std::vector<IslandDefinition> LoadIslandList(const std::filesystem::path& directory, const Reader& list,
                                             const char* field) {
    std::vector<IslandDefinition> out;
    const json* names = list.Find(field);
    if (!names) return out;
    if (!names->is_array() || names->size() > kMaxIslands) {
        list.Error(field, "an array of island names");
        return out;
    }
    for (const json& name : *names) {
        if (!name.is_string()) {
            list.Error(field, "an array of island names");
            continue;
        }
        if (auto island = LoadIsland(directory, name.get<std::string>())) out.push_back(std::move(*island));
    }
    return out;
}

std::vector<EnvironmentDefinition> LoadEnvironments(const std::filesystem::path& file) {
    std::vector<EnvironmentDefinition> out;
    if (!std::filesystem::exists(file)) return out;
    auto root = ReadJson(file);
    if (!root) return out;
    Reader r(*root, "environments.json");
    const json* list = r.Find("environments");
    if (!list) return out;
    if (!list->is_array()) {
        r.Error("environments", "an array");
        return out;
    }
    for (const json& entry : *list) {
        if (!entry.is_object()) {
            r.Error("environments", "an array of objects");
            continue;
        }
        Reader e(entry, "environments.json");
        EnvironmentDefinition theme;
        theme.environment = e.Environment("environment", theme.environment);
        theme.skyTopColor = e.Color("skyTop", theme.skyTopColor);
        theme.skyBottomColor = e.Color("skyBottom", theme.skyBottomColor);
        theme.ambientColor = e.Color("ambientColor", theme.ambientColor);
        theme.lightColor = e.Color("lightColor", theme.lightColor);
        theme.lightIntensity = e.Float("lightIntensity", theme.lightIntensity);
        theme.music = e.String("music", theme.music);
        if (const json* objects = e.Find("objects")) {
            if (!objects->is_array()) {
                e.Error("objects", "an array");
            } else {
                for (const json& o : *objects) {
                    if (!o.is_object()) {
                        e.Error("objects", "an array of objects");
                        continue;
                    }
                    Reader obj(o, "environments.json object");
                    EnvironmentObjectDefinition def;
                    def.name = obj.String("name", "Theme Object");
                    def.position = obj.Vector<3>("position", def.position);
                    def.size = obj.Vector<2>("size", def.size);
                    def.color = obj.Color("color", def.color);
                    theme.objects.push_back(std::move(def));
                }
            }
        }
        out.push_back(std::move(theme));
    }
    return out;
}

void BuildIsland(engine::GameObject& root, const IslandDefinition& island) {
    root.transform().SetPosition({island.dockX, 0.f, 0.f});
    engine::GameObject* ground = engine::GameObject::Create("Ground", root.scene());
    ground->transform().SetParent(&root.transform(), false);
    ground->transform().SetLocalPosition(island.ground.position);
    ground->SetLayer(kGroundLayer);
    const engine::Vector3 size(island.ground.size.x, island.ground.thickness, island.ground.size.y);
    ground->AddComponent<engine::MeshFilter>()->sharedMesh =
        engine::MeshBuilder().AddBox(size, island.ground.color).Build(island.name + " Ground");
    ground->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
        std::make_shared<engine::Material>("Standard"));
    ground->AddComponent<engine::BoxCollider>(size);

    auto* grass = root.AddComponent<InstancedIndirectGrassRenderer>();
    grass->allGrassPos.reserve(island.grassPositions.size());
    for (const engine::Vector3& p : island.grassPositions)
        grass->allGrassPos.push_back(root.transform().Position() + p);
}

}  // namespace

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
    IslandCatalog catalog;
    auto root = ReadJson(directory / "islands.json");
    if (!root) return catalog;
    Reader r(*root, "islands.json");
    catalog.islands = LoadIslandList(directory, r, "islands");
    catalog.bonusIslands = LoadIslandList(directory, r, "bonusIslands");
    catalog.levelsBetweenBonusLevels = r.Int("levelsBetweenBonusLevels", catalog.levelsBetweenBonusLevels);
    if (catalog.levelsBetweenBonusLevels < 0) {
        r.Error("levelsBetweenBonusLevels", "0 (no periodic bonus) or more");
        catalog.levelsBetweenBonusLevels = 6;
    }
    catalog.firstBonusLevel = r.Int("firstBonusLevel", catalog.firstBonusLevel);
    if (catalog.islands.empty()) engine::Debug::LogError("Islands: islands.json names no usable island");
    catalog.environments = LoadEnvironments(directory / "environments.json");
    return catalog;
}

void IslandCatalog::RegisterTemplates() const {
    for (const auto* list : {&islands, &bonusIslands})
        for (const IslandDefinition& island : *list)
            engine::Templates::Register(TemplateName(island.name),
                                        [island](engine::GameObject& root) { BuildIsland(root, island); });
}

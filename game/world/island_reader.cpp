/*
 * Turns the JSON files of the islands directory into plain definitions, keeping defaults for
 * fields it cannot use. LoadList reads the themes and the two island lists and enters each listed
 * island in IslandFiles, which later calls LoadIsland for the island's own file. Both go through
 * ReadJson, which gives a JSON object or a reason; the functions below it then take fields through
 * a Reader, which checks their kind and range and logs errors. A broken root stops the load of its
 * file, while a broken field or entry costs that field, entry or list.
 */
#include "game/world/island_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/debug.h"
#include "engine/core/json_reader.h"
#include "engine/core/log_text.h"
#include "game/world/grass_section_controller.h"
#include "game/world/island_files.h"
#include "game/world/world_layers.h"

namespace {

using json = nlohmann::json;
using Tag = WorldEnvironmentManager::WorldEnvironmentTag;

// The island format's limits (content/README.md states them). Each bounds what one file can make
// the game build, cut or cull: the largest shipped island has under 5,000 blocks, 30,000 blades
// and 500 KB, and a generated 50,000-block island must still load.
constexpr size_t kMaxIslandFileBytes = 32u << 20;
constexpr size_t kMaxListFileBytes = 1u << 20;  // islands.json and environments.json
constexpr size_t kMaxIslands = 1000;
constexpr size_t kMaxGrassPositions = 1'000'000;  // blades of one island, both lists together
constexpr size_t kMaxBlocks = 100'000;
// A block keeps its kind's index in a uint8_t, so 255 kinds use the indices 0 to 254 and each
// fits.
constexpr size_t kMaxKinds = 255;
constexpr size_t kMaxBlockers = 1'000;
constexpr size_t kMaxEnvironmentObjects = 64;
// Every number in an island file: a position, a size, a value. An island is about a thousand
// units across; the grass grid and the paint mask are sized from these.
constexpr float kMaxNumber = 10'000.f;
constexpr size_t kMaxClearPoints = 64;
constexpr size_t kMaxNameLength = 64;
constexpr size_t kMaxAnimalPens = 16;
constexpr int kMaxWantedRolls = 10'000;
constexpr int kMaxAnimalSlots = 64;
constexpr float kMaxTriggerMargin = 100.f;

// Island names become file names: plain names only.
bool IsPlainName(const std::string& name) {
    // Compares character ranges rather than asking the locale, and lets no dot, slash or space
    // through. A name such as "../x" is refused, so it cannot lead out of the islands directory
    // when LoadIsland adds ".json" to it.
    if (name.empty() || name.size() > kMaxNameLength) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    return true;
}

bool InLimits(float v) {
    // The finite test turns away NaN and infinity. The limits themselves pass: 10000 and -10000
    // are accepted, 10001 is not.
    return std::isfinite(v) && std::abs(v) <= kMaxNumber;
}

bool InLimits(const json& v) {
    // The kind is tested first because get<float> throws on a text or an object. The range is then
    // tested on the float that the callers store.
    return v.is_number() && InLimits(v.get<float>());
}

// The file's JSON object, or none with `problem` saying why (nothing is logged here).
std::optional<json> ReadJson(const std::filesystem::path& file, size_t maxBytes, std::string& problem) {
    // With an error code these calls report a failure here instead of throwing, so it ends up in
    // `problem`.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        problem = "the file is missing";
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        problem = "the file cannot be read (" + ec.message() + ")";
        return std::nullopt;
    }
    // Checked before the file is opened, so an oversized file is not loaded into memory first.
    if (size > maxBytes) {
        problem = "the file is larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    if (size == 0) {
        problem = "the file is empty";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A failed open sets the fail flag without end of file, which is the case caught here.
    if (!in && !in.eof()) {
        problem = "the file cannot be read";
        return std::nullopt;
    }
    std::string error;
    json value = engine::JsonReader::Parse(text.str(), &error);
    if (value.is_discarded()) {
        problem = "it is not valid JSON: " + error;
        return std::nullopt;
    }
    // Reader finds fields by name, so an array or a bare number at the root would look like an
    // object with no fields and pass as all defaults.
    if (!value.is_object()) {
        problem = "it is not a JSON object";
        return std::nullopt;
    }
    return value;
}

// For the list and theme files. LoadIsland calls ReadJson directly, since IslandFiles::Get logs
// the problem and a line from here would repeat it.
std::optional<json> ReadJsonLogged(const std::filesystem::path& file, size_t maxBytes) {
    std::string problem;
    auto value = ReadJson(file, maxBytes, problem);
    if (!value) engine::Debug::LogError("Islands: cannot read " + file.string() + ": " + problem);
    return value;
}

// Field readers: a missing field keeps the default silently; a field of the wrong kind keeps it
// with an error naming the file and the field.
class Reader {
public:
    // Keeps a reference to the JSON, not a copy, so the parsed root must outlive the Readers made
    // from it. `where` names the place in error texts, such as the file's name followed by "
    // blocker".
    Reader(const json& object, std::string where) : object(object), where(std::move(where)) {}

    // A field written as null is found, so the typed readers below reject it with an error.
    // Callers that take null as absent, such as LoadBlades, test for it themselves.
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
        if (!InLimits(*v)) {
            Error(field, "a number from -10000 to 10000");
            return fallback;
        }
        return v->get<float>();
    }
    int Int(const char* field, int fallback) const {
        const json* v = Find(field);
        if (!v) return fallback;
        // The parser stores 3.0 as a floating number, so 3 passes and 3.0 is refused.
        if (!v->is_number_integer()) {
            Error(field, "a whole number");
            return fallback;
        }
        return v->get<int>();
    }
    bool Bool(const char* field, bool fallback) const {
        const json* v = Find(field);
        if (!v) return fallback;
        if (!v->is_boolean()) {
            Error(field, "true or false");
            return fallback;
        }
        return v->get<bool>();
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
        // Read into a separate vector because ReadVector may fill some components before it fails:
        // [1, "a", 3] sets x and then stops. The fallback stays whole.
        glm::vec<N, float> out(0.f);
        if (!ReadVector(*v, out)) {
            Error(field, N == 2   ? "an array of 2 numbers from -10000 to 10000"
                         : N == 3 ? "an array of 3 numbers from -10000 to 10000"
                                  : "an array of 3 or 4 numbers from -10000 to 10000");
            return fallback;
        }
        return out;
    }
    // Three numbers are a colour with alpha 1, so [0.2, 0.4, 0.6] gives (0.2, 0.4, 0.6, 1);
    // anything else must be an array of exactly four numbers. The values are held to the file's
    // general number limits, not to 0 to 1.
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
        // A text that names no theme and a value that is no text fall through to the same error.
        if (v->is_string())
            if (auto tag = WorldEnvironmentManager::ParseTag(v->get<std::string>())) return *tag;
        Error(field,
              "the name of an environment theme (Basic, Clouds, Space, Candy, Desert, Winter, DarkForest, "
              "Sunset)");
        return fallback;
    }

    // Needs exactly N numbers within the limits. On false `out` may be partly written, so a caller
    // must drop it.
    template <int N>
    static bool ReadVector(const json& v, glm::vec<N, float>& out) {
        if (!v.is_array() || v.size() != static_cast<size_t>(N)) return false;
        for (int i = 0; i < N; ++i) {
            if (!InLimits(v[static_cast<size_t>(i)])) return false;
            out[i] = v[static_cast<size_t>(i)].get<float>();
        }
        return true;
    }

    const std::string& Where() const { return where; }

    const json& object;
    std::string where;
};

bool IsWholeNumberIn(const json& v, int64_t lo, int64_t hi) {
    // Compared in 64 bits, before a caller narrows the value: 4294967296 is refused here, where a
    // cast to int first could turn it into 0 and let it through. With `hi` below `lo` nothing
    // passes.
    return v.is_number_integer() && v.get<int64_t>() >= lo && v.get<int64_t>() <= hi;
}

// The blades: "positions" as [x, y, z] each, and "bladesXZ" as one flat list of x, z pairs at the
// height "bladeY". A broken list, or one past the blade limit, is left out whole.
void LoadBlades(const json& grass, const std::string& where, IslandDefinition& island) {
    Reader g(grass, where + " grass");
    if (const json* positions = g.Find("positions"); positions && !positions->is_null()) {
        if (!positions->is_array() || positions->size() > kMaxGrassPositions) {
            g.Error("positions", "an array of at most 1000000 [x, y, z] positions");
        } else {
            // Gathered apart from the island, so that a bad entry halfway leaves nothing of its
            // list behind; after the clear below, the insert adds nothing.
            std::vector<engine::Vector3> read;
            read.reserve(positions->size());
            for (const json& p : *positions) {
                engine::Vector3 v(0.f);
                if (!Reader::ReadVector(p, v)) {
                    g.Error("positions", "an array of [x, y, z] positions from -10000 to 10000");
                    read.clear();
                    break;
                }
                read.push_back(v);
            }
            island.grassPositions.insert(island.grassPositions.end(), read.begin(), read.end());
        }
    }
    // Used for "bladesXZ" alone: the entries of "positions" carry their own y.
    const float y = g.Float("bladeY", 0.f);
    if (const json* flat = g.Find("bladesXZ"); flat && !flat->is_null()) {
        // What "positions" left of the shared limit: 400,000 blades there leave room for 600,000
        // here, a flat list of up to 1,200,000 numbers. The subtraction cannot wrap, because the
        // island starts with no blades and "positions" is held to the same limit.
        const size_t room = kMaxGrassPositions - island.grassPositions.size();
        // An odd count has an x without its z. Refusing it also keeps the i + 1 in the loop inside
        // the list.
        bool ok = flat->is_array() && flat->size() % 2 == 0 && flat->size() / 2 <= room;
        std::vector<engine::Vector3> read;
        if (ok) {
            read.reserve(flat->size() / 2);
            // With "bladeY" 0.5 the list [1, 2, 3, 4] gives (1, 0.5, 2) and (3, 0.5, 4). The first
            // bad number clears `ok`, which ends the loop and leaves the whole list out.
            for (size_t i = 0; ok && i < flat->size(); i += 2) {
                const json& x = (*flat)[i];
                const json& z = (*flat)[i + 1];
                ok = InLimits(x) && InLimits(z);
                if (ok) read.emplace_back(x.get<float>(), y, z.get<float>());
            }
        }
        if (ok)
            island.grassPositions.insert(island.grassPositions.end(), read.begin(), read.end());
        else
            g.Error("bladesXZ",
                    "a flat array of x, z number pairs from -10000 to 10000, at most 1000000 blades with "
                    "\"positions\"");
    }
}

// The blocks name their kind by its index in this list, so the order must be the file's and no
// entry may be skipped. One entry that is no object therefore empties the list: leaving out just
// that one would shift each later kind down and give its blocks another kind's value and health.
std::vector<std::shared_ptr<const GrassSectionType>> LoadKinds(const Reader& g) {
    std::vector<std::shared_ptr<const GrassSectionType>> kinds;
    const json* list = g.Find("kinds");
    if (!list) return kinds;
    if (!list->is_array() || list->size() > kMaxKinds) {
        g.Error("kinds", "an array of at most 255 grass kinds");
        return kinds;
    }
    for (const json& entry : *list) {
        if (!entry.is_object()) {
            g.Error("kinds", "an array of objects");
            kinds.clear();
            return kinds;
        }
        Reader k(entry, g.where + " kind");
        auto kind = std::make_shared<GrassSectionType>();
        kind->name = k.String("name", "Grass");
        kind->referenceColor = k.Color("color", kind->referenceColor);
        kind->value = k.Float("value", kind->value);
        kind->health = k.Float("health", kind->health);
        kind->bladeStrength = k.Int("bladeStrength", kind->bladeStrength);
        // Float lets negative numbers down to -10000 through, so the sign is checked here; a
        // negative value becomes 1.
        if (!std::isfinite(kind->value) || kind->value < 0.f) {
            k.Error("value", "a number of 0 or more");
            kind->value = 1.f;
        }
        if (!std::isfinite(kind->health)) {
            k.Error("health", "a number");
            kind->health = 0.f;
        }
        kinds.push_back(std::move(kind));
    }
    return kinds;
}

// A block as [x, z, kind] (at "blockY", of "blockSize") or as an object with "position",
// "kind" and optionally "size" and "clear" (more ground points painted when it is cut).
bool ReadBlock(const json& entry, size_t kindCount, const engine::Vector3& defaultSize, float y,
               GrassSectionController::ColliderPositionDetails& out) {
    out = {};
    out.size = defaultSize;
    if (entry.is_array()) {
        // The array's second number is z, not y: with "blockY" 1, [12, -30, 2] stands at (12, 1,
        // -30) and uses the third kind. The index must lie in 0 to kindCount - 1, so a kind the
        // file does not list breaks the block.
        if (entry.size() != 3 || !InLimits(entry[0]) || !InLimits(entry[1]) ||
            !IsWholeNumberIn(entry[2], 0, static_cast<int64_t>(kindCount) - 1))
            return false;
        out.worldPosition = {entry[0].get<float>(), y, entry[1].get<float>()};
        out.referenceSectionTypeIndex = static_cast<uint8_t>(entry[2].get<int>());
        return true;
    }
    if (!entry.is_object()) return false;
    auto position = entry.find("position");
    auto kind = entry.find("kind");
    // The order of these conditions matters: both iterators are compared with the end before they
    // are dereferenced.
    if (position == entry.end() || kind == entry.end() || !Reader::ReadVector(*position, out.worldPosition) ||
        !IsWholeNumberIn(*kind, 0, static_cast<int64_t>(kindCount) - 1))
        return false;
    out.referenceSectionTypeIndex = static_cast<uint8_t>(kind->get<int>());
    // Without "size" the block keeps "blockSize"; with a broken one it is refused rather than
    // given the default.
    if (auto size = entry.find("size"); size != entry.end())
        if (!Reader::ReadVector(*size, out.size) || out.size.x <= 0.f || out.size.y <= 0.f ||
            out.size.z <= 0.f)
            return false;
    // One bad point, or more than 64 of them, refuses the whole block and not just its extra
    // points.
    if (auto clear = entry.find("clear"); clear != entry.end()) {
        if (!clear->is_array() || clear->size() > kMaxClearPoints) return false;
        for (const json& p : *clear) {
            engine::Vector3 v(0.f);
            if (!Reader::ReadVector(p, v)) return false;
            out.additionalPositions.push_back(v);
        }
    }
    return true;
}

void LoadGrass(const json& grass, const std::string& where, IslandDefinition& island) {
    // The blades depend on neither kinds nor blocks, so they are loaded before the returns below
    // and stay when the blocks are left out.
    LoadBlades(grass, where, island);
    Reader g(grass, where + " grass");
    IslandGrassField& field = island.field;
    // Must come before the blocks, whose kind indices are checked against the size of this list.
    field.kinds = LoadKinds(g);
    field.runWithoutPlayer = g.Bool("runWithoutPlayer", field.runWithoutPlayer);
    field.forceNoGrassRolls = g.Bool("forceNoGrassRolls", field.forceNoGrassRolls);
    engine::Vector3 size = g.Vector<3>("blockSize", engine::Vector3(10.f, 4.f, 10.f));
    // Vector accepts zero and negative numbers, so the sign is checked here. One bad side puts all
    // three back to the default.
    if (size.x <= 0.f || size.y <= 0.f || size.z <= 0.f) {
        g.Error("blockSize", "three positive numbers");
        size = engine::Vector3(10.f, 4.f, 10.f);
    }
    const float y = g.Float("blockY", 1.f);
    const json* blocks = g.Find("blocks");
    if (!blocks || blocks->is_null()) return;
    if (!blocks->is_array() || blocks->size() > kMaxBlocks) {
        g.Error("blocks", "an array of at most 100000 grass blocks");
        return;
    }
    // Reached when "kinds" is missing, empty or was dropped by LoadKinds. No index could be valid
    // then, so one error stands for all the blocks.
    if (field.kinds.empty() && !blocks->empty()) {
        g.Error("kinds", "at least one grass kind for the blocks");
        return;
    }
    // Counted and logged once after the loop; one mistake repeated through a large field could
    // otherwise write up to 100,000 lines.
    size_t broken = 0;
    field.blocks.reserve(blocks->size());
    for (const json& entry : *blocks) {
        GrassSectionController::ColliderPositionDetails block;
        if (ReadBlock(entry, field.kinds.size(), size, y, block))
            field.blocks.push_back(std::move(block));
        else
            ++broken;
    }
    if (broken > 0)
        engine::Debug::LogError("Islands: " + where + ": " + std::to_string(broken) +
                                " grass blocks are left out: each must be [x, z, kind] or an object with "
                                "\"position\" and \"kind\" (a kind listed in \"kinds\"), its numbers from "
                                "-10000 to 10000");
}

void LoadBlockers(const json& list, const std::string& where, IslandDefinition& island) {
    Reader r(list, where);
    if (!list.is_array() || list.size() > kMaxBlockers) {
        engine::Debug::LogError("Islands: " + where + ": \"blockers\" must be an array of at most " +
                                std::to_string(kMaxBlockers) + " objects");
        return;
    }
    // A broken entry costs only itself. Unlike the grass kinds, blockers are not referred to by
    // index here, so later ones may move up.
    for (const json& entry : list) {
        if (!entry.is_object()) {
            engine::Debug::LogError("Islands: " + where + ": \"blockers\" must be an array of objects");
            continue;
        }
        Reader b(entry, where + " blocker");
        IslandBlocker blocker;
        blocker.name = b.String("name", blocker.name);
        blocker.position = b.Vector<3>("position", blocker.position);
        blocker.size = b.Vector<3>("size", blocker.size);
        blocker.color = b.Color("color", blocker.color);
        const std::string shape = b.String("shape", "box");
        // An unknown shape is logged and the blocker stays, as a box.
        if (auto parsed = prop_meshes::ParseShape(shape))
            blocker.shape = *parsed;
        else
            b.Error("shape", "\"box\", \"tree\", \"rock\" or \"animal\"");
        // A size of the wrong kind has already become the default 10 by 10 by 10 in Vector.
        // Numbers of zero or less come through to here and drop the blocker, while the shredder
        // and the pens fall back to their default size.
        if (blocker.size.x <= 0.f || blocker.size.y <= 0.f || blocker.size.z <= 0.f) {
            b.Error("size", "three positive numbers");
            continue;
        }
        island.blockers.push_back(std::move(blocker));
    }
}

bool IsPositive(const engine::Vector3& v) {
    return v.x > 0.f && v.y > 0.f && v.z > 0.f;
}

// A whole number in [lo, hi]; anything else keeps the fallback with an error.
int BoundedInt(const Reader& r, const char* field, int fallback, int lo, int hi) {
    const json* v = r.Find(field);
    if (!v) return fallback;
    if (!IsWholeNumberIn(*v, lo, hi)) {
        const std::string expected =
            "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
        r.Error(field, expected.c_str());
        return fallback;
    }
    return v->get<int>();
}

float Margin(const Reader& r, float fallback) {
    const float margin = r.Float("triggerMargin", fallback);
    // Float's own range reaches to 10000, so the tighter limit is checked here. 0 passes, for a
    // trigger no wider than the body.
    if (margin < 0.f || margin > kMaxTriggerMargin) {
        r.Error("triggerMargin", "a number from 0 to 100");
        return fallback;
    }
    return margin;
}

void LoadShredder(const json& entry, const std::string& where, IslandDefinition& island) {
    if (!entry.is_object()) {
        engine::Debug::LogError("Islands: " + where + ": \"shredder\" must be an object");
        return;
    }
    Reader r(entry, where + " shredder");
    // Begins as the default shredder, so an empty object still places one, and a field that is
    // missing or refused keeps its own default without touching the others.
    IslandShredder shredder;
    shredder.position = r.Vector<3>("position", shredder.position);
    const engine::Vector3 size = r.Vector<3>("size", shredder.size);
    if (IsPositive(size))
        shredder.size = size;
    else
        r.Error("size", "three positive numbers");
    shredder.triggerMargin = Margin(r, shredder.triggerMargin);
    shredder.color = r.Color("color", shredder.color);
    island.shredder = shredder;
}

void LoadAnimals(const json& list, const std::string& where, IslandDefinition& island) {
    if (!list.is_array() || list.size() > kMaxAnimalPens) {
        engine::Debug::LogError("Islands: " + where + ": \"animals\" must be an array of at most " +
                                std::to_string(kMaxAnimalPens) + " objects");
        return;
    }
    for (const json& entry : list) {
        if (!entry.is_object()) {
            engine::Debug::LogError("Islands: " + where + ": \"animals\" must be an array of objects");
            continue;
        }
        Reader r(entry, where + " animals");
        IslandAnimals animals;
        animals.name = r.String("name", animals.name);
        // A bad name is replaced rather than costing the island the pen. The field is overwritten
        // by now, so the default comes from a fresh IslandAnimals.
        if (animals.name.empty() || animals.name.size() > kMaxNameLength) {
            r.Error("name", "a text of 1 to 64 characters");
            animals.name = IslandAnimals{}.name;
        }
        animals.position = r.Vector<3>("position", animals.position);
        const engine::Vector3 size = r.Vector<3>("size", animals.size);
        if (IsPositive(size))
            animals.size = size;
        else
            r.Error("size", "three positive numbers");
        animals.triggerMargin = Margin(r, animals.triggerMargin);
        // Both counts start at 1: a 0 is refused, and the pen gets the default 10 rolls or 3 slots
        // instead.
        animals.wanted = BoundedInt(r, "wanted", animals.wanted, 1, kMaxWantedRolls);
        animals.slots = BoundedInt(r, "slots", animals.slots, 1, kMaxAnimalSlots);
        animals.color = r.Color("color", animals.color);
        island.animals.push_back(std::move(animals));
    }
}

// `view` comes in as the default and goes out as the result, so the caller's camera is kept when
// the field is missing, and its position or target when just that one is.
IslandView LoadView(const Reader& area, const char* field, IslandView view) {
    const json* entry = area.Find(field);
    if (!entry) return view;
    if (!entry->is_object()) {
        area.Error(field, "an object with \"position\" and \"lookAt\"");
        return view;
    }
    Reader r(*entry, area.Where() + " " + field);
    view.position = r.Vector<3>("position", view.position);
    view.lookAt = r.Vector<3>("lookAt", view.lookAt);
    return view;
}

// A name the game looks up (a sprite, a placement, a text key): letters, digits, '_' and '-'.
std::string LoadKey(const Reader& r, const char* field, const std::string& fallback) {
    const std::string value = r.String(field, fallback);
    // The lambda takes unsigned char because std::isalnum is undefined for most negative values,
    // which bytes above 127 become where plain char is signed.
    const bool ok = !value.empty() && value.size() <= kMaxNameLength &&
                    std::all_of(value.begin(), value.end(),
                                [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
    if (ok) return value;
    r.Error(field, "a name of 1 to 64 letters, digits, '_' or '-'");
    return fallback;
}

void LoadRewardedArea(const json& entry, const std::string& where, IslandDefinition& island) {
    if (!entry.is_object()) {
        engine::Debug::LogError("Islands: " + where + ": \"rewardedArea\" must be an object");
        return;
    }
    Reader r(entry, where + " rewardedArea");
    IslandRewardedArea area;
    area.position = r.Vector<3>("position", area.position);
    const engine::Vector2 size = r.Vector<2>("size", area.size);
    if (size.x > 0.f && size.y > 0.f)
        area.size = size;
    else
        r.Error("size", "two positive numbers");
    const float gate = r.Float("gateWidth", area.gateWidth);
    // Compared with area.size, which is settled just above: in the default width of 280 a gate of
    // 30 passes and one of 280 is refused, since it would leave no fence beside it on the near
    // side.
    if (gate > 0.f && gate < area.size.x)
        area.gateWidth = gate;
    else
        r.Error("gateWidth", "a positive number below the area's width");
    area.entrance = r.Vector<3>("entrance", area.entrance);
    area.chest = r.Vector<3>("chest", area.chest);
    area.displayCamera = LoadView(r, "displayCamera", area.displayCamera);
    area.finalCamera = LoadView(r, "finalCamera", area.finalCamera);
    area.sprite = LoadKey(r, "sprite", area.sprite);
    area.placement = LoadKey(r, "placement", area.placement);
    area.text = LoadKey(r, "text", area.text);
    area.shredderActive = r.Bool("shredderActive", area.shredderActive);
    area.fenceColor = r.Color("fenceColor", area.fenceColor);
    island.rewardedArea = area;
}

// The delivery drones' zones.
constexpr size_t kMaxDroneZones = 8;
constexpr int kMaxDroneSlots = 16;

void LoadDroneZones(const json& list, const std::string& where, IslandDefinition& island) {
    if (!list.is_array() || list.size() > kMaxDroneZones) {
        engine::Debug::LogError("Islands: " + where + ": \"droneZones\" must be an array of at most " +
                                std::to_string(kMaxDroneZones) + " objects");
        return;
    }
    for (const json& entry : list) {
        if (!entry.is_object()) {
            engine::Debug::LogError("Islands: " + where + ": \"droneZones\" must be an array of objects");
            continue;
        }
        Reader r(entry, where + " droneZones");
        IslandDroneZone zone;
        zone.position = r.Vector<3>("position", zone.position);
        const engine::Vector2 size = r.Vector<2>("size", zone.size);
        if (size.x > 0.f && size.y > 0.f)
            zone.size = size;
        else
            r.Error("size", "two positive numbers");
        const float height = r.Float("droneHeight", zone.droneHeight);
        if (height > 0.f)
            zone.droneHeight = height;
        else
            r.Error("droneHeight", "a positive number");
        // 0 is allowed here, unlike for the pens: a zone may have no roll slots.
        zone.slots = BoundedInt(r, "slots", zone.slots, 0, kMaxDroneSlots);
        island.droneZones.push_back(zone);
    }
}

// Nothing removes a block that stands under a static blocker (the spawn-time rule only sees
// moving colliders), so the mower could never cut it and the island never reaches 1.
// The drop-offs' bodies block the mower too.
void WarnOfBlocksUnderBlockers(const IslandDefinition& island, const std::string& where) {
    struct Footprint {
        engine::Vector3 centre, size;
    };
    std::vector<Footprint> solid;
    // The positions differ in height (a blocker's is its centre, a shredder's or pen's its base),
    // but the test below compares x and z alone, where each is the middle of its body.
    for (const IslandBlocker& blocker : island.blockers) solid.push_back({blocker.position, blocker.size});
    if (island.shredder) solid.push_back({island.shredder->position, island.shredder->size});
    for (const IslandAnimals& pen : island.animals) solid.push_back({pen.position, pen.size});
    if (solid.empty() || island.field.blocks.empty()) return;
    size_t under = 0;
    for (const auto& block : island.field.blocks) {
        const engine::Vector3 half = block.size * 0.5f;
        for (const Footprint& footprint : solid) {
            // Two boxes overlap along an axis when their centres are closer than half the sum of
            // their sizes. A blocker 10 wide at x 0 and a block 10 wide at x 9 have a reach of 10
            // and overlap; at x 10 they just touch, which does not count.
            const engine::Vector3 reach = footprint.size * 0.5f + half;
            const engine::Vector3 d = glm::abs(block.worldPosition - footprint.centre);
            if (d.x < reach.x && d.z < reach.z) {
                ++under;
                // One body is enough, so a block under several of them is counted once.
                break;
            }
        }
    }
    // The blocks stay in the field; this only tells whoever edits the island.
    if (under > 0)
        engine::Debug::LogWarning("Islands: " + where + ": " + std::to_string(under) +
                                  " grass blocks stand under a blocker, where the mower cannot cut them");
}

// The island's own fields; `island` already carries what the list says (name, environment).
void ReadIsland(const json& root, IslandDefinition& island, bool environmentListed) {
    const std::string where = island.name + ".json";
    Reader r(root, where);
    // The file's own theme counts only when the list gave none. A missing or unknown one then
    // keeps what `island` came with.
    if (!environmentListed) {
        island.environment = r.Environment("environment", island.environment);
    } else if (const json* own = r.Find("environment"); own && own->is_string()) {
        // The list decides: the level flow chose the journey by it before this file was read.
        const auto tag = WorldEnvironmentManager::ParseTag(own->get<std::string>());
        // A text that names no theme is warned of as well, since it cannot match the list's.
        if (!tag || *tag != island.environment)
            engine::Debug::LogWarning(
                "Islands: " + where + ": \"environment\" " + engine::LogText::Cut(own->get<std::string>()) +
                " differs from islands.json's " + WorldEnvironmentManager::TagName(island.environment) +
                "; islands.json's is used");
    }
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
            // A ground without area or thickness goes back to the default as a whole, its position
            // and colour included, not just the bad number.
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
        if (grass->is_object())
            LoadGrass(*grass, where, island);
        else
            r.Error("grass", "an object");
    }
    // A part the file leaves out gives null from Find and stays empty, which is no error.
    if (const json* blockers = r.Find("blockers")) LoadBlockers(*blockers, where, island);
    if (const json* shredder = r.Find("shredder")) LoadShredder(*shredder, where, island);
    if (const json* animals = r.Find("animals")) LoadAnimals(*animals, where, island);
    if (const json* area = r.Find("rewardedArea")) LoadRewardedArea(*area, where, island);
    if (const json* zones = r.Find("droneZones")) LoadDroneZones(*zones, where, island);
    // Last, because it compares the blocks with the blockers, the shredder and the pens, which
    // must all be loaded by then.
    WarnOfBlocksUnderBlockers(island, where);
}

std::vector<EnvironmentDefinition> LoadEnvironments(const std::filesystem::path& file) {
    std::vector<EnvironmentDefinition> out;
    // The themes file is optional: without it there are no themes and no error, where
    // ReadJsonLogged would report it as missing.
    if (!std::filesystem::exists(file)) return out;
    auto root = ReadJsonLogged(file, kMaxListFileBytes);
    if (!root) return out;
    Reader r(*root, "environments.json");
    const json* list = r.Find("environments");
    if (!list) return out;
    if (!list->is_array() || list->size() > kMaxIslands) {
        r.Error("environments", "an array of at most 1000 themes");
        return out;
    }
    for (const json& entry : *list) {
        if (!entry.is_object()) {
            r.Error("environments", "an array of objects");
            continue;
        }
        Reader e(entry, "environments.json");
        EnvironmentDefinition theme;
        // An entry without a usable theme name is kept and stands for Basic.
        theme.environment = e.Environment("environment", theme.environment);
        theme.skyTopColor = e.Color("skyTop", theme.skyTopColor);
        theme.skyBottomColor = e.Color("skyBottom", theme.skyBottomColor);
        theme.ambientColor = e.Color("ambientColor", theme.ambientColor);
        theme.lightColor = e.Color("lightColor", theme.lightColor);
        theme.lightIntensity = e.Float("lightIntensity", theme.lightIntensity);
        theme.music = e.String("music", theme.music);
        if (const json* objects = e.Find("objects")) {
            // A bad list costs the theme its objects; its colours, light and music stay.
            if (!objects->is_array() || objects->size() > kMaxEnvironmentObjects) {
                e.Error("objects", "an array of at most 64 objects");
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

// An entry of "islands": {"name": ..., "environment": ...}, or only a name (an older list, whose
// islands carry their environment in their own files). `problem` says why it cannot be played.
struct Listing {
    IslandDefinition island;
    bool environmentListed = false;
    std::string problem;
};

Listing ReadListing(const json& entry, const std::string& placeholder, bool withEnvironment) {
    Listing out;
    // Kept as the name unless the entry passes all the checks. A placeholder such as "entry 3"
    // holds a space, so it cannot equal a plain island name, and the failed entry gets a key of
    // its own in IslandFiles.
    out.island.name = placeholder;
    // A bare text is the name itself; for an object it is the "name" field, or null when that is
    // missing.
    const json* name = &entry;
    if (entry.is_object()) {
        auto it = entry.find("name");
        name = it == entry.end() ? nullptr : &*it;
        // Asked of the regular list alone; an "environment" in a bonus entry is not looked at.
        if (withEnvironment) {
            auto environment = entry.find("environment");
            // The name is still checked after this, and a bad name replaces this problem with its
            // own.
            if (environment == entry.end() || !environment->is_string() ||
                !WorldEnvironmentManager::ParseTag(environment->get<std::string>())) {
                out.problem = "islands.json: the " + placeholder +
                              " has no \"environment\" that names an environment theme (Basic, Clouds, "
                              "Space, Candy, Desert, Winter, DarkForest, Sunset)";
            } else {
                out.island.environment = *WorldEnvironmentManager::ParseTag(environment->get<std::string>());
                out.environmentListed = true;
            }
        }
    }
    if (!name || !name->is_string()) {
        out.problem = "islands.json: the " + placeholder + " is not an island name";
        return out;
    }
    const std::string text = name->get<std::string>();
    if (!IsPlainName(text)) {
        out.problem = "islands.json: the " + placeholder + " \"" + engine::LogText::Cut(text) +
                      "\" is not a plain island name (letters, digits, _ and -)";
        return out;
    }
    // After an environment problem the placeholder stays although the name is plain, so the
    // failure is not filed under an island name that another entry may use.
    if (out.problem.empty()) out.island.name = text;
    return out;
}

// The entries of `field`, each in its place: one that cannot be played keeps its place and fails
// when it is spawned, so no later island moves up into it.
std::vector<Listing> ReadListings(const Reader& list, const char* field, bool withEnvironment,
                                  std::string* problem) {
    std::vector<Listing> out;
    const json* names = list.Find(field);
    // `problem` speaks of the list as a whole and may be null; an entry's own problem travels in
    // its Listing.
    if (!names) {
        if (problem) *problem = std::string("\"") + field + "\" is missing";
        return out;
    }
    if (!names->is_array() || names->size() > kMaxIslands) {
        if (problem) *problem = std::string("\"") + field + "\" must be an array of at most 1000 islands";
        return out;
    }
    const std::string kind = withEnvironment ? "entry " : "bonus entry ";
    for (size_t i = 0; i < names->size(); ++i)
        out.push_back(ReadListing((*names)[i], kind + std::to_string(i + 1), withEnvironment));
    // Also true of an empty list, since none_of holds when there are no elements. LoadList leaves
    // that case out for the bonus islands.
    if (problem && std::none_of(out.begin(), out.end(), [](const Listing& l) { return l.problem.empty(); }))
        *problem = std::string("\"") + field + "\" names no usable island";
    return out;
}

}  // namespace

std::string IslandReader::ListProblem(const std::filesystem::path& directory) {
    std::string problem;
    auto root = ReadJson(directory / "islands.json", kMaxListFileBytes, problem);
    if (!root) return problem;
    // The listings are dropped and just the problem is kept, with nothing logged. One entry with a
    // good name and theme is enough to make the list usable; the island files themselves are not
    // opened.
    ReadListings(Reader(*root, "islands.json"), "islands", true, &problem);
    return problem;
}

IslandCatalog IslandReader::LoadList(const std::filesystem::path& directory) {
    IslandCatalog catalog;
    // Made before the list is read, so `files` is set even when the list fails. It then has no
    // entries, and IslandCatalog::Read finds no island in it.
    catalog.files = std::make_shared<IslandFiles>(directory);
    catalog.environments = LoadEnvironments(directory / "environments.json");
    auto root = ReadJsonLogged(directory / "islands.json", kMaxListFileBytes);
    if (!root) return catalog;
    Reader r(*root, "islands.json");
    // The regular islands go first: for an island in both lists IslandFiles::Add keeps the first
    // entry, so the regular one's environment holds when its file is read.
    for (auto* list : {&catalog.islands, &catalog.bonusIslands}) {
        const bool regular = list == &catalog.islands;
        const char* field = regular ? "islands" : "bonusIslands";
        const json* names = r.Find(field);
        // A missing "islands" goes on from here, so that ReadListings can report it.
        if (!regular && !names) continue;  // no bonus islands
        std::string problem;
        for (Listing& listing : ReadListings(r, field, regular, &problem)) {
            if (!listing.problem.empty()) engine::Debug::LogError("Islands: " + listing.problem);
            // An older list's entry gives no environment: its file says it, so it is read now.
            const bool readNow = regular && !listing.environmentListed && listing.problem.empty();
            // Must come before Get, which finds entries by name, and before the listing is moved
            // from below. An unplayable entry is added too, so that a later Read finds its
            // problem.
            catalog.files->Add(listing.island, listing.problem, listing.environmentListed || !regular);
            // Just the environment is copied into the list; the rest of the island waits in
            // IslandFiles for the next Get. If the file cannot be read, the entry keeps its place
            // and the default Basic.
            if (readNow)
                if (auto read = catalog.files->Get(listing.island.name))
                    listing.island.environment = read->environment;
            list->push_back(std::move(listing.island));
        }
        // An empty bonus list is no bonus island, as intended.
        const bool emptyBonus = !regular && names && names->is_array() && names->empty();
        if (!problem.empty() && !emptyBonus) engine::Debug::LogError("Islands: islands.json: " + problem);
    }
    catalog.levelsBetweenBonusLevels = r.Int("levelsBetweenBonusLevels", catalog.levelsBetweenBonusLevels);
    // The default 6 is written out again because the field has already been overwritten with the
    // negative number.
    if (catalog.levelsBetweenBonusLevels < 0) {
        r.Error("levelsBetweenBonusLevels", "0 (no periodic bonus) or more");
        catalog.levelsBetweenBonusLevels = 6;
    }
    catalog.firstBonusLevel = r.Int("firstBonusLevel", catalog.firstBonusLevel);
    return catalog;
}

std::optional<IslandDefinition> IslandReader::LoadIsland(const std::filesystem::path& directory,
                                                         const IslandDefinition& listed,
                                                         bool environmentListed, std::string& problem) {
    // IslandFiles::Get comes here only for entries without a list problem, so in a catalog from
    // LoadList the name has passed IsPlainName.
    const auto file = directory / (listed.name + ".json");
    auto root = ReadJson(file, kMaxIslandFileBytes, problem);
    if (!root) {
        // Puts the path before ReadJson's reason; IslandFiles then sets "cannot read " in front of
        // both.
        problem = file.string() + ": " + problem;
        return std::nullopt;
    }
    // Starts from the defaults and takes two fields from the list, so the blade count that
    // LoadBlades subtracts from its limit begins at zero. From here on the load cannot be refused:
    // ReadIsland logs broken fields and the island still counts as read.
    IslandDefinition island;
    island.name = listed.name;
    island.environment = listed.environment;
    ReadIsland(*root, island, environmentListed);
    return island;
}

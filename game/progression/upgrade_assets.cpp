/*
 * Builds the upgrade assets from one JSON resource, laying its settings over each asset's
 * defaults. RegisterUpgradeAssets registers a factory per type; the first one to run reads and
 * parses the text, and the others reuse that document. FromDocument finds the type's entry and
 * Apply copies its fields through the Read helpers, which check type and range. A bad value is
 * logged and costs only its own field, so an asset is returned even when the resource is missing
 * or broken.
 */
#include "game/progression/upgrade_assets.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/data_assets.h"
#include "engine/core/debug.h"
#include "engine/core/json_reader.h"
#include "engine/core/resources.h"
#include "game/progression/upgrade_information.h"

namespace game {
namespace {

using UpgradeType = UpgradeManager::UpgradeType;
using nlohmann::json;

// The loops cast 0 to 11 to UpgradeType, so the enum must run from 0 without gaps and this count
// must change with it.
constexpr int kTypeCount = 12;
// A designer's price table has at most a few hundred keys; larger numbers are typos.
constexpr int kMaxStep = 1000;
// The error text in Apply spells this number out, so the two must change together.
constexpr std::size_t kMaxSprites = 64;

// Searches by TypeName, so the names accepted in the document are exactly the ones that function
// gives.
std::optional<UpgradeType> TypeFromName(std::string_view name) {
    for (int i = 0; i < kTypeCount; ++i)
        if (UpgradeManager::TypeName(static_cast<UpgradeType>(i)) == name) return static_cast<UpgradeType>(i);
    return std::nullopt;
}

std::string Where(UpgradeType type, const std::string& field = {}) {
    std::string where = std::string(kUpgradesResource) + ": " + UpgradeManager::TypeName(type);
    return field.empty() ? where : where + "." + field;
}

// The result is false every time, so a reader can log and fail in one return. The readers call it
// before writing to their output, which is how the default survives.
bool Bad(UpgradeType type, const std::string& field, const std::string& wanted) {
    engine::Debug::LogError(Where(type, field) + " must be " + wanted + "; the default is kept");
    return false;
}

bool ReadBool(const json& value, UpgradeType type, const std::string& field, bool& out) {
    if (!value.is_boolean()) return Bad(type, field, "true or false");
    out = value.get<bool>();
    return true;
}

// Both limits must fit an int, because the value is narrowed at the end, and max must not be
// negative, because it is also compared as unsigned.
bool ReadInt(const json& value, UpgradeType type, const std::string& field, std::int64_t min,
             std::int64_t max, int& out) {
    // A number written with a fraction is refused, even 3.0.
    if (!value.is_number_integer()) return Bad(type, field, "a whole number");
    // Unsigned text past the signed range is refused the same way.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(max))
        return Bad(type, field, "at most " + std::to_string(max));
    // The unsigned test has to come before this conversion: 18446744073709551615 would turn into
    // -1 here, which maxLevel accepts as a valid cap.
    const std::int64_t v = value.get<std::int64_t>();
    if (v < min || v > max)
        return Bad(type, field, "between " + std::to_string(min) + " and " + std::to_string(max));
    out = static_cast<int>(v);
    return true;
}

// Goes through an int, so the largest value accepted is 2147483647 although the output could hold
// more.
bool ReadUInt(const json& value, UpgradeType type, const std::string& field, std::uint32_t& out) {
    int v = 0;
    if (!ReadInt(value, type, field, 0, std::numeric_limits<std::int32_t>::max(), v)) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

bool ReadFloat(const json& value, UpgradeType type, const std::string& field, float min, float max,
               float& out) {
    if (!value.is_number()) return Bad(type, field, "a number");
    const double v = value.get<double>();
    // Written as a negated range test so that a NaN, for which both comparisons are false, is
    // refused as well.
    if (!(v >= min && v <= max))
        return Bad(type, field, "between " + std::to_string(min) + " and " + std::to_string(max));
    out = static_cast<float>(v);
    return true;
}

// Fields are handled one by one, so those before and after a bad one still apply. A field the
// document leaves out keeps its default, and "type" is accepted without being used.
void Apply(const json& entry, UpgradeInformation& asset) {
    const UpgradeType type = asset.type;
    if (!entry.is_object()) {
        engine::Debug::LogError(Where(type) + " is not an object; its defaults are kept");
        return;
    }
    for (const auto& [field, value] : entry.items()) {
        if (field == "isGems") {
            ReadBool(value, type, field, asset.isGems);
        } else if (field == "doPlayAudioOnUpgrade") {
            ReadBool(value, type, field, asset.doPlayAudioOnUpgrade);
        } else if (field == "isPerLevelPercentageOfCost") {
            ReadBool(value, type, field, asset.isPerLevelPercentageOfCost);
        } else if (field == "displayValueBase") {
            ReadUInt(value, type, field, asset.displayValueBase);
        } else if (field == "displayValuePerLevel") {
            ReadUInt(value, type, field, asset.displayValuePerLevel);
        } else if (field == "percentOfCost") {
            ReadFloat(value, type, field, 0.f, 1000.f, asset.percentOfCost);
        } else if (field == "relativePowerMultiplier") {
            ReadFloat(value, type, field, 0.f, 1.0e6f, asset.relativePowerMultiplier);
        } else if (field == "levelCostStepMultiplier") {
            ReadInt(value, type, field, -kMaxStep, kMaxStep, asset.levelCostStepMultiplier);
        } else if (field == "levelCostStepAdder") {
            ReadInt(value, type, field, -kMaxStep, kMaxStep, asset.levelCostStepAdder);
        } else if (field == "maxLevel") {
            int cap = asset.maxLevel;
            // -1 is "no cap of its own"; other negative caps would forbid every level.
            if (ReadInt(value, type, field, -1, 100000, cap)) asset.maxLevel = cap;
        } else if (field == "postpendName") {
            if (!value.is_string()) {
                Bad(type, field, "a text");
                continue;
            }
            const std::string key = value.get<std::string>();
            // An empty key is a valid setting: it removes the name instead of keeping the default
            // one.
            asset.postpendName =
                key.empty() ? nullptr : std::make_unique<engine::LocalizedString>(kUpgradesStringTable, key);
        } else if (field == "upgradeSprites") {
            if (!value.is_array() || value.size() > kMaxSprites) {
                Bad(type, field, "a list of at most 64 sprite names");
                continue;
            }
            std::vector<std::string> sprites;
            bool allNames = true;
            for (const json& sprite : value) {
                // Once an entry is not a string this stays false, so the list is taken whole or
                // not at all: ["a", 3, "b"] leaves the default sprites in place.
                allNames = allNames && sprite.is_string();
                if (allNames) sprites.push_back(sprite.get<std::string>());
            }
            if (allNames)
                asset.upgradeSprites = std::move(sprites);
            else
                Bad(type, field, "a list of sprite names");
        } else if (field != "type") {
            engine::Debug::LogError(Where(type, field) + " is not a setting of an upgrade; skipped");
        }
    }
}

// The whole document, checked once per reading: unknown type names are reported here.
std::optional<json> ParseDocument(std::string_view text) {
    json document = engine::JsonReader::Parse(text);
    // Text that parses but is not an object, such as a list, is refused too, because the lookups
    // that follow go by key.
    if (document.is_discarded() || !document.is_object()) {
        engine::Debug::LogError(
            std::string(kUpgradesResource) +
            " is not a JSON object of upgrades by type; every upgrade keeps its defaults");
        return std::nullopt;
    }
    return document;
}

}  // namespace

// Registration and AllUpgradeAssets both build the name here, so an asset is looked up under the
// name it was registered with.
std::string UpgradeAssetName(UpgradeType type) {
    return UpgradeInformation::kLevelKeyPrefix + UpgradeManager::TypeName(type);
}

namespace {

std::shared_ptr<UpgradeInformation> FromDocument(UpgradeType type, const std::optional<json>& document) {
    auto asset = std::make_shared<UpgradeInformation>(type);
    // ParseDocument has already logged the failure, so the defaults are returned without a warning
    // per type.
    if (!document) return asset;
    const std::string name = UpgradeManager::TypeName(type);
    if (auto it = document->find(name); it != document->end()) {
        Apply(*it, *asset);
    } else {
        engine::Debug::LogWarning(std::string(kUpgradesResource) + " has no entry for " + name +
                                  "; it keeps its defaults");
    }
    // Reported by the first asset only, so a typo is logged once, not twelve times.
    if (type == UpgradeType::Blade)
        for (const auto& [key, value] : document->items())
            if (!TypeFromName(key))
                engine::Debug::LogError(std::string(kUpgradesResource) + ": " + key +
                                        " is not an upgrade type; skipped");
    return asset;
}

}  // namespace

// Parses the text on each call, so a broken text is reported once per call; the registered
// factories share one parse instead.
std::shared_ptr<UpgradeInformation> MakeUpgradeAsset(UpgradeType type, std::string_view text) {
    return FromDocument(type, ParseDocument(text));
}

void RegisterUpgradeAssets() {
    // One reading and one parse of the resource serve all twelve, so a missing or broken file is
    // reported once and a large one costs once.
    struct Shared {
        // Three states are kept apart: not read yet, read but absent (present stays false), and
        // present but unusable (document stays empty).
        bool read = false;
        bool present = false;
        std::optional<json> document;
    };
    // Each factory holds a share of this, so the document outlives this function. Nothing is
    // loaded until a factory first runs.
    auto shared = std::make_shared<Shared>();
    for (int i = 0; i < kTypeCount; ++i) {
        const auto type = static_cast<UpgradeType>(i);
        engine::DataAssets::Register<UpgradeInformation>(UpgradeAssetName(type), [type, shared] {
            if (!shared->read) {
                // Set before loading, so a failed read is not tried again by the other factories.
                shared->read = true;
                if (std::optional<std::string> text = engine::Resources::LoadText(kUpgradesResource)) {
                    shared->present = true;
                    shared->document = ParseDocument(*text);
                }
            }
            if (!shared->present)
                return std::make_shared<UpgradeInformation>(type);  // the resource layer has logged it
            return FromDocument(type, shared->document);
        });
    }
}

// The assets come in enum order, but one that cannot be had is left out, so an index in the result
// need not match its type's number.
std::vector<std::shared_ptr<UpgradeInformation>> AllUpgradeAssets() {
    std::vector<std::shared_ptr<UpgradeInformation>> out;
    for (int i = 0; i < kTypeCount; ++i)
        if (auto asset =
                engine::DataAssets::Get<UpgradeInformation>(UpgradeAssetName(static_cast<UpgradeType>(i))))
            out.push_back(std::move(asset));
    return out;
}

}  // namespace game

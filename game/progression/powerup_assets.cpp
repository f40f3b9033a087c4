/*
 * Builds the power-up assets from one JSON document. ParseDocument yields an object or nothing,
 * FromDocument starts from an asset at its defaults, and Apply lays the entry's fields over it one
 * by one. The registered factories share a single parsed document, while MakePowerupAsset parses
 * the text it is given on each call. RegisterPowerupAssets has to run before PowerupAsset can find
 * anything under these names.
 */
#include "game/progression/powerup_assets.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/data_assets.h"
#include "engine/core/debug.h"
#include "engine/core/json_reader.h"
#include "engine/core/resources.h"
#include "game/progression/powerup_details.h"

namespace game {
namespace {

using nlohmann::json;

// Counted in bytes, not letters: 128 letters of two bytes each fill it. The message in ReadText
// spells the number out, so the two must change together.
constexpr std::size_t kMaxText = 256;

// The match is exact, including case. The loop needs the enum's values to run from 0 to
// kPowerupTypeCount - 1 without gaps.
std::optional<PowerUpType> TypeFromName(std::string_view name) {
    for (int i = 0; i < kPowerupTypeCount; ++i)
        if (PowerUpTypeName(static_cast<PowerUpType>(i)) == name) return static_cast<PowerUpType>(i);
    return std::nullopt;
}

// Only logs. The default is kept because the callers leave the field unwritten after calling this.
void Bad(PowerUpType type, const std::string& field, const std::string& wanted) {
    engine::Debug::LogError(std::string(kPowerupsResource) + ": " + PowerUpTypeName(type) + "." + field +
                            " must be " + wanted + "; the default is kept");
}

void ReadInt(const json& value, PowerUpType type, const std::string& field, int min, int max, int& out) {
    // The unsigned test comes before the signed reads because a huge value would wrap there:
    // 18446744073709551615 would read as -1 and pass where the minimum is -1. Both limits are
    // inclusive, max must not be negative, and 1.0 is refused since it is not stored as an
    // integer.
    if (!value.is_number_integer() ||
        (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(max)) ||
        value.get<std::int64_t>() < min || value.get<std::int64_t>() > max) {
        Bad(type, field, "a whole number from " + std::to_string(min) + " to " + std::to_string(max));
        return;
    }
    out = static_cast<int>(value.get<std::int64_t>());
}

// An empty text is accepted and replaces the default; only the kind and the length are checked.
void ReadText(const json& value, PowerUpType type, const std::string& field, std::string& out) {
    if (!value.is_string() || value.get<std::string>().size() > kMaxText) {
        Bad(type, field, "a text of at most 256 bytes");
        return;
    }
    out = value.get<std::string>();
}

void Apply(const json& entry, PowerupDetails& asset) {
    const PowerUpType type = asset.powerUpType;
    if (!entry.is_object()) {
        engine::Debug::LogError(std::string(kPowerupsResource) + ": " + PowerUpTypeName(type) +
                                " is not an object; its defaults are kept");
        return;
    }
    // Fields stand alone, so a bad one does not stop the rest. With {"numForFree": -5,
    // "displayName": "Big blade"} the count stays at 1 and the name is still taken.
    for (const auto& [field, value] : entry.items()) {
        if (field == "numForFree") {
            ReadInt(value, type, field, 0, 1000000, asset.numForFree);
        } else if (field == "requiredLevelBeforeCanSpawn") {
            ReadInt(value, type, field, -1, 1000000, asset.requiredLevelBeforeCanSpawn);
        } else if (field == "displayName") {
            ReadText(value, type, field, asset.displayName);
        } else if (field == "descriptionText") {
            ReadText(value, type, field, asset.descriptionText);
        } else if (field == "displaySprite") {
            ReadText(value, type, field, asset.displaySprite);
        } else if (field == "uiDisplayObject") {
            ReadText(value, type, field, asset.uiDisplayObject);
        } else if (field == "uiDisplayTimerObject") {
            ReadText(value, type, field, asset.uiDisplayTimerObject);
        } else if (field == "worldDropItem") {
            ReadText(value, type, field, asset.worldDropItem);
        } else if (field == "destroyOnPowerupCompleted") {
            // Only JSON true and false count; 0, 1 or "true" are reported.
            if (value.is_boolean())
                asset.destroyOnPowerupCompleted = value.get<bool>();
            else
                Bad(type, field, "true or false");
        } else {
            engine::Debug::LogError(std::string(kPowerupsResource) + ": " + PowerUpTypeName(type) + "." +
                                    field + " is not a setting of a power-up; skipped");
        }
    }
}

std::optional<json> ParseDocument(std::string_view text) {
    json document = engine::JsonReader::Parse(text);
    // A failed parse arrives as a discarded value. Valid JSON of another kind, such as an array,
    // is turned down here too, because the lookups by key need an object.
    if (document.is_discarded() || !document.is_object()) {
        engine::Debug::LogError(
            std::string(kPowerupsResource) +
            " is not a JSON object of power-ups by type; every power-up keeps its defaults");
        return std::nullopt;
    }
    // Unknown keys are reported but left in the document; they do no harm, as FromDocument looks
    // up only the names of known types.
    for (const auto& [key, value] : document.items())
        if (!TypeFromName(key))
            engine::Debug::LogError(std::string(kPowerupsResource) + ": " + key +
                                    " is not a power-up type; skipped");
    return document;
}

std::shared_ptr<PowerupDetails> FromDocument(PowerUpType type, const std::optional<json>& document) {
    auto asset = std::make_shared<PowerupDetails>();
    asset->powerUpType = type;
    // Silent, because the reason for having no document was logged earlier; only an entry absent
    // from a readable document gets a warning here.
    if (!document) return asset;
    if (auto it = document->find(PowerUpTypeName(type)); it != document->end())
        Apply(*it, *asset);
    else
        engine::Debug::LogWarning(std::string(kPowerupsResource) + " has no entry for " +
                                  PowerUpTypeName(type) + "; it keeps its defaults");
    return asset;
}

}  // namespace

std::string PowerupAssetName(PowerUpType type) {
    return "PowerupDetails_" + PowerUpTypeName(type);
}

std::shared_ptr<PowerupDetails> MakePowerupAsset(PowerUpType type, std::string_view text) {
    return FromDocument(type, ParseDocument(text));
}

void RegisterPowerupAssets() {
    struct Shared {
        bool read = false;
        std::optional<json> document;
    };
    // Every factory holds a copy of this pointer, so the document lives as long as any of them and
    // outlasts this function.
    auto shared = std::make_shared<Shared>();
    for (int i = 0; i < kPowerupTypeCount; ++i) {
        const auto type = static_cast<PowerUpType>(i);
        engine::DataAssets::Register<PowerupDetails>(PowerupAssetName(type), [type, shared] {
            if (!shared->read) {
                // Set before loading, so a missing or broken resource is tried and logged once
                // rather than once for each type.
                shared->read = true;
                // A missing resource is logged by the resource layer; every asset keeps its defaults.
                if (std::optional<std::string> text = engine::Resources::LoadText(kPowerupsResource))
                    shared->document = ParseDocument(*text);
            }
            return FromDocument(type, shared->document);
        });
    }
}

// Lookup and registration both take the key from PowerupAssetName, so a change to the name format
// reaches both.
std::shared_ptr<PowerupDetails> PowerupAsset(PowerUpType type) {
    return engine::DataAssets::Get<PowerupDetails>(PowerupAssetName(type));
}

}  // namespace game

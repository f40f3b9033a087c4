#pragma once
// The power-ups' details as content: one PowerupDetails per PowerUpType, authored in the text
// resource "powerups" (content/resources/powerups.json), an object keyed by the type's name:
//
//   {"BigBlade": {"numForFree": 1, "requiredLevelBeforeCanSpawn": 0, "displayName": "Big blade",
//                 "worldDropItem": "PowerupDrop/BigBlade", ...}, ...}
//
// Every field is optional; a field of the wrong kind or out of range is logged and keeps its
// default, an unknown type or field is logged and skipped, and a missing or unreadable file
// leaves every asset at its defaults, so the game always has all six.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/world/power_up_type.h"

class PowerupDetails;

namespace game {

inline constexpr const char* kPowerupsResource = "powerups";
inline constexpr int kPowerupTypeCount = 6;

// "PowerupDetails_" + the type's name: the data-asset name.
std::string PowerupAssetName(PowerUpType type);
// A fresh asset of the type with the settings `json` holds for it (defaults where it holds none).
std::shared_ptr<PowerupDetails> MakePowerupAsset(PowerUpType type, std::string_view json);
// Registers the six assets with engine::DataAssets under PowerupAssetName; the resource is read
// once, when the first is asked for.
void RegisterPowerupAssets();
std::shared_ptr<PowerupDetails> PowerupAsset(PowerUpType type);

}  // namespace game

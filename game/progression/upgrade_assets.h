#pragma once
// The game's upgrade assets as content: one UpgradeInformation per UpgradeType, authored in the
// text resource "upgrades" (content/resources/upgrades.json), an object keyed by the type's name:
//
//   {"Blade": {"isGems": false, "maxLevel": 40, "relativePowerMultiplier": 1,
//              "postpendName": "Power", "upgradeSprites": ["Upgrades/Blade"], ...}, ...}
//
// Every field is optional; a field of the wrong kind or out of range is logged and keeps its
// default, an unknown type or field is logged and skipped, and a missing or unreadable file
// leaves every asset at its defaults, so the game always has all twelve.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/progression/upgrade_manager.h"

class UpgradeInformation;

namespace game {

inline constexpr const char* kUpgradesResource = "upgrades";
// The localization table of the upgrades' postpend names.
inline constexpr const char* kUpgradesStringTable = "Upgrades";

// "Upgrade_" + the type's name ("Upgrade_Blade"): the data-asset name.
std::string UpgradeAssetName(UpgradeManager::UpgradeType type);
// A fresh asset of the type with the settings `json` holds for it (defaults where it holds none).
std::shared_ptr<UpgradeInformation> MakeUpgradeAsset(UpgradeManager::UpgradeType type, std::string_view json);
// Registers the twelve assets with engine::DataAssets under UpgradeAssetName; each reads the
// resource when first asked for.
void RegisterUpgradeAssets();
// The twelve shared assets, in type order: an upgrade registry's authored list.
std::vector<std::shared_ptr<UpgradeInformation>> AllUpgradeAssets();

}  // namespace game

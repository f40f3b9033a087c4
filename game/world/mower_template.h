#pragma once
// The mower as authored content: the "Player" template the ship instantiates (body, blade with
// its slowdown collider ahead of it, the pickup sphere tagged "Player", the trailer and its
// slots), the cutter templates of the blade's four stages and the mower's four upgrade assets.
// The heads-up widgets the mower drives are the in-game screen's (game/screens).
#include <string>

namespace game {

inline constexpr const char* kPlayerTemplate = "Player";
// Data-asset names of the mower's upgrades.
inline constexpr const char* kBladeUpgradeAsset = "Upgrade_Blade";
inline constexpr const char* kCapacityUpgradeAsset = "Upgrade_Capacity";
inline constexpr const char* kEngineUpgradeAsset = "Upgrade_Engine";
inline constexpr const char* kBladeScaleUpgradeAsset = "Upgrade_BladeScale";

// Registers the "Player" template, its cutter templates and its upgrade assets.
void RegisterMowerTemplates();

}  // namespace game

#pragma once
// The mower as authored content: the "Player" template the ship instantiates (body, blade with
// its slowdown collider ahead of it, the pickup sphere tagged "Player", the trailer and its
// slots), the cutter templates of the blade's four stages and the mower's four upgrade assets.
// The heads-up widgets the mower drives are the in-game screen's (game/screens).
#include <memory>
#include <string>

class Skin;

namespace game {

inline constexpr const char* kPlayerTemplate = "Player";
// Data-asset names of the mower's upgrades.
inline constexpr const char* kBladeUpgradeAsset = "Upgrade_Blade";
inline constexpr const char* kCapacityUpgradeAsset = "Upgrade_Capacity";
inline constexpr const char* kEngineUpgradeAsset = "Upgrade_Engine";
inline constexpr const char* kBladeScaleUpgradeAsset = "Upgrade_BladeScale";

// The vehicle skins' models.
inline constexpr const char* kDefaultVehicleTemplate = "Vehicle/Default";
inline constexpr const char* kRobotVehicleTemplate = "Vehicle/Robot";

// The mower's own vehicle and the plain colour, the skins active when nothing was chosen, and the
// robot's vehicle, which is shown while the robot runs and never stored as the player's choice.
std::shared_ptr<Skin> DefaultVehicleSkin();
std::shared_ptr<Skin> DefaultColorSkin();
std::shared_ptr<Skin> RobotVehicleSkin();

// Registers the "Player" template, its cutter templates and its upgrade assets.
void RegisterMowerTemplates();

}  // namespace game

#pragma once
// The mower as authored content: the "Player" template the ship instantiates (body, blade with
// its slowdown collider ahead of it, the pickup sphere tagged "Player", the trailer and its
// slots), the cutter templates of the blade's four stages, the mower's four upgrade assets, and
// the heads-up widgets the mower drives on the in-game screen (capacity bar, knob, arrow).
#include <string>

namespace engine {
class Scene;
}
class UICanvasManager;

namespace game {

inline constexpr const char* kPlayerTemplate = "Player";
// Data-asset names of the mower's upgrades.
inline constexpr const char* kBladeUpgradeAsset = "Upgrade_Blade";
inline constexpr const char* kCapacityUpgradeAsset = "Upgrade_Capacity";
inline constexpr const char* kEngineUpgradeAsset = "Upgrade_Engine";
inline constexpr const char* kBladeScaleUpgradeAsset = "Upgrade_BladeScale";

// Registers the "Player" template, its cutter templates and its upgrade assets.
void RegisterMowerTemplates();
// The in-game screen with the mower's widgets, registered with the screen registry.
void BuildInGameScreen(engine::Scene& scene, UICanvasManager& screens);

}  // namespace game

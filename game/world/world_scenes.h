#pragma once
// The game's two scenes, built from content: the boot scene "boot" (build index 0) with the
// boot loader, the load screen and the frame-rate request, and the game scene "scene" with the
// level flow, the camera rig, the environment themes, the snapshot manager, the screen
// registry, the pools, sound and haptics, and the ship. Also registers the templates the
// scenes make at run time: the islands of content/islands/, the mower ("Player") and the
// process-wide ad manager ("ADManager").
namespace engine {
class SceneManager;
}

namespace game {

void RegisterWorldScenes(engine::SceneManager& scenes);

}  // namespace game

#pragma once
// The game's two scenes, built from content: the boot scene "boot" (build index 0) with the
// boot loader, the load screen and the frame-rate request, and the game scene "scene" with the
// level flow, the camera rig, the environment themes, the snapshot manager, the screen
// registry, the pools, sound and haptics, and the ship. Also registers the templates the
// scenes make at run time: the islands of content/islands/, the mower ("Player") and the
// process-wide ad manager ("ADManager").
#include <memory>

namespace engine {
class Scene;
class SceneManager;
}  // namespace engine
class ResourceManager;

namespace game {

// The parts of the scenes that are screens, built by the screens (game/screens) at their place
// in the scene, so the scene's objects are created, woken and started in the same order as
// when the world built them. This base builds none: the scenes without their interface.
class SceneScreens {
public:
    virtual ~SceneScreens() = default;
    // The boot scene's load screen, after the boot loader, the frame rate and the SDK.
    virtual void BuildLoadScreen(engine::Scene&) {}
    // The game scene's screen registry with the transition and the in-game screen, after the
    // snapshot manager.
    virtual void BuildScreens(engine::Scene&) {}
    // The top bar and its pools, right after the pools' manager.
    virtual void BuildTopBar(engine::Scene&, ResourceManager&) {}
};

void RegisterWorldScenes(engine::SceneManager& scenes, std::shared_ptr<SceneScreens> screens = nullptr);

}  // namespace game

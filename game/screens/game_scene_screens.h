#pragma once
// The screens of the game's two scenes: the boot scene's load screen, and the game scene's
// screen registry with the full-screen transition, the in-game screen and the top bar. Each is
// built at the point of the scene where the world asks for it (world_scenes.h).
#include "engine/core/object.h"
#include "game/world/world_scenes.h"

class UICanvasManager;

namespace game {

class GameSceneScreens : public SceneScreens {
public:
    void BuildLoadScreen(engine::Scene& scene) override;
    void BuildScreens(engine::Scene& scene) override;
    void BuildTopBar(engine::Scene& scene, ResourceManager& pools) override;

private:
    engine::Ref<UICanvasManager> registry;  // the scene's, made by BuildScreens
};

// The game's scenes with their screens: what the program registers.
void RegisterGameScenes(engine::SceneManager& scenes);

}  // namespace game

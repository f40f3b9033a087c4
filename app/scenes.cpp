#include "app/scenes.h"

#include "game/world/world_scenes.h"

namespace app {

void RegisterScenes(engine::SceneManager& scenes) {
    game::RegisterWorldScenes(scenes);
}

}  // namespace app

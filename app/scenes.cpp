#include "app/scenes.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace app {

void RegisterScenes(engine::SceneManager& scenes) {
    // The boot scene opens first; it holds nothing until the game's own scenes are built.
    scenes.RegisterScene("boot", 0, [](engine::Scene&) {});
}

}  // namespace app

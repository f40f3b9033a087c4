/*
 * Hands the caller's scene manager to the game's registration, keeping game headers out of
 * app/scenes.h.
 */
#include "app/scenes.h"

#include "game/screens/game_scene_screens.h"

namespace app {

void RegisterScenes(engine::SceneManager& scenes) {
    game::RegisterGameScenes(scenes);
}

}  // namespace app

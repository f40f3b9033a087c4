#pragma once
// The program's scenes by name and build index.
namespace engine {
class SceneManager;
}

namespace app {

void RegisterScenes(engine::SceneManager& scenes);

}  // namespace app

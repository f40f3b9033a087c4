#pragma once
// The in-game screen as content built in code: the heads-up widgets the mower drives (the
// capacity bar, the knob, the pointing arrow) and the level bar with its stars.
namespace engine {
class Scene;
}
class UICanvasManager;

namespace game {

// The in-game screen with the mower's widgets, registered with the screen registry.
void BuildInGameScreen(engine::Scene& scene, UICanvasManager& screens);

}  // namespace game

#pragma once
// The world map as content built in code: a full-screen panel over the in-game screen with a
// vertical scroll view of one island per entry of the island list (number, looks, stars, glow, go
// button and the dotted line to the next island), the backdrop behind the highlighted island and
// the exit button.
namespace engine {
class GameObject;
}
class GameMapUIController;

namespace game {

// The map under `parent` (the in-game screen's object) for `islands` islands, hidden until opened.
GameMapUIController* BuildWorldMap(engine::GameObject& parent, int islands);

}  // namespace game

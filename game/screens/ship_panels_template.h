#pragma once
// The in-game screen's building panels' own contents, built after the panels: each panel's exit
// button, which closes the panel and takes the mower out of its building.
class InGameCanvas;

namespace game {

void BuildShipPanels(InGameCanvas& screen);

}  // namespace game

#pragma once
// The in-game screen's building panels' own contents, built after the panels: each panel's exit
// button, which closes the panel and takes the mower out of its building, and the station's rows.
#include <memory>
#include <string>

namespace engine {
class GameObject;
}
class InGameCanvas;
class UpgradeButton;
class UpgradeInformation;

namespace game {

void BuildShipPanels(InGameCanvas& screen);

// One upgrade row between `bottom` and `top` of `parent`: title and value over the level bar with
// its ticks, "level/max", and on the right the price on the buy button (a gem on a gem row), or
// the video button in its place. `titleKey` is a text of the in-game string table.
UpgradeButton* BuildUpgradeRow(engine::GameObject& parent, const std::string& name, float bottom, float top,
                               std::shared_ptr<UpgradeInformation> upgrade, bool playerPower,
                               const char* titleKey);

}  // namespace game

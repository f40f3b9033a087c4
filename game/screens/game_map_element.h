#pragma once
// One island on the world map: its number, its looks for locked, unlocked and current, its stars,
// the glow of the island reached last, the go button shown while it is selected and the dotted
// line to the next island. Pressing an unlocked island selects it; pressing it again starts the
// journey there and closes the map.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

class GameMapElement : public engine::Component {
public:
    enum class MapStatus { Locked = 0, Unlocked = 1, Current = 2 };

    static constexpr int kLeaveDelayMilliseconds = 1500;
    static constexpr int kLineStartMilliseconds = 200;
    static constexpr int kDotMilliseconds = 250;

    engine::Event<bool, GameMapElement&> OnSelectionChanged;

    // Authored.
    std::vector<engine::Ref<engine::GameObject>> allLockedElements;
    std::vector<engine::Ref<engine::GameObject>> allUnlockedElements;
    std::vector<engine::Ref<engine::GameObject>> allCurrentElements;
    std::vector<engine::Ref<engine::GameObject>> allButtons;  // the go button, while selected
    engine::Ref<engine::GameObject> mapLine;                  // optional: its pictures are the dots
    engine::Ref<engine::GameObject> radial;
    std::vector<engine::Ref<engine::GameObject>> allStars;
    engine::Ref<engine::ui::Text> levelText;
    int levelIndex = 0;
    engine::Ref<engine::ui::Button> selectionButton;

    ~GameMapElement() override;
    void Start() override;
    void OnEnable() override;

    bool IsSelected() const { return isSelected; }
    MapStatus CurrentStatus() const { return currentStatus; }

    void SetCurrentMapStatus(MapStatus status, bool isInitialization, bool isMostRecent);
    // Completes once the line is drawn: at once when `instant`, else after its last dot.
    engine::Task<> SetLineActivationStatus(bool instant, bool status);
    void SetSelectedStatus(bool status);
    void OnSelected();

private:
    bool isSelected = false;
    MapStatus currentStatus = MapStatus::Locked;
};

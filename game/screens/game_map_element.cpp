/*
 * Drives one selectable island marker and the dotted line that leaves it. The map controller sets
 * the look through SetCurrentMapStatus and the line through SetLineActivationStatus, while
 * enabling the element refreshes its stars and clears its selection. Presses reach OnSelected,
 * which uses isSelected to tell a first press from a second. Selection changes are announced
 * through OnSelectionChanged, which lets the controller deselect the other islands.
 */
#include "game/screens/game_map_element.h"

#include <string>

#include "engine/core/color.h"
#include "engine/ui/image.h"
#include "game/progression/audio_manager.h"
#include "game/screens/game_map_ui_controller.h"
#include "game/screens/in_game_progression_bar.h"
#include "game/world/game_manager.h"

namespace {

const engine::Color kDotFaint{0.f, 0.f, 0.f, 0.4f};
const engine::Color kDotDrawn{0.f, 1.f, 0.05f, 1.f};

void ShowAll(const std::vector<engine::Ref<engine::GameObject>>& objects, bool shown) {
    for (const auto& ref : objects)
        if (engine::GameObject* object = ref.Get()) object->SetActive(shown);
}

}  // namespace

GameMapElement::~GameMapElement() = default;

void GameMapElement::Start() {
    if (engine::ui::Text* text = levelText.Get()) text->SetText(std::to_string(levelIndex + 1));
}

void GameMapElement::OnEnable() {
    const int stars = InGameProgressionBar::StarRecord(levelIndex);
    // Star k needs a record of k + 1: a record of 2 lights indices 0 and 1 and leaves index 2
    // dark.
    for (size_t k = 0; k < allStars.size(); ++k)
        if (engine::GameObject* star = allStars[k].Get()) star->SetActive(stars >= static_cast<int>(k) + 1);
    SetSelectedStatus(false);
}

void GameMapElement::SetCurrentMapStatus(MapStatus status, bool, bool isMostRecent) {
    currentStatus = status;
    if (engine::GameObject* glow = radial.Get()) glow->SetActive(isMostRecent);
    // All three sets are hidden before one is shown, so an object listed in two sets still ends up
    // visible when either status is chosen.
    ShowAll(allLockedElements, false);
    ShowAll(allUnlockedElements, false);
    ShowAll(allCurrentElements, false);
    switch (status) {
        case MapStatus::Locked:
            ShowAll(allLockedElements, true);
            break;
        case MapStatus::Unlocked:
            ShowAll(allUnlockedElements, true);
            break;
        case MapStatus::Current:
            ShowAll(allCurrentElements, true);
            break;
    }
    if (engine::ui::Button* button = selectionButton.Get()) button->SetEnabled(status == MapStatus::Unlocked);
}

engine::Task<> GameMapElement::SetLineActivationStatus(bool instant, bool status) {
    engine::GameObject* line = mapLine.Get();
    if (!line) co_return;
    std::vector<engine::Ref<engine::ui::Image>> dots;
    // Inactive children are included because hiding a line deactivates its dots, and a later
    // drawing must find them again. They are held as Refs since a dot may be destroyed during the
    // waits below.
    for (engine::ui::Image* dot : line->GetComponentsInChildren<engine::ui::Image>(true))
        dots.emplace_back(dot);
    auto draw = [status](engine::ui::Image& dot) {
        dot.gameObject().SetActive(status);
        if (status) dot.SetColor(kDotDrawn);
    };
    if (instant) {
        for (const auto& ref : dots)
            if (engine::ui::Image* dot = ref.Get()) draw(*dot);
        co_return;
    }
    for (const auto& ref : dots)
        if (engine::ui::Image* dot = ref.Get()) {
            dot->gameObject().SetActive(true);
            dot->SetColor(kDotFaint);
        }
    co_await engine::Delay(kLineStartMilliseconds);
    // A dot that has gone still takes its turn. Four dots finish after 200 + 4 * 250 = 1200 ms, as
    // the wait also follows the last one.
    for (const auto& ref : dots) {
        if (engine::ui::Image* dot = ref.Get()) draw(*dot);
        co_await engine::Delay(kDotMilliseconds);
    }
}

void GameMapElement::SetSelectedStatus(bool status) {
    // Set before the event so that listeners read the new state. The controller's handler may call
    // this method on other islands while this call is still running.
    isSelected = status;
    ShowAll(allButtons, status);
    if (status)
        if (AudioManager* audio = AudioManager::Instance.Get()) audio->AddSoundToQueue("Click");
    OnSelectionChanged.Invoke(status, *this);
}

void GameMapElement::OnSelected() {
    if (currentStatus != MapStatus::Unlocked) return;
    if (!isSelected) {
        SetSelectedStatus(true);
        return;
    }
    if (GameManager* game = GameManager::Instance.Get())
        game->TravelToNewIsland(levelIndex, kLeaveDelayMilliseconds);
    if (GameMapUIController* map = gameObject().GetComponentInParent<GameMapUIController>(true))
        map->SetActive(false);
}

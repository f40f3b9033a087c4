/*
 * Draws one map entry by passing its star count and state to the RequiredMapElementController that
 * Awake finds among its children.
 */
#include "game/screens/progression_map_item.h"

#include "engine/core/color.h"
#include "engine/core/game_object.h"
#include "game/screens/required_map_element_controller.h"

ProgressionMapItem::~ProgressionMapItem() = default;

void ProgressionMapItem::Awake() {
    requiredMapElementController = gameObject().GetComponentInChildren<RequiredMapElementController>(true);
}

engine::Task<> ProgressionMapItem::ActivateThis(bool instant, bool isCurrentLocation, int numStars) {
    engine::Ref<ProgressionMapItem> self(this);
    if (RequiredMapElementController* element = requiredMapElementController.Get()) {
        // The count must be stored first, because SetState lights the dots only when it is above
        // zero.
        element->SetNumStars(numStars);
        using State = RequiredMapElementController::ControllerState;
        engine::Task<> state = element->SetState(isCurrentLocation ? State::Here : State::Unlocked, instant);
        co_await state;
    }
    // The entry may be destroyed while the dots are still appearing, so its members are touched
    // only after this test.
    if (!self) co_return;
    if (engine::ui::Image* background = self->backgroundImage.Get())
        background->SetColor(engine::Colors::white);
}

/*
 * Passes on a left click to onClick while active and interactable.
 */
#include "engine/ui/button.h"

namespace engine::ui {

void Button::OnPointerClick(PointerEventData& data) {
    if (data.button != InputButton::Left || !IsActive() || !IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace engine::ui

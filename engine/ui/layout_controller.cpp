/*
 * Keeps a controller registered with the UiSystem while it is enabled.
 */
#include "engine/ui/layout_controller.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

RectTransform& LayoutController::rectTransform() {
    return RectTransform::Of(gameObject());
}

void LayoutController::OnEnable() {
    // Changes made while disabled went unapplied, so the first pass after enabling must not trust
    // earlier results.
    dirty = true;
    if (UiSystem* system = UiSystem::Get()) system->AddLayoutController(this);
}

void LayoutController::OnDisable() {
    if (UiSystem* system = UiSystem::Find()) system->RemoveLayoutController(this);
}

}  // namespace engine::ui

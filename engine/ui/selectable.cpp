/*
 * Works out one state from the interactable flag, the canvas groups, the press and the selection,
 * and tints the target graphic to match. Events and setters change a flag and then call
 * UpdateVisualState, which returns early while the state last shown still holds. stateShown is
 * cleared where the tint has to be applied again although the state may be the same.
 */
#include "engine/ui/selectable.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

void Selectable::SetInteractable(bool value) {
    interactable = value;
    // Asks IsInteractable rather than the new flag, so a widget blocked by its canvas group gives
    // up the selection here too.
    if (!IsInteractable() && EventSystem::Current() &&
        EventSystem::Current()->CurrentSelectedGameObject() == &gameObject())
        EventSystem::Current()->SetSelectedGameObject(nullptr);
    UpdateVisualState();
}

bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::Resolve(gameObject()).interactable;
}

void Selectable::SetTransition(Transition value) {
    transition = value;
    stateShown = false;
    UpdateVisualState();
}

void Selectable::SetColors(const ColorBlock& value) {
    colors = value;
    // New colours leave the state as it was; without this, UpdateVisualState would return early
    // and keep the old tint.
    stateShown = false;
    UpdateVisualState();
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    targetGraphic = graphic;
    stateShown = false;
    UpdateVisualState();
}

// The order of the checks decides which state wins: a widget that is not interactable shows as
// disabled even while held, and a press hides the selection.
Selectable::SelectionState Selectable::CurrentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown) return SelectionState::Pressed;
    if (selected) return SelectionState::Selected;
    return SelectionState::Normal;
}

RectTransform& Selectable::rectTransform() {
    return RectTransform::Of(gameObject());
}

void Selectable::OnPointerDown(PointerEventData& data) {
    if (data.button != InputButton::Left || !IsInteractable()) return;
    // Set before the selection changes, so that if OnSelect runs during that call it already finds
    // the pressed state.
    pointerDown = true;
    if (EventSystem* events = EventSystem::Current()) events->SetSelectedGameObject(&gameObject());
    UpdateVisualState();
}

// Does not ask whether the widget is interactable, so one that is disabled in the middle of a
// press still drops the press on release.
void Selectable::OnPointerUp(PointerEventData& data) {
    if (data.button != InputButton::Left) return;
    pointerDown = false;
    UpdateVisualState();
}

void Selectable::OnSelect() {
    selected = true;
    UpdateVisualState();
}

void Selectable::OnDeselect() {
    selected = false;
    UpdateVisualState();
}

void Selectable::OnEnable() {
    stateShown = false;
    UpdateVisualState();
}

void Selectable::OnDisable() {
    pointerDown = false;
    selected = false;
    // Takes the state's tint off the graphic, which would otherwise keep it while this component
    // is disabled.
    if (Graphic* g = TargetGraphic(); g && transition == Transition::ColorTint)
        g->SetRendererColor(Colors::white);
    stateShown = false;
}

void Selectable::LateUpdate() {
    UpdateVisualState();
}

void Selectable::UpdateVisualState() {
    SelectionState state = CurrentSelectionState();
    if (stateShown && state == shownState) return;
    shownState = state;
    stateShown = true;
    if (transition != Transition::ColorTint) return;
    Graphic* g = TargetGraphic();
    if (!g) return;
    Color tint = colors.normalColor;
    switch (state) {
        case SelectionState::Normal:
            tint = colors.normalColor;
            break;
        case SelectionState::Highlighted:
            tint = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            tint = colors.pressedColor;
            break;
        case SelectionState::Selected:
            tint = colors.selectedColor;
            break;
        case SelectionState::Disabled:
            tint = colors.disabledColor;
            break;
    }
    g->SetRendererColor(tint * colors.colorMultiplier);
}

}  // namespace engine::ui

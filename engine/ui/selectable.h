#pragma once
// The base of widgets a player presses: whether it is interactable (its own flag and its
// CanvasGroups'), its state (normal, pressed, selected, disabled) and the colour tint that
// shows the state on its target graphic (the Graphic on its object unless one is set). Tints
// apply at once; the drawer may fade them.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/color.h"
#include "engine/ui/event_handlers.h"

namespace engine::ui {

class Graphic;
class RectTransform;

struct ColorBlock {
    Color normalColor = Colors::white;
    Color highlightedColor = ColorFromBytes(245, 245, 245);
    Color pressedColor = ColorFromBytes(200, 200, 200);
    Color selectedColor = ColorFromBytes(245, 245, 245);
    Color disabledColor = ColorFromBytes(200, 200, 200, 128);
    float colorMultiplier = 1.f;
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None, ColorTint };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    bool Interactable() const { return interactable; }
    void SetInteractable(bool value);
    // Its own flag and every CanvasGroup above it allow interaction.
    bool IsInteractable() const;
    bool IsActive() const { return IsActiveAndEnabled(); }

    Transition GetTransition() const { return transition; }
    void SetTransition(Transition value);
    const ColorBlock& Colors() const { return colors; }
    void SetColors(const ColorBlock& value);
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);

    SelectionState CurrentSelectionState() const;
    bool IsPressed() const { return pointerDown && IsInteractable(); }

    RectTransform& rectTransform();

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnSelect() override;
    void OnDeselect() override;

    void OnEnable() override;
    void OnDisable() override;
    // Keeps the tint in step with changes that come from CanvasGroups.
    void LateUpdate() override;

protected:
    void UpdateVisualState();

private:
    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;
    bool pointerDown = false;
    bool selected = false;
    SelectionState shownState = SelectionState::Normal;
    bool stateShown = false;
};

}  // namespace engine::ui

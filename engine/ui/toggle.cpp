/*
 * Flips an on/off flag and lets the toggle group, when group and toggle are both active, refuse a
 * switch-off. Set stores the new value, consults the group, updates the mark and then notifies.
 */
#include "engine/ui/toggle.h"

#include "engine/ui/graphic.h"
#include "engine/ui/toggle_group.h"

namespace engine::ui {

void Toggle::SetGroup(ToggleGroup* value) {
    if (ToggleGroup* old = group.Get()) old->UnregisterToggle(this);
    group = value;
    if (value) {
        value->RegisterToggle(this);
        // A toggle that joins while on is announced, so the group can deal with another that is
        // already on.
        if (isOn && IsActive()) value->NotifyToggleOn(this, true);
    }
}

void Toggle::SetMark(Graphic* graphic) {
    mark = graphic;
    ShowMark();
}

void Toggle::OnPointerClick(PointerEventData& data) {
    if (data.button != InputButton::Left || !IsActive() || !IsInteractable()) return;
    SetIsOn(!isOn);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowMark();
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group.Get()) g->UnregisterToggle(this);
}

void Toggle::Set(bool value, bool notify) {
    if (isOn == value) return;
    // Stored before the group is asked, so AnyTogglesOn can see this toggle as off; if none is on,
    // the flag goes back to true.
    isOn = value;
    ToggleGroup* g = group.Get();
    if (g && g->IsActiveAndEnabled() && IsActive()) {
        // The last toggle on stays on unless the group allows none.
        if (isOn || (!g->AnyTogglesOn() && !g->AllowSwitchOff())) {
            isOn = true;
            g->NotifyToggleOn(this, notify);
        }
    }
    ShowMark();
    if (isOn != value) return;  // refused: nothing changed
    if (notify) onValueChanged.Invoke(isOn);
}

void Toggle::ShowMark() {
    if (Graphic* g = mark.Get()) g->SetRendererAlpha(isOn ? 1.f : 0.f);
}

}  // namespace engine::ui

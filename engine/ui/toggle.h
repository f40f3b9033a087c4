#pragma once
// An on/off widget. A click flips it; onValueChanged is raised with the new value whenever it
// changes, by a click or by SetIsOn (SetIsOnWithoutNotify stays quiet). In a ToggleGroup at
// most one is on, and unless the group allows switching off, the one that is on stays on.
// The mark graphic is shown through its renderer alpha (1 on, 0 off).
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Event<bool> onValueChanged;

    bool IsOn() const { return isOn; }
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }

    ToggleGroup* Group() const { return group.Get(); }
    void SetGroup(ToggleGroup* value);
    Graphic* Mark() const { return mark.Get(); }
    void SetMark(Graphic* graphic);

    void OnPointerClick(PointerEventData& data) override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    void ShowMark();

    bool isOn = true;
    Ref<ToggleGroup> group;
    Ref<Graphic> mark;
};

}  // namespace engine::ui

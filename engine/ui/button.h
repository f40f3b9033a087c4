#pragma once
// A pressable widget: onClick is raised when a press is released over the same button, with
// no drag in between, while it is active and interactable.
#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;

    void OnPointerClick(PointerEventData& data) override;
};

}  // namespace engine::ui

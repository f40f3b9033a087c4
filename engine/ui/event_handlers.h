#pragma once
// Interfaces a component implements to take pointer and selection events. The event system
// sends each to the first object, from the hit object up through its parents, that has an
// active, enabled component implementing it, and there to every such component.
#include "engine/ui/pointer_event_data.h"

namespace engine::ui {

struct IEventSystemHandler {
    virtual ~IEventSystemHandler() = default;
};

struct IPointerDownHandler : IEventSystemHandler {
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
struct IPointerUpHandler : IEventSystemHandler {
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
// A release over the object that took the press, without a drag in between.
struct IPointerClickHandler : IEventSystemHandler {
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
// At the press, on the drag handler that a move may start dragging.
struct IInitializePotentialDragHandler : IEventSystemHandler {
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
struct IBeginDragHandler : IEventSystemHandler {
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
struct IDragHandler : IEventSystemHandler {
    virtual void OnDrag(PointerEventData& data) = 0;
};
struct IEndDragHandler : IEventSystemHandler {
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
struct ISelectHandler : IEventSystemHandler {
    virtual void OnSelect() = 0;
};
struct IDeselectHandler : IEventSystemHandler {
    virtual void OnDeselect() = 0;
};

}  // namespace engine::ui

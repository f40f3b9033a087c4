#pragma once
// Routes pointers to widgets, once a frame in its Update, from the Input facade.
//
// While any touch is listed the touches are the pointers (by finger id); otherwise the mouse's
// left button is (pointer -1). A press goes to the top-most raycast target under the pointer
// (see UiSystem::RaycastAll) and from there to the nearest object up its hierarchy with a
// pointer-down handler, else a click handler. A release sends pointer-up to that object, and a
// click too when the release is over the same handler and no drag took the press. A move past
// `pixelDragThreshold` starts a drag on the drag handler found at the press (a scroll view
// over a button takes the drag and cancels the button's click). A canceled touch releases
// without a click.
//
// Several event systems may exist; the first enabled is current and only it routes.
#include <map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/pointer_event_data.h"

namespace engine {
class InputSystem;
}

namespace engine::ui {

class EventSystem : public Component {
public:
    static EventSystem* Current();

    GameObject* CurrentSelectedGameObject() const { return selected.Get(); }
    // Deselects the old object and selects the new one (null clears); refused while a
    // selection change is under way.
    void SetSelectedGameObject(GameObject* object);
    void SetSelected(GameObject* object) { SetSelectedGameObject(object); }

    // Whether the pointer lies over a raycast-target graphic of an active canvas: finger
    // `pointerId` when it is 0 or more and touching this frame, the mouse position when it is
    // negative. Games ask this before steering so a tap on a button does not also steer.
    bool IsPointerOverGameObject(int pointerId = PointerEventData::kMouseLeftId) const;
    std::vector<RaycastResult> RaycastAll(Vector2 screenPoint) const;

    int PixelDragThreshold() const { return dragThreshold; }
    void SetPixelDragThreshold(int pixels) { dragThreshold = pixels < 0 ? 0 : pixels; }

    // The pointer's state, or null when it is not known (a finger that is not down).
    const PointerEventData* GetPointer(int pointerId) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void ProcessTouches(const InputSystem& input);
    void ProcessMouse(const InputSystem& input);
    void Raycast(PointerEventData& data);
    void ProcessPress(PointerEventData& data, bool pressed, bool released, bool canceled);
    void ProcessDrag(PointerEventData& data);
    void DeselectIfSelectionChanged(GameObject* current);

    std::map<int, PointerEventData> pointers;
    Ref<GameObject> selected;
    bool selecting = false;
    int dragThreshold = 10;
    Vector2 lastMousePosition{0.f};
    bool mouseSeen = false;
};

}  // namespace engine::ui

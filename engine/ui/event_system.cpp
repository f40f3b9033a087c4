/*
 * Turns touch and mouse input into pointer, click, drag and selection events. Each update brings
 * layouts up to date, finds what lies under each pointer, then handles press and release before
 * dragging. The state of a gesture lives in one PointerEventData per pointer, kept between frames:
 * the press records the pressed object and the drag handler, and later frames read them. Enabled
 * systems share one list, and only the first in it handles input.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/execute_events.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

namespace {

constexpr double kDoubleClickSeconds = 0.3;

std::vector<Ref<EventSystem>>& Systems() {
    static std::vector<Ref<EventSystem>> systems;
    return systems;
}

// Drops references whose system is gone, so that the front of the list is a live one.
void Prune() {
    std::erase_if(Systems(), [](const Ref<EventSystem>& r) { return !r; });
}

// Unscaled time keeps double-click timing the same when the game is slowed or paused.
double Now() {
    Runtime* r = Runtime::Current();
    return r ? r->GetTime().unscaledTime : 0.0;
}

}  // namespace

EventSystem* EventSystem::Current() {
    Prune();
    return Systems().empty() ? nullptr : Systems().front().Get();
}

// Added at the back, so a system enabled later takes over only once those before it have gone.
void EventSystem::OnEnable() {
    Prune();
    Systems().emplace_back(this);
}

void EventSystem::OnDisable() {
    std::erase_if(Systems(), [this](const Ref<EventSystem>& r) { return !r || r.Get() == this; });
    // Presses and drags under way are forgotten here, with no up or end-drag event sent.
    pointers.clear();
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    // A handler that selects something from inside OnSelect or OnDeselect is refused, which keeps
    // the two events of one change in order.
    if (selecting) {
        Debug::LogError("EventSystem: a selection was asked for while another was under way", this);
        return;
    }
    if (object == selected.Get()) return;
    selecting = true;
    ExecuteEvents::Execute<IDeselectHandler>(selected.Get(), [](IDeselectHandler& h) { h.OnDeselect(); });
    // Set between the two events: OnDeselect still sees the old selection, OnSelect already sees
    // the new one.
    selected = object;
    ExecuteEvents::Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
    selecting = false;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPoint) const {
    UiSystem* system = UiSystem::Find();  // none means no canvas was ever enabled
    return system ? system->RaycastAll(screenPoint) : std::vector<RaycastResult>{};
}

// An id of 0 or more names a touch, and a finger that isn't down is over nothing. A negative id
// means the mouse.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const InputSystem* input = InputSystem::Find();
    if (!input) return false;
    Vector2 point;
    if (pointerId >= 0) {
        const Touch* touch = input->FindTouch(pointerId);
        if (!touch) return false;
        point = touch->position;
    } else {
        point = input->MousePosition();
    }
    return !RaycastAll(point).empty();
}

const PointerEventData* EventSystem::GetPointer(int pointerId) const {
    auto it = pointers.find(pointerId);
    return it == pointers.end() ? nullptr : &it->second;
}

void EventSystem::Update() {
    if (Current() != this) return;
    const InputSystem* input = InputSystem::Get();
    if (!input) return;
    // Must come before the raycasts, or pointers would be tested against old rectangles.
    if (UiSystem* system = UiSystem::Find()) system->RebuildLayouts();
    // While there is a touch, the mouse isn't processed at all.
    if (input->TouchCount() > 0)
        ProcessTouches(*input);
    else
        ProcessMouse(*input);
}

void EventSystem::Raycast(PointerEventData& data) {
    auto hits = RaycastAll(data.position);
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
}

void EventSystem::ProcessTouches(const InputSystem& input) {
    const std::vector<Touch> touches = input.Touches();
    for (const Touch& touch : touches) {
        const bool pressed = touch.phase == TouchPhase::Began;
        const bool canceled = touch.phase == TouchPhase::Canceled;
        const bool released = touch.phase == TouchPhase::Ended || canceled;
        // An existing entry is kept, since it carries the press and drag from earlier frames. A
        // finger first seen after its Began phase gets a new entry with no press in it.
        auto [it, fresh] = pointers.try_emplace(touch.fingerId);
        PointerEventData& data = it->second;
        if (fresh || pressed) data.pointerId = touch.fingerId;
        data.button = InputButton::Left;
        data.position = touch.position;
        data.delta = pressed ? Vector2(0.f) : touch.deltaPosition;
        data.used = false;
        Raycast(data);
        ProcessPress(data, pressed, released, canceled);
        // The entry goes only after ProcessPress has sent the release events, which need its
        // pressed object and drag handler.
        if (released)
            pointers.erase(touch.fingerId);
        else
            ProcessDrag(data);
    }
}

void EventSystem::ProcessMouse(const InputSystem& input) {
    PointerEventData& data = pointers[PointerEventData::kMouseLeftId];
    data.pointerId = PointerEventData::kMouseLeftId;
    data.button = InputButton::Left;
    Vector2 position = input.MousePosition();
    const bool firstSeen = !mouseSeen;
    // The first position has nothing to be compared with, so it counts as no movement.
    data.delta = mouseSeen ? position - lastMousePosition : Vector2(0.f);
    data.position = position;
    data.used = false;
    lastMousePosition = position;
    mouseSeen = true;
    const bool pressed = input.GetMouseButtonDown(0);
    const bool released = input.GetMouseButtonUp(0);
    const bool held = input.GetMouseButton(0);
    // A still mouse with no button down or changing sends no event, so the interface (a walk
    // of every canvas) is only raycast when one could be sent.
    if (firstSeen || pressed || released || held || data.delta != Vector2(0.f)) Raycast(data);
    // Runs even when the raycast was skipped; with neither flag set it does nothing.
    ProcessPress(data, pressed, released, false);
    if (held) ProcessDrag(data);
}

// Pressing anything but the selected object, or empty space, clears the selection. This only
// deselects; selecting the new object is left to its own handlers.
void EventSystem::DeselectIfSelectionChanged(GameObject* current) {
    GameObject* handler = ExecuteEvents::GetEventHandler<ISelectHandler>(current);
    if (handler != selected.Get()) SetSelectedGameObject(nullptr);
}

void EventSystem::ProcessPress(PointerEventData& data, bool pressed, bool released, bool canceled) {
    GameObject* current = data.pointerCurrentRaycast.gameObject.Get();
    if (pressed) {
        data.eligibleForClick = true;
        // Clearing the movement also keeps ProcessDrag from starting a drag in the frame of the
        // press.
        data.delta = Vector2(0.f);
        data.dragging = false;
        // Set before OnInitializePotentialDrag runs below, so that handler can turn it off and
        // have the drag start at the first movement.
        data.useDragThreshold = true;
        data.pressPosition = data.position;
        data.pointerPressRaycast = data.pointerCurrentRaycast;
        DeselectIfSelectionChanged(current);

        GameObject* newPressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
            current, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
        // Without a down handler, the click handler counts as pressed, so an object that only
        // takes clicks still gets them.
        if (!newPressed) newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
        const double now = Now();
        // The gap is measured from the previous press, not the first: presses on one object at
        // 1.0, 1.2 and 1.4 seconds, each released in between, count 1, 2 and 3.
        if (newPressed && newPressed == data.lastPress.Get() && now - data.clickTime < kDoubleClickSeconds)
            ++data.clickCount;
        else
            data.clickCount = 1;
        data.clickTime = now;
        data.pointerPress = newPressed;
        data.rawPointerPress = current;
        data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(current);
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            data.pointerDrag.Get(),
            [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
    }
    if (released) {
        GameObject* press = data.pointerPress.Get();
        ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        // Looked up from what is under the pointer now, so a release elsewhere finds another
        // handler and sends no click.
        GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
        press = data.pointerPress.Get();  // the up handler may have destroyed it
        if (!canceled && press && press == clickHandler && data.eligibleForClick)
            ExecuteEvents::Execute<IPointerClickHandler>(
                press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
        if (data.dragging)
            ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag.Get(),
                                                    [&](IEndDragHandler& h) { h.OnEndDrag(data); });
        data.eligibleForClick = false;
        // A press that was given up to a drag is already null here, and lastPress then keeps its
        // earlier value.
        if (data.pointerPress) data.lastPress = data.pointerPress;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
        data.dragging = false;
        data.pointerDrag = nullptr;
    }
}

void EventSystem::ProcessDrag(PointerEventData& data) {
    if (!data.pointerDrag || data.delta == Vector2(0.f)) return;
    if (!data.dragging) {
        Vector2 moved = data.position - data.pressPosition;
        float threshold = static_cast<float>(dragThreshold);
        // Squared lengths are compared, which saves a square root. With a threshold of 10, a move
        // of 6 by 8 gives 100 against 100 and starts the drag.
        if (!data.useDragThreshold || glm::dot(moved, moved) >= threshold * threshold) {
            ExecuteEvents::Execute<IBeginDragHandler>(data.pointerDrag.Get(),
                                                      [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
            data.dragging = true;
        }
    }
    if (!data.dragging) return;
    // When another object takes the drag, such as a scrolling parent of a pressed button, the
    // pressed one gets its up event now and can no longer be clicked. Clearing pointerPress stops
    // a second up event at the release.
    if (data.pointerPress && data.pointerPress.Get() != data.pointerDrag.Get()) {
        ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.Get(),
                                                  [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute<IDragHandler>(data.pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(data); });
}

}  // namespace engine::ui

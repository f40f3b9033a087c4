/*
 * Turns a value and a handle size, both kept in 0..1, into anchors for the handle, and turns
 * pointer positions back into a value. Value changes go through Set, which snaps, stores, redraws
 * and only then notifies; drags reach it through UpdateDrag. A press records grabOffset, which
 * later drags subtract, so OnPointerDown has to come before OnDrag.
 */
#include "engine/ui/scrollbar.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

void Scrollbar::SetSize(float v) {
    if (!std::isfinite(v)) return;
    size = Mathf::Clamp01(v);
    UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int v) {
    steps = v < 0 ? 0 : v;
    Set(value, true);
}

void Scrollbar::SetDirection(Direction v) {
    direction = v;
    UpdateVisuals();
}

void Scrollbar::SetHandleRect(RectTransform* rect) {
    handleRect = rect;
    UpdateVisuals();
}

void Scrollbar::Set(float v, bool notify) {
    if (!std::isfinite(v)) return;
    v = Mathf::Clamp01(v);
    // Steps spread evenly over 0..1 with both ends included: with 5 steps, 0.6 becomes 2.4, rounds
    // to 2 and gives 0.5. A single step would divide by zero, so it leaves the value continuous.
    if (steps > 1) v = std::nearbyint(v * static_cast<float>(steps - 1)) / static_cast<float>(steps - 1);
    if (v == value) return;
    value = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value);
}

int Scrollbar::Axis() const {
    return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
}

bool Scrollbar::Reversed() const {
    return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = handleRect.Get();
    if (!handle) return;
    const int axis = Axis();
    // The handle covers part of the track, so it can only travel 1 - size: value 0.5 and size 0.2
    // give anchors 0.4 and 0.6.
    float movement = value * (1.f - size);
    Vector2 min(0.f), max(1.f);
    if (Reversed()) {
        min[axis] = 1.f - movement - size;
        max[axis] = 1.f - movement;
    } else {
        min[axis] = movement;
        max[axis] = movement + size;
    }
    handle->SetAnchors(min, max);
}

bool Scrollbar::MayDrag(const PointerEventData& data) const {
    return IsActive() && IsInteractable() && data.button == InputButton::Left;
}

void Scrollbar::UpdateDrag(const PointerEventData& data) {
    RectTransform* handle = handleRect.Get();
    RectTransform* track = handle ? handle->ParentRect() : nullptr;
    if (!track) track = &rectTransform();
    Rect r = track->GetWorldRect();
    const int axis = Axis();
    float span = r.Size()[axis] * size;
    float remaining = r.Size()[axis] - span;
    if (remaining <= 0.f) return;
    // The pointer marks the handle's centre, so half its length comes off. On a 100-unit track
    // with size 0.2, a pointer 50 units in gives 40 / 80 = 0.5.
    float handleStart = (data.position - grabOffset)[axis] - r.Min()[axis] - span * 0.5f;
    float v = handleStart / remaining;
    SetValue(Reversed() ? 1.f - v : v);
}

void Scrollbar::OnPointerDown(PointerEventData& data) {
    if (!MayDrag(data)) return;
    Selectable::OnPointerDown(data);
    grabOffset = Vector2(0.f);
    RectTransform* handle = handleRect.Get();
    if (handle && RectTransformUtility::RectangleContainsScreenPoint(*handle, data.position))
        grabOffset = data.position - handle->GetWorldRect().Center();
    else
        UpdateDrag(data);
}

// Empty because the press has already set grabOffset and OnDrag does the moving.
void Scrollbar::OnBeginDrag(PointerEventData&) {}

void Scrollbar::OnDrag(PointerEventData& data) {
    if (MayDrag(data)) UpdateDrag(data);
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& data) {
    data.useDragThreshold = false;
}

void Scrollbar::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

}  // namespace engine::ui

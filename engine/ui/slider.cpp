/*
 * Keeps a value inside a range and maps it to 0..1 and back: the normalized value places the fill
 * and the handle, and a pointer position along the track becomes a normalized value. Value changes
 * go through Set, which clamps, stores, redraws and then notifies, and does nothing if the clamped
 * value is already held. grabOffset is set on a press and subtracted on later drags, so
 * OnPointerDown must run first.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

void Slider::SetMinValue(float v) {
    if (!std::isfinite(v)) return;
    minValue = v;
    // Brings the held value into the new range and notifies if that moves it: with a maximum of
    // 10, raising the minimum to 5 turns 2 into 5.
    Set(value, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    if (!std::isfinite(v)) return;
    maxValue = v;
    Set(value, true);
    // Set returns early when the value still fits, yet its fraction has changed: 5 is 0.5 of 0..10
    // but 0.25 of 0..20.
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool v) {
    wholeNumbers = v;
    Set(value, true);
    UpdateVisuals();
}

void Slider::SetDirection(Direction v) {
    direction = v;
    UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* rect) {
    fillRect = rect;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect) {
    handleRect = rect;
    UpdateVisuals();
}

float Slider::Clamp(float v) const {
    // std::clamp is undefined when its lower bound exceeds the upper, so the ends are sorted
    // first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) {
        // In 0.2..3, a value of 0.3 rounds to 0, below the range, and moves up to 1. In 0..2.7,
        // 2.7 rounds to 3 and comes back to 2.
        v = std::nearbyint(v);
        // Rounding may leave a range with fractional ends; step back inside when one fits.
        if (v < lo && std::ceil(lo) <= hi) v = std::ceil(lo);
        if (v > hi && std::floor(hi) >= lo) v = std::floor(hi);
    }
    return v;
}

void Slider::Set(float v, bool notify) {
    if (!std::isfinite(v)) return;
    float clamped = Clamp(v);
    if (clamped == value) return;
    value = clamped;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value);
}

float Slider::NormalizedValue() const {
    // Ends that coincide leave no span to divide by, so the value counts as the start.
    if (Mathf::Approximately(minValue, maxValue)) return 0.f;
    return Mathf::InverseLerp(minValue, maxValue, value);
}

void Slider::SetNormalizedValue(float normalized) {
    if (!std::isfinite(normalized)) return;
    // Swapped ends work as well: from 10 to 0, a fraction of 0.25 gives 7.5.
    SetValue(Mathf::Lerp(minValue, maxValue, normalized));
}

int Slider::Axis() const {
    return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
}

bool Slider::Reversed() const {
    return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
}

void Slider::UpdateVisuals() {
    const float n = NormalizedValue();
    const int axis = Axis();
    if (RectTransform* fill = fillRect.Get()) {
        Vector2 min(0.f), max(1.f);
        auto* image = fill->GetComponent<Image>();
        // A filled Image shows the value by its fill amount, so its anchors stay at the full 0..1.
        // Otherwise the anchors carry it: 0.3 spans 0..0.3, or 0.7..1 when reversed.
        if (image && image->GetType() == Image::Type::Filled)
            image->SetFillAmount(n);
        else if (Reversed())
            min[axis] = 1.f - n;
        else
            max[axis] = n;
        fill->SetAnchors(min, max);
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vector2 min(0.f), max(1.f);
        min[axis] = max[axis] = Reversed() ? 1.f - n : n;
        handle->SetAnchors(min, max);
    }
}

bool Slider::MayDrag(const PointerEventData& data) const {
    return IsActive() && IsInteractable() && data.button == InputButton::Left;
}

void Slider::UpdateDrag(const PointerEventData& data) {
    // The handle's anchors are fractions of its parent, so the pointer is measured against that
    // same rectangle; the fill's parent and then the slider itself stand in when there is none.
    RectTransform* area = nullptr;
    if (RectTransform* h = handleRect.Get()) area = h->ParentRect();
    if (!area)
        if (RectTransform* f = fillRect.Get()) area = f->ParentRect();
    if (!area) area = &rectTransform();
    Rect r = area->GetWorldRect();
    const int axis = Axis();
    if (r.Size()[axis] <= 0.f) return;
    // On a track from 100 to 300, a pointer at 150 gives 0.25, which becomes 0.75 when reversed.
    float n = Mathf::Clamp01(((data.position - grabOffset)[axis] - r.Min()[axis]) / r.Size()[axis]);
    SetNormalizedValue(Reversed() ? 1.f - n : n);
}

void Slider::OnPointerDown(PointerEventData& data) {
    if (!MayDrag(data)) return;
    Selectable::OnPointerDown(data);
    grabOffset = Vector2(0.f);
    RectTransform* handle = handleRect.Get();
    if (handle && RectTransformUtility::RectangleContainsScreenPoint(*handle, data.position))
        grabOffset = data.position - handle->GetWorldRect().Center();  // keep the handle under the finger
    else
        UpdateDrag(data);
}

void Slider::OnDrag(PointerEventData& data) {
    if (MayDrag(data)) UpdateDrag(data);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) {
    data.useDragThreshold = false;
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

}  // namespace engine::ui

/*
 * Moves a content rectangle within a view by dragging, by scrollbars, and by its own glide or
 * spring back to the edge. Drag handlers place the content at once; LateUpdate applies velocity
 * and edge correction, samples velocity during a drag, then updates the bars and raises
 * onValueChanged if the position or bounds changed. The methods share viewBounds and
 * contentBounds, so UpdateBounds has to run before CalculateOffset reads them. Both are in
 * world-rectangle units, and distances taken from them are divided by ContentScale before they
 * reach the anchored position.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"

namespace engine::ui {

namespace {

// How far a drag past the edge shows: it grows ever slower and never reaches the view's size.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.f) return 0.f;
    // For 100 past the edge of a 500 view, 100 * 0.55 / 500 = 0.11, and (1 - 1 / 1.11) * 500 shows
    // about 50.
    return (1.f - 1.f / (std::abs(overStretching) * 0.55f / viewSize + 1.f)) * viewSize *
           (overStretching < 0.f ? -1.f : 1.f);
}

// Steps a critically damped spring towards target, with speed carried between calls by the caller.
// The cubic in decay approximates exp(x), so a long frame shrinks the distance instead of blowing
// it up.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // A step that passes the target lands on it with no speed, so the spring does not swing over.
    if ((target - current > 0.f) == (output > target)) {
        output = target;
        speed = 0.f;
    }
    return output;
}

}  // namespace

void ScrollRect::SetHorizontalScrollbar(Scrollbar* bar) {
    horizontalBarChanged.Reset();
    horizontalBar = bar;
    if (bar)
        horizontalBarChanged = bar->onValueChanged.Subscribe([this](float v) { SetNormalizedAxis(0, v); });
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* bar) {
    verticalBarChanged.Reset();
    verticalBar = bar;
    if (bar) verticalBarChanged = bar->onValueChanged.Subscribe([this](float v) { SetNormalizedAxis(1, v); });
}

RectTransform& ScrollRect::ViewRect() {
    if (RectTransform* v = viewport.Get()) return *v;
    return RectTransform::Of(gameObject());
}

void ScrollRect::UpdateBounds() {
    viewBounds = ViewRect().GetWorldRect();
    RectTransform* c = content.Get();
    if (!c) {
        contentBounds = Rect();
        return;
    }
    Rect r = c->GetWorldRect();
    Vector2 min = r.Min(), max = r.Max();
    Vector2 excess = viewBounds.Size() - r.Size();
    Vector2 pivot = c->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        // Content smaller than the view counts as filling it, with the spare room shared out by
        // its pivot: view 500, content 300 and a vertical pivot of 1 put all 200 below, so the
        // content rests against the top.
        if (excess[axis] <= 0.f) continue;
        min[axis] -= excess[axis] * pivot[axis];
        max[axis] += excess[axis] * (1.f - pivot[axis]);
    }
    contentBounds = Rect::MinMax(min, max);
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset(0.f);
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 min = contentBounds.Min(), max = contentBounds.Max();
    const bool moves[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!moves[axis]) continue;
        // Negative when the content's lower edge has come inside the view: view 0..500 and content
        // 30..1030 give -30, the move that closes the gap. maxOffset mirrors this, positive for a
        // gap at the upper edge.
        float minOffset = viewBounds.Min()[axis] - (min[axis] + delta[axis]);
        float maxOffset = viewBounds.Max()[axis] - (max[axis] + delta[axis]);
        if (minOffset < -0.001f)
            offset[axis] = minOffset;
        else if (maxOffset > 0.001f)
            offset[axis] = maxOffset;
    }
    return offset;
}

// The anchored position counts in the parent's units, so the parent's scale converts it. Zero
// becomes 1 because callers divide by the result.
Vector2 ScrollRect::ContentScale() {
    RectTransform* parent = content ? content->ParentRect() : nullptr;
    Vector2 s = parent ? parent->GetWorldScale() : Vector2(1.f);
    return {s.x != 0.f ? s.x : 1.f, s.y != 0.f ? s.y : 1.f};
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content.Get();
    if (!c) return;
    Vector2 current = c->AnchoredPosition();
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    if (position == current) return;
    c->SetAnchoredPosition(position);
    UpdateBounds();
}

float ScrollRect::NormalizedAxis(int axis) {
    UpdateBounds();
    float contentSize = contentBounds.Size()[axis];
    float viewSize = viewBounds.Size()[axis];
    if (contentSize <= viewSize || Mathf::Approximately(contentSize, viewSize))
        return viewBounds.Min()[axis] > contentBounds.Min()[axis] ? 1.f : 0.f;
    return (viewBounds.Min()[axis] - contentBounds.Min()[axis]) / (contentSize - viewSize);
}

void ScrollRect::SetNormalizedAxis(int axis, float value) {
    RectTransform* c = content.Get();
    if (!c || !std::isfinite(value)) return;
    UpdateBounds();
    float hidden = contentBounds.Size()[axis] - viewBounds.Size()[axis];
    // Places the lower edge where NormalizedAxis reads value back: view 0..500, content 1000 long
    // and 0.25 give -125.
    float wantedMin = viewBounds.Min()[axis] - value * hidden;
    Vector2 position = c->AnchoredPosition();
    float moved = (wantedMin - contentBounds.Min()[axis]) / ContentScale()[axis];
    if (std::abs(moved) <= 0.01f) return;
    position[axis] += moved;
    c->SetAnchoredPosition(position);
    velocity[axis] = 0.f;
    UpdateBounds();
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
    SetNormalizedAxis(0, value.x);
    SetNormalizedAxis(1, value.y);
}

bool ScrollRect::MayDrag(const PointerEventData& data) const {
    return data.button == InputButton::Left && IsActiveAndEnabled() && content;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
    if (data.button == InputButton::Left) velocity = Vector2(0.f);
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (!MayDrag(data)) return;
    UpdateBounds();
    // OnDrag measures from these two starts instead of summing frame deltas, so its rubber effect
    // does not compound.
    pointerStart = data.position;
    contentStart = content->AnchoredPosition();
    dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!dragging || !MayDrag(data)) return;
    UpdateBounds();
    Vector2 scale = ContentScale();
    Vector2 position = contentStart + (data.position - pointerStart) / scale;
    Vector2 offset = CalculateOffset((position - content->AnchoredPosition()) * scale) / scale;
    // Goes back to the edge by the whole offset; elastic mode then lets the damped part out again.
    position += offset;
    if (movementType == MovementType::Elastic)
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0.f)
                position[axis] -= RubberDelta(offset[axis], viewBounds.Size()[axis] / scale[axis]);
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
    if (data.button == InputButton::Left) dragging = false;
}

void ScrollRect::OnDisable() {
    dragging = false;
    velocity = Vector2(0.f);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    Runtime* runtime = Runtime::Current();
    // Unscaled, so scrolling goes on when game time is slowed or stopped.
    const float dt = runtime ? runtime->GetTime().unscaledDeltaTime : 0.f;
    UpdateBounds();
    Vector2 scale = ContentScale();
    Vector2 offset = CalculateOffset(Vector2(0.f));
    if (!dragging && dt > 0.f && (offset != Vector2(0.f) || velocity != Vector2(0.f))) {
        Vector2 position = c->AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && offset[axis] != 0.f) {
                float speed = velocity[axis];
                position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis] / scale[axis],
                                            speed, elasticity, dt);
                velocity[axis] = std::abs(speed) < 1.f ? 0.f : speed;
            } else if (inertia) {
                // Raising the rate to dt makes the loss independent of the frame rate: two frames
                // of 0.1 s keep as much speed as one of 0.2 s.
                velocity[axis] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity[axis]) < 1.f) velocity[axis] = 0.f;
                position[axis] += velocity[axis] * dt;
            } else {
                velocity[axis] = 0.f;
            }
        }
        if (movementType == MovementType::Clamped)
            position += CalculateOffset((position - c->AnchoredPosition()) * scale) / scale;
        SetContentAnchoredPosition(position);
    }
    if (dragging && inertia && dt > 0.f && hasPrevious) {
        // Measures the content's movement since the last LateUpdate for the glide after release.
        // At dt 0.02 the new value weighs 20 percent, which evens out jerky input.
        Vector2 newVelocity = (c->AnchoredPosition() - previousPosition) / dt;
        velocity = glm::mix(velocity, newVelocity, std::min(1.f, dt * 10.f));
    }
    if (!hasPrevious || viewBounds != previousViewBounds || contentBounds != previousContentBounds ||
        c->AnchoredPosition() != previousPosition) {
        UpdateScrollbars(offset);
        onValueChanged.Invoke(NormalizedPosition());
    }
    hasPrevious = true;
    previousPosition = c->AnchoredPosition();
    previousViewBounds = viewBounds;
    previousContentBounds = contentBounds;
}

void ScrollRect::UpdateScrollbars(Vector2 offset) {
    Scrollbar* bars[2] = {horizontalBar.Get(), verticalBar.Get()};
    for (int axis = 0; axis < 2; ++axis) {
        Scrollbar* bar = bars[axis];
        if (!bar) continue;
        float contentSize = contentBounds.Size()[axis];
        // Shrinks the bar while content is past its edge: view 500, content 1000 and offset 100
        // give 0.4 in place of 0.5.
        bar->SetSize(contentSize > 0.f
                         ? Mathf::Clamp01((viewBounds.Size()[axis] - std::abs(offset[axis])) / contentSize)
                         : 1.f);
        // Set without notifying, since the bar's event leads to SetNormalizedAxis, which could
        // move the content and stop its velocity.
        bar->SetValueWithoutNotify(NormalizedAxis(axis));
    }
}

}  // namespace engine::ui

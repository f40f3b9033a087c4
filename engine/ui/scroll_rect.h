#pragma once
// A scroll view: `content` moves inside `viewport` (this object when none is set) when the
// pointer drags anywhere over it, also over buttons in the content (a drag past the event
// system's threshold takes the press from them).
//
// Positions are normalized per axis: 0 shows the content's left / bottom edge, 1 its right /
// top edge. Clamped keeps the content covering the viewport; Elastic lets a drag pull past the
// edge with growing resistance and springs back after it; Unrestricted does neither. With
// inertia the content glides on after a drag, slowing by decelerationRate per second. Motion
// runs in LateUpdate on unscaled time.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/rect.h"

namespace engine::ui {

class RectTransform;
class Scrollbar;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Event<Vector2> onValueChanged;  // the normalized position, when content or bounds moved

    RectTransform* Content() const { return content.Get(); }
    void SetContent(RectTransform* rect) { content = rect; }
    RectTransform* Viewport() const { return viewport.Get(); }
    void SetViewport(RectTransform* rect) { viewport = rect; }
    bool Horizontal() const { return horizontal; }
    void SetHorizontal(bool value) { horizontal = value; }
    bool Vertical() const { return vertical; }
    void SetVertical(bool value) { vertical = value; }
    MovementType GetMovementType() const { return movementType; }
    void SetMovementType(MovementType value) { movementType = value; }
    float Elasticity() const { return elasticity; }
    void SetElasticity(float value) { elasticity = value; }
    bool Inertia() const { return inertia; }
    void SetInertia(bool value) { inertia = value; }
    float DecelerationRate() const { return decelerationRate; }
    void SetDecelerationRate(float value) { decelerationRate = Mathf::Clamp01(value); }
    Scrollbar* HorizontalScrollbar() const { return horizontalBar.Get(); }
    void SetHorizontalScrollbar(Scrollbar* bar);
    Scrollbar* VerticalScrollbar() const { return verticalBar.Get(); }
    void SetVerticalScrollbar(Scrollbar* bar);

    Vector2 NormalizedPosition() { return {HorizontalNormalizedPosition(), VerticalNormalizedPosition()}; }
    void SetNormalizedPosition(Vector2 value);
    float HorizontalNormalizedPosition() { return NormalizedAxis(0); }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedAxis(0, value); }
    float VerticalNormalizedPosition() { return NormalizedAxis(1); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedAxis(1, value); }

    Vector2 Velocity() const { return velocity; }  // content units per second
    void SetVelocity(Vector2 value) { velocity = value; }
    void StopMovement() { velocity = Vector2(0.f); }
    bool IsDragging() const { return dragging; }

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    RectTransform& ViewRect();
    void UpdateBounds();
    Vector2 CalculateOffset(Vector2 deltaPixels) const;
    Vector2 ContentScale();
    void SetContentAnchoredPosition(Vector2 position);
    float NormalizedAxis(int axis);
    void SetNormalizedAxis(int axis, float value);
    void UpdateScrollbars(Vector2 offsetPixels);
    bool MayDrag(const PointerEventData& data) const;

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    Ref<Scrollbar> horizontalBar;
    Ref<Scrollbar> verticalBar;
    Subscription horizontalBarChanged;
    Subscription verticalBarChanged;

    Rect viewBounds;
    Rect contentBounds;  // in pixels, widened to the viewport when smaller
    Vector2 pointerStart{0.f};
    Vector2 contentStart{0.f};
    Vector2 velocity{0.f};
    bool dragging = false;
    bool hasPrevious = false;
    Vector2 previousPosition{0.f};
    Rect previousViewBounds;
    Rect previousContentBounds;
};

}  // namespace engine::ui

#pragma once
// A handle of relative `size` moving along a track; `value` 0..1 is where it is (0 at the
// start of its direction). With numberOfSteps > 1 the value snaps to that many positions.
// Dragging moves the handle with the pointer; pressing the track off the handle jumps the
// handle's centre there.
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

class Scrollbar : public Selectable,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Event<float> onValueChanged;

    float Value() const { return value; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float Size() const { return size; }
    void SetSize(float v);  // clamped to 0..1
    int NumberOfSteps() const { return steps; }
    void SetNumberOfSteps(int v);
    Direction GetDirection() const { return direction; }
    void SetDirection(Direction v);
    RectTransform* HandleRect() const { return handleRect.Get(); }
    void SetHandleRect(RectTransform* rect);

    void OnPointerDown(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnEnable() override;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& data);
    bool MayDrag(const PointerEventData& data) const;
    int Axis() const;
    bool Reversed() const;

    float value = 0.f;
    float size = 0.2f;
    int steps = 0;
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> handleRect;
    Vector2 grabOffset{0.f};
};

}  // namespace engine::ui

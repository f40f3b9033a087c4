#pragma once
// What the event system knows about one pointer (a finger, or the mouse as pointer -1), handed
// to every pointer handler; and one hit of a raycast.
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine::ui {

class Graphic;

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    int sortingOrder = 0;  // of the graphic's root canvas
    int depth = 0;         // the graphic's place in its canvas's draw order, 0 at the back
    Vector2 screenPosition{0.f};

    bool IsValid() const { return static_cast<bool>(gameObject); }
};

enum class InputButton { Left, Right, Middle };

struct PointerEventData {
    static constexpr int kMouseLeftId = -1;

    int pointerId = kMouseLeftId;
    InputButton button = InputButton::Left;
    Vector2 position{0.f};
    Vector2 delta{0.f};  // since the previous frame
    Vector2 pressPosition{0.f};

    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<GameObject> pointerPress;     // the object that took the press (a down or click handler)
    Ref<GameObject> rawPointerPress;  // the object hit by the press, handler or not
    Ref<GameObject> lastPress;
    Ref<GameObject> pointerDrag;  // the drag handler found at the press

    bool eligibleForClick = false;
    bool dragging = false;
    // A drag starts only beyond the event system's threshold; sliders turn this off on press.
    bool useDragThreshold = true;
    int clickCount = 0;
    double clickTime = 0.0;  // unscaled seconds

    bool used = false;
    void Use() { used = true; }
};

}  // namespace engine::ui

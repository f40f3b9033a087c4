#pragma once
// Presses widgets the way a player does, for tests: touches queued into the InputSystem and
// routed by the current EventSystem over the frames a real press takes. Frames run on the
// current runtime with a 1/60 s step.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace engine::ui {

class UiTestDriver {
public:
    static constexpr float kFrameTime = 1.f / 60.f;
    static constexpr int kFinger = 0;

    // The centre of the object's rectangle in screen pixels, with layouts brought up to date.
    static Vector2 Centre(GameObject& object);
    static Vector2 Centre(Component& widget) { return Centre(widget.gameObject()); }

    // Queues a tap at the point without running frames: it begins in the next frame and ends in
    // the one after.
    static void QueueClick(Vector2 screenPoint, int finger = kFinger);
    // A tap at the point, running the two frames it takes.
    static void ClickAt(Vector2 screenPoint, int finger = kFinger);
    // A tap at the centre of the widget's rectangle (whatever lies on top there gets it).
    static void Click(GameObject& object) { ClickAt(Centre(object)); }
    static void Click(Component& widget) { ClickAt(Centre(widget)); }
    // Touches down at `from`, moves to `to` over `steps` frames and lifts there.
    static void Drag(Vector2 from, Vector2 to, int steps = 5, int finger = kFinger);

    static void RunFrames(int count = 1, float dt = kFrameTime);
};

}  // namespace engine::ui

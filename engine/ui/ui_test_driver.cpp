/*
 * Turns test gestures into queued touches and steps the runtime so that they are processed. Centre
 * supplies a point, QueueClick only queues, and ClickAt and Drag also run frames. Without a
 * runtime, nothing is queued and no frame runs.
 */
#include "engine/ui/ui_test_driver.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {
// A missing EventSystem is only logged and the input is still returned; null comes back only when
// there is no InputSystem.
InputSystem* Ready() {
    if (!EventSystem::Current())
        Debug::LogError("UiTestDriver: no EventSystem is enabled, so nothing takes the press");
    InputSystem* input = InputSystem::Get();
    if (!input) Debug::LogError("UiTestDriver: there is no runtime");
    return input;
}
}  // namespace

Vector2 UiTestDriver::Centre(GameObject& object) {
    // Canvases are updated first so that the rectangle read below is current.
    Canvas::ForceUpdateCanvases();
    auto* rect = object.GetComponent<RectTransform>();
    if (!rect) {
        Debug::LogError("UiTestDriver: " + object.GetName() + " has no RectTransform");
        // Without a RectTransform the result is (-1, -1), after the error is logged.
        return Vector2(-1.f);
    }
    return rect->GetWorldRect().Center();
}

void UiTestDriver::QueueClick(Vector2 screenPoint, int finger) {
    if (InputSystem* input = Ready()) {
        input->QueueTouch(finger, TouchPhase::Began, screenPoint);
        input->QueueTouch(finger, TouchPhase::Ended, screenPoint);
    }
}

void UiTestDriver::ClickAt(Vector2 screenPoint, int finger) {
    QueueClick(screenPoint, finger);
    RunFrames(2);
}

void UiTestDriver::Drag(Vector2 from, Vector2 to, int steps, int finger) {
    InputSystem* input = Ready();
    if (!input) return;
    // Zero or negative steps count as one, so a move to `to` comes before the lift.
    steps = std::max(1, steps);
    input->QueueTouch(finger, TouchPhase::Began, from);
    RunFrames(1);
    for (int i = 1; i <= steps; ++i) {
        // With 5 steps, t runs 0.2, 0.4, 0.6, 0.8, 1.0; with the touch-down and the lift, the drag
        // takes 7 frames.
        float t = static_cast<float>(i) / static_cast<float>(steps);
        input->QueueTouch(finger, TouchPhase::Moved, from + (to - from) * t);
        RunFrames(1);
    }
    input->QueueTouch(finger, TouchPhase::Ended, to);
    RunFrames(1);
}

void UiTestDriver::RunFrames(int count, float dt) {
    Runtime* runtime = Runtime::Current();
    if (!runtime) return;
    for (int i = 0; i < count; ++i) runtime->Step(dt);
}

}  // namespace engine::ui

#pragma once
// The interface model's per-runtime state: the enabled canvases and layout controllers, the
// layout pass, and hit testing. Created on first use, and gone with its runtime.
//
// Layouts are rebuilt after the components' LateUpdate (so a drawer sees them) and before
// every hit test (so a press lands where the player sees the widget).
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/ui/pointer_event_data.h"

namespace engine::ui {

class Canvas;
class LayoutController;

class UiSystem : public RuntimeSystem {
public:
    // Get adds the system to the current runtime when it has none (canvases and layout
    // controllers do, when enabled); Find never adds, for code that may run inside a system's
    // phase, since adding reorders the runtime's systems.
    static UiSystem* Get();
    static UiSystem* Find();

    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    std::vector<Canvas*> Canvases();
    void AddLayoutController(LayoutController* controller);
    void RemoveLayoutController(LayoutController* controller);

    // Applies the layout controllers, parents before children, until nothing moves.
    void RebuildLayouts();

    // The raycast-target graphics under a screen point, top-most first: those of active, enabled
    // root canvases whose CanvasGroups block raycasts, inside every RectMask2D above them. Overlay
    // canvases come first; then world-space ones, nearest first, seen as drawn: through the last
    // frame's picture camera (none without one) when their layer is in its culling mask, the
    // ray met with the canvas's plane and tested in its units.
    std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);

    void LateUpdate() override { RebuildLayouts(); }

private:
    std::vector<Ref<Canvas>> canvases;
    std::vector<Ref<LayoutController>> controllers;
};

}  // namespace engine::ui

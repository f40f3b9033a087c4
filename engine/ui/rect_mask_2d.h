#pragma once
// Clips the graphics below it to its own rectangle, for drawing and for hit testing (a scroll
// view's viewport: rows scrolled out of sight cannot be pressed).
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/rect.h"

namespace engine::ui {

class RectMask2D : public Component {
public:
    // The screen rectangle the enabled masks on `object` and above it leave visible, or nothing
    // when no mask applies. An empty intersection gives a rectangle of zero size.
    static std::optional<Rect> ClipRect(const GameObject& object);
    static bool Allows(const GameObject& object, Vector2 screenPoint);
};

}  // namespace engine::ui

/*
 * Colour, canvas and hit area are worked out from the graphic's own fields and the objects above
 * it; no result is stored here.
 */
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

RectTransform& Graphic::rectTransform() {
    return RectTransform::Of(gameObject());
}

Canvas* Graphic::canvas() const {
    return gameObject().GetComponentInParent<Canvas>(true);
}

Color Graphic::EffectiveColor() const {
    Color c = color * rendererColor;
    c.a *= CanvasGroup::Resolve(gameObject()).alpha;
    return c;
}

bool Graphic::Raycast(Vector2 screenPoint) {
    // The rectangle is tested first, so masks are consulted only for points already inside it.
    return rectTransform().GetWorldRect().Contains(screenPoint) &&
           RectMask2D::Allows(gameObject(), screenPoint);
}

void Graphic::Awake() {
    RectTransform::Of(gameObject());
}

}  // namespace engine::ui

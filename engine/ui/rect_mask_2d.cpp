/*
 * Intersects the rectangles of the enabled masks from an object up to its topmost parent, and
 * tests points against the result.
 */
#include "engine/ui/rect_mask_2d.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

std::optional<Rect> RectMask2D::ClipRect(const GameObject& object) {
    std::optional<Rect> clip;
    for (const Transform* t = &object.transform(); t; t = t->Parent()) {
        GameObject& go = t->gameObject();
        auto* mask = go.GetComponent<RectMask2D>();
        auto* rect = go.GetComponent<RectTransform>();
        if (!mask || !mask->Enabled() || !rect) continue;
        Rect r = rect->GetWorldRect();
        if (!clip) {
            clip = r;
            continue;
        }
        Vector2 min = glm::max(clip->Min(), r.Min());
        // The outer max keeps the upper corner from falling below the lower one: 0..10 against
        // 20..30 gives 20..20, never a negative width.
        Vector2 max = glm::max(min, glm::min(clip->Max(), r.Max()));
        clip = Rect::MinMax(min, max);
    }
    return clip;
}

bool RectMask2D::Allows(const GameObject& object, Vector2 screenPoint) {
    auto clip = ClipRect(object);
    return !clip || clip->Contains(screenPoint);
}

}  // namespace engine::ui

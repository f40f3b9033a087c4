/*
 * Resizes the rectangle to its minimum or preferred size and reports whether either axis changed.
 */
#include "engine/ui/content_size_fitter.h"

#include <cmath>

#include "engine/ui/layout_utility.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

bool ContentSizeFitter::ApplyLayout() {
    bool changed = false;
    RectTransform& rect = rectTransform();
    // Width comes first, so the height is asked for after the new width is set.
    for (int axis = 0; axis < 2; ++axis) {
        if (fit[axis] == FitMode::Unconstrained) continue;
        float size = fit[axis] == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis)
                                                   : LayoutUtility::GetPreferredSize(rect, axis);
        // The tolerance keeps rounding differences from counting as a change.
        if (std::abs(rect.GetRect().Size()[axis] - size) <= 1e-4f) continue;
        rect.SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
        changed = true;
    }
    dirty = false;
    return changed;
}

}  // namespace engine::ui

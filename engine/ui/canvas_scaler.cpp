/*
 * Holds the scaling settings and turns a screen size into one scale factor; a refused value leaves
 * the old setting in place.
 */
#include "engine/ui/canvas_scaler.h"

#include <cmath>

#include "engine/core/debug.h"

namespace engine::ui {

void CanvasScaler::SetReferenceResolution(Vector2 value) {
    if (!(value.x > 0.f && value.y > 0.f) || !std::isfinite(value.x) || !std::isfinite(value.y)) {
        Debug::LogError("CanvasScaler: the reference resolution must be positive", this);
        return;
    }
    referenceResolution = value;
}

void CanvasScaler::SetMatchWidthOrHeight(float value) {
    if (std::isfinite(value)) match = Mathf::Clamp01(value);
}

void CanvasScaler::SetScaleFactor(float value) {
    if (!(value > 0.f) || !std::isfinite(value)) {
        Debug::LogError("CanvasScaler: the scale factor must be positive", this);
        return;
    }
    constantScale = value;
}

float CanvasScaler::ComputeScaleFactor(float screenWidth, float screenHeight) const {
    if (scaleMode == ScaleMode::ConstantPixelSize) return constantScale;
    // A zero side would give a ratio of 0, whose log2 is minus infinity.
    if (!(screenWidth > 0.f && screenHeight > 0.f)) return 1.f;
    float byWidth = screenWidth / referenceResolution.x;
    float byHeight = screenHeight / referenceResolution.y;
    switch (matchMode) {
        case ScreenMatchMode::MatchWidthOrHeight:
            // Blending logarithms lets doubling and halving cancel out: ratios 2 and 0.5 at match
            // 0.5 have logs 1 and -1, which blend to 0 and a scale of 1; a plain average would
            // give 1.25.
            return std::exp2(Mathf::LerpUnclamped(std::log2(byWidth), std::log2(byHeight), match));
        case ScreenMatchMode::Expand:
            // The smaller ratio keeps the whole reference area on screen.
            return std::min(byWidth, byHeight);
        case ScreenMatchMode::Shrink:
            return std::max(byWidth, byHeight);
    }
    return 1.f;
}

}  // namespace engine::ui

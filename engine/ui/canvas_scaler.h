#pragma once
// How a root canvas maps reference pixels to screen pixels. With ScaleWithScreenSize the layout
// is authored for `referenceResolution` (1080 x 1920 portrait by default) and scaled by the
// screen's width, height or a blend of the two (log-space, as `matchWidthOrHeight` goes from 0,
// width, to 1, height).
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::ui {

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode UiScaleMode() const { return scaleMode; }
    void SetUiScaleMode(ScaleMode mode) { scaleMode = mode; }
    Vector2 ReferenceResolution() const { return referenceResolution; }
    void SetReferenceResolution(Vector2 value);  // both sides must be positive
    ScreenMatchMode GetScreenMatchMode() const { return matchMode; }
    void SetScreenMatchMode(ScreenMatchMode mode) { matchMode = mode; }
    float MatchWidthOrHeight() const { return match; }
    void SetMatchWidthOrHeight(float value);             // clamped to 0..1
    float ScaleFactor() const { return constantScale; }  // ConstantPixelSize
    void SetScaleFactor(float value);

    float ComputeScaleFactor(float screenWidth, float screenHeight) const;

private:
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1080.f, 1920.f};
    ScreenMatchMode matchMode = ScreenMatchMode::MatchWidthOrHeight;
    float match = 0.f;
    float constantScale = 1.f;
};

}  // namespace engine::ui

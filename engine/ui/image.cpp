/*
 * Keeps an image's fill settings consistent with one another.
 */
#include "engine/ui/image.h"

#include <cmath>
#include <string>

#include "engine/core/debug.h"
#include "engine/core/math.h"

namespace engine::ui {

namespace {
int OriginCount(Image::FillMethod method) {
    return method == Image::FillMethod::Radial360 ? 4 : 2;
}
}  // namespace

void Image::SetFillMethod(FillMethod value) {
    fillMethod = value;
    // Going from Radial360 origin 3 to Horizontal, which has two origins, falls back to 0; origin
    // 1 would be kept.
    if (fillOrigin >= OriginCount(value)) fillOrigin = 0;
}

void Image::SetFillOrigin(int value) {
    if (value < 0 || value >= OriginCount(fillMethod)) {
        Debug::LogError("Image: fill origin " + std::to_string(value) + " does not exist for its fill method",
                        this);
        return;
    }
    fillOrigin = value;
}

void Image::SetFillAmount(float value) {
    // NaN and infinities leave the previous amount in place, since clamping cannot be relied on to
    // remove NaN.
    if (std::isfinite(value)) fillAmount = Mathf::Clamp01(value);
}

}  // namespace engine::ui

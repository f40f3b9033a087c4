#pragma once
// Ease curves: how a tween's linear time maps to the share of its change applied. Each built-in
// curve is exactly 0 at 0 and exactly 1 at 1, so a tween lands on its end value bit for bit.
// Back takes an overshoot (default 1.70158); Elastic an amplitude (default 1, at least 1) and a
// period (default 0.3, 0.45 for InOutElastic). A custom curve is any function of [0, 1].
#include <functional>
#include <limits>

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

using EaseFunction = std::function<float(float)>;

// Stands for "the curve's own default parameter".
inline constexpr float kEaseDefault = std::numeric_limits<float>::quiet_NaN();

// The curve at t, with t clamped to [0, 1].
float EvaluateEase(Ease ease, float t, float overshootOrAmplitude = kEaseDefault,
                   float period = kEaseDefault);

const char* EaseName(Ease ease);

}  // namespace engine

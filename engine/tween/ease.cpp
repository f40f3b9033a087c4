/*
 * Maps progress t to an eased value by closed formulas, one per curve, without state. EvaluateEase
 * settles the ends and the optional parameters first, then switches on the curve; the bounce and
 * elastic cases share the helpers above it. In curves run slow to fast, Out curves are their
 * mirror image, and InOut curves join a half-size copy of each at t = 0.5. Back and elastic curves
 * may leave the range 0 to 1 on the way.
 */
#include "engine/tween/ease.h"

#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
// With this value the back curves go about 0.1 past the end of the range.
constexpr float kDefaultOvershoot = 1.70158f;

// Four arcs of one parabola, which meet at height 1 at t = 1/2.75, 2/2.75 and 2.5/2.75. Each later
// branch shifts t to the middle of its arc and adds that arc's lowest height: 0.75, 0.9375, then
// 0.984375.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// The phase shift that makes an elastic curve of amplitude a and period p start at 0.
float ElasticShift(float& a, float p) {
    // Below 1 the asin has no real result, so the amplitude is raised to 1, by reference so that
    // the caller scales with the same value. The shift is then p / 4, as the formula below gives
    // for a = 1. The negated test also catches NaN.
    if (!(a >= 1.f)) {
        a = 1.f;
        return p / 4.f;
    }
    return p / (2.f * kPi) * std::asin(1.f / a);
}

float Pow2(float x) {
    return std::exp2(x);
}

}  // namespace

float EvaluateEase(Ease ease, float t, float overshootOrAmplitude, float period) {
    // The ends are pinned so that every curve lands exactly, whatever its float rounding.
    if (!(t > 0.f)) return 0.f;
    // The negated test above also sends NaN to 0, so from here t lies strictly between 0 and 1 and
    // the square roots below get no negative input.
    if (t >= 1.f) return 1.f;
    // NaN means "use the default". One argument serves two families: the back curves read it as s,
    // the elastic ones as a.
    const bool customParam = !std::isnan(overshootOrAmplitude);
    const float s = customParam ? overshootOrAmplitude : kDefaultOvershoot;
    float a = customParam ? overshootOrAmplitude : 1.f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.f - std::cos(t * kPi / 2.f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.f);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.f) / 2.f;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.f - t);
        case Ease::InOutQuad:
            // Each half is the plain curve at double speed and half height: t = 0.25 gives 0.125
            // and t = 0.75 gives 0.875, and both sides reach 0.5 in the middle.
            return t < 0.5f ? 2.f * t * t : 1.f - 2.f * (1.f - t) * (1.f - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = 1.f - t;
            return 1.f - u * u * u;
        }
        case Ease::InOutCubic: {
            // Half of (2t) cubed is 4t cubed; by the same rule the factor is 8 for the fourth
            // power and 16 for the fifth.
            if (t < 0.5f) return 4.f * t * t * t;
            float u = 1.f - t;
            return 1.f - 4.f * u * u * u;
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            float u = 1.f - t;
            return 1.f - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8.f * t * t * t * t;
            float u = 1.f - t;
            return 1.f - 8.f * u * u * u * u;
        }
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint: {
            float u = 1.f - t;
            return 1.f - u * u * u * u * u;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16.f * t * t * t * t * t;
            float u = 1.f - t;
            return 1.f - 16.f * u * u * u * u * u;
        }
        case Ease::InExpo:
            // The formula gives 2^-10, about 0.001, at t = 0 and not 0; the pinned start covers
            // that gap.
            return Pow2(10.f * t - 10.f);
        case Ease::OutExpo:
            return 1.f - Pow2(-10.f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? Pow2(20.f * t - 10.f) / 2.f : (2.f - Pow2(-20.f * t + 10.f)) / 2.f;
        case Ease::InCirc:
            return 1.f - std::sqrt(1.f - t * t);
        case Ease::OutCirc: {
            float u = t - 1.f;
            return std::sqrt(1.f - u * u);
        }
        case Ease::InOutCirc: {
            if (t < 0.5f) return (1.f - std::sqrt(1.f - 4.f * t * t)) / 2.f;
            float u = -2.f * t + 2.f;
            return (std::sqrt(1.f - u * u) + 1.f) / 2.f;
        }
        case Ease::InElastic: {
            // A missing, zero or negative period falls back to the default, which also keeps the
            // division by p below valid.
            float p = std::isnan(period) || period <= 0.f ? 0.3f : period;
            float shift = ElasticShift(a, p);
            float u = t - 1.f;
            // At u = 0 the sine is -1 / a, so the whole expression is 1 and the curve runs into
            // its pinned end without a jump.
            return -(a * Pow2(10.f * u) * std::sin((u - shift) * 2.f * kPi / p));
        }
        case Ease::OutElastic: {
            float p = std::isnan(period) || period <= 0.f ? 0.3f : period;
            float shift = ElasticShift(a, p);
            return a * Pow2(-10.f * t) * std::sin((t - shift) * 2.f * kPi / p) + 1.f;
        }
        case Ease::InOutElastic: {
            float p = std::isnan(period) || period <= 0.f ? 0.45f : period;
            float shift = ElasticShift(a, p);
            float u = 2.f * t - 1.f;
            // The halves meet at u = 0: this one gives 0.5 there, and the next line gives -0.5 +
            // 1.
            if (u < 0.f) return -0.5f * (a * Pow2(10.f * u) * std::sin((u - shift) * 2.f * kPi / p));
            return a * Pow2(-10.f * u) * std::sin((u - shift) * 2.f * kPi / p) * 0.5f + 1.f;
        }
        case Ease::InBack:
            // Negative while t is below s / (s + 1), about 0.63 for the default: this is the pull
            // back before the move.
            return (s + 1.f) * t * t * t - s * t * t;
        case Ease::OutBack: {
            float u = t - 1.f;
            return 1.f + (s + 1.f) * u * u * u + s * u * u;
        }
        case Ease::InOutBack: {
            // Halving each side would also halve the overshoot; the larger factor brings it back
            // to about 0.1 for the default s.
            float c = s * 1.525f;
            if (t < 0.5f) return (2.f * t) * (2.f * t) * ((c + 1.f) * 2.f * t - c) / 2.f;
            float u = 2.f * t - 2.f;
            return (u * u * ((c + 1.f) * u + c) + 2.f) / 2.f;
        }
        case Ease::InBounce:
            // The bounce played backwards and upside down, so the small hops come first.
            return 1.f - OutBounce(1.f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.f - OutBounce(1.f - 2.f * t)) / 2.f : (1.f + OutBounce(2.f * t - 1.f)) / 2.f;
    }
    // A value with no case above behaves as Linear.
    return t;
}

const char* EaseName(Ease ease) {
    // Indexed by the enum's number, so the order must match the declaration of Ease; a new curve
    // needs an entry here as well as a case above.
    static constexpr const char* names[] = {
        "Linear",    "InSine",     "OutSine",     "InOutSine",    "InQuad",    "OutQuad",    "InOutQuad",
        "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",      "OutQuart",  "InOutQuart", "InQuint",
        "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
        "InOutCirc", "InElastic",  "OutElastic",  "InOutElastic", "InBack",    "OutBack",    "InOutBack",
        "InBounce",  "OutBounce",  "InOutBounce",
    };
    // As size_t a negative value becomes huge, so the single upper check covers both sides.
    auto i = static_cast<size_t>(ease);
    return i < sizeof(names) / sizeof(names[0]) ? names[i] : "Unknown";
}

}  // namespace engine

// Ease curves: every curve pinned to exactly 0 and 1 at its ends, known values at the middle,
// the shape parameters, and a custom curve driving a tween.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/ease.h"
#include "tests/engine/tween/tween_test_support.h"

namespace engine {
namespace {

constexpr Ease kAll[] = {
    Ease::Linear,       Ease::InSine,  Ease::OutSine,  Ease::InOutSine,  Ease::InQuad,    Ease::OutQuad,
    Ease::InOutQuad,    Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, Ease::InQuart,   Ease::OutQuart,
    Ease::InOutQuart,   Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, Ease::InExpo,    Ease::OutExpo,
    Ease::InOutExpo,    Ease::InCirc,  Ease::OutCirc,  Ease::InOutCirc,  Ease::InElastic, Ease::OutElastic,
    Ease::InOutElastic, Ease::InBack,  Ease::OutBack,  Ease::InOutBack,  Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce,
};

TEST(EaseTest, EveryCurveStartsAtExactlyZeroAndEndsAtExactlyOne) {
    for (Ease e : kAll) {
        SCOPED_TRACE(EaseName(e));
        EXPECT_EQ(EvaluateEase(e, 0.f), 0.f);
        EXPECT_EQ(EvaluateEase(e, 1.f), 1.f);
        // Outside the range the curve holds its ends.
        EXPECT_EQ(EvaluateEase(e, -0.5f), 0.f);
        EXPECT_EQ(EvaluateEase(e, 1.5f), 1.f);
        EXPECT_EQ(EvaluateEase(e, std::nanf("")), 0.f);
        // Close to the ends a curve is close to them (no jump left in a formula).
        EXPECT_NEAR(EvaluateEase(e, 1e-6f), 0.f, 0.01f);
        EXPECT_NEAR(EvaluateEase(e, 1.f - 1e-6f), 1.f, 0.01f);
    }
}

struct MiddleCase {
    Ease ease;
    float atHalf;
};

TEST(EaseTest, ValuesAtTheMiddle) {
    const MiddleCase cases[] = {
        {Ease::Linear, 0.5f},
        {Ease::InSine, 1.f - std::sqrt(0.5f)},
        {Ease::OutSine, std::sqrt(0.5f)},
        {Ease::InQuad, 0.25f},
        {Ease::OutQuad, 0.75f},
        {Ease::InCubic, 0.125f},
        {Ease::OutCubic, 0.875f},
        {Ease::InQuart, 0.0625f},
        {Ease::InQuint, 0.03125f},
        {Ease::InExpo, 0.03125f},
        {Ease::OutExpo, 0.96875f},
        {Ease::InCirc, 1.f - std::sqrt(0.75f)},
        {Ease::InBack, 0.125f * 2.70158f - 0.25f * 1.70158f},  // dips below 0 on its way
        {Ease::OutBack, 1.f - (0.125f * 2.70158f - 0.25f * 1.70158f)},
        {Ease::OutElastic, 1.015625f},
        {Ease::InElastic, -0.015625f},
        {Ease::OutBounce, 0.765625f},
        {Ease::InBounce, 0.234375f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EaseName(c.ease));
        EXPECT_NEAR(EvaluateEase(c.ease, 0.5f), c.atHalf, 1e-5f);
    }
    // The symmetric in-out curves pass through the middle.
    for (Ease e :
         {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutQuint,
          Ease::InOutExpo, Ease::InOutCirc, Ease::InOutElastic, Ease::InOutBack, Ease::InOutBounce}) {
        SCOPED_TRACE(EaseName(e));
        EXPECT_NEAR(EvaluateEase(e, 0.5f), 0.5f, 1e-5f);
        EXPECT_NEAR(EvaluateEase(e, 0.25f) + EvaluateEase(e, 0.75f), 1.f, 1e-5f);
    }
}

TEST(EaseTest, ShapeParameters) {
    // No overshoot makes Back a plain cubic.
    EXPECT_NEAR(EvaluateEase(Ease::InBack, 0.5f, 0.f), 0.125f, 1e-6f);
    // A bigger overshoot goes further past the end.
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.7f, 3.f), EvaluateEase(Ease::OutBack, 0.7f));
    // An amplitude below 1 is held at 1; a longer period swings fewer times.
    EXPECT_FLOAT_EQ(EvaluateEase(Ease::OutElastic, 0.3f, 0.5f), EvaluateEase(Ease::OutElastic, 0.3f, 1.f));
    EXPECT_NE(EvaluateEase(Ease::OutElastic, 0.3f, 1.f, 0.6f), EvaluateEase(Ease::OutElastic, 0.3f));
}

using EaseTweenTest = testing::TweenTest;

TEST_F(EaseTweenTest, ACustomCurveShapesTheTween) {
    float value = 0.f;
    Tweens::Float(0.f, 10.f, 1.f, [&](float v) { value = v; }).SetEase([](float t) { return t * t * t; });
    Steps(5, 0.1f);
    EXPECT_NEAR(value, 1.25f, 1e-4f);
    Steps(5, 0.1f);
    EXPECT_EQ(value, 10.f);
}

TEST_F(EaseTweenTest, TheEaseOfATweenIsTheDefaultUntilSet) {
    float quad = 0.f, linear = 0.f;
    Tweens::Float(0.f, 1.f, 1.f, [&](float v) { quad = v; });
    Tweens::Float(0.f, 1.f, 1.f, [&](float v) { linear = v; }).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_NEAR(quad, 0.75f, 1e-6f);  // OutQuad
    EXPECT_NEAR(linear, 0.5f, 1e-6f);
}

}  // namespace
}  // namespace engine

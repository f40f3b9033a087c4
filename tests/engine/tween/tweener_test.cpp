// Single tweens: every kind lands exactly on its end value in the frame its time is up; the
// shapes on the way (shortest turns, jump arcs, punches); delay, relative, From, loops.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "tests/engine/tween/tween_test_support.h"

namespace engine {
namespace {

using testing::TweenTest;

// Two tables drive much of this code: one pairs a way of making a tween with a check of where it
// must end, the other gives each loop type its value half way and at the end. A single test body
// runs each table, and separate tests look at what happens between start and end. The end checks
// use exact equality, since a finished tween has to land on its end value and not merely near it,
// while values on the way are compared with a tolerance.
struct EndCase {
    const char* name;
    // Each case has to last 0.7 s, because the test body counts its frames for that duration.
    std::function<Tween(Transform&)> make;
    // Called twice, in the last frame and again ten frames later, so it should only read the
    // transform.
    std::function<void(const Transform&)> expectEnd;
};

// GoogleTest finds this overload by argument lookup and prints the case's name on failure instead
// of the bytes of the struct.
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

// Different non-zero values on each axis, so an axis that should stay put, as x and z in "move_y",
// can be told from one that was cleared or swapped.
const Vector3 kStart{1.f, 2.f, 3.f};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TweenEndTest : public TweenTest, public ::testing::WithParamInterface<EndCase> {};

// 0.7 s at 60 frames a second: the float deltas add up to a hair over or under 0.7, and the
// tween must still end in frame 42, on its end value to the bit.
TEST_P(TweenEndTest, ReachesItsEndValueExactlyInTheLastFrame) {
    Transform& t = go->transform();
    t.SetPosition(kStart);
    // A scale of 2 and a turn of 30 degrees give the punches a start to return to that differs
    // from the defaults.
    t.SetLocalScale(Vector3(2.f));
    t.SetLocalEulerAngles({0.f, 30.f, 0.f});
    int completed = 0;
    Tween tween = GetParam().make(t).OnComplete([&] { ++completed; });
    // 41 frames are about 0.683 s, just short of the end; the next one brings it to 0.7.
    Steps(41, 1.f / 60.f);
    EXPECT_FALSE(tween.IsComplete());
    Step(1.f / 60.f);
    EXPECT_TRUE(tween.IsComplete());
    EXPECT_EQ(completed, 1);
    GetParam().expectEnd(t);
    // More frames after the end would show a late write or a second completion.
    Steps(10, 1.f / 60.f);
    EXPECT_EQ(completed, 1);
    GetParam().expectEnd(t);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(Manager().ActiveTweeners(), 0);
}

// The name generator at the end turns each case's name into part of the test name, so names have
// to be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TweenEndTest,
    ::testing::Values(
        EndCase{"move",
                [](Transform& t) {
                    // Decimals such as 4.1 have no exact float form, so computing the end as start
                    // plus difference could miss it by a bit; the exact comparison would notice.
                    return Tweens::Move(t, {4.1f, -0.3f, 7.7f}, 0.7f);
                },
                [](const Transform& t) { EXPECT_EQ(t.Position(), Vector3(4.1f, -0.3f, 7.7f)); }},
        EndCase{"local_move",
                [](Transform& t) {
                    return Tweens::LocalMove(t, {0.1f, 0.2f, 0.3f}, 0.7f);
                },
                [](const Transform& t) { EXPECT_EQ(t.LocalPosition(), Vector3(0.1f, 0.2f, 0.3f)); }},
        EndCase{"move_y", [](Transform& t) { return Tweens::MoveY(t, 9.3f, 0.7f); },
                [](const Transform& t) { EXPECT_EQ(t.Position(), Vector3(1.f, 9.3f, 3.f)); }},
        EndCase{"rotate",
                [](Transform& t) {
                    return Tweens::Rotate(t, {10.f, 250.f, -20.f}, 0.7f);
                },
                [](const Transform& t) {
                    // The comparison is exact, so the expected quaternion is normalised as well;
                    // otherwise the last bits could differ.
                    EXPECT_EQ(t.Rotation(), glm::normalize(Quat::Euler(10.f, 250.f, -20.f)));
                }},
        EndCase{"local_rotate",
                [](Transform& t) {
                    return Tweens::LocalRotate(t, {0.f, -90.f, 45.f}, 0.7f);
                },
                [](const Transform& t) { EXPECT_EQ(t.LocalRotation(), Quat::Euler(0.f, -90.f, 45.f)); }},
        EndCase{"rotate_quaternion",
                [](Transform& t) {
                    return Tweens::RotateQuaternion(t, Quat::AngleAxis(77.f, Vec3::right), 0.7f);
                },
                [](const Transform& t) {
                    EXPECT_EQ(t.Rotation(), glm::normalize(Quat::AngleAxis(77.f, Vec3::right)));
                }},
        EndCase{"scale",
                [](Transform& t) {
                    return Tweens::Scale(t, {0.3f, 1.7f, 2.9f}, 0.7f);
                },
                [](const Transform& t) { EXPECT_EQ(t.LocalScale(), Vector3(0.3f, 1.7f, 2.9f)); }},
        EndCase{"scale_uniform", [](Transform& t) { return Tweens::Scale(t, 0.1f, 0.7f); },
                [](const Transform& t) { EXPECT_EQ(t.LocalScale(), Vector3(0.1f)); }},
        EndCase{"jump",
                [](Transform& t) {
                    // Three hops of height 2: the arc has to be back on the line at the end and
                    // leave nothing on y.
                    return Tweens::Jump(t, {-3.3f, 0.7f, 5.1f}, 2.f, 3, 0.7f);
                },
                [](const Transform& t) { EXPECT_EQ(t.Position(), Vector3(-3.3f, 0.7f, 5.1f)); }},
        EndCase{"punch_scale", [](Transform& t) { return Tweens::PunchScale(t, Vector3(0.5f), 0.7f); },
                [](const Transform& t) { EXPECT_EQ(t.LocalScale(), Vector3(2.f)); }},
        EndCase{"punch_rotation",
                [](Transform& t) {
                    return Tweens::PunchRotation(t, {0.f, 0.f, 25.f}, 0.7f);
                },
                [](const Transform& t) {
                    // The punch has to give back the 30 degree turn set before it began, with no
                    // trace of the 25 degrees on z.
                    EXPECT_EQ(t.LocalRotation(), glm::normalize(Quat::Euler(0.f, 30.f, 0.f)));
                }},
        EndCase{"relative_move",
                [](Transform& t) {
                    // Relative adds to the start: (1, 2, 3) plus (1, 1, 1) is (2, 3, 4).
                    return Tweens::Move(t, {1.f, 1.f, 1.f}, 0.7f).SetRelative();
                },
                [](const Transform& t) { EXPECT_EQ(t.Position(), Vector3(2.f, 3.f, 4.f)); }},
        EndCase{"linear_move",
                [](Transform& t) {
                    return Tweens::Move(t, {0.3f, 0.3f, 0.3f}, 0.7f).SetEase(Ease::Linear);
                },
                [](const Transform& t) { EXPECT_EQ(t.Position(), Vector3(0.3f)); }},
        EndCase{"elastic_move",
                [](Transform& t) {
                    // OutElastic swings past 1 on its way, so this checks that the overshoot is
                    // gone in the last frame.
                    return Tweens::Move(t, {0.3f, 0.3f, 0.3f}, 0.7f).SetEase(Ease::OutElastic);
                },
                [](const Transform& t) { EXPECT_EQ(t.Position(), Vector3(0.3f)); }}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(TweenTest, ValueTweensReachTheirEndsExactly) {
    float f = 0.1f;
    Vector3 v{0.f};
    Vector4 colour{1.f, 1.f, 1.f, 1.f};
    float plain = 0.f;
    // The getter supplies the start value and the setter receives each new one, so both work on
    // the same variable; Float further down takes its start as an argument and needs no getter.
    Tweens::To([&] { return f; }, [&](float x) { f = x; }, 0.7f, 0.3f);
    Tweens::To([&] { return v; }, [&](const Vector3& x) { v = x; }, Vector3(0.1f, 0.2f, 0.3f), 0.3f);
    Tweens::To([&] { return colour; }, [&](const Vector4& x) { colour = x; }, Vector4(0.2f, 0.4f, 0.6f, 0.f),
               0.3f);
    Tweens::Float(3.f, -1.1f, 0.3f, [&](float x) { plain = x; });
    // 18 frames at 60 a second make 0.3 s, the length of all four tweens.
    Steps(18, 1.f / 60.f);
    EXPECT_EQ(f, 0.7f);
    EXPECT_EQ(v, Vector3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(colour, Vector4(0.2f, 0.4f, 0.6f, 0.f));
    EXPECT_EQ(plain, -1.1f);
    EXPECT_EQ(Manager().ActiveTweeners(), 0);
}

TEST_F(TweenTest, RotateTakesTheShortWayUnlessToldOtherwise) {
    Transform& t = go->transform();
    Tweens::LocalRotate(t, {0.f, 270.f, 0.f}, 1.f).SetEase(Ease::Linear);
    Step(0.5f);
    // 270 is 90 the other way round: half way is -45, not 135.
    EXPECT_LT(Quat::Angle(t.LocalRotation(), Quat::Euler(0.f, -45.f, 0.f)), 0.01f);

    // A new object starts without rotation, so the tween still running on the first one does not
    // disturb the angles.
    GameObject* spinner = GameObject::Create("spinner");
    Tweens::LocalRotate(spinner->transform(), {0.f, 720.f, 0.f}, 1.f, RotateMode::FastBeyond360)
        .SetEase(Ease::Linear);
    // 720 degrees in 1 s is 90 degrees after 0.125 s and 180 after 0.25 s. The check has to come
    // early: comparing orientations can't see full turns, and at 0.5 s the object would look as if
    // it had never moved.
    Step(0.125f);
    EXPECT_LT(Quat::Angle(spinner->transform().LocalRotation(), Quat::Euler(0.f, 90.f, 0.f)), 0.01f);
    Step(0.125f);
    EXPECT_LT(Quat::Angle(spinner->transform().LocalRotation(), Quat::Euler(0.f, 180.f, 0.f)), 0.01f);
}

TEST_F(TweenTest, JumpRisesItsPowerAboveTheLineAtTheMiddleOfEachHop) {
    Transform& t = go->transform();
    // Two hops in 1 s put the tops at 0.25 and 0.75 s. The line climbs from 0 to 4 in y, so at
    // those times it is at 1 and 3, and the power of 3 comes on top.
    Tweens::Jump(t, {8.f, 4.f, 0.f}, 3.f, 2, 1.f).SetEase(Ease::Linear);
    Step(0.25f);  // the top of the first hop
    EXPECT_NEAR(t.Position().x, 2.f, 1e-5f);
    EXPECT_NEAR(t.Position().y, 1.f + 3.f, 1e-5f);
    Step(0.25f);  // between the hops, on the line
    EXPECT_NEAR(t.Position().x, 4.f, 1e-5f);
    EXPECT_NEAR(t.Position().y, 2.f, 1e-5f);
    Step(0.25f);
    EXPECT_NEAR(t.Position().y, 3.f + 3.f, 1e-5f);
    Step(0.25f);
    EXPECT_EQ(t.Position(), Vector3(8.f, 4.f, 0.f));
}

TEST_F(TweenTest, APunchSwingsAboutTheStartAndFades) {
    Transform& t = go->transform();
    Tweens::PunchScale(t, Vector3(1.f), 1.f, 10, 1.f).SetEase(Ease::Linear);
    // high and low start at the resting scale of 1, so they record only real swings to either
    // side.
    float high = 1.f, low = 1.f, lateSwing = 0.f;
    for (int i = 0; i < 100; ++i) {
        Step(0.01f);
        float s = t.LocalScale().x;
        high = std::max(high, s);
        low = std::min(low, s);
        // Only the last fifth of the punch counts here, when the swing should have nearly died
        // away.
        if (i >= 80) lateSwing = std::max(lateSwing, std::abs(s - 1.f));
    }
    EXPECT_GT(high, 1.8f);        // the first swing goes almost the whole punch out
    EXPECT_LT(low, 0.3f);         // elasticity 1 swings as far back
    EXPECT_LT(lateSwing, 0.25f);  // and it fades
    EXPECT_EQ(t.LocalScale(), Vector3(1.f));

    GameObject* stiff = GameObject::Create("stiff");
    // With elasticity 0 the swing stays on the side of the punch, so y may return to 0 but not go
    // below it. lowest starts at 0 and would catch even a tiny negative value.
    Tweens::PunchPosition(stiff->transform(), {0.f, 1.f, 0.f}, 1.f, 10, 0.f);
    float lowest = 0.f;
    for (int i = 0; i < 100; ++i) {
        Step(0.01f);
        lowest = std::min(lowest, stiff->transform().LocalPosition().y);
    }
    EXPECT_EQ(lowest, 0.f);  // elasticity 0 never swings to the other side
}

TEST_F(TweenTest, DelayHoldsTheStartUntilItIsOver) {
    Transform& t = go->transform();
    Tween tween = Tweens::MoveX(t, 10.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f).OnStart(Noting("start"));
    Steps(4, 0.1f);
    // Moved by something else during the delay: the tween starts from there.
    t.SetPosition({4.f, 0.f, 0.f});
    // The fifth frame uses up the 0.5 s delay. The tween starts in it and takes its start value
    // only now, so x stays at 4.
    Step(0.1f);
    EXPECT_THAT(journal, ::testing::ElementsAre("start@5"));
    EXPECT_EQ(t.Position().x, 4.f);
    Steps(5, 0.1f);
    // Half way from 4 to 10 is 7; a start value read when the tween was made would have given 5.
    EXPECT_NEAR(t.Position().x, 7.f, 1e-4f);
    // Neither Elapsed nor Duration includes the delay: 1.0 s have been stepped, but only 0.5 s of
    // them count.
    EXPECT_NEAR(tween.Elapsed(), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(tween.Duration(), 1.f);
    Steps(5, 0.1f);
    EXPECT_EQ(t.Position().x, 10.f);
}

TEST_F(TweenTest, FromWritesTheGivenValueAtOnceAndEndsOnTheCurrentOne) {
    Transform& t = go->transform();
    t.SetLocalPosition({1.f, 1.f, 1.f});
    // From swaps the roles: the given value becomes the start, written before any step, and the
    // position held until now becomes the end.
    Tweens::LocalMove(t, {5.f, 1.f, 1.f}, 1.f).From();
    EXPECT_EQ(t.LocalPosition(), Vector3(5.f, 1.f, 1.f));
    Steps(10, 0.1f);
    EXPECT_EQ(t.LocalPosition(), Vector3(1.f, 1.f, 1.f));

    // With true the given value is an offset from the current one, so the start is (1, 1, 1) plus
    // (2, 0, 0), which is (3, 1, 1).
    Tweens::LocalMove(t, {2.f, 0.f, 0.f}, 1.f).From(true);
    EXPECT_EQ(t.LocalPosition(), Vector3(3.f, 1.f, 1.f));
    Steps(10, 0.1f);
    EXPECT_EQ(t.LocalPosition(), Vector3(1.f, 1.f, 1.f));
}

struct LoopCase {
    const char* name;
    LoopType type;
    int loops;
    float valueAt1_5;  // after 1.5 s of a 0-to-1 linear tween of 1 s per loop
    // Compared exactly, after many more frames than the loops need.
    float end;
};

void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.name;
}

class TweenLoopTest : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoopTest, LoopsPlayAndEndWhereTheirTypeSays) {
    const LoopCase& c = GetParam();
    float value = -1.f;
    int steps = 0, completes = 0;
    Tweens::Float(0.f, 1.f, 1.f, [&](float v) { value = v; })
        .SetEase(Ease::Linear)
        .SetLoops(c.loops, c.type)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { ++completes; });
    // 1.5 s is half way through the second loop, so one loop end has been reported.
    Steps(15, 0.1f);
    EXPECT_NEAR(value, c.valueAt1_5, 1e-4f);
    EXPECT_EQ(steps, 1);
    // The longest case lasts 3 s; the frames beyond it show that neither the value nor the counts
    // change after the end.
    Steps(100, 0.1f);
    EXPECT_EQ(value, c.end);
    EXPECT_EQ(steps, c.loops);
    EXPECT_EQ(completes, 1);
}

// Yoyo ends at 0 after an even number of loops and at 1 after an odd one. Incremental starts each
// loop where the last ended, so it reads 1.5 in the second loop and ends at 3.
INSTANTIATE_TEST_SUITE_P(Types, TweenLoopTest,
                         ::testing::Values(LoopCase{"restart", LoopType::Restart, 3, 0.5f, 1.f},
                                           LoopCase{"yoyo", LoopType::Yoyo, 2, 0.5f, 0.f},
                                           LoopCase{"yoyo_odd", LoopType::Yoyo, 3, 0.5f, 1.f},
                                           LoopCase{"incremental", LoopType::Incremental, 3, 1.5f, 3.f}),
                         [](const ::testing::TestParamInfo<LoopCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TweenTest, YoyoComesBackThroughTheSameValues) {
    Transform& t = go->transform();
    // InQuad is lopsided, which makes the way back telling. At 0.3 s x is 2 * 0.09 = 0.18, and at
    // 1.7 s it must be 0.18 again. Easing the return afresh would give 2 - 2 * 0.49 = 1.02.
    Tweens::LocalMoveX(t, 2.f, 1.f).SetEase(Ease::InQuad).SetLoops(2, LoopType::Yoyo);
    Step(0.3f);
    const float out = t.LocalPosition().x;
    Step(1.4f);  // 1.7 s: 0.3 s before the end of the way back
    EXPECT_NEAR(t.LocalPosition().x, out, 1e-5f);
    Step(0.3f);
    EXPECT_EQ(t.LocalPosition().x, 0.f);
}

TEST_F(TweenTest, InfiniteLoopsRunUntilKilledAndCompleteAtTheEndOfTheirLoop) {
    float value = 0.f;
    int steps = 0;
    Tween tween = Tweens::Float(0.f, 1.f, 0.5f, [&](float v) { value = v; })
                      .SetEase(Ease::Linear)
                      .SetLoops(-1)
                      .OnStepComplete([&] { ++steps; });
    // 100 s in loops of 0.5 s make 200 loop ends, and small rounding errors in the added steps
    // must not lose or add one.
    Steps(1000, 0.1f);
    EXPECT_EQ(steps, 200);
    EXPECT_TRUE(tween.IsPlaying());
    EXPECT_TRUE(std::isinf(tween.Duration()));
    Step(0.2f);
    // There is no last loop to jump to, so completing finishes the loop in progress, writes its
    // end value of 1 and removes the tween.
    tween.Complete();
    EXPECT_EQ(value, 1.f);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, AZeroDurationTweenEndsInItsFirstFrame) {
    Transform& t = go->transform();
    int completes = 0;
    // With a duration of 0 there is no progress to divide out; the first step, however short, has
    // to write the end value and complete once.
    Tweens::Move(t, {3.f, 0.f, 0.f}, 0.f).OnComplete([&] { ++completes; });
    Step(0.016f);
    EXPECT_EQ(t.Position(), Vector3(3.f, 0.f, 0.f));
    EXPECT_EQ(completes, 1);
}

}  // namespace
}  // namespace engine

// Transforms and rotation helpers: world and local values through rotated and scaled parents,
// re-parenting, euler angles, the sign of angles about up, and look rotations.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtx/string_cast.hpp>

#include "engine/core/math.h"
#include "engine/core/runtime.h"
#include "tests/engine/core/core_test_support.h"

namespace engine {
namespace {

// Compares plain numbers axis by axis and reports each axis that is off. Angles are not wrapped,
// so 359.99 and 0 count as far apart; callers comparing euler angles pass a tolerance in degrees.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// The angle in degrees of the turn from b to a, measured without acos's loss near zero.
double TurnBetween(const Quaternion& a, const Quaternion& b) {
    // The product a * inverse(b) is the turn that takes b to a. Both are normalized first, as the
    // atan2 step below reads the parts as sine and cosine, and the product is taken in double.
    glm::dquat d = glm::dquat(glm::normalize(a)) * glm::inverse(glm::dquat(glm::normalize(b)));
    double vector = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // For a unit quaternion the vector part has length sin(half angle) and w is cos(half angle). A
    // 90 degree turn gives 0.7071 and 0.7071, so atan2 returns 45 degrees, doubled to 90. Taking
    // the absolute value of w makes q and -q agree and keeps the result within 0 to 180.
    return 2.0 * std::atan2(vector, std::abs(d.w)) * 180.0 / 3.14159265358979323846;
}

// Same rotation (q and -q are the same turn), to a hundredth of a degree by default.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b, double degrees = 0.01) {
    // A NaN angle fails here as well, because no comparison with NaN is true.
    EXPECT_LT(TurnBetween(a, b), degrees) << glm::to_string(a) << " vs " << glm::to_string(b);
}

class TransformTest : public testing::RuntimeTest {
protected:
    // Position, euler angles in degrees and scale are all local to the parent if one is given.
    // SetParent gets false so that no world values are carried over into the local ones.
    Transform& Make(const char* name, Vector3 position = {}, Vector3 euler = {}, Vector3 scale = Vec3::one,
                    Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name);
        Transform& t = go->transform();
        if (parent) t.SetParent(parent, false);
        t.SetLocalPosition(position);
        t.SetLocalEulerAngles(euler);
        t.SetLocalScale(scale);
        return t;
    }
};

// The name becomes the suffix of the test's name, so it must be unique in the suite and use only
// letters, digits and underscores.
struct ParentCase {
    const char* name;
    Vector3 position, euler, scale;
};

class ParentChainTest : public TransformTest, public ::testing::WithParamInterface<ParentCase> {};

TEST_P(ParentChainTest, WorldAndLocalRoundTrip) {
    const ParentCase& c = GetParam();
    // The grandparent is moved and turned, so even the "identity" parent case works through a
    // chain that is not trivial.
    Transform& grand = Make("grand", {0.f, -2.f, 1.f}, {0.f, 15.f, 0.f}, {1.f, 1.f, 1.f});
    Transform& parent = Make("parent", c.position, c.euler, c.scale, &grand);
    Transform& child = Make("child", {1.f, 2.f, 3.f}, {10.f, 20.f, 30.f}, Vec3::one, &parent);

    // The position agrees with the composed matrices.
    Vector3 fromMatrix = Vector3(child.Parent()->LocalToWorldMatrix() * Vector4(child.LocalPosition(), 1.f));
    // The local position is multiplied with w = 1 so that the matrix's translation applies. The
    // parent's matrix must take it to the same point as the child's own matrix takes the origin.
    ExpectNear(child.Position(), fromMatrix);
    ExpectNear(Vector3(child.LocalToWorldMatrix() * Vector4(0.f, 0.f, 0.f, 1.f)), child.Position());

    for (Vector3 world : {Vector3{5.f, -1.f, 2.f}, Vector3{0.f}, Vector3{-3.f, 7.f, 0.5f}}) {
        // SetPosition has to turn the world point into the parent's space, so reading it back
        // tests the inverse of the whole chain. The two point conversions are then checked in both
        // orders, since each must undo the other.
        child.SetPosition(world);
        ExpectNear(child.Position(), world);
        ExpectNear(parent.TransformPoint(parent.InverseTransformPoint(world)), world);
        ExpectNear(parent.InverseTransformPoint(parent.TransformPoint(world)), world);
    }
    Quaternion target = Quat::Euler(-20.f, 135.f, 5.f);
    child.SetRotation(target);
    ExpectSameRotation(child.Rotation(), target);
    Vector3 dir{0.3f, -0.4f, 0.8f};
    ExpectNear(child.InverseTransformDirection(child.TransformDirection(dir)), dir);
    // A matrix times its inverse must be the identity even under the stretched parent, where a
    // turned child gets a sheared matrix that no single position, rotation and scale can describe.
    Matrix4x4 identity = child.LocalToWorldMatrix() * child.WorldToLocalMatrix();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(identity[i][j], i == j ? 1.f : 0.f, 1e-4f);
}

// Each scale here is nonzero on all axes, which the round trips need: a zero scale flattens an
// axis and has no inverse. "stretched" differs per axis and "mirrored" has a negative x.
INSTANTIATE_TEST_SUITE_P(
    Parents, ParentChainTest,
    ::testing::Values(ParentCase{"identity", {}, {}, Vec3::one},
                      ParentCase{"moved", {1.f, 2.f, 3.f}, {}, Vec3::one},
                      ParentCase{"turned", {}, {0.f, 90.f, 0.f}, Vec3::one},
                      ParentCase{"turned_and_scaled", {4.f, 0.f, -1.f}, {30.f, 45.f, 60.f}, {2.f, 2.f, 2.f}},
                      ParentCase{"stretched", {-1.f, 0.f, 2.f}, {0.f, 0.f, 90.f}, {1.f, 2.f, 3.f}},
                      ParentCase{"mirrored", {0.f, 1.f, 0.f}, {0.f, 200.f, 0.f}, {-1.f, 1.f, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransformTest, ChildOfATurnedScaledParent) {
    Transform& parent = Make("parent", {10.f, 0.f, 0.f}, {0.f, 90.f, 0.f}, {2.f, 2.f, 2.f});
    // The child's local (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved by 10 to
    // (12, 0, 0). Its forward stays of length one in spite of the scale.
    Transform& child = Make("child", {0.f, 0.f, 1.f}, {}, Vec3::one, &parent);
    // A quarter turn about up takes the parent's forward to the world's right.
    ExpectNear(child.Position(), {12.f, 0.f, 0.f});
    ExpectNear(child.Forward(), Vec3::right);
    ExpectNear(child.LossyScale(), {2.f, 2.f, 2.f});
}

TEST_F(TransformTest, SetParentKeepsWorldValuesOrLocalValuesAsAsked) {
    Transform& parent = Make("parent", {1.f, 0.f, 0.f}, {0.f, 90.f, 0.f}, {2.f, 2.f, 2.f});
    Transform& kept = Make("kept", {5.f, 0.f, 0.f}, {0.f, 30.f, 0.f}, {3.f, 3.f, 3.f});
    Transform& moved = Make("moved", {5.f, 0.f, 0.f}, {0.f, 30.f, 0.f}, {3.f, 3.f, 3.f});
    Quaternion rotation = kept.Rotation();

    // With true the world values stay and the local ones are worked out again: scale 3 / 2 = 1.5,
    // and yaw 30 - 90 = -60, which reads as 300 because angles are given from 0 up to 360.
    kept.SetParent(&parent, true);
    ExpectNear(kept.Position(), {5.f, 0.f, 0.f});
    ExpectSameRotation(kept.Rotation(), rotation);
    ExpectNear(kept.LossyScale(), {3.f, 3.f, 3.f});
    ExpectNear(kept.LocalScale(), {1.5f, 1.5f, 1.5f});
    ExpectNear(kept.LocalEulerAngles(), {0.f, 300.f, 0.f}, 1e-3f);

    moved.SetParent(&parent, false);
    ExpectNear(moved.LocalPosition(), {5.f, 0.f, 0.f});
    // The local values stay, so the world ones change: (5, 0, 0) doubles to (10, 0, 0), the
    // quarter turn takes it to (0, 0, -10), and the parent's position makes it (1, 0, -10). The
    // yaws add up to 120.
    ExpectNear(moved.Position(), {1.f, 0.f, -10.f});
    ExpectNear(moved.EulerAngles(), {0.f, 120.f, 0.f}, 1e-3f);

    // Back to the root, keeping the world values.
    kept.SetParent(nullptr);
    ExpectNear(kept.Position(), {5.f, 0.f, 0.f});
    ExpectNear(kept.LocalScale(), {3.f, 3.f, 3.f});
    // Only "moved" is left, so leaving a parent also takes the transform off that parent's list.
    EXPECT_EQ(parent.ChildCount(), 1);
}

TEST_F(TransformTest, SetParentRefusesCycles) {
    Transform& a = Make("a");
    Transform& b = Make("b", {}, {}, Vec3::one, &a);
    Transform& c = Make("c", {}, {}, Vec3::one, &b);
    // c hangs below a, so this would close a loop and a walk up to the root would never end. The
    // call leaves the parent as it was, as does making a transform its own parent.
    a.SetParent(&c);
    EXPECT_EQ(a.Parent(), nullptr);
    a.SetParent(&a);
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_TRUE(c.IsChildOf(a));
    // A transform counts as a child of itself, and the root of a chain is the topmost transform
    // itself.
    EXPECT_TRUE(c.IsChildOf(c));
    EXPECT_FALSE(a.IsChildOf(c));
    EXPECT_EQ(&c.Root(), &a);
}

// World values are kept between reads: every change that moves a transform must reach the
// values kept below it, however deep and whichever value was read last.
TEST_F(TransformTest, KeptWorldValuesFollowEveryChangeAbove) {
    Transform& grand = Make("grand", {1.f, 0.f, 0.f});
    Transform& parent = Make("parent", {0.f, 2.f, 0.f}, {}, Vec3::one, &grand);
    Transform& child = Make("child", {0.f, 0.f, 3.f}, {}, Vec3::one, &parent);
    Transform& other = Make("other", {10.f, 0.f, 0.f}, {0.f, 90.f, 0.f}, {2.f, 2.f, 2.f});
    // Fills the kept values just before a change, so that there is something out of date to be
    // found afterwards. The results are not needed.
    auto readAll = [&] {
        child.Position();
        child.Rotation();
        child.LossyScale();
        child.LocalToWorldMatrix();
    };
    // Checks that three routes to the child's position agree: the matrix's translation column
    // m[3], the kept position, and the parent's TransformPoint. The trace names the change that
    // came before a failure.
    auto expectComposed = [&](const char* after) {
        SCOPED_TRACE(after);
        const Matrix4x4 m = child.LocalToWorldMatrix();
        ExpectNear(Vector3(m[3]), child.Position());
        // TransformPoint walks the chain's local values, keeping nothing.
        ExpectNear(child.Position(), child.Parent()->TransformPoint(child.LocalPosition()));
    };
    readAll();
    ExpectNear(child.Position(), {1.f, 2.f, 3.f});

    grand.SetLocalPosition({0.f, 0.f, 0.f});
    ExpectNear(child.Position(), {0.f, 2.f, 3.f});
    expectComposed("a grandparent's position");

    readAll();
    grand.SetLocalEulerAngles({0.f, 90.f, 0.f});
    ExpectSameRotation(child.Rotation(), Quat::Euler({0.f, 90.f, 0.f}));
    // The child was at (0, 2, 3) from the grandparent at the origin. A quarter turn about up takes
    // z 3 to x 3 and leaves the height.
    ExpectNear(child.Position(), {3.f, 2.f, 0.f});
    expectComposed("a grandparent's rotation");

    readAll();
    parent.SetLocalScale({2.f, 2.f, 2.f});
    ExpectNear(child.LossyScale(), {2.f, 2.f, 2.f});
    // The parent's scale doubles the child's offset from 3 to 6 but not the parent's own height of
    // 2, which is measured in the grandparent's space.
    ExpectNear(child.Position(), {6.f, 2.f, 0.f});
    expectComposed("a parent's scale");

    readAll();
    parent.SetParent(&other, false);
    // The scale of 2 on "other" multiplies the parent's 2. The grandparent is no longer in the
    // chain.
    ExpectNear(child.LossyScale(), {4.f, 4.f, 4.f});
    expectComposed("a parent's new parent");

    readAll();
    other.Rotate({0.f, 90.f, 0.f});
    expectComposed("a local turn above");
    readAll();
    // The true asks for a move along the world's axes; Rotate above, without it, turned about the
    // transform's own.
    other.Translate({1.f, 0.f, 0.f}, true);
    expectComposed("a move above");

    // A read of the parent alone, then a change above: the child's kept values go too.
    child.Position();
    parent.Position();
    other.SetPosition({0.f, 0.f, 0.f});
    expectComposed("a change after reads at two levels");

    child.SetParent(nullptr, true);
    const Vector3 kept = child.Position();
    // After the child has left the chain, a move of its former ancestor must no longer reach it.
    other.SetPosition({50.f, 50.f, 50.f});
    ExpectNear(child.Position(), kept);
}

TEST_F(TransformTest, FindAndSiblingOrder) {
    Transform& root = Make("root");
    Transform& arm = Make("arm", {}, {}, Vec3::one, &root);
    Transform& leg = Make("leg", {}, {}, Vec3::one, &root);
    Transform& hand = Make("hand", {}, {}, Vec3::one, &arm);
    // Each part of the path between slashes names a direct child of the transform found so far, so
    // "hand" alone is not found from the root.
    EXPECT_EQ(root.Find("arm/hand"), &hand);
    EXPECT_EQ(root.Find("leg"), &leg);
    EXPECT_EQ(root.Find("hand"), nullptr);  // only direct children by name
    EXPECT_EQ(root.Find("arm/foot"), nullptr);
    EXPECT_EQ(root.Find(""), nullptr);
    leg.SetAsFirstSibling();
    EXPECT_EQ(root.GetChild(0), &leg);
    EXPECT_EQ(arm.GetSiblingIndex(), 1);
    // An index past the end is brought down to the last place, here 1 of two children. GetChild
    // does not do this: outside the range, on either side, it returns null.
    leg.SetSiblingIndex(99);
    EXPECT_EQ(root.GetChild(1), &leg);
    EXPECT_EQ(root.GetChild(2), nullptr);
    EXPECT_EQ(root.GetChild(-1), nullptr);
}

TEST_F(TransformTest, RotateInLocalAndWorldSpace) {
    Transform& parent = Make("parent", {}, {0.f, 90.f, 0.f});
    Transform& local = Make("local", {}, {}, Vec3::one, &parent);
    Transform& world = Make("world", {}, {}, Vec3::one, &parent);
    local.Rotate({90.f, 0.f, 0.f});
    world.Rotate({90.f, 0.f, 0.f}, true);
    // Pitching down about its own right (the world's -z here) or about the world's right.
    ExpectNear(local.Forward(), Vec3::down);
    // The yawed parent makes this transform's forward the world's right, the very axis of the
    // turn, so forward stays and only up moves, to the world's forward.
    ExpectNear(world.Forward(), Vec3::right);
    ExpectNear(world.Up(), {0.f, 0.f, 1.f});

    Transform& orbit = Make("orbit", {1.f, 0.f, 0.f});
    // RotateAround changes both place and facing: (1, 0, 0) swings to (0, 0, -1), and the forward
    // turns by the same 90 degrees.
    orbit.RotateAround(Vec3::zero, Vec3::up, 90.f);
    ExpectNear(orbit.Position(), {0.f, 0.f, -1.f});
    ExpectNear(orbit.Forward(), Vec3::right);
}

struct EulerCase {
    const char* name;
    Vector3 euler;
};

class EulerTest : public ::testing::TestWithParam<EulerCase> {};

// Compares rotations and not angles, because different angles can describe one turn: pitch 100,
// yaw 10, roll 10 is the same as pitch 80, yaw 190, roll 190.
TEST_P(EulerTest, EulerAndBackIsTheSameRotation) {
    Quaternion q = Quat::Euler(GetParam().euler);
    Vector3 back = Quat::ToEuler(q);
    for (float v : {back.x, back.y, back.z}) {
        // Each angle must lie from 0 up to but not including 360, also for negative inputs and
        // those over a full turn.
        EXPECT_GE(v, 0.f);
        EXPECT_LT(v, 360.f);
    }
    ExpectSameRotation(Quat::Euler(back), q);
}

// At a pitch of exactly 90 or -90 yaw and roll turn about the same line, so only their combination
// is fixed and the split may come back different. The cases just beside it test the change to the
// ordinary formula.
INSTANTIATE_TEST_SUITE_P(Angles, EulerTest,
                         ::testing::Values(EulerCase{"zero", {0.f, 0.f, 0.f}},
                                           EulerCase{"plain", {10.f, 20.f, 30.f}},
                                           EulerCase{"negative", {-45.f, -120.f, -10.f}},
                                           EulerCase{"over_a_turn", {370.f, 725.f, 400.f}},
                                           EulerCase{"half_turn", {0.f, 180.f, 0.f}},
                                           EulerCase{"pitch_up_straight", {-90.f, 30.f, 0.f}},
                                           EulerCase{"pitch_down_straight", {90.f, 0.f, 40.f}},
                                           EulerCase{"near_straight_down", {89.5f, 30.f, 40.f}},
                                           EulerCase{"near_straight_up", {-89.9f, 200.f, 15.f}},
                                           EulerCase{"all_axes", {45.f, 45.f, 45.f}},
                                           EulerCase{"pitch_past_vertical", {100.f, 10.f, 10.f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EulerSweepTest, RoundTripHoldsAllTheWayToAStraightPitch) {
    // The values close in on 90 from both sides, where the cosine of the pitch nears zero and
    // small float errors grow in yaw and roll. 269.9 is the same pitch as -90.1, just past
    // straight up.
    for (float x : {-90.f, -89.999f, -89.99f, -89.9f, -89.f, -30.f, 0.f, 60.f, 89.f, 89.9f, 89.99f, 89.999f,
                    90.f, 91.f, 179.f, 269.9f})
        for (float y : {0.f, 33.f, 181.f, 300.f})
            for (float z : {0.f, 17.f, 95.f, 350.f}) {
                Quaternion q = Quat::Euler(x, y, z);
                EXPECT_LT(TurnBetween(Quat::Euler(Quat::ToEuler(q)), q), 0.01) << x << " " << y << " " << z;
            }
}

// The first check tells the orders apart: with the yaw first, forward would turn to right, and a
// pitch about that same axis would leave it there instead of tipping it down.
TEST(EulerConventionTest, AppliesRollThenPitchThenYaw) {
    // Pitch first: forward tips to straight down and the yaw after it leaves it there.
    ExpectNear(Quat::Euler(90.f, 90.f, 0.f) * Vec3::forward, Vec3::down);
    ExpectNear(Quat::Euler(0.f, 90.f, 0.f) * Vec3::forward, Vec3::right);
    ExpectNear(Quat::Euler(0.f, 0.f, 90.f) * Vec3::right, Vec3::up);
    ExpectNear(Quat::ToEuler(Quat::Euler(10.f, 20.f, 30.f)), {10.f, 20.f, 30.f}, 1e-3f);
    // Negative angles come back a full turn higher: -10 as 350 and -20 as 340.
    ExpectNear(Quat::ToEuler(Quat::Euler(-10.f, -20.f, 0.f)), {350.f, 340.f, 0.f}, 1e-3f);
}

struct SignedAngleCase {
    Vector3 from, to, axis;
    float expected;
};

class SignedAngleTest : public ::testing::TestWithParam<SignedAngleCase> {};

TEST_P(SignedAngleTest, PositiveAboutUpTurnsForwardTowardRight) {
    const auto& c = GetParam();
    EXPECT_NEAR(SignedAngle(c.from, c.to, c.axis), c.expected, 1e-3f);
}

// The axis decides only the sign; the size is the full angle between the vectors. For (3, 5, 3)
// the cosine is 3 / sqrt(43), which gives 62.77 degrees, where an angle measured flat about up
// would be 45. A zero vector gives 0.
INSTANTIATE_TEST_SUITE_P(Angles, SignedAngleTest,
                         ::testing::Values(SignedAngleCase{Vec3::forward, Vec3::right, Vec3::up, 90.f},
                                           SignedAngleCase{Vec3::right, Vec3::forward, Vec3::up, -90.f},
                                           SignedAngleCase{Vec3::forward, Vec3::left, Vec3::up, -90.f},
                                           SignedAngleCase{Vec3::forward, Vec3::right, Vec3::down, -90.f},
                                           SignedAngleCase{Vec3::forward, {1.f, 0.f, 1.f}, Vec3::up, 45.f},
                                           SignedAngleCase{
                                               Vec3::forward, {3.f, 5.f, 3.f}, Vec3::up, 62.7744f},
                                           SignedAngleCase{Vec3::forward, Vec3::forward, Vec3::up, 0.f},
                                           SignedAngleCase{Vec3::forward, Vec3::zero, Vec3::up, 0.f}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(SignedAngleTest, AgreesWithATurnAboutUp) {
    // The range stops short of 180 either way, where a turn to the left and one to the right end
    // at the same vector and the sign would not be determined.
    for (float degrees = -170.f; degrees <= 170.f; degrees += 17.f) {
        Vector3 turned = Quat::AngleAxis(degrees, Vec3::up) * Vec3::forward;
        EXPECT_NEAR(SignedAngle(Vec3::forward, turned, Vec3::up), degrees, 1e-3f) << degrees;
        EXPECT_NEAR(Angle(Vec3::forward, turned), std::abs(degrees), 1e-3f);
    }
}

TEST(LookRotationTest, ForwardFollowsTheDirectionAndUpStaysUpright) {
    // None of these is exactly vertical, so an upright up exists for each; the last is nearly
    // straight down. Their lengths differ, hence the comparison with the normalized direction.
    for (Vector3 dir : {Vector3{1.f, 0.f, 0.f}, Vector3{0.f, 0.f, -1.f}, Vector3{1.f, 1.f, 1.f},
                        Vector3{-2.f, -0.5f, 0.3f}, Vector3{0.f, -1.f, 0.01f}}) {
        Quaternion q = Quat::LookRotation(dir);
        ExpectNear(q * Vec3::forward, Normalized(dir));
        Vector3 up = q * Vec3::up;
        EXPECT_NEAR(glm::dot(up, Normalized(dir)), 0.f, 1e-4f);
        EXPECT_GT(up.y, 0.f);
        // No roll: the right axis stays level.
        EXPECT_NEAR((q * Vec3::right).y, 0.f, 1e-4f);
    }
    ExpectSameRotation(Quat::LookRotation(Vec3::forward), Quat::identity);
    ExpectSameRotation(Quat::LookRotation(Vec3::right), Quat::Euler(0.f, 90.f, 0.f));
    // A zero direction gives the identity rather than NaN.
    ExpectSameRotation(Quat::LookRotation(Vec3::zero), Quat::identity);
    // Looking straight along up still gives a proper rotation.
    Quaternion straightUp = Quat::LookRotation(Vec3::up);
    ExpectNear(straightUp * Vec3::forward, Vec3::up);
    // Here the direction and the default up are parallel, so their cross product is zero and gives
    // no right axis. The length check would also fail on NaN.
    EXPECT_NEAR(glm::length(straightUp), 1.f, 1e-5f);
    // A custom up rolls the result.
    ExpectNear(Quat::LookRotation(Vec3::forward, Vec3::right) * Vec3::up, Vec3::right);
}

TEST_F(TransformTest, LookAtTurnsTheForwardToThePoint) {
    Transform& eye = Make("eye", {1.f, 2.f, 3.f});
    // The argument is a point, not a direction: from (1, 2, 3) to (1, 2, 10) is (0, 0, 7), so the
    // eye looks along forward.
    eye.LookAt({1.f, 2.f, 10.f});
    ExpectNear(eye.Forward(), Vec3::forward);
    eye.LookAt({4.f, 2.f, 3.f});
    ExpectNear(eye.Forward(), Vec3::right);
    eye.LookAt(eye.Position());  // no direction: the rotation is kept
    ExpectNear(eye.Forward(), Vec3::right);
}

TEST(MathTest, RotationHelpers) {
    ExpectSameRotation(Quat::FromToRotation(Vec3::forward, Vec3::right), Quat::Euler(0.f, 90.f, 0.f));
    // For opposite vectors any axis at right angles to them would do, so only the turned vector is
    // checked, not the rotation itself.
    ExpectNear(Quat::FromToRotation(Vec3::forward, Vec3::back) * Vec3::forward, Vec3::back);
    EXPECT_NEAR(Quat::Angle(Quat::identity, Quat::Euler(0.f, 90.f, 0.f)), 90.f, 1e-3f);
    // The step is limited to 30 of the 90 degrees. A limit larger than the angle left, as in the
    // 720 case, ends on the target and does not overshoot.
    Quaternion step = Quat::RotateTowards(Quat::identity, Quat::Euler(0.f, 90.f, 0.f), 30.f);
    EXPECT_NEAR(Quat::Angle(Quat::identity, step), 30.f, 1e-2f);
    ExpectSameRotation(Quat::RotateTowards(Quat::identity, Quat::Euler(0.f, 90.f, 0.f), 720.f),
                       Quat::Euler(0.f, 90.f, 0.f));
    ExpectSameRotation(Quat::AngleAxis(45.f, Vec3::zero), Quat::identity);
    // A vector this short becomes zero instead of being stretched to length one, so callers can
    // get a zero vector back from Normalized.
    ExpectNear(Normalized(Vector3{1e-7f, 0.f, 0.f}), Vec3::zero);
    // The length is 5 and the limit 1, so each part is divided by 5 and the direction stays.
    ExpectNear(ClampMagnitude({3.f, 4.f, 0.f}, 1.f), {0.6f, 0.8f, 0.f});
    ExpectNear(MoveTowards(Vec3::zero, {10.f, 0.f, 0.f}, 3.f), {3.f, 0.f, 0.f});
    ExpectNear(MoveTowards(Vec3::zero, {1.f, 0.f, 0.f}, 3.f), {1.f, 0.f, 0.f});
    ExpectNear(ProjectOnPlane({1.f, 2.f, 3.f}, Vec3::up), {1.f, 0.f, 3.f});
    // Halves go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4.
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);
    EXPECT_EQ(Mathf::RoundToInt(3.5f), 4);
    // With equal bounds the range is zero, and the result is 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.f, 2.f, 5.f), 0.f);
}

}  // namespace
}  // namespace engine

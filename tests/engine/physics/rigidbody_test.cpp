// Rigid bodies: gravity, forces in each mode, constraints, drag, kinematic moves, teleports,
// sleeping, and bodies gathering the colliders below them whatever the order they arrive in.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/game_object.h"
#include "tests/engine/physics/physics_test_support.h"

namespace engine {
namespace {

using testing::PhysicsTest;

class RigidbodyTest : public PhysicsTest {
public:
    // A unit cube with a dynamic body, gravity off unless asked, no angular drag.
    Rigidbody* Cube(const std::string& name, const Vector3& position, bool gravity = false) {
        GameObject* go = Object(name, position);
        Rigidbody* rb = Body(go, false);
        rb->SetUseGravity(gravity);
        rb->SetAngularDrag(0.f);
        Box(go, Vector3(1.f));
        return rb;
    }
};

// With dt = 0.02 and n = 50 the fall is 9.81 * 0.0004 * 1275, about 5.003, whereas the continuous
// formula gives 4.905. The tolerance of 1e-3 therefore tells the two apart.
TEST_F(RigidbodyTest, FallsUnderGravityWhichCanBeChangedOrTurnedOff) {
    Rigidbody* falling = Cube("falling", Vec3::zero, true);
    Rigidbody* floating = Cube("floating", Vector3(5.f, 0.f, 0.f), false);
    Step(50);
    // One second of semi-implicit Euler steps: v = g t, y = g dt^2 n (n + 1) / 2.
    EXPECT_NEAR(falling->Velocity().y, -9.81f, 1e-3f);
    EXPECT_NEAR(falling->transform().Position().y, -9.81f * 0.0004f * 50 * 51 / 2, 1e-3f);
    EXPECT_EQ(floating->transform().Position(), Vector3(5.f, 0.f, 0.f));

    // Gravity is changed while both bodies exist. The falling one must gain 2 * 10 * 0.02 = 0.4
    // along z and keep its y speed, and the floating one must pick up the current gravity once it
    // is switched on.
    Physics::SetGravity(Vector3(0.f, 0.f, 2.f));
    EXPECT_EQ(Physics::Gravity(), Vector3(0.f, 0.f, 2.f));
    Vector3 before = falling->Velocity();
    Step(10);
    EXPECT_NEAR(falling->Velocity().z - before.z, 0.4f, 1e-4f);
    EXPECT_NEAR(falling->Velocity().y, before.y, 1e-4f);
    floating->SetUseGravity(true);
    Step(10);
    EXPECT_NEAR(floating->Velocity().z, 0.4f, 1e-4f);
}

struct ForceCase {
    const char* name;
    ForceMode mode;
    float expectedSpeed;  // after one 0.02 s step, for 10 units of push on 2 kg
};

class ForceModes : public RigidbodyTest, public ::testing::WithParamInterface<ForceCase> {};

// The expected speeds are 0.1, 0.2, 5 and 10. Force and Impulse divide by the mass of 2, while
// Force and Acceleration are scaled by the step of 0.02.
const ForceCase kForces[] = {
    {"Force", ForceMode::Force, 10.f / 2.f * 0.02f},
    {"Acceleration", ForceMode::Acceleration, 10.f * 0.02f},
    {"Impulse", ForceMode::Impulse, 10.f / 2.f},
    {"VelocityChange", ForceMode::VelocityChange, 10.f},
};

INSTANTIATE_TEST_SUITE_P(Modes, ForceModes, ::testing::ValuesIn(kForces),
                         [](const auto& info) { return std::string(info.param.name); });

// The step after the push is followed by another without one. The speed must stay the same, which
// shows both that a force is not applied twice and that an impulse is not lost.
TEST_P(ForceModes, ChangeVelocityAsTheModeSays) {
    Rigidbody* rb = Cube("cube", Vec3::zero);
    rb->SetMass(2.f);
    Step();
    rb->AddForce(Vector3(10.f, 0.f, 0.f), GetParam().mode);
    Step();
    EXPECT_NEAR(rb->Velocity().x, GetParam().expectedSpeed, 1e-4f);
    Step();
    EXPECT_NEAR(rb->Velocity().x, GetParam().expectedSpeed, 1e-4f) << "a force lasts one step";
}

// The cubes stand 5 apart, so none touches another. For c the arm is (0.5, 0, 0) and the push (0,
// 0, 1), and their cross product is (0, -0.5, 0), hence the negative turn. Its linear speed is
// still the full 1, as pushing off centre does not weaken the push.
TEST_F(RigidbodyTest, TorqueModesAndForcesOffCentreTurnTheBody) {
    Rigidbody* a = Cube("a", Vec3::zero);
    Rigidbody* b = Cube("b", Vector3(5.f, 0.f, 0.f));
    Rigidbody* c = Cube("c", Vector3(10.f, 0.f, 0.f));
    Step();
    a->AddTorque(Vector3(0.f, 3.f, 0.f), ForceMode::VelocityChange);
    b->AddTorque(Vector3(0.f, 3.f, 0.f), ForceMode::Acceleration);
    c->AddForceAtPosition(Vector3(0.f, 0.f, 1.f), Vector3(10.5f, 0.f, 0.f), ForceMode::Impulse);
    Step();
    EXPECT_NEAR(a->AngularVelocity().y, 3.f, 1e-4f);
    EXPECT_NEAR(b->AngularVelocity().y, 3.f * 0.02f, 1e-4f) << "acceleration ignores the inertia";
    EXPECT_LT(c->AngularVelocity().y, -0.1f) << "a push at +x toward +z turns the body about -y";
    EXPECT_NEAR(c->Velocity().z, 1.f, 1e-4f);
}

// Gravity and the upward push both act on the frozen y axis, so y must stay exactly 0 and not just
// close to it. The free axes move 1 * 10 * 0.02 = 0.2.
TEST_F(RigidbodyTest, ConstraintsFreezeAxes) {
    Rigidbody* rb = Cube("cube", Vec3::zero, true);
    rb->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    Step();
    rb->AddForce(Vector3(1.f, 5.f, 1.f), ForceMode::VelocityChange);
    rb->AddTorque(Vector3(1.f, 1.f, 1.f), ForceMode::VelocityChange);
    Step(10);
    Vector3 p = rb->transform().Position();
    EXPECT_EQ(p.y, 0.f);
    EXPECT_NEAR(p.x, 0.2f, 1e-4f);
    EXPECT_NEAR(p.z, 0.2f, 1e-4f);
    EXPECT_EQ(Magnitude(rb->AngularVelocity()), 0.f);
    EXPECT_NEAR(Quat::Angle(rb->transform().Rotation(), Quat::identity), 0.f, 1e-3f);
}

// The speed is divided by 1.1, giving 9.09. Multiplying by 1 - 0.1 would give 9, which the
// tolerance rejects.
TEST_F(RigidbodyTest, DragSlowsByOnePlusDragTimesTheStep) {
    Rigidbody* rb = Cube("cube", Vec3::zero);
    rb->SetDrag(5.f);
    rb->SetAngularDrag(0.f);
    rb->SetVelocity(Vector3(10.f, 0.f, 0.f));
    Step();
    EXPECT_NEAR(rb->Velocity().x, 10.f / (1.f + 5.f * 0.02f), 1e-4f);
    // A negative drag is logged and refused, and the earlier value of 5 stays in force.
    rb->SetDrag(-1.f);
    EXPECT_TRUE(log.ContainsSubstring("drag must be zero or more"));
    EXPECT_EQ(rb->Drag(), 5.f);
}

// A kinematic move only sets a target, which the next step reaches. The velocity is the distance
// over the step, 0.1 / 0.02 = 5, and drops back to zero once no new target is given.
TEST_F(RigidbodyTest, KinematicMovePositionArrivesAtTheNextStepWithAVelocity) {
    GameObject* go = Object("platform", Vec3::zero);
    Rigidbody* rb = Body(go, true);
    Box(go, Vector3(1.f));
    Step();
    rb->MovePosition(Vector3(0.1f, 0.f, 0.f));
    rb->MoveRotation(Quat::Euler(0.f, 10.f, 0.f));
    EXPECT_EQ(go->transform().Position(), Vec3::zero) << "not before the step";
    Step();
    EXPECT_EQ(go->transform().Position(), Vector3(0.1f, 0.f, 0.f));
    EXPECT_NEAR(Quat::Angle(go->transform().Rotation(), Quat::Euler(0.f, 10.f, 0.f)), 0.f, 1e-3f);
    EXPECT_NEAR(rb->Velocity().x, 0.1f / 0.02f, 1e-2f);
    EXPECT_NEAR(rb->Position().x, 0.1f, 1e-6f);
    RaycastHit hit;
    // At x = 0.55 the ray passes beside the cube's old place, which ended at 0.5, and hits only if
    // queries use the new one.
    ASSERT_TRUE(Physics::Raycast(Vector3(0.55f, 5.f, 0.f), Vec3::down, hit)) << "queries see it there";
    // With no new target it stays put, however gravity is set.
    Step(5);
    EXPECT_EQ(go->transform().Position(), Vector3(0.1f, 0.f, 0.f));
    EXPECT_NEAR(Magnitude(rb->Velocity()), 0.f, 1e-4f);
}

// A dynamic body jumps as soon as MovePosition is called, while a kinematic one waits for the
// step. Writing to the transform is also taken as a teleport. In both cases the velocity of 1
// survives, so the next step adds 0.02 to the new position.
TEST_F(RigidbodyTest, DynamicMovePositionAndTransformChangesTeleport) {
    Rigidbody* rb = Cube("cube", Vec3::zero);
    rb->SetVelocity(Vector3(1.f, 0.f, 0.f));
    Step();
    rb->MovePosition(Vector3(5.f, 0.f, 0.f));
    EXPECT_EQ(rb->transform().Position(), Vector3(5.f, 0.f, 0.f)) << "at once";
    Step();
    EXPECT_NEAR(rb->transform().Position().x, 5.02f, 1e-4f) << "keeping its velocity";
    rb->transform().SetPosition(Vector3(-5.f, 0.f, 0.f));
    Step();
    EXPECT_NEAR(rb->transform().Position().x, -4.98f, 1e-4f);
    EXPECT_NEAR(rb->Velocity().x, 1.f, 1e-4f);
}

TEST_F(RigidbodyTest, AMoveThatIsNotFiniteOrFarPastAnySceneIsRefusedKeepingTheLastGoodPosition) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    // Covers NaN, both infinities, a finite value close to the largest float, and one just past
    // the 1e9 limit, so a check for finite numbers alone would not be enough.
    const Vector3 bad[] = {
        {nan, 0.f, 0.f}, {0.f, kInf, 0.f}, {0.f, 0.f, -kInf}, {3.4e38f, 0.f, 0.f}, {0.f, -2e9f, 0.f}};
    for (bool kinematic : {true, false}) {
        GameObject* go = Object(kinematic ? "kinematic" : "dynamic", Vec3::zero);
        Rigidbody* rb = Body(go, kinematic);
        rb->SetUseGravity(false);
        Box(go, Vector3(1.f));
        const float z = kinematic ? 0.f : 10.f;  // apart, so the two never touch
        // Gives a known good position to fall back on. The dynamic body jumps there at once, and
        // the kinematic one arrives with the step below.
        rb->MovePosition(Vector3(2.f, 0.f, z));
        Step();
        for (const Vector3& target : bad) {
            SCOPED_TRACE(::testing::Message()
                         << kinematic << " " << target.x << " " << target.y << " " << target.z);
            // Cleared for each target, so that the count of four below stands for exactly one
            // error from each of the four refused calls.
            log.Clear();
            rb->MovePosition(target);
            rb->SetPosition(target);
            rb->MoveRotation(Quaternion(nan, 0.f, 0.f, 1.f));
            // A quaternion of all zeros is finite but describes no rotation, since it cannot be
            // brought to unit length.
            rb->SetRotation(Quaternion(0.f, 0.f, 0.f, 0.f));
            Step();
            EXPECT_EQ(log.Count(LogType::Error), 4);
            EXPECT_TRUE(log.ContainsSubstring("MovePosition needs a finite target within 1e9 of the origin"));
            EXPECT_EQ(go->transform().Position(), Vector3(2.f, 0.f, z));
            EXPECT_TRUE(std::isfinite(rb->Velocity().x));
            EXPECT_NEAR(Quat::Angle(go->transform().Rotation(), Quat::identity), 0.f, 1e-3f);
        }
        // A good move still works afterwards.
        rb->MovePosition(Vector3(3.f, 0.f, z));
        Step();
        EXPECT_NEAR(go->transform().Position().x, 3.f, 1e-4f);
        rb->SetVelocity(Vec3::zero);
    }
}

// The cube starts just touching the ground, whose top is at y = 0, and has 200 steps, or 4
// seconds, to fall asleep.
TEST_F(RigidbodyTest, RestingBodiesFallAsleepAndWakeWhenPushed) {
    Box(Object("ground", Vector3(0.f, -0.5f, 0.f)), Vector3(10.f, 1.f, 10.f));
    Rigidbody* rb = Cube("cube", Vector3(0.f, 0.5f, 0.f), true);
    Step(200);
    EXPECT_TRUE(rb->IsSleeping());
    // The push must wake the body at once, before any step. The step then lifts it by nearly 5 *
    // 0.02 = 0.1, from about 0.5 to about 0.6.
    rb->AddForce(Vector3(0.f, 5.f, 0.f), ForceMode::VelocityChange);
    EXPECT_FALSE(rb->IsSleeping());
    Step();
    EXPECT_GT(rb->transform().Position().y, 0.55f);
    // The cube is still rising here, so Sleep has to clear its velocity as well as stop it.
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(Magnitude(rb->Velocity()), 0.f);
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
}

// A body and its collider, enabled in either order, or the collider on a child added first.
struct OrderCase {
    const char* name;
    // Builds the body and its collider on the given object through the fixture's public helpers,
    // and returns the body that must end up owning the collider.
    std::function<Rigidbody*(RigidbodyTest&, GameObject*)> build;
};

class BuildOrders : public RigidbodyTest, public ::testing::WithParamInterface<OrderCase> {};

// Four ways to reach the same result. A collider may find a body already there, be there before
// the body, sit on a child, or be switched off and on again after it was attached. In the last
// case it has to rejoin the body.
const OrderCase kOrders[] = {
    {"BodyFirst",
     [](RigidbodyTest& t, GameObject* go) {
         Rigidbody* rb = t.Body(go, false);
         t.Sphere(go, 0.5f);
         return rb;
     }},
    {"ColliderFirst",
     [](RigidbodyTest& t, GameObject* go) {
         t.Sphere(go, 0.5f);
         return t.Body(go, false);
     }},
    {"ChildColliderFirst",
     [](RigidbodyTest& t, GameObject* go) {
         t.Sphere(t.Object("child", Vec3::zero, &go->transform()), 0.5f);
         return t.Body(go, false);
     }},
    {"ColliderEnabledLater",
     [](RigidbodyTest& t, GameObject* go) {
         Rigidbody* rb = t.Body(go, false);
         auto* c = t.Sphere(go, 0.5f);
         c->SetEnabled(false);
         c->SetEnabled(true);
         return rb;
     }},
};

INSTANTIATE_TEST_SUITE_P(Orders, BuildOrders, ::testing::ValuesIn(kOrders),
                         [](const auto& info) { return std::string(info.param.name); });

// The ball falls 1.5 in a little over half a second and has 2 seconds to settle. A body without
// its collider would drop through the ground, so the resting height of 0.5, the sphere's radius,
// proves that the shape is attached.
TEST_P(BuildOrders, TheBodyCarriesItsColliders) {
    Box(Object("ground", Vector3(0.f, -0.5f, 0.f)), Vector3(10.f, 1.f, 10.f));
    GameObject* ball = Object("ball", Vector3(0.f, 2.f, 0.f));
    Rigidbody* rb = GetParam().build(*this, ball);
    Step(100);
    EXPECT_NEAR(ball->transform().Position().y, 0.5f, 0.03f) << "landed on its collider";
    // Children are searched too, because in one case the sphere is not on the ball itself.
    for (Collider* c : ball->GetComponentsInChildren<Collider>()) EXPECT_EQ(c->AttachedRigidbody(), rb);
}

// While the body exists it carries the child trigger, so the grid holds none. Once the body is
// removed, the trigger moves into the grid and the box stays as a static collider that rays still
// hit.
TEST_F(RigidbodyTest, RemovingTheBodyLeavesItsCollidersStatic) {
    GameObject* go = Object("cart", Vector3(0.f, 3.f, 0.f));
    Rigidbody* rb = Body(go, false);
    Box(go, Vector3(1.f));
    Sphere(Object("flag", Vector3(0.f, 1.f, 0.f), &go->transform()), 0.2f, true);
    Step();
    EXPECT_EQ(World().StaticTriggerCount(), 0);
    DestroyImmediate(rb);
    Step(20);
    EXPECT_EQ(World().StaticTriggerCount(), 1);
    // One step of falling, 9.81 * 0.0004, came before the removal. The exact comparison shows that
    // the 20 steps after it moved nothing.
    EXPECT_EQ(go->transform().Position().y, 3.f - 9.81f * 0.0004f) << "stopped falling";
    EXPECT_TRUE(Physics::Raycast(Vector3(0.f, 10.f, 0.f), Vec3::down));
    EXPECT_EQ(go->GetComponent<Collider>()->AttachedRigidbody(), nullptr);
}

// Ten dynamic steps fall 9.81 * 0.0004 * 55, about 0.216, well past the bound of 0.1. Switching
// back must also stop the speed gained in the fall from carrying the crate on, so y has to match
// exactly.
TEST_F(RigidbodyTest, KinematicBodiesTurnedDynamicStartFalling) {
    GameObject* go = Object("crate", Vec3::zero);
    Rigidbody* rb = Body(go, true);
    Box(go, Vector3(1.f));
    Step(10);
    EXPECT_EQ(go->transform().Position(), Vec3::zero);
    rb->SetIsKinematic(false);
    Step(10);
    EXPECT_LT(go->transform().Position().y, -0.1f);
    rb->SetIsKinematic(true);
    float y = go->transform().Position().y;
    Step(10);
    EXPECT_EQ(go->transform().Position().y, y);
}

// The velocities are read straight after AddForce, with no step between: an impulse takes effect
// at once. The same push of 4 gives 4 / 1 = 4 and 4 / 4 = 1.
TEST_F(RigidbodyTest, HeavierBodiesGainLessFromTheSameImpulse) {
    Rigidbody* light = Cube("light", Vec3::zero);
    Rigidbody* heavy = Cube("heavy", Vector3(5.f, 0.f, 0.f));
    heavy->SetMass(4.f);
    Step();
    light->AddForce(Vector3(4.f, 0.f, 0.f), ForceMode::Impulse);
    heavy->AddForce(Vector3(4.f, 0.f, 0.f), ForceMode::Impulse);
    EXPECT_NEAR(light->Velocity().x, 4.f, 1e-5f);
    EXPECT_NEAR(heavy->Velocity().x, 1.f, 1e-5f);
    // NaN slips through simple range checks because every ordered comparison with it is false. It
    // has to be refused and the mass of 4 kept.
    heavy->SetMass(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(log.ContainsSubstring("mass must be a finite number"));
    EXPECT_EQ(heavy->Mass(), 4.f);
}

}  // namespace
}  // namespace engine

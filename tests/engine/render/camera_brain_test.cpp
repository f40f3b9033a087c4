/*
 * Tests how CameraBrain picks one VirtualCamera and drives the Camera beside it with that camera's
 * position, rotation and field of view. The fixture puts Camera and CameraBrain on one object. The
 * tests then add virtual cameras, change their priority, enabled state or targets, call Step to
 * run a frame and read the Camera back; only the custom blend test queries the brain without a
 * frame. The frame that starts a blend has progress 0, so a blend lasting n steps ends on step n +
 * 1 after the change.
 */
#include "engine/render/camera_brain.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/virtual_camera.h"
#include "tests/engine/render/render_fixture.h"

namespace engine {
namespace {

using engine::testing::RenderTest;

class CameraBrainTest : public RenderTest {
protected:
    // Subscribes before any virtual camera exists, so even the first activation of a test lands in
    // events.
    CameraBrainTest() {
        GameObject* go = Make("Main Camera");
        camera = go->AddComponent<Camera>();
        brain = go->AddComponent<CameraBrain>();
        activations = brain->CameraActivated.Subscribe(
            [this](VirtualCamera* from, VirtualCamera* to) { events.emplace_back(from, to); });
    }

    // Puts a virtual camera on its own object. The enabled flag is applied before the caller can
    // run a frame, so a camera made disabled stays out of the choice until the test enables it.
    VirtualCamera* MakeVirtual(const std::string& name, const Vector3& position, int priority,
                               float fov = 60.f, bool enabled = true) {
        GameObject* go = Make(name, position);
        auto* v = go->AddComponent<VirtualCamera>();
        v->priority = priority;
        v->fieldOfView = fov;
        v->SetEnabled(enabled);
        return v;
    }
    float X() const { return camera->transform().Position().x; }

    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
    Subscription activations;
    // Activations in the order raised, as (outgoing, incoming). Outgoing is null when no camera
    // was live before.
    std::vector<std::pair<VirtualCamera*, VirtualCamera*>> events;
};

TEST_F(CameraBrainTest, ACutLandsInTheFrameThatSeesTheChange) {
    brain->defaultBlend = {CameraBlendStyle::Cut, 0.f};
    VirtualCamera* a = MakeVirtual("A", {0.f, 0.f, 0.f}, 10, 40.f);
    VirtualCamera* b = MakeVirtual("B", {10.f, 0.f, 0.f}, 20, 70.f, false);
    Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40.f);

    b->SetEnabled(true);
    Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_FLOAT_EQ(X(), 10.f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 70.f);
    // ASSERT rather than EXPECT, because the two lines below index into the vector.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_pair(static_cast<VirtualCamera*>(nullptr), a));
    EXPECT_EQ(events[1], std::make_pair(a, b));

    // The style and time are read at each change, so the game may switch them at run time.
    brain->defaultBlend = {CameraBlendStyle::EaseInOut, 1.f};
    // With b disabled, a is the only candidate left, so the brain switches back under the new
    // style. The blend already counts as running in its first frame.
    b->SetEnabled(false);
    Step();
    EXPECT_TRUE(brain->IsBlending());
}

TEST_F(CameraBrainTest, AnEaseInOutBlendIsHalfwayAtHalfItsTimeAndDoneAtItsEnd) {
    brain->defaultBlend = {CameraBlendStyle::EaseInOut, 0.5f};
    VirtualCamera* a = MakeVirtual("A", {0.f, 0.f, 0.f}, 10, 40.f);
    VirtualCamera* b = MakeVirtual("B", {10.f, 0.f, 0.f}, 20, 60.f, false);
    // Gives the blend a rotation to interpolate too: from 0 to 90 degrees about y, the halfway
    // point is 45.
    b->transform().SetEulerAngles({0.f, 90.f, 0.f});
    Step(0.125f);
    EXPECT_FALSE(brain->IsBlending());  // the first live camera is cut to

    b->SetEnabled(true);
    // The frame that notices b starts the blend without advancing it, so the camera still stands
    // at a.
    Step(0.125f);
    // Must stop the test on failure: ActiveBlend returns null when no blend runs, and the next
    // lines dereference it.
    ASSERT_TRUE(brain->IsBlending());
    EXPECT_EQ(brain->ActiveBlend()->from.Get(), a);
    EXPECT_EQ(brain->ActiveBlend()->to.Get(), b);
    EXPECT_FLOAT_EQ(brain->ActiveBlend()->Progress(), 0.f);
    EXPECT_FLOAT_EQ(X(), 0.f);

    // Two steps of 0.125 s are half of the 0.5 s blend. The easing curve also gives 0.5 there, so
    // x is 5 and the field of view is midway between 40 and 60.
    Step(0.125f);
    Step(0.125f);
    EXPECT_FLOAT_EQ(brain->ActiveBlend()->Progress(), 0.5f);
    EXPECT_NEAR(X(), 5.f, 1e-5f);
    EXPECT_NEAR(camera->fieldOfView, 50.f, 1e-4f);
    EXPECT_NEAR(camera->transform().EulerAngles().y, 45.f, 1e-3f);

    Step(0.125f);  // eased: 3t^2 - 2t^3 at t = 0.75
    // 3 * 0.5625 - 2 * 0.421875 = 0.84375, and that share of 10 units is 8.4375.
    EXPECT_NEAR(X(), 8.4375f, 1e-4f);

    Step(0.125f);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(brain->ActiveBlend(), nullptr);
    EXPECT_FLOAT_EQ(X(), 10.f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60.f);
}

TEST_F(CameraBrainTest, TheHighestPriorityIsLiveAndTheLatestEnabledWinsATie) {
    brain->defaultBlend = {CameraBlendStyle::Cut, 0.f};
    VirtualCamera* a = MakeVirtual("A", {1.f, 0.f, 0.f}, 10);
    VirtualCamera* b = MakeVirtual("B", {2.f, 0.f, 0.f}, 20);
    VirtualCamera* c = MakeVirtual("C", {3.f, 0.f, 0.f}, 20);
    struct Change {
        const char* what;
        std::function<void()> act;
        VirtualCamera* live;
    };
    // The rows build on each other and must keep their order. For example, b wins after a is
    // deactivated only because an earlier row re-enabled b after c, and c wins last because b is
    // destroyed.
    const Change changes[] = {
        {"tie goes to the later enable", [] {}, c},
        {"disabling the live one", [&] { c->SetEnabled(false); }, b},
        {"re-enabling makes it the latest", [&] { c->SetEnabled(true); }, c},
        {"the other re-enabled", [&] { b->SetEnabled(false), b->SetEnabled(true); }, b},
        {"a priority raised at run time", [&] { a->priority = 30; }, a},
        {"deactivating its object", [&] { a->gameObject().SetActive(false); }, b},
        {"destroying the live one", [&] { Destroy(&b->gameObject()); }, c},
    };
    for (const Change& change : changes) {
        change.act();
        Step();
        Step();  // a destroy is done at the end of the frame it was asked in
        EXPECT_EQ(brain->ActiveVirtualCamera(), change.live) << change.what;
        EXPECT_EQ(X(), change.live->transform().Position().x) << change.what;
    }
    // By now a is inactive and b is gone, so this removes the last candidate. The camera stays at
    // c's x of 3.
    Destroy(&c->gameObject());
    Step();
    Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);
    EXPECT_FLOAT_EQ(X(), 3.f);  // no live camera leaves the camera where it was
}

TEST_F(CameraBrainTest, AnInterruptedBlendContinuesFromThePoseItReached) {
    brain->defaultBlend = {CameraBlendStyle::Linear, 1.f};
    MakeVirtual("A", {0.f, 0.f, 0.f}, 10);
    VirtualCamera* b = MakeVirtual("B", {10.f, 0.f, 0.f}, 20, 60.f, false);
    VirtualCamera* c = MakeVirtual("C", {-10.f, 0.f, 0.f}, 30, 60.f, false);
    Step(0.25f);
    // The first of these three steps starts the blend at 0 and the other two add 0.25 each, so the
    // camera is halfway to b when c takes over.
    b->SetEnabled(true);
    Step(0.25f);
    Step(0.25f);
    Step(0.25f);
    EXPECT_NEAR(X(), 5.f, 1e-5f);

    c->SetEnabled(true);
    Step(0.25f);
    ASSERT_TRUE(brain->IsBlending());
    // The new blend starts from a captured pose, not from a virtual camera, so from is empty. At
    // progress 0 the camera holds x = 5 instead of jumping to a or b.
    EXPECT_FALSE(brain->ActiveBlend()->from);
    EXPECT_NEAR(X(), 5.f, 1e-5f);
    Step(0.25f);
    Step(0.25f);
    // Halfway from 5 to -10 is 5 - 7.5 = -2.5.
    EXPECT_NEAR(X(), -2.5f, 1e-5f);
}

TEST_F(CameraBrainTest, UnscaledBrainsBlendWhileGameTimeIsStopped) {
    brain->defaultBlend = {CameraBlendStyle::EaseInOut, 0.5f};
    brain->ignoreTimeScale = true;
    MakeVirtual("A", {0.f, 0.f, 0.f}, 10);
    VirtualCamera* b = MakeVirtual("B", {10.f, 0.f, 0.f}, 20, 60.f, false);
    Step(0.25f);
    // With the scale at 0 only unscaled time moves on. The next two steps start the blend and then
    // advance it by 0.25 s of 0.5 s.
    Time::SetTimeScale(0.f);
    b->SetEnabled(true);
    Step(0.25f);
    Step(0.25f);
    EXPECT_NEAR(X(), 5.f, 1e-5f);

    // Back on scaled time, the frame's delta is 0, so the running blend freezes at its halfway
    // point.
    brain->ignoreTimeScale = false;
    Step(0.25f);
    EXPECT_NEAR(X(), 5.f, 1e-5f);
}

TEST_F(CameraBrainTest, CustomBlendsPickTheMostSpecificRule) {
    VirtualCamera* a = MakeVirtual("A", Vec3::zero, 10);
    VirtualCamera* b = MakeVirtual("B", Vec3::zero, 10);
    brain->defaultBlend = {CameraBlendStyle::EaseInOut, 2.f};
    brain->customBlends = {
        {"", "B", {CameraBlendStyle::Linear, 1.f}},
        {"A", "B", {CameraBlendStyle::Cut, 0.f}},
        {"B", "", {CameraBlendStyle::Linear, 3.f}},
    };
    // The rule naming both cameras wins although a looser match for B stands before it in the
    // list, so list order does not decide here. With no outgoing camera the rule for arriving at B
    // gives 1 s, leaving B gives 3 s, and a to a matches no rule and gets the default 2 s.
    EXPECT_EQ(brain->BlendFor(a, b).style, CameraBlendStyle::Cut);
    EXPECT_EQ(brain->BlendFor(nullptr, b).time, 1.f);
    EXPECT_EQ(brain->BlendFor(b, a).time, 3.f);
    EXPECT_EQ(brain->BlendFor(a, a).time, 2.f);
}

TEST_F(CameraBrainTest, VirtualCamerasFollowInTheTargetsSpaceOrTheWorldsAndAim) {
    brain->defaultBlend = {CameraBlendStyle::Cut, 0.f};
    GameObject* target = Make("Mower", {5.f, 0.f, 0.f});
    target->transform().SetEulerAngles({0.f, 90.f, 0.f});  // facing +x
    VirtualCamera* v = MakeVirtual("Follow", Vec3::zero, 10);
    v->SetFollow(&target->transform());
    v->SetLookAt(&target->transform());
    // The offset turns with the target: 4 behind and 2 up from (5, 0, 0) is (1, 2, 0). Aiming from
    // there at the target gives the direction (4, -2, 0).
    v->followOffset = {0.f, 2.f, -4.f};
    Step();
    // Behind a mower facing +x is -x.
    EXPECT_NEAR(Distance(camera->transform().Position(), {1.f, 2.f, 0.f}), 0.f, 1e-5f);
    Vector3 aim = Normalized(Vector3(4.f, -2.f, 0.f));
    EXPECT_NEAR(Distance(camera->transform().Forward(), aim), 0.f, 1e-5f);

    // In world space the target's rotation is ignored and the offset is simply added. The virtual
    // camera's own transform moves too, not just the Camera's.
    v->followSpace = FollowSpace::World;
    Step();
    EXPECT_NEAR(Distance(camera->transform().Position(), {5.f, 2.f, -4.f}), 0.f, 1e-5f);
    EXPECT_NEAR(Distance(v->transform().Position(), {5.f, 2.f, -4.f}), 0.f, 1e-5f);

    // Damping closes 99% of a jump in positionDamping seconds.
    v->positionDamping = 1.f;
    target->transform().SetPosition({15.f, 0.f, 0.f});
    // The gap of 10 shrinks by a factor of 0.01^0.1, about 0.63, so x is near 8.7.
    Step(0.1f);
    EXPECT_GT(X(), 5.5f);
    EXPECT_LT(X(), 9.f);
    // Ten steps make one second in total, which leaves 1% of the gap, 0.1.
    for (int i = 0; i < 9; ++i) Step(0.1f);
    EXPECT_NEAR(X(), 15.f - 0.1f, 1e-3f);

    // The target going away leaves the camera where it last followed it.
    v->positionDamping = 0.f;
    // The target still exists during the first step, where zero damping snaps the camera to x =
    // 15. The second step runs without it.
    Destroy(target);
    Step();
    Step();
    EXPECT_EQ(v->Follow(), nullptr);
    EXPECT_FLOAT_EQ(X(), 15.f);
}

}  // namespace
}  // namespace engine

// The camera states: the brain's blend settings around cuts and custom blend times, the show
// sequence that swings the view away and back while the mower is held, the labels that face the
// camera and the tester's camera tool.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math.h"
#include "engine/core/task.h"
#include "engine/render/camera.h"
#include "engine/render/camera_brain.h"
#include "engine/render/virtual_camera.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_test_driver.h"
#include "game/world/camera_control.h"
#include "game/world/camera_look_at.h"
#include "game/world/move_camera.h"
#include "tests/game/world/world_test_support.h"

namespace world_testing {
namespace {

using State = CameraControl::CameraState;
using engine::CameraBlendStyle;

// Gives the controller three virtual cameras, one for each state used, and a brain whose blend
// settings the tests read back to see cuts, custom times and their restoring.
class CameraControlTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        rig = engine::GameObject::Create("Cameras");
        engine::GameObject* main = engine::GameObject::Create("Main Camera");
        main->transform().SetParent(&rig->transform());
        // Camera::Main() finds the camera by this tag, and the label and tool tests rely on it.
        main->SetTag("MainCamera");
        main->AddComponent<engine::Camera>();
        brain = main->AddComponent<engine::CameraBrain>();
        // The 2 s set here is the time that a restore puts back, so every "restored" check
        // compares with it.
        brain->defaultBlend = {engine::CameraBlendStyle::Linear, 2.f};
        cameras = rig->AddComponent<CameraControl>();
        for (State state : {State::InGame, State::InGameFar, State::ShowFarm}) {
            auto* vc = engine::GameObject::Create("cam")->AddComponent<engine::VirtualCamera>();
            cameras->allDetails.push_back({state, vc});
        }
    }

    // Dereferences the state's camera without a check, so ask just for the three states set up
    // above.
    bool On(State state) const { return cameras->GetCamera(state)->Enabled(); }
    // Real time goes on while the time scale is 0, which the show tests depend on.
    double RealNow() const { return runtime->GetTime().realtimeSinceStartup; }

    engine::GameObject* rig = nullptr;
    engine::CameraBrain* brain = nullptr;
    CameraControl* cameras = nullptr;
};

TEST_F(CameraControlTest, TwoCutsInOneFrameRestartTheRestoreAndEaseFromTheNextFrame) {
    cameras->SetCameraState(State::InGame, true);
    Step();
    EXPECT_EQ(brain->defaultBlend.style, CameraBlendStyle::EaseInOut) << "a cut is for its own frame";
    Steps(8);  // 1 s into the 2 s restore

    // Two calls before the next frame: the later one decides the state, the blend time and when
    // the restore is due.
    cameras->SetCameraState(State::InGameFar, true, 0.5f);
    cameras->SetCameraState(State::ShowFarm, true, 0.25f);
    EXPECT_EQ(brain->defaultBlend.style, CameraBlendStyle::Cut);
    EXPECT_TRUE(On(State::ShowFarm));
    EXPECT_FALSE(On(State::InGameFar));
    Step();
    EXPECT_EQ(brain->defaultBlend.style, CameraBlendStyle::EaseInOut);
    EXPECT_FLOAT_EQ(brain->defaultBlend.time, 0.25f);
    // The first restore would have put the time back 1 s later; the second one waits its own 2 s.
    Steps(9);
    // Ten steps, or 1.25 s, have passed since the cuts. The first restore would have been due
    // after less than 1 s, so the time still being 0.25 shows that it was dropped.
    EXPECT_FLOAT_EQ(brain->defaultBlend.time, 0.25f);
    EXPECT_TRUE(cameras->IsRestoringBlend());
    Steps(8);
    // Now 18 steps, or 2.25 s, after the cuts, which is past the second restore's 2 s.
    EXPECT_FLOAT_EQ(brain->defaultBlend.time, 2.f);
    EXPECT_FALSE(cameras->IsRestoringBlend());
}

TEST_F(CameraControlTest, APlainSwitchLeavesAPendingRestoreRunning) {
    cameras->SetCameraState(State::InGameFar, false, 0.5f);
    Step();
    // A switch with neither a cut nor a time of its own changes the state alone; it neither
    // cancels the restore nor puts the blend time back early.
    cameras->SetCameraState(State::InGame);
    EXPECT_TRUE(cameras->IsRestoringBlend());
    EXPECT_FLOAT_EQ(brain->defaultBlend.time, 0.5f) << "the custom time still applies";
    Steps(16);
    EXPECT_FLOAT_EQ(brain->defaultBlend.time, 2.f);
    EXPECT_FALSE(cameras->IsRestoringBlend());
}

TEST_F(CameraControlTest, ASecondControllerIsRefused) {
    engine::GameObject* other = engine::GameObject::Create("More Cameras");
    other->AddComponent<CameraControl>();
    Step();
    EXPECT_TRUE(log.Contains("Tried to create a second instance of this singleton!"));
    EXPECT_EQ(CameraControl::Instance.Get(), cameras);
    // The refused controller takes its whole object with it, while Instance still points at the
    // first.
    EXPECT_EQ(engine::GameObject::Find("More Cameras"), nullptr);
}

class ShowSequenceTest : public CameraControlTest {
protected:
    void SetUp() override {
        CameraControlTest::SetUp();
        MakeGameManager();
        engine::GameObject* player = engine::GameObject::Create("Player");
        // The movement handler is added before the PlayerController, so it is already on the
        // object when the controller wakes.
        handler = player->AddComponent<CharacterMovementHandler>();
        player->AddComponent<PlayerController>();
        Step();
        GameManager::Instance->SetPlayerMovementStatus(true);  // driving, as after docking
        // The mower must be free to begin with, or the later check that the show holds it would
        // pass without proving anything.
        ASSERT_TRUE(handler->Enabled());
    }
    CharacterMovementHandler* handler = nullptr;
};

TEST_F(ShowSequenceTest, AShowOfHalfASecondsBlendAndAQuarterHoldReturnsAt750MsAndFreesTheMowerAt1750) {
    // Taken before the call, because the show runs up to its first wait inside it: the mower is
    // held and the view switched with no frame in between.
    const double start = RealNow();
    engine::Task<> show = cameras->RunShowBuildingSequence(State::ShowFarm, 0.25f, 0.5f);
    EXPECT_FALSE(handler->Enabled()) << "held at once";
    EXPECT_TRUE(On(State::ShowFarm));
    EXPECT_FLOAT_EQ(brain->defaultBlend.time, 0.5f);

    double returnedAt = -1.0, freedAt = -1.0;
    // The limit of 3 s turns a show that never ends into a failed test instead of a hang. Frames
    // of 10 ms keep the measured times within one frame of the real ones.
    while (!show.IsDone() && RealNow() - start < 3.0) {
        runtime->Step(0.01f);
        // The show blends away for 0.5 s and holds for 0.25 s, so the view returns at 0.75 s; -1
        // marks a moment not yet seen.
        if (returnedAt < 0.0 && On(State::InGame)) {
            returnedAt = RealNow() - start;
            EXPECT_FLOAT_EQ(brain->defaultBlend.time, 1.f) << "the return blends in 1 s";
        }
        if (freedAt < 0.0 && handler->Enabled()) freedAt = RealNow() - start;
    }
    ASSERT_TRUE(show.IsDone());
    // Each wait ends in the first frame past it, so each may run over by up to one frame.
    EXPECT_NEAR(returnedAt, 0.75, 0.0101);
    EXPECT_NEAR(freedAt - returnedAt, 1.0, 0.0101);
    // Both waits may run over by a frame, so the tolerance here is two frames where the checks
    // above allow one.
    EXPECT_NEAR(freedAt, 1.75, 0.0201);
    EXPECT_TRUE(log.Contains("Transition Camera: ShowFarm"));
    EXPECT_TRUE(log.Contains("Transition Camera: InGame"));
}

TEST_F(ShowSequenceTest, TheReturnWaitsForTheTaskAndTheWaitsRunInRealTime) {
    engine::TaskCompletionSource<void> finished;
    bool asked = false;
    engine::Time::SetTimeScale(0.f);  // a rewarded video stops game time, not the show
    engine::Task<> show = cameras->RunShowBuildingSequence(State::ShowFarm, 1.f, 2.f, [&] {
        asked = true;
        return finished.GetTask();
    });
    const double start = RealNow();
    while (!asked && RealNow() - start < 5.0) runtime->Step(0.05f);
    // A 2 s blend and a 1 s hold put the request for the task at 3 s, give or take one 0.05 s
    // frame, although game time stands still.
    EXPECT_NEAR(RealNow() - start, 3.0, 0.051);
    Steps(8);
    EXPECT_TRUE(On(State::ShowFarm)) << "still away while the task runs";
    finished.SetResult();
    Step();
    EXPECT_TRUE(On(State::InGame));
    // The mower stays held while the view blends back for 1 s; the nine steps that follow are
    // 1.125 s and cover it.
    EXPECT_FALSE(handler->Enabled());
    Steps(9);
    EXPECT_TRUE(show.IsDone());
    EXPECT_TRUE(handler->Enabled());
    // The time scale is global, so it is put back for the tests that follow.
    engine::Time::SetTimeScale(1.f);
}

TEST_F(ShowSequenceTest, AFailedTaskStillBringsTheViewBackAndFreesTheMower) {
    engine::TaskCompletionSource<void> failing;
    engine::Task<> show =
        cameras->RunShowBuildingSequence(State::ShowFarm, 0.f, 0.f, [&] { return failing.GetTask(); });
    // With no hold and no blend, one step is enough for the show to be waiting on the task.
    Step();
    failing.TrySetException(std::make_exception_ptr(std::runtime_error("the animals ran off")));
    Steps(10);
    EXPECT_TRUE(show.IsDone());
    // The failure is caught and logged inside the show. If it escaped, the steps that return the
    // view and free the mower would be skipped.
    EXPECT_FALSE(show.IsFaulted());
    EXPECT_TRUE(On(State::InGame));
    EXPECT_TRUE(handler->Enabled());
    EXPECT_TRUE(log.ContainsSubstring("the animals ran off"));
}

TEST_F(CameraControlTest, ALabelTurnsUprightToFaceTheCameraWithItsBack) {
    engine::Camera* main = engine::Camera::Main();
    ASSERT_NE(main, nullptr);
    brain->SetEnabled(false);  // the camera stays where the test puts it
    main->transform().SetPosition({0.f, 100.f, -100.f});
    engine::GameObject* label = engine::GameObject::Create("Label");
    label->transform().SetPosition({100.f, 0.f, 0.f});
    label->AddComponent<CameraLookAt>();
    runtime->Step(0.02f);
    // 8 x 0.02 of the 45 degrees between its start and the camera's side.
    const float turned = 45.f * 0.16f * engine::Mathf::Deg2Rad;
    // The label turns by 8 times the frame's time, here 0.16, of the remaining angle: 7.2 of the
    // 45 degrees, so its forward x is about 0.125.
    EXPECT_NEAR(label->transform().Forward().x, std::sin(turned), 1e-3f);
    Steps(40);
    const engine::Vector3 forward = label->transform().Forward();
    // From camera to label is (100, -100, 100); dropping the height leaves the direction of a
    // label that stays upright with its back to the camera.
    const engine::Vector3 away = engine::Normalized(engine::Vector3(100.f, 0.f, 100.f));
    EXPECT_NEAR(forward.x, away.x, 1e-3f);
    EXPECT_NEAR(forward.y, 0.f, 1e-3f) << "upright";
    EXPECT_NEAR(forward.z, away.z, 1e-3f);

    auto* free = label->GetComponent<CameraLookAt>();
    // With both options off, the label tilts as well and its forward axis points at the camera
    // itself, height included.
    free->constrainY = false;
    free->flipY = false;
    Steps(40);
    const engine::Vector3 toCamera =
        engine::Normalized(main->transform().Position() - label->transform().Position());
    EXPECT_NEAR(engine::Distance(label->transform().Forward(), toCamera), 0.f, 1e-3f);
}

TEST_F(CameraControlTest, TheTestersButtonCyclesTheCameraThroughItsViewpoints) {
    // Clicks reach the button through the event system, so it must exist before the first one.
    engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    engine::GameObject* cameraObject = &engine::Camera::Main()->gameObject();
    brain->SetEnabled(false);  // the tool moves the camera on its own
    cameraObject->transform().SetPosition({0.f, 0.f, 0.f});
    auto* tool = engine::GameObject::Create("MoveCamera")->AddComponent<MoveCamera>();
    for (float x : {0.f, 100.f, 200.f}) {
        engine::GameObject* viewpoint = engine::GameObject::Create("Viewpoint");
        viewpoint->transform().SetPosition({x, 10.f, 0.f});
        tool->allCameraTransforms.emplace_back(viewpoint);
    }
    // The button sits 100 from the left and 450 from the top, 200 x 100.
    const engine::Vector2 centre = engine::ui::UiTestDriver::Centre(*tool->Button());
    // Half the size is added to the corner: 100 + 100 = 200 across and 450 + 50 = 500 down. Screen
    // coordinates count up from the bottom, so the height is taken from the screen's.
    EXPECT_FLOAT_EQ(centre.x, 200.f);
    EXPECT_FLOAT_EQ(centre.y, static_cast<float>(engine::Screen::Height()) - 500.f);

    engine::ui::UiTestDriver::Click(*tool->Button());
    EXPECT_EQ(tool->Index(), 1);
    // Read after the click, since the camera may already have moved by then; the expected step is
    // a share of what remains from here.
    const engine::Vector3 before = cameraObject->transform().Position();
    runtime->Step(0.125f);
    // A quarter of the remaining way each eighth of a second.
    const engine::Vector3 after = cameraObject->transform().Position();
    EXPECT_NEAR(after.x - before.x, 0.25f * (100.f - before.x), 1e-3f);
    engine::ui::UiTestDriver::Click(*tool->Button());
    engine::ui::UiTestDriver::Click(*tool->Button());
    // The three clicks go from 0 to 1, then 2, then past the last of the three viewpoints back to
    // 0.
    EXPECT_EQ(tool->Index(), 0) << "wraps";
}

}  // namespace
}  // namespace world_testing

// The two scene services the level flow and the ship switch: environment themes and camera
// states.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/camera_brain.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/render/virtual_camera.h"
#include "game/world/camera_control.h"
#include "tests/game/world/world_test_support.h"

namespace world_testing {
namespace {

// Builds small scenes in code and reads the results straight off objects, lights and cameras. The
// theme tests switch by tag between two themes that share one object, then check the active flags,
// the main light and the global ambient colour. The camera tests switch states on a rig of three
// virtual cameras and check which are enabled and what has become of the brain's default blend.
// Only the blend test advances frames; the other switches must show their effect at once.
class EnvironmentTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        environments = engine::GameObject::Create("Environments")->AddComponent<WorldEnvironmentManager>();
        environments->mainLight = engine::GameObject::Create("Light")->AddComponent<engine::Light>();
        shared = engine::GameObject::Create("Shared");
        basicOnly = engine::GameObject::Create("BasicOnly");
        candyOnly = engine::GameObject::Create("CandyOnly");
        WorldEnvironmentManager::WorldEnvironment basic;
        basic.environment = Tag::Basic;
        // shared is in both lists, so a switch that hid Basic's objects after showing Candy's
        // would wrongly leave it off.
        basic.objects = {basicOnly, shared};
        basic.lightIntensity = 1.f;
        WorldEnvironmentManager::WorldEnvironment candy;
        candy.environment = Tag::Candy;
        candy.objects = {candyOnly, shared};
        // Differs from Basic's 1, so reading 0.4 later proves that Candy's light was applied.
        candy.lightIntensity = 0.4f;
        candy.ambientColor = engine::Colors::magenta;
        environments->allEnvironments = {basic, candy};
    }

    WorldEnvironmentManager* environments = nullptr;
    engine::GameObject* shared = nullptr;
    engine::GameObject* basicOnly = nullptr;
    engine::GameObject* candyOnly = nullptr;
};

TEST_F(EnvironmentTest, AThemeShowsItsObjectsAndLightAndKeepsSharedObjectsOn) {
    environments->ActivateEnvironment(Tag::Candy);
    EXPECT_EQ(environments->CurrentEnvironment(), Tag::Candy);
    EXPECT_TRUE(candyOnly->ActiveSelf());
    EXPECT_TRUE(shared->ActiveSelf());
    EXPECT_FALSE(basicOnly->ActiveSelf());
    EXPECT_EQ(environments->mainLight->intensity, 0.4f);
    EXPECT_EQ(engine::RenderSettings::ambientLight, engine::Colors::magenta);
}

TEST_F(EnvironmentTest, NoneHidesEveryThemeObjectAndKeepsTheLook) {
    environments->ActivateEnvironment(Tag::Candy);
    // No theme carries the None tag, so there is nothing to show and no light to apply; the values
    // checked below are still Candy's.
    environments->ActivateEnvironment(Tag::None);
    EXPECT_EQ(environments->CurrentEnvironment(), Tag::None);
    for (engine::GameObject* object : {shared, basicOnly, candyOnly}) EXPECT_FALSE(object->ActiveSelf());
    EXPECT_EQ(environments->mainLight->intensity, 0.4f);
    EXPECT_EQ(engine::RenderSettings::ambientLight, engine::Colors::magenta);
}

TEST_F(EnvironmentTest, WithoutAuthoredThemesNothingChanges) {
    environments->allEnvironments.clear();
    environments->ActivateEnvironment(Tag::Space);
    // Space is not even recorded as current: with an empty list the manager still reports Basic.
    EXPECT_EQ(environments->CurrentEnvironment(), Tag::Basic);
}

class CameraTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        auto* rig = engine::GameObject::Create("Cameras");
        auto* main = engine::GameObject::Create("Main Camera");
        main->transform().SetParent(&rig->transform());
        main->AddComponent<engine::Camera>();
        brain = main->AddComponent<engine::CameraBrain>();
        // The 2 s here are the time the blend test expects to get back after a custom blend.
        brain->defaultBlend = {engine::CameraBlendStyle::Linear, 2.f};
        cameras = rig->AddComponent<CameraControl>();
        // Two entries share InGameFar, so a switch has to enable a whole group, while GetCamera
        // must settle on one of them.
        for (State state : {State::InGame, State::InGameFar, State::InGameFar}) {
            auto* vc = engine::GameObject::Create("cam")->AddComponent<engine::VirtualCamera>();
            cameras->allDetails.push_back({state, vc});
        }
    }
    using State = CameraControl::CameraState;
    // Entries are numbered in the order SetUp adds them: 0 is InGame, 1 and 2 are InGameFar.
    bool On(size_t entry) const { return cameras->allDetails[entry].camera->Enabled(); }

    engine::CameraBrain* brain = nullptr;
    CameraControl* cameras = nullptr;
};

TEST_F(CameraTest, ASwitchEnablesExactlyTheStatesCamerasAndLogsIt) {
    cameras->SetCameraState(State::InGameFar);
    EXPECT_FALSE(On(0));
    EXPECT_TRUE(On(1));
    EXPECT_TRUE(On(2));
    EXPECT_TRUE(log.Contains("Transition Camera: InGameFar"));
    // With two matching entries the first one is returned; a state without an entry gives null.
    EXPECT_EQ(cameras->GetCamera(State::InGameFar), cameras->allDetails[1].camera.Get());
    EXPECT_EQ(cameras->GetCamera(State::Rocket), nullptr);
    cameras->SetCameraState(State::Rocket);  // a state with no entry leaves every camera off
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(On(i));
}

TEST_F(CameraTest, ACutLastsForItsOwnFrameAndACustomBlendUntilTheDefaultTimeHasPassed) {
    // Asks for a cut together with a blend time of 0.5 s; both are written into the brain's
    // default blend at once.
    cameras->SetCameraState(State::InGame, true, 0.5f);
    EXPECT_EQ(brain->defaultBlend.style, engine::CameraBlendStyle::Cut);
    EXPECT_EQ(brain->defaultBlend.time, 0.5f);
    Step();
    // After one frame the cut gives way to EaseInOut, not to the Linear style of SetUp, and the
    // custom time stays.
    EXPECT_EQ(brain->defaultBlend.style, engine::CameraBlendStyle::EaseInOut);
    EXPECT_EQ(brain->defaultBlend.time, 0.5f);
    // A step is an eighth of a second, so 16 steps make 2 s. The wait is the default time, not the
    // custom 0.5 s.
    Steps(16);  // the authored 2 s
    EXPECT_EQ(brain->defaultBlend.time, 2.f);
}

}  // namespace
}  // namespace world_testing

// The game's own scenes on the shipped islands: a first launch boots through the load screen to
// the first island, the ship docks, the mower is created and the level start goes to analytics.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "game/screens/game_scene_screens.h"
#include "game/world/camera_control.h"
#include "game/world/character_movement_handler.h"
#include "game/world/island_catalog.h"
#include "game/world/shredder_dropoff.h"
#include "game/world/world_scenes.h"
#include "tests/game/world/world_test_support.h"

namespace world_testing {
namespace {

class WorldScenesTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        std::filesystem::copy(previousContent / "islands", dir.path() / "content" / "islands",
                              std::filesystem::copy_options::recursive);
        // The environment themes' music.
        std::filesystem::copy(
            previousContent / "sounds", dir.path() / "content" / "sounds",
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        std::filesystem::create_directories(dir.path() / "content" / "resources");
        std::filesystem::copy_file(previousContent / "resources" / "upgrades.json",
                                   dir.path() / "content" / "resources" / "upgrades.json");
        std::filesystem::copy_file(previousContent / "resources" / "ship_buildings.json",
                                   dir.path() / "content" / "resources" / "ship_buildings.json");
        std::filesystem::copy_file(previousContent / "resources" / "powerups.json",
                                   dir.path() / "content" / "resources" / "powerups.json");
        RegisterScenes();
    }
    virtual void RegisterScenes() { game::RegisterGameScenes(runtime->Scenes()); }

    bool RunUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames && !done(); ++i) Step();
        return done();
    }
};

TEST_F(WorldScenesTest, AFirstLaunchBootsToTheFirstIslandWithTheShipDocked) {
    StartFrameworkGranted();
    runtime->Scenes().LoadScene(0);
    ASSERT_TRUE(RunUntil(
        [] { return SceneLoadManager::Instance && SceneLoadManager::Instance->HasInitialized; }, 10));
    ASSERT_NE(ADManager::Instance.Get(), nullptr);  // made once per process, kept across scenes
    EXPECT_EQ(ADManager::Instance->gameObject().scene(), &runtime->Scenes().PersistentScene());

    ASSERT_TRUE(RunUntil([this] { return log.Contains("Load Screen Destroyed"); }, 200));
    EXPECT_TRUE(log.Contains("Environment Loaded!"));
    EXPECT_EQ(SceneLoadManager::Instance.Get(), nullptr);
    ASSERT_NE(GameManager::Instance.Get(), nullptr);
    ASSERT_NE(GameManager::Instance->CurrentLevelOn(), nullptr);
    EXPECT_EQ(GameManager::Instance->CurrentLevelOn()->GetName(), "Island/island_01");

    ASSERT_TRUE(RunUntil([] { return PlayerShipControl::Instance->CurrentMovement() == Status::Idle; }, 100));
    EXPECT_EQ(PlayerShipControl::Instance->transform().Position().x, 0.f);
    ASSERT_NE(PlayerController::Instance.Get(), nullptr);
    EXPECT_EQ(PlayerShipControl::Instance->PlayerTransform(), &PlayerController::Instance->gameObject());
    Steps(8);
    EXPECT_TRUE(PlayerController::Instance->GetCharacterMovementHandler()->Enabled());
    EXPECT_TRUE(CameraControl::Instance->GetCamera(CameraControl::CameraState::InGameFar)->Enabled());
    EXPECT_THAT(Events(), ::testing::IsSupersetOf({"FirstLaunch", "StartLevel", "StartLevel_Global"}));
    EXPECT_EQ(EventParameter("StartLevel", "Level"), "00000");
    // The framework's services of later issues are missing from this build; nothing else fails.
    std::vector<std::string> errors;
    for (const auto& m : log.Messages())
        if (m.type == engine::LogType::Error && m.text.find("Services Facade Config") == std::string::npos)
            errors.push_back(m.text);
    EXPECT_THAT(errors, ::testing::IsEmpty());
}

TEST_F(WorldScenesTest, EveryCameraStateTheGameSwitchesToHasACameraAndTheIslandItsShredder) {
    StartFrameworkGranted();
    runtime->Scenes().LoadScene(0);
    ASSERT_TRUE(RunUntil(
        [] {
            return PlayerShipControl::Instance &&
                   PlayerShipControl::Instance->CurrentMovement() == Status::Idle;
        },
        400));
    // Until the bridge is down the ship's own switches may still come.
    ASSERT_TRUE(RunUntil([this] { return log.Contains("Transition Camera: InGameFar"); }, 80));
    using State = CameraControl::CameraState;
    CameraControl* cameras = CameraControl::Instance.Get();
    ASSERT_NE(cameras, nullptr);
    for (State state :
         {State::InGame, State::InGameFar, State::Upgrade, State::Rocket, State::Farm, State::Store,
          State::FullIsland, State::LeaveIsland, State::Barn, State::Robot, State::ShowShop, State::ShowBarn,
          State::ShowFarm, State::ShowRobot, State::OpenCameraSlot}) {
        engine::VirtualCamera* camera = cameras->GetCamera(state);
        ASSERT_NE(camera, nullptr) << CameraControl::StateName(state);
        cameras->SetCameraState(state, true);
        Step();
        EXPECT_EQ(cameras->Brain()->ActiveVirtualCamera(), camera) << CameraControl::StateName(state);
    }
    engine::GameObject* island = GameManager::Instance->CurrentLevelOn();
    ASSERT_NE(island, nullptr);
    EXPECT_NE(island->GetComponentInChildren<ShredderDropoff>(), nullptr);
}

// The in-game cameras frame the mower at the fastest drive the game allows (the top engine level
// with the highest remote speed factor), while it drives and while it stands at the island's
// edge with the drag going on (the camera's lead then at its full 0.35 x movement).
TEST_F(WorldScenesTest, TheInGameCamerasKeepTheMowerInTheMiddleOfTheViewAtFullSpeedInEveryDirection) {
    StartFrameworkGranted();
    runtime->Scenes().LoadScene(0);
    ASSERT_TRUE(RunUntil(
        [] {
            return PlayerShipControl::Instance &&
                   PlayerShipControl::Instance->CurrentMovement() == Status::Idle &&
                   PlayerController::Instance;
        },
        400));
    ASSERT_TRUE(RunUntil([this] { return log.Contains("Transition Camera: InGameFar"); }, 80));
    PlayerController& mower = *PlayerController::Instance;
    CharacterMovementHandler& handler = *mower.GetCharacterMovementHandler();
    ADManager::MovementSpeedMultiplier = 1.3f;
    mower.SetSpeedUpgrade(20);
    ASSERT_FLOAT_EQ(handler.MaxMovementSpeed, 184.f);
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    ASSERT_FLOAT_EQ(camera->aspect(), 1080.f / 1920.f) << "a portrait phone";

    using State = CameraControl::CameraState;
    const engine::Vector3 start(0.f, mower.transform().Position().y, 500.f);
    for (State state : {State::InGame, State::InGameFar}) {
        for (int k = 0; k < 8; ++k) {
            const float angle = static_cast<float>(k) * engine::Mathf::PI / 4.f;
            const engine::Vector3 direction(std::cos(angle), 0.f, std::sin(angle));
            SCOPED_TRACE(testing::Message() << CameraControl::StateName(state) << ", direction " << k);
            // From a stop in the island's far half, the camera settled on the mower.
            handler.SetMovementStatus(false);
            mower.transform().SetPosition(start);
            CameraControl::Instance->SetCameraState(state, true);
            Steps(40);
            float widest = 0.f;
            // 2.5 s at full speed: across the island to its edge (or a blocker) and on against it.
            for (int frame = 0; frame < 20; ++frame) {
                handler.SetMovementStatus(true, direction * 1000.f);
                Step();
                const engine::Vector3 view = camera->WorldToViewportPoint(mower.transform().Position());
                ASSERT_GT(view.z, 0.f);
                EXPECT_TRUE(view.x >= 0.2f && view.x <= 0.8f && view.y >= 0.2f && view.y <= 0.8f)
                    << "frame " << frame << ": the mower at " << view.x << ", " << view.y << " of the view";
                widest = std::max({widest, std::abs(view.x - 0.5f), std::abs(view.y - 0.5f)});
            }
            EXPECT_GT(engine::Magnitude(handler.LastMovementOffsetVector()), 0.9f * 0.35f * 184.f)
                << "the lead reached its full length";
            EXPECT_GT(widest, 0.05f) << "the lead moved the mower off the view's centre";
        }
    }
    handler.SetMovementStatus(false);
}

// The game scene's objects in creation order, as the scene has them on the frame it is built. The
// order decides the order of Awake, Start and Update (the wallet before the snapshot manager, the
// interface before the ship), so moving the building of a part of the scene must keep it.
TEST_F(WorldScenesTest, TheGameSceneCreatesItsObjectsInTheRecordedOrder) {
    StartFrameworkGranted();
    runtime->Scenes().LoadScene(0);
    engine::Scene* scene = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] { return (scene = runtime->Scenes().GetSceneByName(SceneLoadManager::kGameScene)) != nullptr; },
        200));
    std::vector<std::string> names;
    for (const auto& object : scene->Objects()) names.push_back(object->GetName());

    const auto recorded = std::filesystem::path(MOWER_SOURCE_DIR) / "tests/game/world/game_scene_objects.txt";
    // MOWER_RECORD_SCENE_OBJECTS=1 writes the list anew, for a change that adds objects on purpose.
    if (const char* record = std::getenv("MOWER_RECORD_SCENE_OBJECTS");
        record && std::string(record) == "1") {
        std::ofstream out(recorded);
        for (const std::string& name : names) out << name << "\n";
    }
    std::ifstream in(recorded);
    ASSERT_TRUE(in) << recorded;
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    EXPECT_EQ(names, expected);
}

TEST_F(WorldScenesTest, TheShippedIslandsAreTwoOrMoreWithABonusIsland) {
    IslandCatalog catalog = IslandCatalog::Load(dir.path() / "content" / "islands");
    EXPECT_GE(catalog.islands.size(), 2u);
    EXPECT_FALSE(catalog.bonusIslands.empty());
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

// The game's own scenes with no screens registered: every call the world makes to a screen goes
// to the null one, and the game plays on as it does under a screen. Only the load screen's one
// call down, finishing the boot once its bar is full, is made by the test.
class WorldScenesWithoutScreensTest : public WorldScenesTest {
protected:
    void RegisterScenes() override { game::RegisterWorldScenes(runtime->Scenes()); }
};

TEST_F(WorldScenesWithoutScreensTest, TheShipDocksAndHandsOverTheMowerWithNoScreenAndNoError) {
    StartFrameworkGranted();
    runtime->Scenes().LoadScene(0);
    ASSERT_TRUE(RunUntil(
        [] {
            return SceneLoadManager::Instance && SceneLoadManager::Instance->currentTotalLoadProgress >= 1.f;
        },
        200));
    SceneLoadManager::Instance->FinishLoading();
    ASSERT_TRUE(RunUntil(
        [] {
            return PlayerShipControl::Instance &&
                   PlayerShipControl::Instance->CurrentMovement() == Status::Idle &&
                   PlayerController::Instance;
        },
        600));
    Steps(8);
    EXPECT_TRUE(PlayerController::Instance->GetCharacterMovementHandler()->Enabled());
    engine::Scene* scene = runtime->Scenes().GetSceneByName(SceneLoadManager::kGameScene);
    ASSERT_NE(scene, nullptr);
    for (const auto& object : scene->Objects())
        EXPECT_NE(object->GetName(), "UICanvasManager") << "the world built a screen itself";
    std::vector<std::string> errors;
    for (const auto& m : log.Messages())
        if (m.type == engine::LogType::Error && m.text.find("Services Facade Config") == std::string::npos)
            errors.push_back(m.text);
    EXPECT_THAT(errors, ::testing::IsEmpty());
}

}  // namespace
}  // namespace world_testing

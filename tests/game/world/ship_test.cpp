// The ship: sailing in and docking at the speed it is given, the bridge, creating the mower,
// standing still during full-screen ads, the journeys by ship and by rocket, and the deck.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/physics/collider.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/camera.h"
#include "engine/render/camera_brain.h"
#include "engine/render/virtual_camera.h"
#include "game/progression/player_skin_controller.h"
#include "game/progression/player_skin_object.h"
#include "game/world/camera_control.h"
#include "game/world/rocket_ship_controller.h"
#include "game/world/ship_camera_adjustment.h"
#include "tests/game/world/world_test_support.h"

namespace world_testing {
namespace {

using ::testing::ElementsAre;
using State = CameraControl::CameraState;

// The tests read the bridge through its parameter, so one state without transitions is enough.
std::shared_ptr<const engine::RuntimeAnimatorController> BridgeAnimator() {
    auto c = std::make_shared<engine::RuntimeAnimatorController>("Bridge");
    c->AddParameter("BridgeActive", engine::AnimatorControllerParameterType::Bool);
    c->AddState("Raised", 1.f, true);
    return c;
}

// Each step of the flight ends with its event, a quarter of a second in.
std::shared_ptr<const engine::RuntimeAnimatorController> RocketAnimator() {
    auto c = std::make_shared<engine::RuntimeAnimatorController>("Rocket");
    c->AddParameter("Glass Open", engine::AnimatorControllerParameterType::Bool);
    c->AddParameter("Take Off", engine::AnimatorControllerParameterType::Trigger);
    c->AddParameter("Landing", engine::AnimatorControllerParameterType::Trigger);
    c->AddState("Idle", 1.f, true);
    // Opening and closing report through the same event, and so do take-off and landing below. The
    // controller therefore has to know from its own step which of the two has ended.
    c->AddState("Open", 0.25f).AddEvent(0.25f, "OnGlassAnimationCompleted");
    c->AddState("Close", 0.25f).AddEvent(0.25f, "OnGlassAnimationCompleted");
    c->AddState("TakeOff", 0.25f).AddEvent(0.25f, "OnTakeOffAnimationCompleted");
    c->AddState("Land", 0.25f).AddEvent(0.25f, "OnTakeOffAnimationCompleted");
    c->AddTransition("Idle", "Open").When("Glass Open", engine::AnimatorConditionMode::If);
    c->AddTransition("Open", "Close").When("Glass Open", engine::AnimatorConditionMode::IfNot);
    // Take-off and landing start from whichever state the flight is in. Nothing leads back to
    // Idle, so this animator serves a single flight.
    c->AddAnyStateTransition("TakeOff").When("Take Off", engine::AnimatorConditionMode::If);
    c->AddAnyStateTransition("Land").When("Landing", engine::AnimatorConditionMode::If);
    return c;
}

// SetUp makes the game, the environments and the cameras but no ship, because the tests differ in
// what exists before it: the ship sails only once there is an ad manager. A test calls
// MakeAdManager if it wants sailing, then MakeShip, then steps.
class ShipTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        StartFrameworkGranted();
        RegisterPlayer();
        game = &MakeGameManager();
        environments = engine::GameObject::Create("Environments")->AddComponent<WorldEnvironmentManager>();
        // Two environments are enough for a change of theme: the first keeps its default tag and
        // the second is Candy.
        environments->allEnvironments.resize(2);
        environments->allEnvironments[1].environment = Tag::Candy;
        game->worldEnvironmentManager = environments;
        MakeCameras();
        // Subscribed before any ship exists, so the very first Entering is recorded too.
        statusSubscription =
            PlayerShipControl::OnMovementStatusChanged.Subscribe([this](Status s) { statuses.push_back(s); });
    }

    void MakeCameras() {
        auto* rig = engine::GameObject::Create("Cameras");
        auto* main = engine::GameObject::Create("Main Camera");
        main->transform().SetParent(&rig->transform());
        main->AddComponent<engine::Camera>();
        main->AddComponent<engine::CameraBrain>();
        cameras = rig->AddComponent<CameraControl>();
        for (State state : {State::InGame, State::InGameFar, State::FullIsland, State::Rocket}) {
            auto* vc = engine::GameObject::Create(CameraControl::StateName(state))
                           ->AddComponent<engine::VirtualCamera>();
            // They start disabled, so CameraOn is true just for a camera that CameraControl has
            // chosen.
            vc->SetEnabled(false);
            cameras->allDetails.push_back({state, vc});
        }
    }

    PlayerShipControl& MakeShip() {
        auto* object = engine::GameObject::Create("Ship");
        // The ship starts off screen at x -1500. Sailing changes x alone, so the 5 and the -70
        // must still be there after docking.
        object->transform().SetPosition({PlayerShipControl::kStartPositionX, 5.f, -70.f});
        ship = object->AddComponent<PlayerShipControl>();
        // The name is looked up when the mower is created and not here, so a test can still
        // replace it before the first step.
        ship->playerTemplate = "Player";
        ship->anim = object->AddComponent<engine::Animator>(BridgeAnimator());
        auto* spawn = engine::GameObject::Create("Spawn");
        spawn->transform().SetParent(&object->transform(), false);
        // Relative to the ship, so the mower appears at the spawn wherever the ship is at that
        // moment.
        spawn->transform().SetLocalPosition({0.f, 3.f, -20.f});
        ship->playerSpawnTransform = spawn;
        auto* rocketObject = engine::GameObject::Create("Rocket");
        rocketObject->transform().SetParent(&object->transform(), false);
        auto* rocket = rocketObject->AddComponent<RocketShipController>();
        // The animator sits beside the controller whose methods its animation events name.
        rocket->anim = rocketObject->AddComponent<engine::Animator>(RocketAnimator());
        ship->rocketShip = rocket;
        return *ship;
    }

    float X() const { return ship->transform().Position().x; }
    bool BridgeDown() const { return ship->anim->GetBool("BridgeActive"); }
    bool CameraOn(State state) const { return cameras->GetCamera(state)->Enabled(); }
    // Steps until the ship has docked; false after `limit` frames.
    bool RunUntilDocked(int limit = 100) {
        // Each look follows a step, so a ship that is already docked still costs one frame. The
        // default limit of 100 frames is 12.5 s, while the way in takes about ten frames.
        for (int i = 0; i < limit; ++i) {
            Step();
            if (ship->CurrentMovement() == Status::Idle) return true;
        }
        return false;
    }

    GameManager* game = nullptr;
    WorldEnvironmentManager* environments = nullptr;
    CameraControl* cameras = nullptr;
    PlayerShipControl* ship = nullptr;
    std::vector<Status> statuses;
    // Declared after statuses, so it is destroyed first and the handler cannot write to a vector
    // that is gone.
    engine::Subscription statusSubscription;
};

TEST_F(ShipTest, SailsInAtItsSpeedAndDocksExactlyOnTheIsland) {
    MakeAdManager();
    MakeShip();
    Step();
    EXPECT_EQ(ship->CurrentMovement(), Status::Entering);
    EXPECT_EQ(X(), -1500.f);
    std::vector<float> xs;
    for (int i = 0; i < 40 && ship->CurrentMovement() != Status::Idle; ++i) {
        Step();
        // Frames before the ship sets off are left out, so the count below does not depend on how
        // long it waits at the start.
        if (X() != -1500.f) xs.push_back(X());
    }
    ASSERT_EQ(ship->CurrentMovement(), Status::Idle);
    // 1200 units per second in frames of 0.125 s: 150 a frame, ten frames from -1500 to 0.
    ASSERT_EQ(xs.size(), 10u);
    // Exact comparison works because 1200 times 0.125 is exactly 150 and all the sums are whole
    // numbers that a float holds without rounding.
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_EQ(xs[i], -1500.f + 150.f * static_cast<float>(i + 1));
    EXPECT_EQ(ship->transform().Position(), engine::Vector3(0.f, 5.f, -70.f));
    EXPECT_THAT(statuses, ElementsAre(Status::Entering, Status::Idle));
}

TEST_F(ShipTest, NeverOvershootsAnIslandOffTheStepGrid) {
    // The way is 1600 units, not a multiple of 150. After ten frames the ship is at 0 and the
    // eleventh would take it to 150, so the last step has to be cut to end on 100.
    RegisterIsland("A", 100.f);
    MakeAdManager();
    MakeShip();
    ASSERT_TRUE(RunUntilDocked());
    EXPECT_EQ(X(), 100.f);
}

TEST_F(ShipTest, TheBridgeOpensHalfASecondAfterDockingAndTheCameraGoesFar) {
    MakeAdManager();
    MakeShip();
    ASSERT_TRUE(RunUntilDocked());
    // Three frames are 0.375 s, the last look before the half second is over.
    Steps(3);
    EXPECT_FALSE(BridgeDown());
    EXPECT_FALSE(CameraOn(State::InGameFar));
    Step();  // 0.5 s after docking
    EXPECT_TRUE(BridgeDown());
    EXPECT_TRUE(CameraOn(State::InGameFar));
}

TEST_F(ShipTest, AFullScreenAdFreezesTheShipButTheMowerIsStillCreated) {
    ADManager& ads = MakeAdManager();
    // Set before the ship exists, so there is no frame in which it could move.
    ads.InterstitialShowing = true;
    MakeShip();
    Steps(6);
    EXPECT_TRUE(ship->HasInitialized());  // no boot loader: the game counts as loaded
    EXPECT_EQ(X(), -1500.f);
    EXPECT_EQ(game->CurrentLevelOn(), nullptr);  // island spawning waits for the ad too
    ads.InterstitialShowing = false;
    Steps(6);
    // At most six of the ten frames of sailing have passed, so the ship is still under way when
    // the second ad begins.
    const float sailing = X();
    EXPECT_GT(sailing, -1500.f);
    ads.RewardedVideoShowing = true;
    Steps(4);
    // Exactly the same x: the ship stands still under the ad, and afterwards it goes on from here
    // instead of starting again.
    EXPECT_EQ(X(), sailing);
    ads.RewardedVideoShowing = false;
    EXPECT_TRUE(RunUntilDocked());
}

TEST_F(ShipTest, WithoutTheAdManagerTheMowerIsCreatedButTheShipStays) {
    MakeShip();
    // Ten frames would be enough for the whole way in, so an x of -1500 afterwards means that the
    // ship has not sailed at all.
    Steps(10);
    ASSERT_TRUE(ship->HasInitialized());
    ASSERT_NE(ship->PlayerTransform(), nullptr);
    EXPECT_EQ(ship->PlayerTransform()->transform().Parent(), &ship->transform());
    // The ship's (-1500, 5, -70) plus the spawn's (0, 3, -20). As a child of the ship the mower is
    // carried along when it sails.
    EXPECT_EQ(ship->PlayerTransform()->transform().Position(), engine::Vector3(-1500.f, 8.f, -90.f));
    EXPECT_EQ(X(), -1500.f);
}

TEST_F(ShipTest, TheMowerWaitsForTheRemoteValuesOrTheEndOfLoading) {
    // Remote configuration that never answers: the ad manager never reads its values.
    platform::remoteconfig::RemoteConfigPlugin::Configure(
        [](auto& s, auto&) { s.fetch = platform::simulation::AnswerMode::Silent; });
    // With a loader present the game no longer counts as loaded by itself, so the mower has to
    // wait for a signal that the test can give.
    runtime->Scenes().RegisterScene("scene", 1, [](engine::Scene&) {});
    auto* loader = engine::GameObject::Create("Loader")->AddComponent<SceneLoadManager>();
    ADManager& ads = MakeAdManager();
    MakeShip();
    Steps(5);
    EXPECT_FALSE(ship->HasInitialized());
    ads.RewardedVideoShowing = true;  // an ad on screen does not hold the mower back
    // Raised by hand in place of a real load; one step later the mower is there although the
    // remote values are still missing.
    loader->OnFinishedLoading.Invoke();
    Step();
    EXPECT_TRUE(ship->HasInitialized());
    EXPECT_EQ(engine::FindObjectsOfType<PlayerController>().size(), 1u);
}

TEST_F(ShipTest, RemoteValuesAloneCreateTheMowerBehindTheLoadScreen) {
    runtime->Scenes().RegisterScene("scene", 1, [](engine::Scene&) {});
    engine::GameObject::Create("Loader")->AddComponent<SceneLoadManager>();
    // Marks the remote values as received. The loader has not reported the end of loading, so this
    // flag alone has to bring the mower.
    MakeAdManager().HasReceivedCallback = true;
    MakeShip();
    Step();
    EXPECT_TRUE(ship->HasInitialized());
    Steps(10);
    EXPECT_EQ(engine::FindObjectsOfType<PlayerController>().size(), 1u);  // once per scene
}

TEST_F(ShipTest, RepeatingAStatusRaisesTheEventAgainAndRepeatsItsEffects) {
    MakeAdManager();
    MakeShip();
    ASSERT_TRUE(RunUntilDocked());
    Steps(4);
    ASSERT_TRUE(BridgeDown());
    // Drops the events of the docking, so the list holds just the two repeated orders.
    statuses.clear();
    for (int i = 0; i < 2; ++i) {
        // Written anew in each round, so the second order has something to delete and cannot pass
        // on the work of the first.
        engine::PlayerPrefs::SetInt("BeginSave", 1);
        engine::PlayerPrefs::SetString("SavedChops", "{\"allIndices\":[1]}");
        // The keys are gone and the bridge is up when the call returns; no frame passes before the
        // checks.
        ship->SetMovementStatus(Status::Leaving);
        EXPECT_FALSE(engine::PlayerPrefs::HasKey("BeginSave"));
        EXPECT_FALSE(engine::PlayerPrefs::HasKey("SavedChops"));
        EXPECT_FALSE(BridgeDown());
    }
    EXPECT_THAT(statuses, ElementsAre(Status::Leaving, Status::Leaving));
}

TEST_F(ShipTest, LeavingSailsOffAndEntersTheNextIslandBeforeItExists) {
    MakeAdManager();
    MakeShip();
    ASSERT_TRUE(RunUntilDocked());
    std::vector<std::string> islandAtEntering;
    // The island is looked up inside the handler, because by the end of the frame the new one may
    // already have replaced it.
    auto sub = PlayerShipControl::OnMovementStatusChanged.Subscribe([&](Status s) {
        if (s == Status::Entering)
            islandAtEntering.push_back(game->CurrentLevelOn() ? game->CurrentLevelOn()->GetName() : "none");
    });
    // The new level is set before the ship leaves, so it is the one spawned once the ship enters
    // again.
    GameManager::SetLevelOnCurrent(1);
    ship->SetMovementStatus(Status::Leaving);
    int frames = 0;
    while (ship->CurrentMovement() == Status::Leaving && frames < 40) {
        Step();
        ++frames;
    }
    EXPECT_EQ(frames, 10);  // to the island's x + 1500
    EXPECT_EQ(X(), -1500.f);
    // The old island is still the current one when Entering is raised, so a handler of that event
    // must not take CurrentLevelOn for the destination.
    EXPECT_THAT(islandAtEntering, ElementsAre("A"));
    ASSERT_TRUE(RunUntilDocked());
    EXPECT_EQ(game->CurrentLevelOn()->GetName(), "B");
}

TEST_F(ShipTest, TravelByShipDocksAtTheNewIslandAndHandsDrivingBack) {
    MakeAdManager();
    MakeShip();
    ASSERT_TRUE(RunUntilDocked());
    Steps(4);
    auto* player = PlayerController::Instance.Get();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->GetCharacterMovementHandler()->Enabled());
    std::vector<GameManager::GameState> states;
    auto sub = game->OnGameStateChanged.Subscribe([&](GameManager::GameState s) { states.push_back(s); });

    // Runs up to its first wait before it returns, so the level, the flag, the bridge and the
    // camera can be checked without a step. The Leaving order follows in the next frame.
    auto travel = game->TravelToNewIsland(1, 0);
    EXPECT_EQ(GameManager::LevelOnCurrent(), 1);
    EXPECT_TRUE(game->IsRunningLevelTransition);
    EXPECT_FALSE(BridgeDown());
    EXPECT_TRUE(CameraOn(State::FullIsland));
    Step();
    ASSERT_EQ(ship->CurrentMovement(), Status::Leaving);
    EXPECT_FALSE(player->GetCharacterMovementHandler()->Enabled());
    ASSERT_TRUE(RunUntilDocked());
    EXPECT_EQ(game->CurrentLevelOn()->GetName(), "B");
    // Docking inside a journey: the bridge waits 1 s and the camera is the journey's.
    Steps(4);
    // Half a second after docking, when the bridge would already be down on an ordinary arrival.
    EXPECT_FALSE(BridgeDown());
    EXPECT_FALSE(CameraOn(State::InGameFar));
    for (int i = 0; i < 20 && !travel.IsDone(); ++i) Step();
    ASSERT_TRUE(travel.IsDone());
    EXPECT_TRUE(CameraOn(State::InGameFar));
    Steps(2);
    EXPECT_TRUE(BridgeDown());
    EXPECT_FALSE(game->IsRunningLevelTransition);
    EXPECT_TRUE(player->GetCharacterMovementHandler()->Enabled());
    // Both islands share a theme, so the journey raises no change of game state.
    EXPECT_TRUE(states.empty());
}

TEST_F(ShipTest, TravelToAnotherThemeFliesTheRocketWhileTheShipWaitsOffScreen) {
    // A different theme on the next level is what makes the same travel call choose the rocket.
    game->allLevels[1].environment = Tag::Candy;
    MakeAdManager();
    MakeShip();
    ASSERT_TRUE(RunUntilDocked());
    Steps(4);
    std::vector<GameManager::GameState> states;
    auto sub = game->OnGameStateChanged.Subscribe([&](GameManager::GameState s) { states.push_back(s); });
    auto travel = game->TravelToNewIsland(1, 0);
    EXPECT_THAT(states, ElementsAre(GameManager::GameState::WorldTransition));
    EXPECT_FALSE(InstancedIndirectGrassRenderer::Instance);  // the old island's grass stops drawing

    // Waits for the condition instead of counting frames, since the flight has several steps; 200
    // frames, or 25 s, is just the limit.
    for (int i = 0; i < 200 && !ship->IsAwaiting(); ++i) Step();
    ASSERT_TRUE(ship->IsAwaiting());  // the rocket has flown off
    EXPECT_EQ(X(), -1500.f);
    Steps(2);
    EXPECT_EQ(X(), -1500.f);  // held while the rocket lands
    for (int i = 0; i < 200 && !travel.IsDone(); ++i) Step();
    ASSERT_TRUE(travel.IsDone());
    EXPECT_TRUE(log.Contains("Landing Completed"));
    ASSERT_TRUE(RunUntilDocked());
    EXPECT_EQ(game->CurrentLevelOn()->GetName(), "B");
    EXPECT_EQ(environments->CurrentEnvironment(), Tag::Candy);
    EXPECT_THAT(states, ElementsAre(GameManager::GameState::WorldTransition, GameManager::GameState::InGame));
    EXPECT_FALSE(game->IsRunningLevelTransition);
}

// The rocket's animations without their events: each step is released by hand, in order.
TEST_F(ShipTest, TheFlightGoesStepByStepOnItsAnimationEventsAndHaltsWithoutOne) {
    // A template of its own, because the test needs a skin whose animator has the InShip
    // parameter. PlayerController is added last, when the handler and the skins are already on the
    // object.
    engine::Templates::Register("SkinnedPlayer", [](engine::GameObject& root) {
        root.AddComponent<CharacterMovementHandler>();
        auto* skins = root.AddComponent<PlayerSkinController>();
        engine::GameObject* model = engine::GameObject::Create("Model");
        model->transform().SetParent(&root.transform(), false);
        auto* description = model->AddComponent<PlayerSkinObject>();
        auto c = std::make_shared<engine::RuntimeAnimatorController>("Skin");
        c->AddParameter("InShip", engine::AnimatorControllerParameterType::Bool);
        c->AddState("Idle", 1.f, true);
        description->skinAnimator = model->AddComponent<engine::Animator>(c);
        skins->playerSkin = description;
        root.AddComponent<PlayerController>();
    });
    MakeAdManager();
    MakeShip().playerTemplate = "SkinnedPlayer";
    ASSERT_TRUE(RunUntilDocked());
    Steps(4);
    PlayerController* player = PlayerController::Instance.Get();
    ASSERT_NE(player, nullptr);
    RocketShipController* rocket = ship->rocketShip.Get();
    // Has the parameters the controller sets but a single state and no events, so the flight
    // cannot move on until the test calls the completion methods.
    auto silent = std::make_shared<engine::RuntimeAnimatorController>("Silent Rocket");
    for (const char* p : {"Glass Open"})
        silent->AddParameter(p, engine::AnimatorControllerParameterType::Bool);
    for (const char* p : {"Take Off", "Landing"})
        silent->AddParameter(p, engine::AnimatorControllerParameterType::Trigger);
    silent->AddState("Idle", 1.f, true);
    rocket->anim = engine::GameObject::Create("Rocket Look")->AddComponent<engine::Animator>(silent);
    engine::GameObject* seat = engine::GameObject::Create("Seat");
    seat->transform().SetParent(&rocket->transform(), false);
    rocket->playerVehicleTarget = seat;
    engine::Animator* model = player->GetPlayerSkinController()->PlayerSkin()->skinAnimator.Get();
    // The parent before the flight, to which the mower has to return after landing.
    engine::Transform* home = player->transform().Parent();
    player->TrySetCartBladeActivationStatus(true);

    auto flight = rocket->TakeOff(*player);
    EXPECT_TRUE(CameraOn(State::Rocket));
    EXPECT_TRUE(rocket->anim->GetBool("Glass Open"));
    // Twenty frames are 2.5 s, ten times the length of a step in the rocket's usual animator, so a
    // flight that went on by time would show here.
    Steps(20);  // no glass event: the mower stays out
    EXPECT_EQ(player->transform().Parent(), home);
    EXPECT_FALSE(model->GetBool("InShip"));

    rocket->OnGlassAnimationCompleted();
    Step();
    EXPECT_EQ(player->transform().Parent(), &rocket->playerVehicleTarget->transform());
    EXPECT_TRUE(model->GetBool("InShip"));
    // Ten frames are 1.25 s and cover the jump; the glass closes after it, not before.
    Steps(10);  // the 1 s boarding jump
    EXPECT_FALSE(rocket->anim->GetBool("Glass Open"));
    Steps(20);  // no glass event: no take-off
    EXPECT_FALSE(ship->IsAwaiting());

    // The same method as before now ends the closing of the glass and so releases the take-off.
    rocket->OnGlassAnimationCompleted();
    Step();
    rocket->OnTakeOffAnimationCompleted();
    Steps(2);  // the transition, then the ship is sent to its start to wait
    EXPECT_TRUE(ship->IsAwaiting());
    EXPECT_FALSE(log.Contains("Landing Completed"));
    Steps(20);  // no landing event: the mower stays aboard
    EXPECT_TRUE(model->GetBool("InShip"));
    EXPECT_FALSE(flight.IsDone());

    // The second call of this method ends the landing, where the first ended the take-off.
    rocket->OnTakeOffAnimationCompleted();
    Steps(2);
    EXPECT_TRUE(flight.IsDone());
    EXPECT_FALSE(model->GetBool("InShip"));
    // The mower is back under its old parent and out of the InShip pose, so nothing of the flight
    // is left on it.
    EXPECT_EQ(player->transform().Parent(), home);
    EXPECT_TRUE(CameraOn(State::FullIsland));
    EXPECT_TRUE(log.Contains("Landing Completed"));
    EXPECT_FALSE(ship->IsAwaiting());
}

TEST_F(ShipTest, ASecondShipDestroysItselfWithoutSailing) {
    MakeAdManager();
    PlayerShipControl& first = MakeShip();
    // The first ship has to be running before the second appears, so that it is the one holding
    // Instance.
    Step();
    auto* second = engine::GameObject::Create("Second Ship")->AddComponent<PlayerShipControl>();
    // A reference of this kind turns false when its object is destroyed, which a plain pointer
    // could not show.
    engine::Ref<engine::GameObject> secondObject(&second->gameObject());
    // Removes the first ship's Entering, so any event from now on would come from the second.
    statuses.clear();
    Step();
    EXPECT_TRUE(log.Contains("Tried to create a second instance of this singleton!"));
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(PlayerShipControl::Instance.Get(), &first);
    EXPECT_TRUE(statuses.empty());
}

TEST_F(ShipTest, TheDeckSwitchesToTheFarCameraAndTheBladeOffWhileTheMowerIsAboard) {
    MakeAdManager();
    MakeShip();
    Step();
    auto* deck = engine::GameObject::Create("Deck")->AddComponent<ShipCameraAdjustment>();
    auto* mowerCollider = ship->PlayerTransform()->AddComponent<engine::BoxCollider>();
    auto* stranger = engine::GameObject::Create("Roll")->AddComponent<engine::BoxCollider>();
    std::vector<bool> far;
    auto sub = ShipCameraAdjustment::OnFarCameraTriggered.Subscribe([&](bool on) { far.push_back(on); });
    // Starts from the near view, so the switch to the far one can be seen and the exit has a view
    // to go back to.
    cameras->SetCameraState(State::InGame);

    // The trigger methods are called directly, so the deck needs no collider. A collider that does
    // not belong to the mower must change nothing.
    deck->OnTriggerEnter(*stranger);
    EXPECT_TRUE(far.empty());
    deck->OnTriggerEnter(*mowerCollider);
    EXPECT_TRUE(CameraOn(State::InGameFar));
    EXPECT_FALSE(PlayerController::Instance->BladeActive());
    deck->OnTriggerExit(*mowerCollider);
    EXPECT_TRUE(CameraOn(State::InGame));
    EXPECT_TRUE(PlayerController::Instance->BladeActive());
    EXPECT_THAT(far, ElementsAre(true, false));

    // From the whole-island view the deck leaves the camera alone.
    cameras->SetCameraState(State::FullIsland);
    deck->OnTriggerEnter(*mowerCollider);
    EXPECT_TRUE(CameraOn(State::FullIsland));
}

}  // namespace
}  // namespace world_testing

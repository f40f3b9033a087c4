// The ship's working buildings on their zones: the farm's bar, notification and claim; the
// robot's run and what it lifts on the mower; the barn's pets and the pet eating loose rolls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/physics/collider.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/progression/currency_manager.h"
#include "game/progression/powerup_details.h"
#include "game/progression/upgrade_information.h"
#include "game/world/activatable_rv_level.h"
#include "game/world/barn_controller.h"
#include "game/world/buildings_hud.h"
#include "game/world/farm_controller.h"
#include "game/world/pet_controller.h"
#include "game/world/player_ship_interaction_control.h"
#include "game/world/robot_controller.h"
#include "tests/game/world/grass_test_support.h"

namespace world_testing {
namespace {

using Type = UpgradeManager::UpgradeType;

// Builds a controller with the named parameters and a single looping state, so the animators in
// these tests have the parameters that the buildings and the pet set by name. The floats may be
// left out, as the silo does.
std::shared_ptr<const engine::RuntimeAnimatorController> Bools(
    std::initializer_list<const char*> bools, std::initializer_list<const char*> floats = {}) {
    auto c = std::make_shared<engine::RuntimeAnimatorController>("Test");
    for (const char* b : bools) c->AddParameter(b, engine::AnimatorControllerParameterType::Bool);
    for (const char* f : floats) c->AddParameter(f, engine::AnimatorControllerParameterType::Float);
    c->AddState("Idle", 1.f, true);
    return c;
}

// Stands in for the buildings' screen and records what it is told. The farm button keeps every
// call in order, so a test can see a repeated notice as well as a wrong one.
class Hud : public NullBuildingsHud {
public:
    void SetFarmButtonStatus(bool status) override { farmButton.push_back(status); }
    void ActivateRobotTimer(PowerUp&, PlayerController*) override { ++robotTimers; }
    void OnRobotExitButtonPressed() override { ++robotExits; }
    std::vector<bool> farmButton;
    int robotTimers = 0;
    int robotExits = 0;
};

// Keeps each infinite capacity status in the order sent, so a test can clear the list and look
// only at what follows.
class ScreenHud : public NullInGameHud {
public:
    void SetInfiniteCapacityStatus(bool status) override { infinite.push_back(status); }
    std::vector<bool> infinite;
};

// Puts the two recording screens behind the hooks the world calls, and offers builders for the
// farm, the mower and their upgrades. The buildings are wired while inactive and switched on last,
// so they start with their fields filled. The barn tests build on the same fixture.
class WorkingBuildingsTest : public GrassTest {
protected:
    void SetUp() override {
        GrassTest::SetUp();
        owner = engine::GameObject::Create("Screens");
        BuildingsHudHook::Register(*owner, hud);
        InGameHudHook::Register(*owner, screen);
    }
    void TearDown() override {
        // The hooks reach into members of this fixture, so they are withdrawn before the base
        // class takes the world down, with the same owner object they were registered under.
        BuildingsHudHook::Unregister(*owner);
        InGameHudHook::Unregister(*owner);
        GrassTest::TearDown();
    }

    // At level 0 the upgrade's value is its base, and each level adds the per-level amount: a
    // speed of 2 and 1 gives 2 rolls a minute at first and 3 after one raise.
    static std::shared_ptr<UpgradeInformation> Upgrade(Type type, std::uint32_t base,
                                                       std::uint32_t perLevel) {
        auto upgrade = std::make_shared<UpgradeInformation>(type);
        upgrade->displayValueBase = base;
        upgrade->displayValuePerLevel = perLevel;
        upgrade->maxLevel = 10;
        upgrade->SetCurrentLevel(0);
        return upgrade;
    }

    // A farm open from the start: 2 rolls a minute, 30 at most, one silo with its opening.
    FarmController& Farm() {
        engine::GameObject* object = engine::GameObject::Create("Farm");
        object->SetActive(false);
        auto* farm = object->AddComponent<FarmController>();
        // At 2 rolls a minute the 30 take 15 minutes to fill, so the tests move the claim time
        // instead of stepping through the wait.
        farm->speedUpgrade = Upgrade(Type::FarmAnimal, 2, 1);
        farm->grassUpgrade = Upgrade(Type::FarmGrass, 10, 10);
        farm->capacityUpgrade = Upgrade(Type::FarmCapacity, 30, 10);
        engine::GameObject* silo = engine::GameObject::Create("Silo");
        silo->transform().SetParent(&object->transform(), false);
        silo->AddComponent<engine::Animator>(Bools({"IsOpen"}));
        silo->AddComponent<engine::BoxCollider>(engine::Vector3{2.f, 2.f, 2.f})->SetEnabled(false);
        farm->allSilos.emplace_back(silo);
        farm->fillBarForeground = engine::GameObject::Create("Bar")->AddComponent<engine::ui::Slider>();
        farm->fillBarValue = engine::GameObject::Create("Value")->AddComponent<engine::ui::Text>();
        object->SetActive(true);
        return *farm;
    }

    PlayerController& Mower() {
        PlayerController& mower = MakeMower();
        AddTrailerSlots(mower);
        return mower;
    }

    // Steps the runtime in fixed slices: 1 second at 0.125 is 8 steps. The small margin keeps a
    // rounding error in the sum from adding one step too many.
    void RunSeconds(double seconds, float dt = 0.125f) {
        for (double t = 0.0; t < seconds - 1e-9; t += dt) runtime->Step(dt);
    }

    Hud hud;
    ScreenHud screen;
    engine::GameObject* owner = nullptr;
};

TEST_F(WorkingBuildingsTest, TheFarmShowsTwentyOfThirtyWithItsNoticeAndAClaimOfTwoPoursSixtyOntoTheTrailer) {
    PlayerController& mower = Mower();
    FarmController& farm = Farm();
    Steps(2);
    ASSERT_TRUE(farm.IsActive());
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("LastFarmClaimTime")) << "the first opening starts the silo";
    // Moves the claim time so that 20 rolls count as stored. The bar and the notice follow on the
    // next frame, hence the step.
    farm.SetClaimTimeToNumberOfRolls(20);
    Steps(1);
    EXPECT_EQ(farm.fillBarValue->GetText(), "20/30");
    EXPECT_NEAR(farm.fillBarForeground->Value(), 20.f / 30.f, 1e-4f);
    EXPECT_EQ(hud.farmButton, std::vector<bool>{true}) << "20 is over a fifth of 30, told once";
    // The count stays above the threshold for two more frames, and the screen must not be told
    // again.
    Steps(2);
    EXPECT_EQ(hud.farmButton.size(), 1u);

    // Asks for more than the farm holds: 40 is cut to the capacity of 30, and the claim below
    // works from that 30.
    farm.SetClaimTimeToNumberOfRolls(40);
    Steps(1);
    EXPECT_EQ(farm.fillBarValue->GetText(), "30/30");
    // The factor multiplies the stored rolls, 30 x 2 = 60. The silo opens within the call, while
    // the rolls come out over the following frames.
    farm.EmptyContainer(2.f);
    EXPECT_TRUE(farm.SiloAnim()->GetBool("IsOpen"));
    RunSeconds(1.0);
    EXPECT_EQ(mower.CurrentCount(), 60) << "forced past the trailer's capacity";
    EXPECT_FALSE(farm.SiloAnim()->GetBool("IsOpen"));
    EXPECT_EQ(farm.fillBarValue->GetText(), "0/30");
    // The claim leaves 0 stored, which is under the threshold of 6, so the notice is taken back.
    EXPECT_EQ(hud.farmButton.back(), false);
    // Each farm roll is worth the grass upgrade's table value x its share + base: 100 x 0.05 + 10.
    EXPECT_FLOAT_EQ(mower.AllHeldGrassRolls().front()->RollValue, 15.f);
}

TEST_F(WorkingBuildingsTest, ASpeedRaiseKeepsTheFarmsCountAndAClaimWithNothingStoredDropsNothing) {
    PlayerController& mower = Mower();
    FarmController& farm = Farm();
    Steps(2);
    // 12 rolls at 2 a minute stand for six minutes of waiting. At 3 a minute those six minutes
    // would give 18, so the farm has to shift its claim time to four minutes for the count to stay
    // at 12.
    farm.SetClaimTimeToNumberOfRolls(12);
    farm.speedUpgrade->DoUpgrade(true);
    EXPECT_EQ(farm.currentCapacity(), 12);
    EXPECT_FLOAT_EQ(farm.spinSpeed, 120.f);
    EXPECT_EQ(farm.chopsPerFrame, 10);
    farm.SetClaimTimeToNumberOfRolls(-5);  // a clock set back
    // A count below zero must be treated as an empty silo, so the claim pours nothing.
    farm.EmptyContainer(1.f);
    RunSeconds(0.5);
    EXPECT_EQ(mower.CurrentCount(), 0);
}

TEST_F(WorkingBuildingsTest, TheRobotsRunLiftsTheLimitsAndItsEndKeepsTheMowersOwnInfiniteCapacity) {
    PlayerController& mower = Mower();
    // The mower's own power-up of this type, separate from the robot's, so that the two can
    // overlap later in the test.
    auto infinite = std::make_shared<PowerupDetails>();
    infinite->powerUpType = PowerUpType::InfiniteCapacity;
    mower.allPowerupDetails = {infinite};
    engine::GameObject* object = engine::GameObject::Create("Robot");
    object->SetActive(false);
    auto* robot = object->AddComponent<RobotController>();
    robot->robotPowerupDetail = std::make_shared<PowerupDetails>();
    robot->robotDisplay = engine::GameObject::Create("RobotDisplay");
    object->SetActive(true);
    Steps(2);
    ASSERT_NE(RobotController::RobotPowerup(), nullptr);
    const int max = mower.AdjustedMaxCount();

    robot->ActivateRobot();
    EXPECT_TRUE(RobotController::IsRobotActive());
    EXPECT_FLOAT_EQ(RobotController::RobotPowerup()->SecondsRemaining(), 45.f);
    EXPECT_EQ(hud.robotTimers, 1);
    EXPECT_EQ(hud.robotExits, 1) << "the panel closes and the player leaves";
    EXPECT_FALSE(robot->robotDisplay->ActiveSelf());
    // The largest int and an infinite strength stand for no limit while the robot runs.
    EXPECT_EQ(mower.AdjustedMaxCount(), std::numeric_limits<int>::max());
    EXPECT_EQ(mower.AdjustedChopStrength(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(screen.infinite, std::vector<bool>{true});

    // Started with the robot's 45 seconds still ahead, this one lasts 100, so about 54 seconds
    // remain when the test looks again after 46.
    mower.ActivatePowerup(PowerUpType::InfiniteCapacity, 100.f);
    // Drops what was sent so far, so the loop below judges only the statuses sent during the run
    // and at its end.
    screen.infinite.clear();
    RunSeconds(46.0, 0.25f);
    EXPECT_FALSE(RobotController::IsRobotActive());
    EXPECT_TRUE(robot->robotDisplay->ActiveSelf());
    // A false here would mean that the robot's end had switched off the display of a capacity the
    // mower still has. No call at all is fine too.
    for (bool status : screen.infinite) EXPECT_TRUE(status) << "the mower's own power-up still runs";
    EXPECT_EQ(mower.AdjustedMaxCount(), std::numeric_limits<int>::max());
    EXPECT_GT(max, 0);
}

// A barn open from the start with two pet models; its upgrade at `level`.
class BarnTest : public WorkingBuildingsTest {
protected:
    BarnController& Barn(int level) {
        // Both models are built alike and differ only in name, which is how a test tells them
        // apart.
        for (const char* name : {"TestPet/1", "TestPet/2"})
            engine::Templates::Register(name, [](engine::GameObject& root) {
                root.AddComponent<CharacterMovementHandler>();
                root.AddComponent<engine::Animator>(Bools({"Eating"}, {"MovementSpeed"}));
                root.AddComponent<PetController>()->consumptionSpeed = 0.5f;
            });
        engine::GameObject* ship = engine::GameObject::Create("Ship");
        engine::GameObject* object = engine::GameObject::Create("Barn");
        // The pet is placed beside the barn, under the barn's own parent, so the barn needs a ship
        // above it.
        object->transform().SetParent(&ship->transform(), false);
        object->SetActive(false);
        auto* barn = object->AddComponent<BarnController>();
        barn->allAnimals = {"TestPet/1", "TestPet/2"};
        barn->petUpgrade = Upgrade(Type::Pet, 1, 1);
        // Replaces the level 0 set by the helper, before the barn is switched on, so the barn
        // starts with the level the test asked for.
        barn->petUpgrade->SetCurrentLevel(level);
        engine::GameObject* place = engine::GameObject::Create("Place");
        place->transform().SetParent(&object->transform(), false);
        // Ship and barn stand at the origin, so this is also z = -5 in the world, the spot where
        // the pet waits and to which it returns.
        place->transform().SetLocalPosition({0.f, 0.f, -5.f});
        barn->animalPosition = place;
        barn->barnAuras.emplace_back(
            engine::GameObject::Create("Aura")->AddComponent<engine::ParticleSystem>());
        object->SetActive(true);
        return *barn;
    }
};

TEST_F(BarnTest, PetLevelThreeWithTwoModelsPlacesTheSecondAndTheFirstPetEndsTheTutorial) {
    // Level 0 means no pet yet, and the aura is lit until the first one arrives.
    BarnController& barn = Barn(0);
    Steps(1);
    EXPECT_EQ(barn.CurrentPet(), nullptr);
    EXPECT_TRUE(barn.barnAuras[0]->emission.enabled);
    // The level is set before the event is raised, so a listener that reads the upgrade finds 3 as
    // well. The pet must be there when the event returns, with no frame in between.
    barn.petUpgrade->SetCurrentLevel(3);
    barn.petUpgrade->OnUpgraded.Invoke(3);
    ASSERT_NE(barn.CurrentPet(), nullptr);
    // Looks for the template's name inside the object's name, so text added around it does not
    // matter.
    EXPECT_EQ(barn.CurrentPet()->gameObject().GetName().find("TestPet/2") != std::string::npos ||
                  barn.CurrentPet()->gameObject().GetName() == "TestPet/2",
              true);
    EXPECT_EQ(barn.CurrentPet()->transform().Parent(), barn.transform().Parent()) << "beside the barn";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("BarnTutorial"), 1);
    EXPECT_FALSE(barn.barnAuras[0]->emission.enabled);
}

TEST_F(BarnTest, ThePetEatsALooseRollAndTheShipLeavingEndsTheMealWithThePetBackInTheBarn) {
    CurrencyManager& wallet = *engine::GameObject::Create("CurrencyManager")->AddComponent<CurrencyManager>();
    PlayerController& mower = Mower();
    // The mower is sent far off, so that it does not collect the roll meant for the pet.
    mower.transform().SetPosition({0.f, 0.f, 300.f});
    BarnController& barn = Barn(1);
    Steps(2);
    PetController* pet = barn.CurrentPet();
    ASSERT_NE(pet, nullptr);
    GrassRoll* roll =
        mower.ChopCounter()->DropGrass({engine::Colors::green, 0, 0, 2.f}, engine::Vector3(10.f, 0.f, -5.f));
    ASSERT_NE(roll, nullptr);
    // The trigger is called by hand, so the pet learns of the roll without waiting for the physics
    // to report the contact.
    pet->OnTriggerEnter(*roll->gameObject().GetComponent<engine::Collider>());
    Steps(3);
    EXPECT_EQ(pet->TargetGrassRoll(), roll);
    EXPECT_TRUE(roll->HasCollected) << "within reach the pet starts eating";
    // The ship's departure is announced directly, with no frame stepped afterwards: the payment,
    // the dropped target and the return to the barn all have to happen inside the event.
    PlayerShipControl::OnMovementStatusChanged.Invoke(Status::Leaving);
    EXPECT_FLOAT_EQ(wallet.Cash, 10.f) << "the meal ends at once and the roll is paid";
    EXPECT_EQ(pet->TargetGrassRoll(), nullptr);
    EXPECT_NEAR(pet->transform().Position().z, -5.f, 1e-4f);

    // On a bonus island with its shredder closed, loose rolls are the animals'.
    auto* bonus = engine::GameObject::Create("Bonus")->AddComponent<ActivatableRVLevel>();
    bonus->isShredderActive = false;
    GrassRoll* other =
        mower.ChopCounter()->DropGrass({engine::Colors::green, 0, 0, 2.f}, engine::Vector3(10.f, 0.f, -5.f));
    // The roll lies in the same place and is reported in the same way as the first, but with the
    // shredder closed the pet does not take it onto its list.
    pet->OnTriggerEnter(*other->gameObject().GetComponent<engine::Collider>());
    EXPECT_TRUE(pet->AllRolls().empty());
}

// The mower is assembled here instead of through the helper, because the ship interaction has to
// sit on the same object and know its controller before the object is switched on.
TEST_F(BarnTest, ThePetStepsAsideInTheRobotAndTheFarmsBarGoesBackOnLeavingTheFarm) {
    engine::GameObject* root = engine::GameObject::Create("Mower");
    root->SetActive(false);
    root->AddComponent<CharacterMovementHandler>();
    root->AddComponent<GrassChopCounter>();
    auto* interaction = root->AddComponent<PlayerShipInteractionControl>();
    PlayerController& mower = *root->AddComponent<PlayerController>();
    interaction->controller = engine::Ref<PlayerController>(&mower);
    root->SetActive(true);
    BarnController& barn = Barn(1);
    FarmController& farm = Farm();
    // Two bare marks are enough, since the test compares only which of them the bar is heading
    // for.
    farm.barPositionOnShip = engine::GameObject::Create("OnShip");
    farm.barPositionInShop = engine::GameObject::Create("InShop");
    Steps(2);
    PlayerShipInteractionControl* ship = mower.PlayerShipInteractionControl();
    ASSERT_NE(ship, nullptr);
    ASSERT_NE(barn.CurrentPet(), nullptr);
    ship->OnRobotSectionEntered();
    // The pet is hidden and not destroyed: the barn still returns it as the current pet, and
    // leaving the robot shows it again.
    EXPECT_FALSE(barn.CurrentPet()->gameObject().ActiveSelf());
    ship->ExitRobot();
    EXPECT_TRUE(barn.CurrentPet()->gameObject().ActiveSelf());
    ship->OnFarmSectionEntered();
    EXPECT_TRUE(barn.CurrentPet()->gameObject().ActiveSelf()) << "the farm keeps the pet";
    ship->ExitFarm();
    // Checks the bar's target and not its position, since no frame has run in which it could have
    // moved.
    EXPECT_EQ(farm.CurrentBarTarget(), farm.barPositionOnShip.Get());
}

}  // namespace
}  // namespace world_testing

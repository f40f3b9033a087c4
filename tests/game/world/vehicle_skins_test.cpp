// Vehicle skins on the mower: the active skins by their stored keys, a vehicle change moving the
// carried rolls onto the new vehicle, and a skin shown without being stored as the choice.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/templates.h"
#include "engine/prefs/player_prefs.h"
#include "game/progression/player_skin_controller.h"
#include "game/progression/player_skin_object.h"
#include "game/progression/powerup_details.h"
#include "game/progression/skin.h"
#include "game/progression/skin_manager.h"
#include "game/world/robot_controller.h"
#include "tests/game/world/grass_test_support.h"

namespace world_testing {
namespace {

// Puts a mower with its skin display next to a skin manager holding two vehicles, then checks
// which skin is shown, which key is stored and where the carried rolls hang. The fixture registers
// the model templates first, because the skins refer to them by name, and then fills the manager.
// A test builds its mower and steps a few frames before it reads the display. Choices pass between
// the parts through PlayerPrefs and the robot's static power-up, so a test that sets the power-up
// also clears it.
constexpr engine::Color kBasic{0.3f, 0.7f, 0.2f, 1.f};

class VehicleSkinsTest : public GrassTest {
protected:
    void SetUp() override {
        GrassTest::SetUp();
        // Two vehicles: the plain one with no slots of its own, the other with two.
        engine::Templates::Register("Vehicle/Plain",
                                    [](engine::GameObject& root) { root.AddComponent<PlayerSkinObject>(); });
        engine::Templates::Register("Vehicle/Slots", [](engine::GameObject& root) {
            auto* model = root.AddComponent<PlayerSkinObject>();
            for (int i = 0; i < 2; ++i) {
                engine::GameObject* slot = engine::GameObject::Create("Slot");
                // Each slot hangs directly under the model's root, so a roll on it has the spawned
                // skin two parents up. The first test relies on that depth.
                slot->transform().SetParent(&root.transform(), false);
                model->overrideTrailerPositions.emplace_back(slot);
            }
        });
        plain = Vehicle("Default", "Vehicle/Plain");
        slots = Vehicle("Slots", "Vehicle/Slots");
        manager = engine::GameObject::Create("SkinManager")->AddComponent<SkinManager>();
        // With no key stored, the plain vehicle is the one expected to be active.
        manager->allSkins = {plain, slots};
    }

    // The tag is what gets stored when the skin is chosen, and the model must be one of the
    // template names registered in SetUp.
    static std::shared_ptr<Skin> Vehicle(const char* tag, const char* model) {
        auto skin = std::make_shared<Skin>();
        skin->skinTag = tag;
        skin->skinType = Skin::SkinType::Vehicle;
        skin->skinTemplate = model;
        return skin;
    }

    PlayerController& Mower() {
        engine::GameObject* root = engine::GameObject::Create("Mower");
        // The root stays inactive until the spawn point and the roll slots are filled in, so
        // activating it at the end finds a complete mower.
        root->SetActive(false);
        root->AddComponent<CharacterMovementHandler>();
        root->AddComponent<GrassChopCounter>();
        auto* display = root->AddComponent<PlayerSkinController>();
        engine::GameObject* spawn = engine::GameObject::Create("SkinSpawn");
        spawn->transform().SetParent(&root->transform(), false);
        display->skinSpawnTransform = spawn;
        auto* mower = root->AddComponent<PlayerController>();
        // Three slots of the mower's own, against two on the other vehicle, so the slot count
        // tells which set is in use.
        for (int i = 0; i < 3; ++i) {
            engine::GameObject* slot = engine::GameObject::Create("Slot");
            slot->transform().SetParent(&root->transform(), false);
            mower->grassRollCollectedPosition.emplace_back(slot);
        }
        root->SetActive(true);
        return *mower;
    }

    std::shared_ptr<Skin> plain, slots;
    SkinManager* manager = nullptr;
};

TEST_F(VehicleSkinsTest, TheStoredChoiceDecidesTheActiveSkinsAndAVehicleChangeKeepsTheRolls) {
    EXPECT_EQ(manager->GetAllActiveSkins(), std::vector<std::shared_ptr<Skin>>{plain});
    PlayerController& mower = Mower();
    Steps(2);
    auto* display = mower.GetComponent<PlayerSkinController>();
    EXPECT_EQ(display->ActiveVehicleSkin(), plain.get());
    // Five rolls are more than either vehicle has slots for, so the move has to put several rolls
    // on one slot without losing any.
    for (int i = 0; i < 5; ++i)
        mower.TryCollectGrassRoll(
            mower.ChopCounter()->DropGrass({kBasic, 0, 0, 1.f}, engine::Vector3(0.f, 1.f, 0.f)), true, false);
    ASSERT_EQ(mower.CurrentCount(), 5);

    // No frame is stepped after this call: the key, the display and the rolls must all have
    // changed by the time it returns.
    slots->SetActiveSkin();
    EXPECT_EQ(engine::PlayerPrefs::GetString("ActiveSkin_Vehicle"), "Slots");
    EXPECT_EQ(display->ActiveVehicleSkin(), slots.get());
    EXPECT_EQ(mower.CurrentCount(), 5) << "every roll still carried";
    EXPECT_EQ(mower.GrassRollCollectedPositionsOverride.size(), 2u);
    for (const auto& roll : mower.AllHeldGrassRolls())
        EXPECT_EQ(roll->transform().Parent()->Parent(), &display->spawnedSkin->transform())
            << "on its own slots";
}

TEST_F(VehicleSkinsTest, ASkinNotStoredAsTheChoiceIsShownAndTheActiveSkinsComeBack) {
    PlayerController& mower = Mower();
    Steps(2);
    auto* display = mower.GetComponent<PlayerSkinController>();
    // This skin is not in the manager's list, so it can be shown but is not among the skins the
    // manager knows.
    auto shownOnly = Vehicle("Robot", "Vehicle/Slots");
    shownOnly->doSetAsActiveSkinForSkinManager = false;
    shownOnly->SetActiveSkin();
    EXPECT_EQ(display->ActiveVehicleSkin(), shownOnly.get());
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("ActiveSkin_Vehicle"));
    // Goes back to the manager's active skins. No key was written, so that means the plain
    // vehicle.
    display->ActivateCurrentSkins();
    EXPECT_EQ(display->ActiveVehicleSkin(), plain.get());
}

TEST_F(VehicleSkinsTest, AVehicleChosenWhileTheRobotRunsIsIgnored) {
    PlayerController& mower = Mower();
    Steps(2);
    // The power-up is static and outlives the mower, which is why the test resets it at the end.
    RobotController::robotPowerup = std::make_unique<PowerUp>(std::make_shared<PowerupDetails>());
    RobotController::robotPowerup->Activate(45.f);
    ASSERT_TRUE(RobotController::IsRobotActive());
    ASSERT_TRUE(slots->IsBlockedByRobot());
    // The refusal has to cover both halves of a choice: nothing is stored and the shown vehicle
    // stays.
    slots->SetActiveSkin();
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("ActiveSkin_Vehicle"));
    EXPECT_EQ(mower.GetComponent<PlayerSkinController>()->ActiveVehicleSkin(), plain.get());
    RobotController::robotPowerup.reset();
}

TEST_F(VehicleSkinsTest, AnOlderVersionsColourUnlocksAndActivatesTheNearestColourAndIsDeleted) {
    auto colour = [](const char* tag, engine::Color c) {
        auto skin = std::make_shared<Skin>();
        skin->skinTag = tag;
        skin->skinType = Skin::SkinType::Color;
        skin->color = c;
        skin->cost = 10;
        return skin;
    };
    auto red = colour("Red", {1.f, 0.f, 0.f, 1.f});
    auto orange = colour("Orange", {1.f, 0.5f, 0.f, 1.f});
    manager->allSkins.push_back(red);
    manager->allSkins.push_back(orange);
    // Nearest by squared distance: red is 0.01 + 0.01 + 0.01 = 0.03 away, orange 0.01 + 0.16 +
    // 0.01 = 0.18.
    engine::PlayerPrefs::SetString("PlayerColor_Default", "0.9,0.1,0.1");
    // This entry cannot be read as three numbers. It must still be removed, without unlocking
    // anything.
    engine::PlayerPrefs::SetString("PlayerColor_Slots", "not,a colour");
    // Both entries and both colour skins are in place before the mower is made and the frames run.
    Mower();
    Steps(3);
    EXPECT_TRUE(red->IsUnlocked());
    EXPECT_FALSE(orange->IsUnlocked());
    EXPECT_TRUE(red->IsActive()) << "the entry was the active vehicle's";
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("PlayerColor_Default"));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("PlayerColor_Slots")) << "deleted without effect";
}

}  // namespace
}  // namespace world_testing

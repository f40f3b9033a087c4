// The authored mower in the game's own scenes: built from the "Player" template with its blade,
// slowdown box, pickup sphere and trailer; once the ship has docked a drag drives it off the
// deck, over the bridge and onto the island, where the blade comes on and the grass gets cut.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/application.h"
#include "engine/input/input_system.h"
#include "game/progression/upgrade_information.h"
#include "game/screens/chop_indicator_bar.h"
#include "game/screens/game_scene_screens.h"
#include "game/screens/in_game_canvas.h"
#include "game/screens/ui_canvas_manager.h"
#include "game/world/grass_section_controller.h"
#include "game/world/world_layers.h"
#include "tests/game/world/world_test_support.h"

namespace world_testing {
namespace {

class MowerTemplateTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        std::filesystem::copy(previousContent / "islands", dir.path() / "content" / "islands",
                              std::filesystem::copy_options::recursive);
        engine::Screen::Set(1000, 2000);
        game::RegisterGameScenes(runtime->Scenes());
    }

    bool RunUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames && !done(); ++i) Step();
        return done();
    }

    // Boots to the first island and waits until driving is handed over.
    PlayerController& Docked() {
        StartFrameworkGranted();
        runtime->Scenes().LoadScene(0);
        EXPECT_TRUE(RunUntil(
            [] {
                PlayerShipControl* ship = PlayerShipControl::Instance.Get();
                return ship && ship->CurrentMovement() == Status::Idle && PlayerController::Instance;
            },
            400));
        Steps(8);  // the bridge comes down
        EXPECT_TRUE(PlayerController::Instance->GetCharacterMovementHandler()->Enabled());
        return *PlayerController::Instance;
    }
};

TEST_F(MowerTemplateTest, TheAuthoredMowerCarriesItsBladeSlowdownPickupAndTrailer) {
    PlayerController& mower = Docked();
    ASSERT_NE(mower.slowDownCollider.Get(), nullptr);
    EXPECT_TRUE(mower.slowDownCollider->IsTrigger());
    EXPECT_EQ(mower.slowDownCollider->gameObject().Layer(), WorldLayers::MowerBlade);
    ASSERT_NE(mower.playerInteractionSphere.Get(), nullptr);
    EXPECT_EQ(mower.playerInteractionSphere->Tag(), "Player");
    EXPECT_EQ(mower.grassRollCollectedPosition.size(), 3u);
    ASSERT_NE(mower.BladeUpgrade(), nullptr);
    EXPECT_EQ(mower.AllBlades().size(), 2u);  // blade level 0: the first stage's two cutters
    EXPECT_EQ(mower.MaxCount(), 10);
    EXPECT_FLOAT_EQ(mower.GetCharacterMovementHandler()->MaxMovementSpeed, 120.f);
    EXPECT_NEAR(mower.BladeScale(), 1.25f, 1e-6f);
    InGameCanvas* screen = UICanvasManager::Instance()->GetCanvasOfType<InGameCanvas>();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->ChopIndicatorBar(), nullptr);
    EXPECT_EQ(screen->ChopIndicatorBar()->capacityIndicatorText->GetText(), "0/10");
    EXPECT_NE(screen->MovementIndicator(), nullptr);
    EXPECT_FALSE(mower.BladeActive()) << "aboard, the blade is off";
}

TEST_F(MowerTemplateTest, ADragDrivesTheMowerOffTheShipOntoTheIslandAndItCuts) {
    PlayerController& mower = Docked();
    GrassSectionController* field = GrassSectionController::Instance.Get();
    ASSERT_NE(field, nullptr);
    RunUntil([field] { return field->HasSpawnedBlocks(); }, 40);
    const float startZ = mower.transform().Position().z;
    ASSERT_LT(startZ, 0.f) << "the mower starts on the deck";

    auto* input = engine::InputSystem::Get();
    const engine::Vector2 press{500.f, 600.f};
    input->QueueMouseButton(0, true, press);
    Step();
    input->QueueMouseMove(press + engine::Vector2{0.f, 50.f});  // 5 % of the width: full speed ahead
    RunUntil([&mower] { return mower.transform().Position().z > 60.f; }, 40);
    const engine::Vector3 at = mower.transform().Position();
    EXPECT_GT(at.z, 60.f);
    EXPECT_NEAR(at.y, 0.f, 0.05f) << "on the island's ground";
    EXPECT_TRUE(mower.BladeActive()) << "off the deck the blade is on";
    Steps(16);
    EXPECT_GT(field->CurrentLevelProgress(), 0.f);
    input->QueueMouseButton(0, false, press + engine::Vector2{0.f, 50.f});
    Step();
    EXPECT_EQ(mower.GetCharacterMovementHandler()->MovementVector(), engine::Vec3::zero);
}

}  // namespace
}  // namespace world_testing

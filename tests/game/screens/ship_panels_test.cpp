// The in-game screen's building panels as the ship's buildings reach them: the world's calls go
// through its screen interface to the registry's screen, and each panel's exit button closes the
// panel and takes the mower out of its building.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ui/toggle.h"
#include "game/world/character_movement_handler.h"
#include "game/world/in_game_hud.h"
#include "game/world/player_controller.h"
#include "game/world/player_ship_interaction_control.h"
#include "tests/game/screens/in_game_screen_test_support.h"

namespace screen_testing {
namespace {

using Building = InGameHud::BuildingType;

class ShipPanelsTest : public InGameScreenTest {
protected:
    void SetUp() override {
        InGameScreenTest::SetUp();
        MakeScreen();
        screen->upgradeAnimator = MakeAnimator("Upgrade", {"Active", "HandTutorialActive"});
        screen->robotAnimator = MakeAnimator("Robot", {"Active"});
        screen->barnAnimator = MakeAnimator("Barn", {"Active"});
        screen->farmAnimator = MakeAnimator("Farm", {"Active", "Button Active"});
        screen->storeAnimator = MakeAnimator("Store", {"Active"});
        tab = engine::GameObject::Create("MowerTab")->AddComponent<engine::ui::Toggle>();
        screen->mowerTab = tab;
        engine::GameObject* root = engine::GameObject::Create("Player");
        root->SetActive(false);
        handler = root->AddComponent<CharacterMovementHandler>();
        interaction = root->AddComponent<PlayerShipInteractionControl>();
        interaction->controller = root->AddComponent<PlayerController>();
        root->SetActive(true);
        Step();
    }

    engine::ui::Toggle* tab = nullptr;
    CharacterMovementHandler* handler = nullptr;
    PlayerShipInteractionControl* interaction = nullptr;
};

TEST_F(ShipPanelsTest, EachEntryOpensItsPanelThroughTheScreenInterfaceAndItsExitTakesTheMowerOut) {
    struct Case {
        Building type;
        std::function<void()> enter;
        engine::Animator* panel;
        std::function<void()> exit;
    };
    const Case cases[] = {
        {Building::Farm, [this] { interaction->OnFarmSectionEntered(); }, screen->farmAnimator.Get(),
         [this] { screen->OnFarmExitButtonPressed(); }},
        {Building::Robot, [this] { interaction->OnRobotSectionEntered(); }, screen->robotAnimator.Get(),
         [this] { screen->OnRobotExitButtonPressed(); }},
        {Building::Barn, [this] { interaction->OnBarnSectionEntered(interaction->transform()); },
         screen->barnAnimator.Get(), [this] { screen->OnBarnExitButtonPressed(); }},
    };
    for (const Case& c : cases) {
        const std::string name = c.panel->gameObject().GetName();
        c.enter();
        EXPECT_TRUE(c.panel->GetBool("Active")) << name;
        EXPECT_EQ(interaction->CurrentBuilding(), c.type) << name;
        EXPECT_FALSE(handler->Enabled()) << name;
        c.exit();
        EXPECT_FALSE(c.panel->GetBool("Active")) << name;
        EXPECT_EQ(interaction->CurrentBuilding(), Building::None) << name;
        EXPECT_TRUE(handler->Enabled()) << name;
    }

    // The store's and the station's panels open once the mower is parked.
    interaction->OnStoreSectionEntered(interaction->transform());
    EXPECT_FALSE(screen->storeAnimator->GetBool("Active"));
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_TRUE(screen->storeAnimator->GetBool("Active"));
    screen->OnStoreExitButtonPressed();
    EXPECT_FALSE(screen->storeAnimator->GetBool("Active"));
    EXPECT_EQ(interaction->CurrentBuilding(), Building::None);

    // Leaving the station turns the panel back to its first tab.
    tab->SetIsOn(false);
    interaction->OnUpgradeSectionEntered(&interaction->transform());
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_TRUE(screen->upgradeAnimator->GetBool("Active"));
    screen->OnUpgradeExitButtonPressed();
    EXPECT_TRUE(tab->IsOn());
    EXPECT_FALSE(screen->upgradeAnimator->GetBool("Active"));
    EXPECT_EQ(interaction->CurrentBuilding(), Building::None);
    EXPECT_TRUE(handler->Enabled());
}

TEST_F(ShipPanelsTest, TheStationWithoutAParkingPointOnlyStopsTheMower) {
    interaction->OnUpgradeSectionEntered(nullptr);
    for (int i = 0; i < 8; ++i) Step();
    EXPECT_EQ(interaction->CurrentBuilding(), Building::Upgrade);
    EXPECT_FALSE(handler->Enabled());
    EXPECT_FALSE(screen->upgradeAnimator->GetBool("Active"));
}

}  // namespace
}  // namespace screen_testing

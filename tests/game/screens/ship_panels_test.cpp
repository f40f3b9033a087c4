// The in-game screen's building panels as the ship's buildings reach them: the world's calls go
// through its screen interface to the registry's screen, and each panel's exit button closes the
// panel and takes the mower out of its building.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/runtime.h"
#include "engine/ui/toggle.h"
#include "game/progression/powerup_details.h"
#include "game/progression/upgrade_information.h"
#include "game/screens/powerup_ui_controller.h"
#include "game/screens/rewarded_ad_button.h"
#include "game/screens/upgrade_button.h"
#include "game/world/character_movement_handler.h"
#include "game/world/ground_powerup_pickup.h"
#include "game/world/in_game_hud.h"
#include "game/world/player_controller.h"
#include "game/world/player_ship_interaction_control.h"
#include "game/world/power_up.h"
#include "game/world/upgrade_section.h"
#include "tests/game/screens/in_game_screen_test_support.h"
#include "tests/game/world/mower_test_support.h"

namespace screen_testing {
namespace {

using Building = InGameHud::BuildingType;

// Reduces each panel to an animator whose "Active" flag tells whether it is open, and pairs the
// screen with a player object, so a test can enter a building from the world's side and leave it
// from the screen's side.
class ShipPanelsTest : public InGameScreenTest {
protected:
    void SetUp() override {
        InGameScreenTest::SetUp();
        // Has to precede the assignments below, which all go through the screen it makes.
        MakeScreen();
        screen->upgradeAnimator = MakeAnimator("Upgrade", {"Active", "HandTutorialActive"});
        screen->robotAnimator = MakeAnimator("Robot", {"Active"});
        screen->barnAnimator = MakeAnimator("Barn", {"Active"});
        screen->farmAnimator = MakeAnimator("Farm", {"Active", "Button Active"});
        screen->storeAnimator = MakeAnimator("Store", {"Active"});
        tab = engine::GameObject::Create("MowerTab")->AddComponent<engine::ui::Toggle>();
        screen->mowerTab = tab;
        engine::GameObject* root = engine::GameObject::Create("Player");
        // Kept inactive while components are added, so that none of them wakes before interaction
        // has its controller. Activation then starts them together, and the step after it lets
        // them settle.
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
    // Entry and exit are stored as closures because the buildings differ in method name and
    // arguments; the loop can then make the same checks on all of them.
    struct Case {
        Building type;
        std::function<void()> enter;
        engine::Animator* panel;
        std::function<void()> exit;
    };
    // These three panels open within the entry call itself, with no step in between. The store and
    // the station need time to park, so they are tested after the loop.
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
        // The movement handler is switched off for the whole stay; the player cannot drive while a
        // panel is open.
        EXPECT_FALSE(handler->Enabled()) << name;
        // The exit is called on the screen, not on the player's component. The building returning
        // to None and the handler coming back on show that the screen passed the exit on to the
        // player.
        c.exit();
        EXPECT_FALSE(c.panel->GetBool("Active")) << name;
        EXPECT_EQ(interaction->CurrentBuilding(), Building::None) << name;
        EXPECT_TRUE(handler->Enabled()) << name;
    }

    // The store's and the station's panels open once the mower is parked.
    interaction->OnStoreSectionEntered(interaction->transform());
    // Entering has begun the parking but not opened the panel. The five steps that follow are
    // enough for the mower to arrive.
    EXPECT_FALSE(screen->storeAnimator->GetBool("Active"));
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_TRUE(screen->storeAnimator->GetBool("Active"));
    screen->OnStoreExitButtonPressed();
    EXPECT_FALSE(screen->storeAnimator->GetBool("Active"));
    EXPECT_EQ(interaction->CurrentBuilding(), Building::None);

    // Leaving the station turns the panel back to its first tab.
    tab->SetIsOn(false);
    // The tab was switched off just before, so finding it on after the exit can only be the work
    // of the exit button. The parking point is passed as a pointer here and may be null, as the
    // next test shows.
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
    // With null there is nowhere to park, so the arrival that opens the panel does not come. The
    // building is still recorded and the mower still stopped. Eight steps are run, more than the
    // five that sufficed with a parking point.
    interaction->OnUpgradeSectionEntered(nullptr);
    for (int i = 0; i < 8; ++i) Step();
    EXPECT_EQ(interaction->CurrentBuilding(), Building::Upgrade);
    EXPECT_FALSE(handler->Enabled());
    EXPECT_FALSE(screen->upgradeAnimator->GetBool("Active"));
}

TEST_F(ShipPanelsTest, TheBladeWarningPricesItsRowAndDrivesTheStationsMark) {
    auto blade = std::make_shared<UpgradeInformation>(UpgradeManager::UpgradeType::Blade);
    blade->SetCurrentLevel(0);
    engine::GameObject* rowObject = engine::GameObject::Create("BladeRow");
    // The row stays inactive for the whole test, so the warning has to be able to read the price
    // from a row that is not on show.
    rowObject->SetActive(false);
    auto* row = rowObject->AddComponent<UpgradeButton>();
    row->upgrade = blade;
    screen->cuttingPowerUpgrade = row;
    screen->cuttingPowerWarning = engine::GameObject::Create("Warning");
    engine::GameObject* stationObject = engine::GameObject::Create("Station");
    // Activated only after its mark is assigned, so the station does not start without one.
    stationObject->SetActive(false);
    auto* station = stationObject->AddComponent<UpgradeSection>();
    station->exclamationMark = engine::GameObject::Create("Mark");
    stationObject->SetActive(true);
    // One below the price, taken from the upgrade itself so that the test holds whatever the first
    // level costs.
    MakeWallet(blade->ReturnCurrentCost() - 1.f);
    Step();

    // Two conditions are at work. The warning on the row needs only the insufficient blade; the
    // station's mark and the hand tutorial also need enough cash for the upgrade.
    screen->SetCuttingPowerInSufficentStatus(true);
    EXPECT_TRUE(screen->cuttingPowerWarning->ActiveSelf());
    EXPECT_FALSE(station->exclamationMark->ActiveSelf()) << "the blade is not affordable";
    EXPECT_FALSE(screen->upgradeAnimator->GetBool("HandTutorialActive"));
    // Exactly the price, so the comparison has to count equal cash as affordable. The status is
    // then set again, which compares the price with the new balance.
    wallet->SetCashValue(blade->ReturnCurrentCost(), false);
    screen->SetCuttingPowerInSufficentStatus(true);
    EXPECT_TRUE(station->exclamationMark->ActiveSelf());
    EXPECT_TRUE(screen->upgradeAnimator->GetBool("HandTutorialActive"));
    // Clearing the status removes all three signs although the blade is still affordable: cash
    // alone does not raise them.
    screen->SetCuttingPowerInSufficentStatus(false);
    EXPECT_FALSE(screen->cuttingPowerWarning->ActiveSelf());
    EXPECT_FALSE(station->exclamationMark->ActiveSelf());
    EXPECT_FALSE(screen->upgradeAnimator->GetBool("HandTutorialActive"));
}

// ---- The power-up pick-up popup.

class PickupPopupTest : public InGameScreenTest {
protected:
    void SetUp() override {
        InGameScreenTest::SetUp();
        MakeScreen();
        engine::GameObject* object = engine::GameObject::Create("PowerupPopup");
        // The popup is inactive until its parts are assigned and a wallet exists, so whatever it
        // does on waking finds both in place.
        object->SetActive(false);
        popup = object->AddComponent<PowerupUIController>();
        popup->powerupAnim = object->AddComponent<engine::Animator>(Parameters({"Active"}));
        // Parts are children of the popup, and the tests read ActiveSelf, which is a part's own
        // flag and does not depend on whether the popup is active.
        auto part = [&](const char* name) {
            engine::GameObject* child = engine::GameObject::Create(name);
            child->transform().SetParent(&object->transform(), false);
            return child;
        };
        popup->freeParent = part("Free");
        popup->rewardedParent = part("Rewarded");
        popup->gemParent = part("Gems");
        popup->cannotAffordOverlay = part("CannotAfford");
        popup->rewardedADButton = part("Video")->AddComponent<RewardedADButton>();
        popup->gemCostText = part("GemCost")->AddComponent<engine::ui::Text>();
        MakeWallet(0.f);
        object->SetActive(true);
        screen->powerupUI = popup;
        auto details = std::make_shared<PowerupDetails>();
        details->powerUpType = PowerUpType::Magnet;
        details->descriptionText = "Pull in every roll";
        powerUp = std::make_unique<PowerUp>(details);
        Step();
    }
    void TearDown() override {
        // Released before the base tears the world down. Left to the member's destructor, the
        // power-up would outlive that teardown.
        powerUp.reset();
        InGameScreenTest::TearDown();
    }
    // The scene owns the item. Taking the offer destroys it, so the returned reference must not be
    // used after that.
    GroundPowerupPickup& MakePickup() {
        return *engine::GameObject::Create("Item")->AddComponent<GroundPowerupPickup>();
    }
    // Takes the world's route through the current HUD. The result tells whether the popup accepted
    // the offer, and the callback records each power-up handed over, so the size of taken counts
    // them.
    bool Offer(GroundPowerupPickup& pickup) {
        return InGameHud::Current().TryActivate(
            [this](PowerUpType type, float s) { taken.emplace_back(type, s); }, *powerUp, pickup);
    }

    PowerupUIController* popup = nullptr;
    std::unique_ptr<PowerUp> powerUp;
    std::vector<std::pair<PowerUpType, float>> taken;
};

TEST_F(PickupPopupTest, FreeAtTheFirstEncounterThenForAVideoOrGemsExceptOnTheFirstIsland) {
    // Not the first island, so the free layout below is due to the power-up never having been
    // used.
    GameManager::UnadjustedGlobalLevelOn = 2;
    GroundPowerupPickup& first = MakePickup();
    ASSERT_TRUE(Offer(first));
    EXPECT_TRUE(InGameHud::Current().HasOverlay()) << "the popup counts as an overlay";
    EXPECT_FALSE(popup->IsPaidLayout());
    EXPECT_TRUE(popup->freeParent->ActiveSelf());
    EXPECT_FALSE(popup->gemParent->ActiveSelf());
    EXPECT_EQ(popup->rewardedADButton->ADLocation, "Powerup_Magnet");
    // The gem price is filled in even while the free layout hides it.
    EXPECT_EQ(popup->gemCostText->GetText(), "10");
    // The refusal leaves the first offer standing. This second item also stays in the scene, which
    // is why one pickup is still found after the first has been taken.
    EXPECT_FALSE(Offer(MakePickup())) << "one offer at a time";
    EXPECT_EQ(popup->OfferedPowerUp(), powerUp.get());

    popup->OnPowerupDisplayCompleted();  // the free button
    EXPECT_EQ(taken, (std::vector<std::pair<PowerUpType, float>>{{PowerUpType::Magnet, 30.f}}));
    EXPECT_FALSE(popup->IsActive());
    Step();
    EXPECT_EQ(engine::FindObjectsOfType<GroundPowerupPickup>().size(), 1u) << "the taken item is gone";

    // Counted by hand, since the test's callback only records the power-up and does not activate
    // it.
    powerUp->IncrementPowerActivationNumber();
    popup->DeactivatePowerupDisplay(false, false);
    ASSERT_TRUE(Offer(MakePickup()));
    EXPECT_TRUE(popup->IsPaidLayout()) << "used once: a video or 10 gems";
    EXPECT_TRUE(popup->gemParent->ActiveSelf());
    EXPECT_FALSE(popup->freeParent->ActiveSelf());
    // An open offer would make the next one fail, so the popup is closed first. The use count
    // stays at one; with only the island changed, the layout goes from paid to free.
    popup->DeactivatePowerupDisplay(false, false);
    GameManager::UnadjustedGlobalLevelOn = 0;
    ASSERT_TRUE(Offer(MakePickup()));
    EXPECT_FALSE(popup->IsPaidLayout()) << "free all along on the very first island";
}

TEST_F(PickupPopupTest, GemsPayOnlyWithTenGemsAndOnlyWhileAPowerUpIsOffered) {
    GameManager::UnadjustedGlobalLevelOn = 2;
    wallet->SetGemValue(9.f, false);
    // One earlier use brings up the paid layout, where gems matter. Nine gems are one short of the
    // price.
    powerUp->IncrementPowerActivationNumber();
    ASSERT_TRUE(Offer(MakePickup()));
    EXPECT_TRUE(popup->cannotAffordOverlay->ActiveSelf());
    // A refused payment takes nothing and leaves the offer open, so the later press succeeds
    // without a new offer.
    popup->TryPayGems();
    EXPECT_FLOAT_EQ(wallet->Gem, 9.f);
    EXPECT_TRUE(taken.empty());
    wallet->SetGemValue(10.f, false);
    EXPECT_FALSE(popup->cannotAffordOverlay->ActiveSelf()) << "the overlay follows GemChanged";
    popup->TryPayGems();
    EXPECT_FLOAT_EQ(wallet->Gem, 0.f);
    EXPECT_EQ(taken.size(), 1u);

    // A second press landing after the offer has gone pays nothing.
    wallet->SetGemValue(20.f, false);
    // Twenty gems would cover the price twice over, so only the missing offer can be what stops
    // this payment.
    popup->TryPayGems();
    EXPECT_FLOAT_EQ(wallet->Gem, 20.f);
    EXPECT_EQ(taken.size(), 1u);
}

TEST_F(PickupPopupTest, LeavingAsksForAtMostTwoInterstitialsALevelAndOnlyMidIsland) {
    StartAds({{"ad_trigger_leave_powerup", "true"}, {"interstitial_display_type", "interval"}});
    ASSERT_TRUE(ADManager::hasADTriggerLeavePowerup);
    provider->interstitialReady = true;
    std::vector<engine::Vector3> points;
    // Twenty blocks make each one worth 1/20, or 0.05, of the island's progress.
    for (int i = 0; i < 20; ++i) points.push_back({10.f * static_cast<float>(i), 0.f, 900.f});
    mower_testing::MakeGrassField(points, 0.f, 2.f, true);
    for (int i = 0; i < 20; ++i) Step();
    // Held as Refs because a chopped block may be destroyed; Get then gives null and the block is
    // skipped.
    std::vector<engine::Ref<ChopIndicator>> blocks;
    for (ChopIndicator* block : engine::FindObjectsOfType<ChopIndicator>()) blocks.emplace_back(block);
    ASSERT_EQ(blocks.size(), 20u);
    // Takes the total to have cut, not the number to add. Calls with 4, 10 and 17 give progress of
    // 0.2, 0.5 and 0.85, and each starts over from the first block.
    auto cutTo = [&](int cut) {
        for (int i = 0; i < cut; ++i)
            if (ChopIndicator* block = blocks[static_cast<size_t>(i)].Get()) block->ChopThis(true);
        Step();
    };
    auto shows = [&] {
        // Finding the text at position 0 with rfind is a starts-with test, so calls are counted
        // whatever location follows the name.
        return std::count_if(provider->calls.begin(), provider->calls.end(),
                             [](const std::string& c) { return c.rfind("ShowAdWithLocation", 0) == 0; });
    };
    // Returns how many times leaving asked for an interstitial, read from how far the interval
    // counter fell: from -100 to -101 is one ask. The counters and the showing flag are reset on
    // each call so that an earlier ad does not influence the next leave.
    auto leave = [&] {
        ADManager::InterstitialInterval = -100;
        ADManager::FirstSessionInterstitialInterval = -100;
        ads->InterstitialShowing = false;
        const int asksBefore = ADManager::InterstitialInterval;
        EXPECT_TRUE(Offer(MakePickup()));
        popup->OnExitButtonPressed();
        for (int i = 0; i < 3; ++i) Step();
        return asksBefore - ADManager::InterstitialInterval;
    };
    cutTo(4);  // 0.2
    // The lower bound is exclusive: progress of exactly 0.2 does not ask.
    EXPECT_EQ(leave(), 0) << "at 0.2 none is asked";
    cutTo(10);  // 0.5
    ASSERT_NE(GrassSectionController::Instance.Get(), nullptr);
    EXPECT_FLOAT_EQ(GrassSectionController::Instance->CurrentLevelProgress(), 0.5f);
    const auto before = shows();
    int asked = 0;
    // The progress stays at 0.5 throughout, so the third leave is stopped by the limit of two and
    // not by the position on the island.
    for (int i = 0; i < 3; ++i) asked += leave();
    EXPECT_EQ(asked, 2) << "the third leave does not ask";
    EXPECT_EQ(shows() - before, 2);
    EXPECT_EQ(PowerupUIController::ADDetails.Value().NumADS, 2);

    // Taking never asks, and past 0.8 leaving asks none.
    PowerupUIController::ADDetails = PowerupUIController::AdServeDetails{};
    ASSERT_TRUE(Offer(MakePickup()));
    popup->OnPowerupDisplayCompleted();
    EXPECT_EQ(PowerupUIController::ADDetails.Value().NumADS, 0);
    // The count was reset and taking the power-up left it at 0, so the refusal at 17 of 20 blocks
    // comes from the progress and not from the limit.
    cutTo(17);  // 0.85
    EXPECT_EQ(leave(), 0);
}

}  // namespace
}  // namespace screen_testing

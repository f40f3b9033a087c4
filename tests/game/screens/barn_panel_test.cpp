// The barn panel: the pet of the level, its gem price and look by the wallet, the free first
// pet of the tutorial, and the top level where nothing changes the buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/progression/currency_manager.h"
#include "game/progression/upgrade_information.h"
#include "game/screens/pet_upgrade_ui_controller.h"
#include "tests/game/progression/progression_test_support.h"

namespace {

// Wires a pet upgrade panel by hand to a wallet and a gem upgrade with levels 0 to 3, then reads
// back its picture, price and buttons. Gems, the tutorial and a finished video all raise the level
// of the same upgrade. The fixture makes the wallet first and fills the panel's fields while its
// object is dormant, activating it last. After that the tests run no frames, so the panel has to
// follow a wallet change or an upgrade at once.
class BarnPanelTest : public progression::testing::ProgressionTest {
protected:
    BarnPanelTest() {
        wallet = engine::GameObject::Create("CurrencyManager")->AddComponent<CurrencyManager>();
        upgrade = std::make_shared<UpgradeInformation>(UpgradeManager::UpgradeType::Pet);
        upgrade->isGems = true;
        upgrade->maxLevel = 3;
        // Four pictures serve a maxLevel of 3 because level 0 has one too; the level is the index,
        // so level 3 shows "Pet3".
        upgrade->upgradeSprites = {"Pet0", "Pet1", "Pet2", "Pet3"};
        upgrade->SetCurrentLevel(0);
        engine::GameObject* object = Dormant("BarnPanel");
        panel = object->AddComponent<PetUpgradeUIController>();
        panel->petUpgrade = upgrade;
        panel->petDisplayImage = engine::GameObject::Create("Picture")->AddComponent<engine::ui::Image>();
        panel->petName = engine::GameObject::Create("Name")->AddComponent<engine::ui::Text>();
        panel->gemCostText.emplace_back(engine::GameObject::Create("Cost")->AddComponent<engine::ui::Text>());
        // Looping over the fields' addresses makes each assignment land in the panel itself, and
        // each field gets an object of its own whose visibility can be read separately.
        for (auto* part : {&panel->gemCanAffordObject, &panel->gemCantAffordObject, &panel->isPaidParent,
                           &panel->isFreeParent, &panel->exitButton})
            *part = engine::GameObject::Create("Part");
        panel->canUpgradeObjects.emplace_back(engine::GameObject::Create("CanUpgrade"));
        panel->maxLevelObjects.emplace_back(engine::GameObject::Create("MaxLevel"));
        object->SetActive(true);
        Frames(1, 0.1f);
    }

    // The two looks must exclude each other, so the helper fails the test if both or neither are
    // on, and then reports which one it is.
    bool Affords() const {
        EXPECT_NE(panel->gemCanAffordObject->ActiveSelf(), panel->gemCantAffordObject->ActiveSelf());
        return panel->gemCanAffordObject->ActiveSelf();
    }

    CurrencyManager* wallet = nullptr;
    std::shared_ptr<UpgradeInformation> upgrade;
    PetUpgradeUIController* panel = nullptr;
};

TEST_F(BarnPanelTest, TheGemButtonFollowsTheWalletAndAPurchaseWithoutTheGemsDoesNothing) {
    const float price = upgrade->ReturnCurrentCost();
    EXPECT_EQ(panel->gemCostText[0]->GetText(), std::to_string(static_cast<int>(price)));
    EXPECT_EQ(panel->petDisplayImage->Sprite(), "Pet0");
    EXPECT_FALSE(Affords());
    // The handler is called directly while the can't-afford look is on, so the refusal has to come
    // from the handler itself.
    panel->OnPayGemsButtonPressed();
    EXPECT_EQ(upgrade->CurrentLevel(), 0);

    // Granting exactly the price tests the border: an equal balance is enough, and paying leaves
    // 0, which puts the next level out of reach.
    wallet->IncrementGem(price);
    EXPECT_TRUE(Affords());
    panel->OnPayGemsButtonPressed();
    EXPECT_EQ(upgrade->CurrentLevel(), 1);
    EXPECT_FLOAT_EQ(wallet->Gem, 0.f);
    EXPECT_EQ(panel->petDisplayImage->Sprite(), "Pet1");
    EXPECT_FALSE(Affords());
}

TEST_F(BarnPanelTest, TheTutorialGivesTheFirstPetFreeWithTheExitHiddenUntilItIsTaken) {
    panel->ActivateTutorial();
    EXPECT_FALSE(panel->exitButton->ActiveSelf());
    EXPECT_TRUE(panel->isFreeParent->ActiveSelf());
    EXPECT_FALSE(panel->isPaidParent->ActiveSelf());
    // No gems were granted in this test, so the level rises without payment.
    panel->DoUpgrade();
    EXPECT_EQ(upgrade->CurrentLevel(), 1);
    EXPECT_TRUE(panel->exitButton->ActiveSelf());
    EXPECT_FALSE(panel->isFreeParent->ActiveSelf());
    EXPECT_TRUE(panel->isPaidParent->ActiveSelf());
}

TEST_F(BarnPanelTest, AtTheTopLevelOnlyTheTopLevelObjectsShowAndNothingChangesTheButtons) {
    // Each finished video gives one level without gems, so three calls go from 0 to 3.
    panel->OnRewardedADCompleted();
    panel->OnRewardedADCompleted();
    panel->OnRewardedADCompleted();
    ASSERT_EQ(upgrade->CurrentLevel(), 3);
    EXPECT_TRUE(panel->IsMaxLevel());
    EXPECT_FALSE(panel->canUpgradeObjects[0]->ActiveSelf());
    EXPECT_TRUE(panel->maxLevelObjects[0]->ActiveSelf());
    // The looks are recorded, not presumed: what matters is that 1000 gems and a tutorial call,
    // which would switch them at a lower level, leave them as they were.
    const bool can = panel->gemCanAffordObject->ActiveSelf();
    const bool paid = panel->isPaidParent->ActiveSelf();
    wallet->IncrementGem(1000.f);
    panel->ActivateTutorial();
    EXPECT_EQ(panel->gemCanAffordObject->ActiveSelf(), can);
    EXPECT_EQ(panel->isPaidParent->ActiveSelf(), paid);
    EXPECT_EQ(panel->petDisplayImage->Sprite(), "Pet3");
}

}  // namespace

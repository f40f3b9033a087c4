// The drone popup: free the first time, then the video or 5 gems; the gem button's look follows
// the wallet; gems are taken only while an offer is open; the in-game screen counts it as an
// overlay.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/text.h"
#include "game/progression/currency_manager.h"
#include "game/screens/drone_activation_ui_controller.h"
#include "game/screens/in_game_canvas.h"
#include "game/screens/rewarded_ad_button.h"
#include "tests/game/progression/progression_test_support.h"

namespace {

using progression::testing::ParameterController;

// Opens the drone offer with a callback that counts in started, and ends it through the free
// button's completion, the exit or gems. A number saved under "DroneDelivery" tells a first offer
// from a later one, so the order of offers inside a test matters. The wallet is made before the
// popup, whose fields are filled while it is dormant. The last test opens and closes the same
// popup through the in-game screen.
class DronePopupTest : public progression::testing::ProgressionTest {
protected:
    DronePopupTest() {
        wallet = engine::GameObject::Create("CurrencyManager")->AddComponent<CurrencyManager>();
        engine::GameObject* object = Dormant("DronePopup");
        popup = object->AddComponent<DroneActivationUIController>();
        popup->anim = object->AddComponent<engine::Animator>(ParameterController({}, {"Active"}));
        for (auto* parent :
             {&popup->freeButtonParent, &popup->rewardedButtonParent, &popup->gemPurchaseButtonParent,
              &popup->gemButtonCantAfford, &popup->backgroundTransform})
            *parent = engine::GameObject::Create("Part");
        popup->rewardedADButton = engine::GameObject::Create("Video")->AddComponent<RewardedADButton>();
        popup->gemCostText = engine::GameObject::Create("Cost")->AddComponent<engine::ui::Text>();
        // The two offsets differ in sign and size, so the background's y shows which kind of offer
        // was laid out: -40 for free, 25 for paid.
        popup->freeBackgroundOffset = -40.f;
        popup->paidBackgroundOffset = 25.f;
        object->SetActive(true);
        Frames(1, 0.1f);
    }

    void Open() {
        // The callback runs when an offer is granted and not when it is merely closed, so started
        // tells the two apart.
        popup->Activate([this] { ++started; });
    }

    CurrencyManager* wallet = nullptr;
    DroneActivationUIController* popup = nullptr;
    int started = 0;
};

TEST_F(DronePopupTest, TheFirstOfferIsFreeAndEveryLaterOneCostsAVideoOrFiveGems) {
    EXPECT_EQ(popup->gemCostText->GetText(), "5");
    Open();
    EXPECT_TRUE(popup->IsActive());
    EXPECT_EQ(popup->rewardedADButton->ADLocation, "DroneDelivery");
    EXPECT_TRUE(popup->freeButtonParent->ActiveSelf());
    EXPECT_FALSE(popup->rewardedButtonParent->ActiveSelf());
    EXPECT_FALSE(popup->gemPurchaseButtonParent->ActiveSelf());
    EXPECT_FLOAT_EQ(popup->backgroundTransform->transform().LocalPosition().y, -40.f);
    popup->OnPowerupDisplayCompleted();
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(popup->IsActive());
    // The count saved on completion is what turns the next Open into a paid offer.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("DroneDelivery"), 1);

    Open();
    EXPECT_FALSE(popup->freeButtonParent->ActiveSelf());
    EXPECT_TRUE(popup->rewardedButtonParent->ActiveSelf());
    EXPECT_TRUE(popup->gemPurchaseButtonParent->ActiveSelf());
    EXPECT_FLOAT_EQ(popup->backgroundTransform->transform().LocalPosition().y, 25.f);
    // Leaving closes the popup without running the callback, so started keeps the 1 from the free
    // offer.
    popup->OnExitButtonPressed();
    EXPECT_FALSE(popup->IsActive());
    EXPECT_EQ(started, 1);
}

TEST_F(DronePopupTest, TheGemButtonsLookFollowsTheWalletAndGemsPayOnlyForAnOpenOffer) {
    // Four gems are one short of the price, and the look changes even though the popup has not
    // been opened yet.
    wallet->SetGemValue(4.f, true);
    EXPECT_TRUE(popup->gemButtonCantAfford->ActiveSelf());
    Open();
    // This is a first offer, which shows no gem button, but TryPayGems is called directly and
    // decides by the balance and the open popup. With 4 gems it takes nothing and leaves the offer
    // open for the next try.
    popup->TryPayGems();
    EXPECT_EQ(started, 0);
    EXPECT_FLOAT_EQ(wallet->Gem, 4.f);

    wallet->IncrementGem(1.f);
    EXPECT_FALSE(popup->gemButtonCantAfford->ActiveSelf());
    // 4 + 1 makes exactly 5, which is enough; the payment leaves 0, so the can't-afford look comes
    // back on.
    popup->TryPayGems();
    EXPECT_EQ(started, 1);
    EXPECT_FLOAT_EQ(wallet->Gem, 0.f);
    EXPECT_FALSE(popup->IsActive());
    EXPECT_TRUE(popup->gemButtonCantAfford->ActiveSelf());

    // A press that arrives after the popup closed pays nothing and counts nothing.
    wallet->IncrementGem(10.f);
    // Ten gems would cover two offers, so it is the closed popup that stops this press, and the
    // saved count stays at the 1 from the purchase above.
    popup->TryPayGems();
    EXPECT_EQ(started, 1);
    EXPECT_FLOAT_EQ(wallet->Gem, 10.f);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("DroneDelivery"), 1);
}

TEST_F(DronePopupTest, TheOpenPopupCoversTheInGameScreen) {
    auto* screen = engine::GameObject::Create("InGameCanvas")->AddComponent<InGameCanvas>();
    // The screen sees the popup through this field, so it must be set before HasOverlay can report
    // it.
    screen->droneActivation = popup;
    EXPECT_FALSE(screen->HasOverlay());
    screen->TrySetDroneCanvasActivationStatus(true, [this] { ++started; });
    EXPECT_TRUE(screen->HasOverlay());
    // Closing starts no delivery, so no callback is needed.
    screen->TrySetDroneCanvasActivationStatus(false, nullptr);
    EXPECT_FALSE(screen->HasOverlay());
}

}  // namespace

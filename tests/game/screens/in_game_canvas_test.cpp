// The in-game screen's flow: text popups one at a time, the warning banner and the no-video
// toast, the building panels with the upgrade interstitial, the building-unlocked overlay, the
// delayed way off the island and the end of a sale.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <utility>

#include "engine/prefs/player_prefs.h"
#include "game/screens/gem_payout_ui_controller.h"
#include "game/world/activatable_rv_level.h"
#include "game/world/in_game_hud.h"
#include "game/world/player_ship_control.h"
#include "tests/game/screens/in_game_screen_test_support.h"

namespace screen_testing {
namespace {

using TextPopup = InGameCanvas::TextPopup;
using ArrowTarget = InGameCanvas::ArrowTarget;

// Steps the in-game screen through game time and reads its effects from animator parameters,
// active flags, the popup and arrow queues and a count of interstitial requests. A test makes the
// screen first and then attaches the animators and objects that its flow touches. Delayed effects
// are reached with Step or RunFor, and a running flow is held as a task and polled with IsDone.
// Where ads matter, their settings are started before the screen is made, and counting begins
// before the action being measured.
class InGameCanvasTest : public InGameScreenTest {
protected:
    void WithPopups() {
        MakeScreen();
        screen->grassFull = MakeAnimator("Full", {}, {"Activate"});
        screen->nextIslandAnim = MakeAnimator("NextIsland", {}, {"Activate"});
    }
    // Frames until the popup's trigger is set; the game time then.
    double TimeOfPopup(engine::Animator* popup) {
        while (!popup->GetBool("Activate") && runtime->GetTime().time < 10.0) Step();
        // The trigger is cleared by hand so that a later showing can be told from this one. If the
        // popup never comes, the wait ends at 10 s of game time instead of hanging.
        popup->ResetTrigger("Activate");
        return runtime->GetTime().time;
    }
};

TEST_F(InGameCanvasTest, TextPopupsShowOnceEachAndAtLeastOneSecondApart) {
    WithPopups();
    Step();
    int fullShown = 0;
    for (int i = 0; i < 3; ++i) screen->EnqueueTextPopup(TextPopup::Full);
    screen->EnqueueTextPopup(TextPopup::NextIsland);
    // Four requests leave two entries, because a popup that is already waiting is not queued
    // again.
    EXPECT_EQ(screen->PopupQueue().size(), 2u);
    const double full = TimeOfPopup(screen->grassFull.Get());
    ++fullShown;
    const double next = TimeOfPopup(screen->nextIslandAnim.Get());
    EXPECT_GT(next - full, 1.0 - 1e-6);
    // A popup can be noticed only at a frame, so the gap may run up to two frames over the second;
    // the lower bound above allows just for rounding.
    EXPECT_LE(next - full, 1.0 + 2 * kFrame);
    // The three "Full" were one.
    for (int i = 0; i < 20; ++i) {
        Step();
        // The bool adds 0 or 1, so a repeated showing would raise the count above the 1 already
        // taken for the first.
        fullShown += screen->grassFull->GetBool("Activate");
        screen->grassFull->ResetTrigger("Activate");
    }
    EXPECT_EQ(fullShown, 1);
}

TEST_F(InGameCanvasTest, TheBannerGoesTwoSecondsLaterAndTheNoVideoToastFires) {
    MakeScreen();
    screen->warningNotificationAnim = MakeAnimator("Warning", {"Active"});
    screen->noAdAnimator = MakeAnimator("NoAd", {}, {"Trigger No Ad"});
    Step();
    screen->SetWarningNotification(true, "not shown");
    EXPECT_TRUE(screen->warningNotificationAnim->GetBool("Active"));
    // The checks sit on both sides of the two seconds: the banner is still on at 1.75 s and gone
    // by 2.25 s.
    RunFor(1.75);
    EXPECT_TRUE(screen->warningNotificationAnim->GetBool("Active"));
    RunFor(0.5);
    EXPECT_FALSE(screen->warningNotificationAnim->GetBool("Active"));

    screen->TriggerNoAD();
    EXPECT_TRUE(screen->noAdAnimator->GetBool("Trigger No Ad"));
}

TEST_F(InGameCanvasTest, ClosingTheUpgradePanelAsksForAnInterstitialOnlyAfterAPurchase) {
    StartAds({{"ad_trigger_upgrade", "true"}, {"interstitial_display_type", "interval"}});
    MakeScreen();
    screen->upgradeAnimator = MakeAnimator("Upgrade", {"Active", "HandTutorialActive"});
    auto* group = engine::GameObject::Create("StrictlyInGame");
    screen->strictlyInGameParent = group;
    // Far past any integer: the cost table's top prices.
    MakeWallet(1.5e38f);
    CountInterstitialAsks();

    screen->SetUpgradeStatus(true);
    EXPECT_TRUE(screen->upgradeAnimator->GetBool("Active"));
    EXPECT_FALSE(group->ActiveSelf());
    // 1.5e38 fits a float but no 64-bit integer, so the cash at opening has to be remembered as a
    // floating-point number. A double holds any float exactly, which is why strict equality can be
    // expected.
    EXPECT_DOUBLE_EQ(screen->CashEnterValue(), static_cast<double>(1.5e38f));
    screen->SetUpgradeStatus(false);
    EXPECT_TRUE(group->ActiveSelf());
    EXPECT_FALSE(screen->upgradeAnimator->GetBool("Active"));
    EXPECT_EQ(InterstitialAsks(), 0) << "nothing bought";

    screen->SetUpgradeStatus(true);
    // A purchase is recognised by the cash being lower at closing than at opening, so lowering it
    // from 1.5e38 to 1.0e38 stands for one.
    wallet->SetCashValue(1.0e38f, false);
    screen->SetUpgradeStatus(false);
    EXPECT_EQ(InterstitialAsks(), 1);
    // Closing forgets the remembered cash, so the next visit is compared with its own opening
    // value.
    EXPECT_EQ(screen->CashEnterValue(), InGameCanvas::kCashEnterUnset);

    // A fraction above one half rounds up at opening; it is no purchase.
    wallet->SetCashValue(100.6f, false);
    screen->SetUpgradeStatus(true);
    screen->SetUpgradeStatus(false);
    // The opening value became 101 while the wallet still holds 100.6, so a bare comparison would
    // see 0.4 spent. The count stays at the 1 from the earlier purchase.
    EXPECT_EQ(InterstitialAsks(), 1);
}

TEST_F(InGameCanvasTest, WithTheSwitchOffABuyAsksForNothing) {
    StartAds({{"interstitial_display_type", "interval"}});
    // The switch is static and could carry over from another test, so its being off is asserted
    // before relying on it.
    ASSERT_FALSE(ADManager::hasADUpgrade);
    MakeScreen();
    MakeWallet(500.f);
    CountInterstitialAsks();
    screen->SetUpgradeStatus(true);
    // Falling from 500 to 100 is plainly a purchase, which leaves the switch as the reason for no
    // request.
    wallet->SetCashValue(100.f, false);
    screen->SetUpgradeStatus(false);
    EXPECT_EQ(InterstitialAsks(), 0);
}

TEST_F(InGameCanvasTest, EachPanelHidesTheHeadsUpGroupWhileItsActiveIsOn) {
    MakeScreen();
    auto* group = engine::GameObject::Create("StrictlyInGame");
    screen->strictlyInGameParent = group;
    screen->robotAnimator = MakeAnimator("Robot", {"Active"});
    screen->barnAnimator = MakeAnimator("Barn", {"Active"});
    screen->farmAnimator = MakeAnimator("Farm", {"Active", "Button Active"});
    screen->storeAnimator = MakeAnimator("Store", {"Active"});
    // Each setter is paired with the animator it should drive. The animators are fetched as the
    // table is built, so they must be attached before it.
    const std::pair<std::function<void(bool)>, engine::Animator*> panels[] = {
        {[this](bool on) { screen->SetRobotStatus(on); }, screen->robotAnimator.Get()},
        {[this](bool on) { screen->SetBarnStatus(on); }, screen->barnAnimator.Get()},
        {[this](bool on) { screen->SetFarmStatus(on); }, screen->farmAnimator.Get()},
        {[this](bool on) { screen->SetStoreStatus(on); }, screen->storeAnimator.Get()}};
    for (const auto& [set, anim] : panels) {
        set(true);
        EXPECT_TRUE(anim->GetBool("Active")) << anim->gameObject().GetName();
        EXPECT_FALSE(group->ActiveSelf());
        set(false);
        EXPECT_FALSE(anim->GetBool("Active"));
        EXPECT_TRUE(group->ActiveSelf());
    }
    // The farm's notice survives its panel's opening; the store's closing marks its tutorial seen.
    screen->SetFarmButtonStatus(true);
    screen->SetFarmStatus(true);
    EXPECT_TRUE(screen->farmAnimator->GetBool("Button Active"));
    // The mark was saved in the loop above, when the store panel, its last entry, was closed.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("StoreTutorial"), 1);
}

TEST_F(InGameCanvasTest, ABuildingUnlockWhileTheShipSailsWaitsForItAndEndsWhenClosed) {
    MakeScreen();
    auto* overlay = engine::GameObject::Create("BuildingUnlocked");
    // The overlay's active flag carries the whole flow: turning on means the unlock is being
    // shown, and turning off means the player has closed it.
    overlay->SetActive(false);
    screen->buildingUnlockedParent = overlay;
    engine::GameObject* panels[4];
    const char* names[] = {"Farm", "Store", "Barn", "Robot"};
    for (int i = 0; i < 4; ++i) {
        panels[i] = engine::GameObject::Create(names[i]);
        panels[i]->transform().SetParent(&overlay->transform(), false);
    }
    screen->farmUnlockedParent = panels[0];
    screen->storeUnlockedParent = panels[1];
    screen->barnUnlockedParent = panels[2];
    screen->robotUnlockedParent = panels[3];
    auto* ship = engine::GameObject::Create("Ship")->AddComponent<PlayerShipControl>();
    Step();
    ship->SetMovementStatus(PlayerShipControl::CurrentMovementStatus::DrivingRightIdle);

    // The task is kept so that the test can ask later whether the flow has ended; it waits first
    // for the ship and then for the overlay to close.
    engine::Task<> unlock = screen->ActivateBuildingUnlock(InGameCanvas::BuildingType::Barn);
    RunFor(1.0);
    EXPECT_FALSE(overlay->ActiveSelf()) << "still sailing";
    ship->SetMovementStatus(PlayerShipControl::CurrentMovementStatus::Idle);
    Step();
    ASSERT_TRUE(overlay->ActiveSelf());
    EXPECT_TRUE(panels[2]->ActiveSelf());
    // The four panels start out active, so the unlock has to switch off the three that do not
    // belong to the Barn, which is index 2.
    for (int i : {0, 1, 3}) EXPECT_FALSE(panels[i]->ActiveSelf()) << names[i];
    RunFor(1.0);
    EXPECT_FALSE(unlock.IsDone()) << "open until the player closes it";
    overlay->SetActive(false);
    Step();
    EXPECT_TRUE(unlock.IsDone());
}

TEST_F(InGameCanvasTest, TheWayOffTheIslandFollowsTheShowAndNeverOnTheLastIsland) {
    MakeScreen();
    // The completion source stands for the show, letting the test decide when it ends: no arrow
    // may appear before SetResult.
    engine::TaskCompletionSource<void> show;
    engine::Task<> leave = screen->DelayActivateLeave(show.GetTask(), false);
    Step();
    EXPECT_TRUE(screen->CurrentArrowTargets().empty());
    show.SetResult();
    Step();
    EXPECT_TRUE(leave.IsDone());
    EXPECT_EQ(screen->CurrentArrowTargets(), std::vector<ArrowTarget>{ArrowTarget::Leave});

    // The arrow from the first half is removed so that an empty list at the end means that nothing
    // was added.
    screen->RemoveArrowTargetFromQueue(ArrowTarget::Leave);
    auto* game = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    game->allLevels.resize(3);
    // Levels count from 0, so index 2 of 3 is the last island.
    GameManager::SetLevelOnCurrent(2);
    Step();
    // With no show to wait for and nowhere to leave to, the task is done on return, without a
    // frame in between.
    EXPECT_TRUE(screen->DelayActivateLeave(std::nullopt, false).IsDone());
    EXPECT_TRUE(screen->CurrentArrowTargets().empty());
}

TEST_F(InGameCanvasTest, TheEndOfASaleAsksForTheSaleInterstitialLaterAndNotBehindAPanel) {
    StartAds({{"ad_trigger_sell", "true"}, {"interstitial_display_type", "interval"}});
    MakeScreen();
    auto* group = engine::GameObject::Create("StrictlyInGame");
    screen->strictlyInGameParent = group;
    CountInterstitialAsks();

    // The game reaches it through its interface.
    InGameHud::Current().GrassRollDepositFinal();
    RunFor(0.5);
    EXPECT_EQ(InterstitialAsks(), 0);
    // No request has come after 0.5 s and one has after 1.0 s, so the delay ends somewhere between
    // them.
    RunFor(0.5);
    EXPECT_EQ(InterstitialAsks(), 1);

    screen->GrassRollDepositFinal();
    // The group is hidden after the sale has ended but before the delay is over, as an open panel
    // would do. The count therefore stays at 1 only if the screen looks at the group when the
    // delay runs out.
    screen->SetStrictlyInGameParentActivationStatus(false);
    RunFor(1.0);
    EXPECT_EQ(InterstitialAsks(), 1);
}

TEST_F(InGameCanvasTest, AFullTrailerOnTheBonusAreaShowsTheAnimalsPopupAndNoneBehindAPayout) {
    MakeScreen();
    screen->OnFull();
    EXPECT_EQ(screen->PopupQueue(), std::deque<TextPopup>{TextPopup::Full});
    engine::GameObject::Create("BonusArea")->AddComponent<ActivatableRVLevel>();
    ASSERT_TRUE(ActivatableRVLevel::Instance);
    screen->OnFull();
    // No frame runs between the two calls, so the first popup is still waiting and the bonus
    // area's one lines up behind it.
    EXPECT_EQ(screen->PopupQueue(), (std::deque<TextPopup>{TextPopup::Full, TextPopup::FullAnimals}));

    auto* popup = engine::GameObject::Create("Payout")->AddComponent<GemPayoutUIController>();
    // The flag is set directly because an open payout is all that the screen needs to see through
    // gemPayoutUI.
    popup->IsActive = true;
    screen->gemPayoutUI = popup;
    screen->OnEmpty();
    screen->OnFull();
    // The two entries are those queued before the payout opened.
    EXPECT_EQ(screen->PopupQueue().size(), 2u);
    EXPECT_TRUE(screen->CurrentArrowTargets().empty());
}

}  // namespace
}  // namespace screen_testing

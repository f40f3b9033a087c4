/*
 * Drives the in-game screen: queued text popups, the pointing arrow, the building panels, the
 * power-up buttons and badges, and the earnings boost. Calls from outside mostly change small
 * queues and flags, which Update and the refresh methods turn into animator flags, texts and arrow
 * targets. Start switches the arrow off, and the ship's Idle status, subscribed to in
 * InitializePowerups, switches it on. The coroutines hold a reference to the screen and test it
 * before using the screen after a wait, and OnDestroy drops the subscriptions whose callbacks
 * capture this.
 */
#include "game/screens/in_game_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/debug.h"
#include "engine/core/runtime.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"
#include "game/progression/ad_manager.h"
#include "game/progression/currency_manager.h"
#include "game/progression/powerup_details.h"
#include "game/progression/upgrade_information.h"
#include "game/screens/chop_indicator_bar.h"
#include "game/screens/drone_activation_ui_controller.h"
#include "game/screens/game_map_ui_controller.h"
#include "game/screens/gem_payout_ui_controller.h"
#include "game/screens/pet_upgrade_ui_controller.h"
#include "game/screens/pointing_arrow.h"
#include "game/screens/powerup_display_ui.h"
#include "game/screens/powerup_display_ui_timer.h"
#include "game/screens/powerup_ui_controller.h"
#include "game/screens/rewarded_ad_button.h"
#include "game/screens/robot_ui_control.h"
#include "game/screens/ui_canvas_manager.h"
#include "game/screens/upgrade_button.h"
#include "game/world/activatable_rv_level.h"
#include "game/world/farm_controller.h"
#include "game/world/frame_condition.h"
#include "game/world/game_manager.h"
#include "game/world/player_controller.h"
#include "game/world/player_ship_control.h"
#include "game/world/player_ship_interaction_control.h"
#include "game/world/shredder_dropoff.h"
#include "game/world/upgrade_section.h"

InGameCanvas::~InGameCanvas() = default;

void InGameCanvas::Activate() {
    gameObject().SetActive(true);
}
void InGameCanvas::Deactivate() {
    gameObject().SetActive(false);
}

void InGameCanvas::Start() {
    // The arrow waits for the mower's power-ups, which bring the ship's handler.
    DeactivateArrows();
    SubscribeEarnings();
    if (RewardedADButton* button = earningsADButton.Get()) button->SetButtonActiveStatus(true, false);
    // The power text contains a localized word, so a change of language rebuilds it from the
    // stored numbers.
    localizationSubscription =
        totalPowerLocalization.StringChanged.Subscribe([this](const std::string&) { ShowTotalPower(); });
}

void InGameCanvas::SubscribeEarnings() {
    // The wallet makes its power-up when it wakes, which may come after this screen's start.
    PowerUp* earnings = CurrencyManager::EarningsPowerup.get();
    // Called every frame, so an unchanged power-up costs one comparison. A replaced one is noticed
    // here as well, and the old subscription is dropped before the new one is made.
    if (earnings == subscribedEarnings) return;
    subscribedEarnings = earnings;
    earningsSubscription.Reset();
    if (earnings)
        earningsSubscription = earnings->OnActivationStatusChanged.Subscribe(
            [this](bool status, PowerUp& p) { UpdateEarningsPowerupDisplayStatus(status, p); });
}

void InGameCanvas::OnDestroy() {
    shipSubscription.Reset();
    localizationSubscription.Reset();
    earningsSubscription.Reset();
}

void InGameCanvas::Update() {
    UpdateEarningsTimer();
    // The countdown runs only above zero, so the banner's flag is cleared once, in the frame that
    // crosses it.
    if (warningNotificationTimer > 0.f) {
        warningNotificationTimer -= engine::Time::DeltaTime();
        if (warningNotificationTimer <= 0.f)
            if (engine::Animator* banner = warningNotificationAnim.Get()) banner->SetBool("Active", false);
    }
    const float now = static_cast<float>(engine::Time::GameTime());
    // At most one popup starts per frame, and more than kPopupSpacing seconds after the last one;
    // the others keep their order in the queue.
    if (popupQueue.empty() || now - popupQueueTimerLast <= kPopupSpacing) return;
    const TextPopup popup = popupQueue.front();
    popupQueue.pop_front();
    engine::Animator* animator = nullptr;
    switch (popup) {
        case TextPopup::Full:
            animator = grassFull.Get();
            break;
        case TextPopup::NextIsland:
            animator = nextIslandAnim.Get();
            break;
        case TextPopup::PowerupRefresh:
            animator = powerupRefreshAnim.Get();
            break;
        case TextPopup::FullAnimals:
            animator = grassFullPets.Get();
            break;
    }
    if (animator) animator->SetTrigger("Activate");
    // The time is taken even when the animator is missing, so such a popup still uses up its turn.
    popupQueueTimerLast = now;
}

void InGameCanvas::EnqueueTextPopup(TextPopup popup) {
    // A kind that is already waiting is not queued twice, but it can be queued again once Update
    // has taken it out.
    if (std::find(popupQueue.begin(), popupQueue.end(), popup) == popupQueue.end())
        popupQueue.push_back(popup);
}

void InGameCanvas::SetWarningNotification(bool status, const std::string&) {
    if (engine::Animator* banner = warningNotificationAnim.Get()) banner->SetBool("Active", status);
    // The timer restarts for a false status too, which only makes Update clear the flag once more.
    warningNotificationTimer = kWarningSeconds;
}

void InGameCanvas::OnFull() {
    // Under an open popup neither the text nor the arrow is queued; the call is dropped, not
    // postponed.
    if (HasOverlay()) return;
    // On the rewarded bonus area the rolls go to its animals.
    EnqueueTextPopup(ActivatableRVLevel::Instance ? TextPopup::FullAnimals : TextPopup::Full);
    AddArrowTargetToQueue(ArrowTarget::Full, false);
}

void InGameCanvas::OnEmpty() {
    RemoveArrowTargetFromQueue(ArrowTarget::Full);
}

void InGameCanvas::SetInfiniteCapacityStatus(bool status) {
    ::ChopIndicatorBar* bar = chopIndicatorBar.Get();
    // With endless capacity there is nothing to sell for, so the arrow goes. When that ends with
    // the bar still full, the arrow returns. IsFull is asked before the bar is told of its new
    // status.
    if (status)
        RemoveArrowTargetFromQueue(ArrowTarget::Full);
    else if (bar && bar->IsFull())
        AddArrowTargetToQueue(ArrowTarget::Full, false);
    if (bar) bar->SetInfiniteCapacityStatus(status);
}

void InGameCanvas::AddArrowTargetToQueue(ArrowTarget target, bool) {
    // Each target is held at most once. The order of the list has no effect, because
    // RefreshArrowDisplay picks by value.
    if (std::find(currentArrowTargets.begin(), currentArrowTargets.end(), target) !=
        currentArrowTargets.end())
        return;
    // Once the player has deposited rolls, the arrow no longer points to the place to sell them.
    if (target == ArrowTarget::Full && ShredderDropoff::HasDeposited()) return;
    // The upgrade arrow is only for a blade still at level 0; with no mower or no blade it is not
    // queued either.
    if (target == ArrowTarget::Upgrade) {
        PlayerController* mower = PlayerController::Instance.Get();
        UpgradeInformation* blade = mower ? mower->BladeUpgrade() : nullptr;
        if (!blade || blade->CurrentLevel() != 0) return;
    }
    currentArrowTargets.push_back(target);
    RefreshArrowDisplay();
}

void InGameCanvas::RemoveArrowTargetFromQueue(ArrowTarget target) {
    auto it = std::remove(currentArrowTargets.begin(), currentArrowTargets.end(), target);
    // std::remove returns the end when nothing matched, and the arrow then needs no refresh.
    if (it == currentArrowTargets.end()) return;
    currentArrowTargets.erase(it, currentArrowTargets.end());
    RefreshArrowDisplay();
}

void InGameCanvas::ActivateArrows() {
    arrowActive = true;
    RefreshArrowDisplay();
}

void InGameCanvas::DeactivateArrows() {
    arrowActive = false;
    // The queue is left as it is, so ActivateArrows can show the highest waiting target again.
    if (::PointingArrow* arrow = pointingArrow.Get()) arrow->SetTarget(nullptr);
}

void InGameCanvas::RefreshArrowDisplay() {
    ::PointingArrow* arrow = pointingArrow.Get();
    if (!arrow) return;
    if (currentArrowTargets.empty() || !arrowActive) {
        arrow->SetTarget(nullptr);
        return;
    }
    // Cleared first because only the Upgrade case sets it; otherwise the warning look would stay
    // on for the next target.
    arrow->SetWarningStatus(false);
    // The target with the greatest enum value wins whatever the order of arrival, and removing it
    // brings up the next greatest. Without a ship the arrow gets no target.
    const ArrowTarget highest = *std::max_element(
        currentArrowTargets.begin(), currentArrowTargets.end(),
        [](ArrowTarget a, ArrowTarget b) { return static_cast<int>(a) < static_cast<int>(b); });
    PlayerShipControl* ship = PlayerShipControl::Instance.Get();
    switch (highest) {
        case ArrowTarget::Leave:
            arrow->SetTarget(ship ? ship->LeaveIslandArrowTargetTransform() : nullptr);
            break;
        case ArrowTarget::Full:
            arrow->SetTarget(ship ? ship->SellRollsArrowTargetTransform() : nullptr);
            break;
        case ArrowTarget::Upgrade:
            arrow->SetTarget(ship ? ship->UpgradeArrowTargetTransform() : nullptr);
            arrow->SetWarningStatus(true);
            break;
    }
}

void InGameCanvas::UpdateTotalPowerDisplay(int current, int required) {
    // Both numbers are stored so that a change of language can redraw the text without its caller.
    currentPower = current;
    requiredPower = required;
    ShowTotalPower();
}

void InGameCanvas::ShowTotalPower() {
    engine::ui::Text* text = totalPowerDisplay.Get();
    if (!text) return;
    // With 3 of 5 the part after the localized word reads " (<color=red>3 </color>/5)"; power
    // equal to the requirement is already green.
    const std::string colour = currentPower < requiredPower ? "<color=red>" : "<color=green>";
    text->SetText(totalPowerLocalization.GetLocalizedString() + " (" + colour + std::to_string(currentPower) +
                  " </color>/" + std::to_string(requiredPower) + ")");
}

void InGameCanvas::SetCuttingPowerInSufficentStatus(bool status) {
    if (engine::GameObject* warning = cuttingPowerWarning.Get()) warning->SetActive(status);
    // Both stay false when the warning is switched off, so the calls at the end also clear marks
    // left by an earlier warning.
    bool hand = false;
    bool exclamation = false;
    if (status) {
        // The warning's blade row prices the upgrade it sells: the mower's own blade.
        const UpgradeButton* row = cuttingPowerUpgrade.Get();
        UpgradeInformation* blade = row ? row->Upgrade() : nullptr;
        // The row's upgrade comes first so that mark and price agree; the mower's blade serves
        // when there is no row or the row has no upgrade yet.
        if (!blade)
            if (PlayerController* mower = PlayerController::Instance.Get()) blade = mower->BladeUpgrade();
        CurrencyManager* wallet = CurrencyManager::Instance.Get();
        exclamation = blade && blade->CanAfford();
        // Narrower than the exclamation mark: the tutorial hand also needs a blade at level 0, so
        // it stops after the first upgrade.
        hand = blade && wallet && blade->CurrentLevel() == 0 && wallet->Cash >= blade->ReturnCurrentCost();
    }
    if (UpgradeSection* station = UpgradeSection::Instance.Get()) station->SetExclamStatus(exclamation);
    if (engine::Animator* a = upgradeAnimator.Get()) a->SetBool("HandTutorialActive", hand);
}

// OnFull and the payout popups ask this before they add something to the screen. It counts the
// pickup, gem, cash and drone popups but not the building panels, and a missing popup counts as
// closed.
bool InGameCanvas::HasOverlay() const {
    const GemPayoutUIController* gem = gemPayoutUI.Get();
    const GemPayoutUIController* cash = cashPayoutUI.Get();
    const PowerupUIController* pickup = powerupUI.Get();
    const DroneActivationUIController* drone = droneActivation.Get();
    return (pickup && pickup->IsActive()) || (gem && gem->IsActive) || (cash && cash->IsActive) ||
           (drone && drone->IsActive());
}

void InGameCanvas::TriggerNoAD() {
    if (engine::Animator* toast = noAdAnimator.Get()) toast->SetTrigger(kNoAdTrigger);
}

void InGameCanvas::SetActive(engine::Animator* anim, bool status) {
    if (anim) anim->SetBool("Active", status);
}

void InGameCanvas::CoverForPanel(bool open) {
    // The cash is noted only on opening; SetUpgradeStatus compares it with the cash on closing to
    // tell whether something was bought.
    if (open) {
        CurrencyManager* wallet = CurrencyManager::Instance.Get();
        cashEnterValue = wallet ? std::round(static_cast<double>(wallet->Cash)) : kCashEnterUnset;
    }
    SetStrictlyInGameParentActivationStatus(!open);
    // Hidden popups stop their frames, so an open one keeps its timer for the player's return.
    for (GemPayoutUIController* popup : {cashPayoutUI.Get(), gemPayoutUI.Get()})
        if (popup) popup->gameObject().SetActive(!open);
}

void InGameCanvas::SetUpgradeStatus(bool status) {
    if (status) {
        CoverForPanel(true);
        RemoveArrowTargetFromQueue(ArrowTarget::Upgrade);
    } else {
        CoverForPanel(false);
        CurrencyManager* wallet = CurrencyManager::Instance.Get();
        // Both sides rounded: cash with a fraction above one half must not read as a purchase.
        if (wallet && std::round(static_cast<double>(wallet->Cash)) < cashEnterValue) {
            cashEnterValue = kCashEnterUnset;
            if (ADManager* ads = ADManager::Instance.Get(); ads && ADManager::hasADUpgrade)
                ads->OnInterstitialTrigger("default");
        }
    }
    SetActive(upgradeAnimator.Get(), status);
}

void InGameCanvas::SetRobotStatus(bool status) {
    CoverForPanel(status);
    if (::RobotUIControl* panel = robotUIControl.Get()) panel->OnActivationStatusChanged(status);
    SetActive(robotAnimator.Get(), status);
}

void InGameCanvas::SetBarnStatus(bool status) {
    // The key is only read here. The tutorial is started before the panel's animator is told to
    // open.
    if (status && engine::PlayerPrefs::GetInt("BarnTutorial", 0) == 0)
        if (::PetUpgradeUIController* panel = petUpgradeUIController.Get()) panel->ActivateTutorial();
    CoverForPanel(status);
    SetActive(barnAnimator.Get(), status);
}

void InGameCanvas::SetFarmStatus(bool status) {
    CoverForPanel(status);
    engine::Animator* farm = farmAnimator.Get();
    SetActive(farm, status);
    // Repeats the flag last given to SetFarmButtonStatus, so the button's state stays in step
    // whenever the panel opens or closes.
    if (farm) farm->SetBool("Button Active", farmNotificationActive);
}

void InGameCanvas::SetStoreStatus(bool status) {
    // The store tutorial comes with the skin store; closing still marks it seen.
    CoverForPanel(status);
    if (!status && engine::PlayerPrefs::GetInt("StoreTutorial", 0) == 0)
        engine::PlayerPrefs::SetInt("StoreTutorial", 1);
    SetActive(storeAnimator.Get(), status);
}

void InGameCanvas::SetFarmButtonStatus(bool status) {
    if (engine::Animator* farm = farmAnimator.Get()) farm->SetBool("Button Active", status);
    farmNotificationActive = status;
}

void InGameCanvas::SetStrictlyInGameParentActivationStatus(bool status) {
    if (engine::GameObject* parent = strictlyInGameParent.Get()) parent->SetActive(status);
}

// ---- The building panels' exit buttons.

namespace {

// The mower's way out of the buildings, when a mower exists.
PlayerShipInteractionControl* ShipInteraction() {
    PlayerController* mower = PlayerController::Instance.Get();
    return mower ? mower->PlayerShipInteractionControl() : nullptr;
}

// The registry's in-game screen: the one the panel belongs to in the game.
InGameCanvas* RegisteredInGameScreen(InGameCanvas& fallback) {
    // The caller's own screen stands in when there is no registry or it holds no such screen, so
    // the result is never null.
    UICanvasManager* screens = UICanvasManager::Instance();
    InGameCanvas* screen = screens ? screens->GetCanvasOfType<InGameCanvas>() : nullptr;
    return screen ? screen : &fallback;
}

}  // namespace

void InGameCanvas::OnUpgradeExitButtonPressed() {
    // Switching back to the mower's tab before closing leaves the panel on that tab for its next
    // opening.
    if (engine::ui::Toggle* tab = mowerTab.Get()) tab->SetIsOn(true);
    SetUpgradeStatus(false);
    if (PlayerShipInteractionControl* ship = ShipInteraction()) ship->ExitUpgrade();
}

void InGameCanvas::OnRobotExitButtonPressed() {
    RegisteredInGameScreen(*this)->SetRobotStatus(false);
    if (PlayerShipInteractionControl* ship = ShipInteraction()) ship->ExitRobot();
}

void InGameCanvas::OnBarnExitButtonPressed() {
    RegisteredInGameScreen(*this)->SetBarnStatus(false);
    if (PlayerShipInteractionControl* ship = ShipInteraction()) ship->ExitBarn();
}

void InGameCanvas::OnFarmExitButtonPressed() {
    RegisteredInGameScreen(*this)->SetFarmStatus(false);
    if (PlayerShipInteractionControl* ship = ShipInteraction()) ship->ExitFarm();
}

void InGameCanvas::OnStoreExitButtonPressed() {
    RegisteredInGameScreen(*this)->SetStoreStatus(false);
    if (PlayerShipInteractionControl* ship = ShipInteraction()) ship->ExitStore();
}

// Shows the overlay for an unlocked building once the ship has come to rest. The task ends only
// when the overlay has been closed or destroyed, so a caller that awaits it continues after the
// player is done.
engine::Task<> InGameCanvas::ActivateBuildingUnlock(BuildingType building) {
    engine::Ref<InGameCanvas> self(this);
    co_await engine::Delay(50);
    // Named, not a temporary: GCC 12 destroys temporaries of a co_await operand twice.
    FrameCondition idle([] {
        PlayerShipControl* ship = PlayerShipControl::Instance.Get();
        GameManager* game = GameManager::Instance.Get();
        const bool sailing =
            ship && ship->CurrentMovement() != PlayerShipControl::CurrentMovementStatus::Idle;
        // A missing ship counts as not sailing and a missing manager as no transition, so neither
        // can hold the wait up forever.
        return !sailing && !(game && game->IsRunningLevelTransition);
    });
    co_await idle;
    // The screen may have been destroyed during either wait; nothing of it is touched before this
    // test.
    if (!self) co_return;
    engine::GameObject* overlay = self->buildingUnlockedParent.Get();
    if (!overlay) co_return;
    overlay->SetActive(true);
    // All four panels go off first, so one left on by an earlier unlock does not show beside the
    // new one.
    for (auto* panel : {&self->farmUnlockedParent, &self->storeUnlockedParent, &self->barnUnlockedParent,
                        &self->robotUnlockedParent})
        if (engine::GameObject* p = panel->Get()) p->SetActive(false);
    engine::Ref<engine::GameObject>* shown = nullptr;
    switch (building) {
        case BuildingType::Store:
            shown = &self->storeUnlockedParent;
            break;
        case BuildingType::Farm:
            shown = &self->farmUnlockedParent;
            break;
        case BuildingType::Barn:
            shown = &self->barnUnlockedParent;
            break;
        case BuildingType::Robot:
            shown = &self->robotUnlockedParent;
            break;
        // Another kind of building opens the overlay with none of the four panels.
        default:
            break;
    }
    if (shown)
        if (engine::GameObject* p = shown->Get()) p->SetActive(true);
    // The condition keeps its own copy of this reference and does not depend on the screen. A
    // destroyed overlay counts as closed.
    engine::Ref<engine::GameObject> watched(overlay);
    FrameCondition closed([watched] { return !watched || !watched->ActiveSelf(); });
    co_await closed;
}

engine::Task<> InGameCanvas::DelayActivateLeave(std::optional<engine::Task<>> delayTask,
                                                bool doPayoutPlayer) {
    engine::Ref<InGameCanvas> self(this);
    // The given task, if there is one, finishes before the payout and the arrow, so neither
    // appears over whatever it was waiting for.
    if (delayTask) co_await *delayTask;
    if (!self) co_return;
    if (doPayoutPlayer)
        if (GemPayoutUIController* gem = self->gemPayoutUI.Get()) gem->SetAsActive();
    GameManager* game = GameManager::Instance.Get();
    // The current level counts from 0: with 5 levels, level 4 is the last and gets no arrow to
    // leave. The payout is requested above this test, so the last level still gets it.
    if (game && game->NumLevels() == GameManager::LevelOnCurrent() + 1) co_return;
    self->AddArrowTargetToQueue(ArrowTarget::Leave, false);
}

engine::Task<> InGameCanvas::GrassRollDepositFinal() {
    engine::Ref<InGameCanvas> self(this);
    // The upgrade is told of the final sale at once; only the ad waits for the delay.
    if (PlayerController* mower = PlayerController::Instance.Get())
        if (UpgradeInformation* blade = mower->BladeUpgrade()) blade->OnFinalSell();
    co_await engine::Delay(kFinalSellAdDelayMilliseconds);
    if (!self) co_return;
    engine::GameObject* parent = self->strictlyInGameParent.Get();
    // A hidden parent means that a panel has been opened meanwhile, and then no ad is triggered. A
    // missing parent counts as visible.
    if ((parent && !parent->ActiveSelf()) || !ADManager::hasADGrassRollSell) co_return;
    if (ADManager* ads = ADManager::Instance.Get()) ads->OnInterstitialTrigger("default");
}

// Makes a button for each power-up that has details, then begins to follow the ship. A template
// without the needed component is logged and its object destroyed, and the remaining power-ups are
// still handled.
void InGameCanvas::InitializePowerups(const std::vector<std::unique_ptr<PowerUp>>& allPowerups,
                                      PlayerController& player) {
    engine::GameObject* row = powerupLayoutTransform.Get();
    for (const auto& powerup : allPowerups) {
        if (!powerup || !powerup->PowerupDetails()) continue;
        engine::GameObject* object = engine::Templates::Instantiate(
            powerup->PowerupDetails()->uiDisplayObject, row ? &row->transform() : &transform());
        // The search includes inactive children, so a template may start with its button hidden.
        PowerupDisplayUI* button = object ? object->GetComponentInChildren<PowerupDisplayUI>(true) : nullptr;
        if (!button) {
            engine::Debug::LogError("The power-up " + PowerUpTypeName(powerup->PowerUpType()) +
                                        " has no button template with a PowerupDisplayUI",
                                    this);
            if (object) engine::Destroy(object);
            continue;
        }
        button->Initialize(*powerup, &player);
        allPowerupUI.emplace_back(button);
    }
    shipSubscription = PlayerShipControl::OnMovementStatusChanged.Subscribe(
        [this](PlayerShipControl::CurrentMovementStatus status) { OnMovementChanged(status); });
    // Sets the buttons' visibility now instead of at the ship's next departure.
    OnLevelStart();
}

void InGameCanvas::OnMovementChanged(PlayerShipControl::CurrentMovementStatus status) {
    using Status = PlayerShipControl::CurrentMovementStatus;
    switch (status) {
        case Status::Idle:
            ActivateArrows();
            break;
        case Status::Leaving:
            // The choice of buttons for the next level is made while the ship leaves.
            OnLevelStart();
            DeactivateArrows();
            break;
        case Status::Entering:
        case Status::DrivingRightIdle:
            DeactivateArrows();
            break;
    }
}

// Chooses which power-up buttons to show. Only those activated before are candidates: normally two
// neighbours that move along with the level, at times the two least used, and in addition those
// still running.
void InGameCanvas::OnLevelStart() {
    std::vector<PowerupDisplayUI*> all;
    for (const auto& ref : allPowerupUI)
        if (PowerupDisplayUI* button = ref.Get(); button && button->GetPowerUp()) all.push_back(button);
    std::vector<PowerupDisplayUI*> used;
    for (PowerupDisplayUI* button : all)
        if (button->GetPowerUp()->HasBeenActivated()) used.push_back(button);
    const int n = static_cast<int>(used.size());
    const int level = GameManager::GlobalLevel();
    // Two neighbouring places that wrap round: with 3 used and level 7, b is 1 and a is 2; at
    // level 8 they are 2 and 0. Adding n keeps the result from going negative, so level -1 gives
    // 2. With none used, the test for 0 avoids a division by zero.
    const int b = n == 0 ? 0 : ((level % n) + n) % n;
    const int a = n == 0 ? 0 : (((level + 1) % n) + n) % n;

    std::vector<PowerupDisplayUI*> featured;
    const int played = GameManager::LevelPlayedCounter();
    // Happens on even counts above twice the number of buttons: with 4 buttons the first is 10, as
    // 8 is not above 8 and 9 is odd.
    if (played % 2 == 0 && 2 * static_cast<long long>(allPowerupUI.size()) < played) {
        std::vector<PowerupDisplayUI*> leastUsed = used;
        // A stable sort keeps the buttons' own order between equal counts, so ties come out the
        // same each time.
        std::stable_sort(leastUsed.begin(), leastUsed.end(), [](PowerupDisplayUI* x, PowerupDisplayUI* y) {
            return x->GetPowerUp()->GetNumberActivation() < y->GetPowerUp()->GetNumberActivation();
        });
        // With fewer than two used, featured stays empty and the rotation by level applies.
        if (leastUsed.size() > 1) featured.assign(leastUsed.begin(), leastUsed.begin() + 2);
    }
    // Everything is switched off first, so buttons of the previous level and power-ups never
    // activated stay hidden unless the loop below picks them.
    for (PowerupDisplayUI* button : all) button->SetActivationStatus(false);
    for (int i = 0; i < n; ++i) {
        PowerupDisplayUI* button = used[static_cast<size_t>(i)];
        const bool isFeatured = std::find(featured.begin(), featured.end(), button) != featured.end();
        if ((featured.empty() && (i == a || i == b)) || isFeatured || button->GetPowerUp()->IsActive())
            button->SetActivationStatus(true);
    }
}

void InGameCanvas::ActivatePowerupTimer(PowerUp& powerup, const engine::Object* owner) {
    engine::GameObject* row = powerupTimerLayoutTransform.Get();
    engine::Transform& parent = row ? row->transform() : transform();
    // A power-up has at most one badge in the row; when one is already there the call leaves it
    // untouched.
    for (engine::Transform* child : parent.Children())
        if (PowerupDisplayUITimer* badge = child->gameObject().GetComponent<PowerupDisplayUITimer>();
            badge && badge->GetPowerUp() == &powerup)
            return;
    // The conditional yields a temporary string, which the const reference keeps alive to the end
    // of the method.
    const std::string& name = powerup.PowerupDetails() ? powerup.PowerupDetails()->uiDisplayTimerObject : "";
    engine::GameObject* object = engine::Templates::Instantiate(name, &parent);
    // Unlike the buttons, the badge component must sit on the template's root, because children
    // are not searched.
    PowerupDisplayUITimer* badge = object ? object->GetComponent<PowerupDisplayUITimer>() : nullptr;
    if (!badge) {
        engine::Debug::LogError("The power-up " + PowerUpTypeName(powerup.PowerUpType()) +
                                    " has no badge template with a PowerupDisplayUITimer",
                                this);
        if (object) engine::Destroy(object);
        return;
    }
    badge->Initialize(powerup, owner);
}

void InGameCanvas::ActivateBonusEarnings() {
    CurrencyManager::ActivateBonusEarnings();
}

void InGameCanvas::UpdateEarningsPowerupDisplayStatus(bool status, PowerUp&) {
    if (engine::GameObject* active = earningsActiveObject.Get()) active->SetActive(status);
    if (engine::GameObject* inactive = earningsInactiveObject.Get()) inactive->SetActive(!status);
    // The ad for the boost is offered only while the boost is not running.
    if (RewardedADButton* button = earningsADButton.Get()) button->SetButtonActiveStatus(!status, false);
}

std::string InGameCanvas::EarningsTimeText(float remaining) {
    // The frame after the boost passes 0 it still runs; it shows 00:00, not a minus.
    const long long whole = remaining > 0.f ? static_cast<long long>(std::floor(remaining)) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", whole / 60, whole % 60);
    return text;
}

void InGameCanvas::UpdateEarningsTimer() {
    // Looks again each frame, so a wallet that wakes late or is replaced is picked up without a
    // restart of the screen.
    SubscribeEarnings();
    PowerUp* earnings = CurrencyManager::EarningsPowerup.get();
    if (!earnings || !earnings->IsActive()) return;
    const float remaining = earnings->SecondsRemaining();
    const float second = remaining > 0.f ? std::floor(remaining) : 0.f;
    // The text is rebuilt only when the whole second changes. Both values are floored, so
    // comparing the floats exactly is enough.
    if (second == lastSecondCheck) return;
    lastSecondCheck = second;
    ++earningsRebuilds;
    if (engine::ui::Text* label = earningsMultiplierDisplayTimeText.Get())
        label->SetText(EarningsTimeText(remaining));
}

void InGameCanvas::SetLeaveIslandStatus(bool status) {
    // The arrow goes on opening and on closing alike, since reaching the map means that its hint
    // has been followed.
    RemoveArrowTargetFromQueue(ArrowTarget::Leave);
    if (::GameMapUIController* map = gameMapUIController.Get()) map->SetActive(status);
}

void InGameCanvas::TrySetDroneCanvasActivationStatus(bool status, std::function<void()> callback) {
    DroneActivationUIController* popup = droneActivation.Get();
    if (!popup) return;
    // The callback is passed on only when opening; on closing, or without a popup, it is dropped
    // uncalled.
    if (status)
        popup->Activate(std::move(callback));
    else
        popup->DeactivatePowerupDisplay();
}

void InGameCanvas::ActivateDroneTimer(PowerUp& drone, PlayerController* player) {
    AddProcessPowerupButton(droneButtonTemplate, drone, player);
}

void InGameCanvas::ActivateRobotTimer(PowerUp& robot, PlayerController* player) {
    AddProcessPowerupButton(robotButtonTemplate, robot, player);
    if (::RobotUIControl* panel = robotUIControl.Get()) panel->OnRobotActivated();
}

void InGameCanvas::EmptySilo(float multiplier) {
    if (FarmController* farm = engine::FindObjectOfType<FarmController>()) farm->EmptyContainer(multiplier);
}

// Adds a button and a timer badge for a power-up outside the regular list. The button is not put
// in allPowerupUI, so OnLevelStart neither hides it nor counts it in the rotation.
void InGameCanvas::AddProcessPowerupButton(const std::string& buttonTemplate, PowerUp& powerup,
                                           PlayerController* player) {
    engine::GameObject* row = powerupLayoutTransform.Get();
    engine::GameObject* object =
        buttonTemplate.empty()
            ? nullptr
            : engine::Templates::Instantiate(buttonTemplate, row ? &row->transform() : &transform());
    if (PowerupDisplayUI* button = object ? object->GetComponentInChildren<PowerupDisplayUI>(true) : nullptr)
        button->Initialize(powerup, player);
    else if (object)
        engine::Destroy(object);
    // The badge is added even when the template is empty or had no button.
    ActivatePowerupTimer(powerup);
}

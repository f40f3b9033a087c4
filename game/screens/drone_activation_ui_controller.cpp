/*
 * Runs an offer popup whose completion starts whatever action the opener passed in. Activate
 * stores that callback, raises the animator's "Active" flag and picks the free or the paid layout
 * from the stored use count. A gem payment goes through TryPayGems into OnPowerupDisplayCompleted,
 * which runs the callback, closes the popup and raises the count. The exit button drops the
 * callback and leaves the count alone. A wallet subscription made in Start keeps the can't-afford
 * marker in step with the gem balance.
 */
#include "game/screens/drone_activation_ui_controller.h"

#include <string>
#include <utility>

#include "engine/prefs/player_prefs.h"
#include "game/progression/currency_manager.h"
#include "game/progression/haptic_manager.h"
#include "game/screens/rewarded_ad_button.h"

DroneActivationUIController::~DroneActivationUIController() = default;

void DroneActivationUIController::Awake() {
    if (engine::ui::Text* text = gemCostText.Get()) text->SetText(std::to_string(gemCost));
}

void DroneActivationUIController::Start() {
    CurrencyManager* wallet = CurrencyManager::Instance.Get();
    if (!wallet) return;
    gemSubscription = wallet->GemChanged.Subscribe([this](float gems) { OnGemsChanged(gems); });
    // Called once by hand as well, so the marker matches the balance before any change is
    // announced.
    OnGemsChanged(wallet->Gem);
}

void DroneActivationUIController::OnDestroy() {
    // The subscribed lambda captures this, so it must not outlive the component.
    gemSubscription.Reset();
}

void DroneActivationUIController::OnGemsChanged(float gems) {
    // Uses the same strict comparison as TryPayGems: at a cost of 5, a balance of 4 shows the
    // marker and exactly 5 hides it.
    if (engine::GameObject* cantAfford = gemButtonCantAfford.Get())
        cantAfford->SetActive(gems < static_cast<float>(gemCost));
}

bool DroneActivationUIController::IsActive() const {
    const engine::Animator* a = anim.Get();
    return a && a->GetBool("Active");
}

void DroneActivationUIController::Activate(std::function<void()> callback) {
    activationCallback = std::move(callback);
    if (engine::Animator* a = anim.Get()) a->SetBool("Active", true);
    if (RewardedADButton* button = rewardedADButton.Get()) button->ADLocation = kUsesKey;
    // A missing key reads as 0 and gives the free layout; after one completed use the count is 1
    // and the paid layout appears.
    SetRewardedStatus(engine::PlayerPrefs::GetInt(kUsesKey, 0) > 0);
}

void DroneActivationUIController::DeactivatePowerupDisplay() {
    activationCallback = nullptr;
    if (engine::Animator* a = anim.Get()) a->SetBool("Active", false);
}

void DroneActivationUIController::SetRewardedStatus(bool paid) {
    if (engine::GameObject* background = backgroundTransform.Get()) {
        engine::Vector3 at = background->transform().LocalPosition();
        at.y = paid ? paidBackgroundOffset : freeBackgroundOffset;
        background->transform().SetLocalPosition(at);
    }
    if (engine::GameObject* free = freeButtonParent.Get()) free->SetActive(!paid);
    if (engine::GameObject* rewarded = rewardedButtonParent.Get()) rewarded->SetActive(paid);
    if (engine::GameObject* gems = gemPurchaseButtonParent.Get()) gems->SetActive(paid);
    if (RewardedADButton* button = rewardedADButton.Get()) button->SetButtonActiveStatus(paid, false);
}

void DroneActivationUIController::TryPayGems() {
    // Only an open offer takes gems: a press after the popup closed would pay for nothing.
    if (!IsActive() || !activationCallback) return;
    CurrencyManager* wallet = CurrencyManager::Instance.Get();
    if (!wallet || wallet->Gem < static_cast<float>(gemCost)) return;
    wallet->IncrementGem(-static_cast<float>(gemCost));
    HapticManager::PlayHaptic(HapticManager::Preset::Selection);
    OnPowerupDisplayCompleted();
}

void DroneActivationUIController::OnPowerupDisplayCompleted() {
    // The callback may open or close popups; it runs from a copy, after which the popup closes.
    std::function<void()> callback = activationCallback;
    if (callback) callback();
    // Closing clears activationCallback, so a second press on the gem button finds no open offer
    // and takes nothing.
    DeactivatePowerupDisplay();
    engine::PlayerPrefs::SetInt(kUsesKey, engine::PlayerPrefs::GetInt(kUsesKey, 0) + 1);
}

void DroneActivationUIController::OnExitButtonPressed() {
    DeactivatePowerupDisplay();
}

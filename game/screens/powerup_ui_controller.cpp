/*
 * Runs one offer at a time, and a set powerUp marks it as open. TryActivate stores the power-up,
 * the pickup and the callback, fills the popup and picks the free or paid layout. Taking the offer
 * goes through OnPowerupDisplayCompleted, after TryPayGems if gems pay for it; leaving goes
 * through OnExitButtonPressed. Both end in DeactivatePowerupDisplay, which clears the offer, and
 * the exit button also asks it for the ad step.
 */
#include "game/screens/powerup_ui_controller.h"

#include <string>
#include <utility>

#include "engine/core/runtime.h"
#include "engine/ui/rect_transform.h"
#include "game/progression/ad_manager.h"
#include "game/progression/currency_manager.h"
#include "game/progression/powerup_details.h"
#include "game/screens/rewarded_ad_button.h"
#include "game/world/game_manager.h"
#include "game/world/grass_section_controller.h"
#include "game/world/ground_powerup_pickup.h"

engine::RuntimeField<PowerupUIController::AdServeDetails> PowerupUIController::ADDetails;

PowerupUIController::~PowerupUIController() = default;

void PowerupUIController::Start() {
    if (engine::ui::Text* cost = gemCostText.Get()) cost->SetText(std::to_string(gemCost));
    if (CurrencyManager* wallet = CurrencyManager::Instance.Get()) {
        gemSubscription = wallet->GemChanged.Subscribe([this](float gems) { OnGemsChanged(gems); });
        OnGemsChanged(wallet->Gem);
    }
}

void PowerupUIController::OnDestroy() {
    gemSubscription.Reset();
}

// Reads the animator's bool and not powerUp, so without an animator this is false even while an
// offer is open.
bool PowerupUIController::IsActive() const {
    const engine::Animator* anim = powerupAnim.Get();
    return anim && anim->GetBool("Active");
}

void PowerupUIController::OnGemsChanged(float) {
    RefreshOverlay();
}

void PowerupUIController::RefreshOverlay() {
    const CurrencyManager* wallet = CurrencyManager::Instance.Get();
    const float gems = wallet ? wallet->Gem : 0.f;
    if (engine::GameObject* overlay = cannotAffordOverlay.Get())
        overlay->SetActive(gems < static_cast<float>(gemCost));
}

bool PowerupUIController::TryActivate(Activation activationCallback, PowerUp& offered,
                                      GroundPowerupPickup& pickup) {
    // A second offer is refused and leaves the open one untouched; the caller learns this from the
    // result.
    if (powerUp) return false;
    powerUp = &offered;
    groundPickup = &pickup;
    powerupActivationCallback = std::move(activationCallback);
    const PowerupDetails* details = offered.PowerupDetails().get();
    if (engine::ui::Text* text = powerUpDescription.Get())
        text->SetText(details ? details->descriptionText : "");
    if (engine::ui::Image* icon = powerupIcon.Get()) icon->SetSprite(offered.PowerUpSprite());
    if (engine::Animator* anim = powerupAnim.Get()) anim->SetBool("Active", true);
    if (RewardedADButton* button = rewardedADButton.Get())
        button->ADLocation = PowerUp::kActivationKeyPrefix + PowerUpTypeName(offered.PowerUpType());
    // Compares the gems again as the popup opens, which also covers a wallet that was absent in
    // Start.
    RefreshOverlay();
    const int numForFree = details ? details->numForFree : 1;
    // With numForFree at 1, a power-up activated 0 times is free and one activated once is paid.
    // While UnadjustedGlobalLevelOn is 0 the layout stays free whatever the count.
    SetRewardedStatus(offered.GetNumberActivation() >= numForFree &&
                      GameManager::UnadjustedGlobalLevelOn > 0);
    return true;
}

void PowerupUIController::SetRewardedStatus(bool status) {
    paidLayout = status;
    if (engine::GameObject* free = freeParent.Get()) free->SetActive(!status);
    if (engine::GameObject* background = backgroundTransform.Get()) {
        auto& rect = engine::ui::RectTransform::Of(*background);
        // Only the height follows the layout; the width is written back as it was.
        rect.SetSizeDelta({rect.SizeDelta().x, status ? paidBackgroundOffset : freeBackgroundOffset});
    }
    if (engine::GameObject* rewarded = rewardedParent.Get()) rewarded->SetActive(status);
    if (engine::GameObject* gems = gemParent.Get()) gems->SetActive(status);
    if (RewardedADButton* button = rewardedADButton.Get()) button->SetButtonActiveStatus(status, false);
}

void PowerupUIController::OnPowerupDisplayCompleted() {
    if (!powerUp) return;
    const PowerUpType type = powerUp->PowerUpType();
    // A copy is called, so if the callback leads back into DeactivatePowerupDisplay, clearing the
    // member does not destroy the function while it runs.
    Activation activation = powerupActivationCallback;
    if (GroundPowerupPickup* pickup = groundPickup.Get()) engine::Destroy(&pickup->gameObject());
    if (activation) activation(type, kActivationSeconds);
    DeactivatePowerupDisplay(false, false);
    powerUp = nullptr;
}

void PowerupUIController::TryPayGems() {
    CurrencyManager* wallet = CurrencyManager::Instance.Get();
    // Exactly gemCost gems are enough. The payment comes before the completion, which clears the
    // offer.
    if (!powerUp || !wallet || wallet->Gem < static_cast<float>(gemCost)) return;
    wallet->IncrementGem(-static_cast<float>(gemCost));
    OnPowerupDisplayCompleted();
}

void PowerupUIController::OnExitButtonPressed() {
    DeactivatePowerupDisplay(true, true);
}

void PowerupUIController::DeactivatePowerupDisplay(bool triggerAD, bool forceDestroy) {
    powerUp = nullptr;
    powerupActivationCallback = nullptr;
    if (engine::Animator* anim = powerupAnim.Get()) anim->SetBool("Active", false);
    // Told once: the item's own drive-off closes the popup too.
    if (GroundPowerupPickup* pickup = std::exchange(groundPickup, engine::Ref<GroundPowerupPickup>()).Get())
        pickup->OnExit(forceDestroy, true);
    if (!triggerAD) return;
    GrassSectionController* field = GrassSectionController::Instance.Get();
    if (!field) return;
    const float progress = field->CurrentLevelProgress();
    // Both limits are exclusive. Written as a negated test, it also returns when the progress is
    // not a number.
    if (!(progress > kAdProgressLow && progress < kAdProgressHigh)) return;
    const int played = GameManager::LevelPlayedCounter();
    AdServeDetails& details = ADDetails;
    // A different played counter starts a new count; the initial LevelOn of -1 takes this path for
    // any counter from 0 up.
    if (details.LevelOn != played) {
        details.LevelOn = played;
        details.NumADS = 0;
    }
    if (details.NumADS >= kMaxAdsPerLevel || !ADManager::hasADTriggerLeavePowerup) return;
    // Only a trigger that returns true is counted, so a refused request does not use up one of the
    // level's two.
    if (ADManager* ads = ADManager::Instance.Get())
        if (ads->OnInterstitialTrigger("default")) ++details.NumADS;
}

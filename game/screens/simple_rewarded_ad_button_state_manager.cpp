/*
 * Keeps two picture objects in step with a rewarded button's status. Awake subscribes to the
 * button and then applies its current status at once, so the pictures need not wait for the first
 * change.
 */
#include "game/screens/simple_rewarded_ad_button_state_manager.h"

#include "game/screens/rewarded_ad_button.h"

SimpleRewardedADButtonStateManager::~SimpleRewardedADButtonStateManager() = default;

void SimpleRewardedADButtonStateManager::Awake() {
    RewardedADButton* button = rewardedADButton.Get();
    if (!button) return;
    statusSubscription =
        button->StatusUpdated.Subscribe([this](RewardedADButtonStatus status) { OnStatusUpdated(status); });
    OnStatusUpdated(button->ButtonStatus());
}

void SimpleRewardedADButtonStateManager::OnDestroy() {
    statusSubscription.Reset();
}

void SimpleRewardedADButtonStateManager::OnStatusUpdated(RewardedADButtonStatus status) {
    // Basic leaves both pictures as they are.
    if (!Enabled() || status == RewardedADButtonStatus::Basic) return;
    const bool video = status == RewardedADButtonStatus::Rewarded;
    if (engine::GameObject* v = videoObject.Get()) v->SetActive(video);
    if (engine::GameObject* l = loadingObject.Get()) l->SetActive(!video);
}

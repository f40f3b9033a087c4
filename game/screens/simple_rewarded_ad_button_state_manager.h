/*
 * Declares the component that ties one rewarded button to two picture objects through a
 * subscription held from Awake to OnDestroy.
 */
#pragma once
// Swaps a rewarded button's "loading" and "video" pictures by the button's status.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/screens/rewarded_ad_button_status.h"

class RewardedADButton;

class SimpleRewardedADButtonStateManager : public engine::Component {
public:
    // Authored.
    engine::Ref<::RewardedADButton> rewardedADButton;
    engine::Ref<engine::GameObject> loadingObject;
    engine::Ref<engine::GameObject> videoObject;

    ~SimpleRewardedADButtonStateManager() override;
    void Awake() override;
    void OnDestroy() override;

    void OnStatusUpdated(RewardedADButtonStatus status);

private:
    // The callback captures this component, so the subscription must not outlive it.
    engine::Subscription statusSubscription;
};

#pragma once
// The in-game screen's popup that starts the delivery drone: free the first time, afterwards for
// a rewarded video or 5 gems. Opened by the drone's zone with the callback that starts the drone;
// every use counts up "DroneDelivery".
#include <functional>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

class RewardedADButton;

class DroneActivationUIController : public engine::Component {
public:
    static constexpr const char* kUsesKey = "DroneDelivery";

    // Authored.
    engine::Ref<engine::Animator> anim;  // bool "Active": the popup is open
    engine::Ref<RewardedADButton> rewardedADButton;
    engine::Ref<engine::GameObject> rewardedButtonParent;
    engine::Ref<engine::GameObject> gemPurchaseButtonParent;
    engine::Ref<engine::GameObject> freeButtonParent;
    engine::Ref<engine::GameObject> backgroundTransform;
    float freeBackgroundOffset = 0.f;
    float paidBackgroundOffset = 0.f;
    int gemCost = 5;
    engine::Ref<engine::ui::Text> gemCostText;
    engine::Ref<engine::GameObject> gemButtonCantAfford;

    ~DroneActivationUIController() override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    bool IsActive() const;
    void Activate(std::function<void()> callback);
    void DeactivatePowerupDisplay();
    void SetRewardedStatus(bool paid);
    void OnGemsChanged(float gems);

    // The popup's buttons.
    void OnPowerupDisplayCompleted();
    void TryPayGems();
    void OnExitButtonPressed();

private:
    std::function<void()> activationCallback;
    engine::Subscription gemSubscription;
};

#pragma once
// The in-game screen's pick-up popup: the mower stands on a power-up item and the popup asks how
// to take it, for free the first times and later for a rewarded video or 10 gems (free all along
// on the very first island). Leaving it without taking the power-up may ask for an interstitial
// while the island is between a third and four fifths cut, at most twice per level played.
//
// Gems are taken only while a power-up is offered: a press that lands after the offer has gone
// pays nothing.
#include <functional>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/world/power_up.h"

class GroundPowerupPickup;
class RewardedADButton;

class PowerupUIController : public engine::Component {
public:
    using Activation = std::function<void(PowerUpType, float)>;

    struct AdServeDetails {
        int NumADS = 0;
        int LevelOn = -1;
    };
    // Interstitials asked from this popup in the level LevelOn; one per process.
    static engine::RuntimeField<AdServeDetails> ADDetails;

    static constexpr float kActivationSeconds = 30.f;
    static constexpr float kAdProgressLow = 0.33f;
    static constexpr float kAdProgressHigh = 0.8f;
    static constexpr int kMaxAdsPerLevel = 2;

    // Authored.
    engine::Ref<engine::ui::Text> powerUpDescription;
    engine::Ref<engine::ui::Image> powerupIcon;
    engine::Ref<engine::Animator> powerupAnim;  // bool "Active"
    engine::Ref<RewardedADButton> rewardedADButton;
    engine::Ref<engine::GameObject> rewardedParent;
    engine::Ref<engine::GameObject> gemParent;
    engine::Ref<engine::ui::Text> gemCostText;
    engine::Ref<engine::GameObject> cannotAffordOverlay;
    engine::Ref<engine::GameObject> freeParent;
    engine::Ref<engine::GameObject> backgroundTransform;
    float freeBackgroundOffset = 560.f;
    float paidBackgroundOffset = 760.f;
    int gemCost = 10;

    ~PowerupUIController() override;
    void Start() override;
    void OnDestroy() override;

    bool IsActive() const;
    void OnGemsChanged(float gems);
    bool TryActivate(Activation activationCallback, PowerUp& powerUp, GroundPowerupPickup& groundPickup);
    void SetRewardedStatus(bool status);
    void OnPowerupDisplayCompleted();
    void TryPayGems();
    void OnExitButtonPressed();
    void DeactivatePowerupDisplay(bool triggerAD, bool forceDestroy);

    PowerUp* OfferedPowerUp() const { return powerUp; }
    bool IsPaidLayout() const { return paidLayout; }

private:
    void RefreshOverlay();

    PowerUp* powerUp = nullptr;
    engine::Ref<GroundPowerupPickup> groundPickup;
    Activation powerupActivationCallback;
    bool paidLayout = false;
    engine::Subscription gemSubscription;
};

#pragma once
// A star payout popup: the cash one of the second star and the gem one of the third. It offers a
// base sum, collected by itself when its timer bar has filled (10 s of play, standing still
// behind a full-screen ad), and a larger sum for a rewarded video. Asked to open, it waits for the
// first frame in which no other popup covers the in-game screen.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class RewardedADButton;

class GemPayoutUIController : public engine::Component {
public:
    static constexpr float kFillPerSecond = 0.1f;
    static constexpr const char* kBaseItem = "LevelGems";
    static constexpr const char* kRewardedItem = "LevelGemsx3";

    // Authored.
    engine::Ref<engine::Animator> anim;  // bool "Active"
    engine::Ref<RewardedADButton> adButton;
    engine::Ref<engine::ui::Image> progressImage;  // the timer bar (fill 0..1)
    bool isGem = true;                             // false on the cash popup
    engine::Ref<engine::ui::Text> basePayoutText;
    engine::Ref<engine::ui::Text> rewardedPayoutText;

    bool IsActive = false;

    ~GemPayoutUIController() override;
    void OnEnable() override;
    void Update() override;

    // The cash popup's sums, shown as money with no decimals.
    void Initialize(float payoutBase, float payoutRewarded);
    void SetAsActive();
    void OnNormalCollect();
    void OnRewardedVideoCompleted();

    float BasePayout() const { return basePayout; }
    float RewardedPayout() const { return rewardedPayout; }
    bool IsTriggered() const { return isTriggered; }
    float GoneProgress() const { return goneProgress; }

private:
    void OnCollect();

    float basePayout = 3.f;
    float rewardedPayout = 18.f;
    float goneProgress = 0.f;
    bool isTriggered = false;
};

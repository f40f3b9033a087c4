#pragma once
// The one button for watching a video for a reward of the game. An offer places it and connects
// its reward to OnADViewCompleted or RewardedADCompleted; the button shows whether a video is
// ready, refuses presses without one, plays the video through the ad manager after a short press
// animation and calls the offer back only when the reward was earned.
//
// The button listens for a video's result only once the ad manager has really started a video
// for its press, and only for that one result: a press without a video must not leave it waiting,
// or it would pay its offer when a video started elsewhere ends.
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/button.h"
#include "game/screens/rewarded_ad_button_status.h"

class RewardedADButton : public engine::Component {
public:
    using RewardedADCompletedCallback = engine::Event<>;
    using RewardedADNoUses = engine::Event<>;
    using StatusUpdatedCallback = engine::Event<RewardedADButtonStatus>;

    static constexpr float kPressSeconds = 0.2f;  // game time between the press and the video

    RewardedADCompletedCallback RewardedADCompleted;
    RewardedADNoUses RewardedButtonNoUses;
    StatusUpdatedCallback StatusUpdated;
    // Authored listeners: the offer's reward, and the two no-video answers.
    engine::Event<> OnADViewCompleted;
    engine::Event<> OnADAttempedWhenNoInternet;
    engine::Event<> OnADAttempedWhenNoAD;

    // Authored.
    engine::Ref<engine::GameObject> reviewModeDisplayObject;
    engine::Ref<engine::Animator> anim;  // bools "Active", "NoThanks", "Ready", "Pressed"
    engine::Ref<engine::ui::Button> button;
    bool activeByDefault = false;
    std::string ADLocation = "UNDEFINED";
    bool singleUse = false;

    ~RewardedADButton() override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

    virtual void OnRewardedADCompleted();
    virtual void OnRewardedADNoUsesLeft();
    virtual void OnStatusUpdated(RewardedADButtonStatus status);

    // The offer shows (true) or hides (false) the button.
    void SetButtonActiveStatus(bool status, bool noThanksStatus);
    void OnButtonClicked();
    void SetButtonStatus(RewardedADButtonStatus status);
    void RewardedVideoIsAvailable(bool available);
    void RewardedVideoCompleted(bool status);
    void RefreshActivateStates();
    // The button's and the animator's objects are active in the scene and the animator is ready.
    bool IsActiveAndReady() const;
    engine::Animator* Anim() const { return anim.Get(); }

    RewardedADButtonStatus ButtonStatus() const { return buttonStatus; }
    bool CanActivate() const { return canActivate; }
    bool IsActive() const { return isActive; }
    bool IsWaitingForVideo() const { return static_cast<bool>(completedSubscription); }

private:
    engine::Routine StartRoutine();
    engine::Routine DelayedRefresh();
    engine::Routine PressDelay();

    bool canActivate = true;
    bool isActive = false;
    bool noThanksStatus = false;
    RewardedADButtonStatus buttonStatus = RewardedADButtonStatus::Basic;
    bool pressDelayRunning = false;
    bool delayedRefreshStarted = false;
    engine::Subscription availabilitySubscription;
    engine::Subscription completedSubscription;
};

/*
 * Turns video availability into a button state, and a press into one video with one awaited
 * result. StartRoutine subscribes to availability once the ad manager exists, and SetButtonStatus
 * carries each change to the animator and to StatusUpdated. A press passes the checks in
 * OnButtonClicked, waits in PressDelay, then starts the video, whose result reaches
 * RewardedVideoCompleted. The wanted look is kept in isActive and noThanksStatus, so it can be
 * applied again when the animator becomes usable.
 */
#include "game/screens/rewarded_ad_button.h"

#include "engine/core/application.h"
#include "engine/core/transform.h"
#include "game/progression/ad_manager.h"
#include "game/screens/in_game_canvas.h"
#include "game/screens/ui_canvas_manager.h"

RewardedADButton::~RewardedADButton() = default;

void RewardedADButton::Start() {
    StartCoroutine(StartRoutine());
}

engine::Routine RewardedADButton::StartRoutine() {
    while (!ADManager::Instance) co_await engine::NextFrame{};
    ADManager* ads = ADManager::Instance.Get();
    availabilitySubscription = ads->RewardedVideoStatusChanged.Subscribe(
        [this](bool available) { RewardedVideoIsAvailable(available); });
    // The subscription reports only later changes, so the present state is asked for once here.
    if (ads->IsRewardedVideoAvailable(ADLocation))
        SetButtonStatus(RewardedADButtonStatus::Rewarded);
    else if (engine::Application::InternetReachability() == engine::NetworkReachability::NotReachable)
        SetButtonStatus(RewardedADButtonStatus::NoConnection);
    else
        SetButtonStatus(RewardedADButtonStatus::WaitingRewarded);
    if (activeByDefault) SetButtonActiveStatus(true, false);
}

void RewardedADButton::OnEnable() {
    if (ADManager::ReviewModeActive)
        if (engine::GameObject* review = reviewModeDisplayObject.Get()) review->SetActive(true);
    // A routine stopped by a deactivation leaves no press pending.
    pressDelayRunning = false;
    if (IsActiveAndReady()) {
        RefreshActivateStates();
    } else if (!delayedRefreshStarted) {
        delayedRefreshStarted = true;
        StartCoroutine(DelayedRefresh());
    }
}

// Polls once a frame until the animator can take its flags, then applies the values held at that
// moment, not those from when the wait began.
engine::Routine RewardedADButton::DelayedRefresh() {
    while (!IsActiveAndReady()) co_await engine::NextFrame{};
    RefreshActivateStates();
}

void RewardedADButton::OnDestroy() {
    availabilitySubscription.Reset();
    completedSubscription.Reset();
}

bool RewardedADButton::IsActiveAndReady() const {
    engine::Animator* a = anim.Get();
    return gameObject().ActiveInHierarchy() && a && a->gameObject().ActiveInHierarchy() && a->IsInitialized();
}

void RewardedADButton::RefreshActivateStates() {
    engine::Animator* a = anim.Get();
    if (!a) return;
    a->SetBool("Active", isActive);
    a->SetBool("NoThanks", noThanksStatus);
}

// The flags are stored even when the animator cannot take them yet; RefreshActivateStates delivers
// them later from OnEnable or DelayedRefresh.
void RewardedADButton::SetButtonActiveStatus(bool status, bool noThanks) {
    engine::Animator* a = anim.Get();
    if (a) a->SetEnabled(status);
    if (engine::ui::Button* b = button.Get()) b->SetEnabled(status);
    isActive = status;
    // A disabled animator no longer drives the scale, so a button hidden in mid-animation would
    // keep an odd size without this.
    if (!status && a) a->transform().SetLocalScale(engine::Vector3(1.f));
    noThanksStatus = noThanks;
    if (ADManager::ReviewModeActive)
        if (engine::GameObject* review = reviewModeDisplayObject.Get()) review->SetActive(status);
    // This test also covers a null animator, which is why the pointer is used below without a
    // check of its own.
    if (IsActiveAndReady()) {
        a->SetBool("Active", status);
        a->SetBool("NoThanks", noThanks);
    }
}

void RewardedADButton::SetButtonStatus(RewardedADButtonStatus status) {
    buttonStatus = status;
    if (engine::Animator* a = anim.Get(); a && a->gameObject().ActiveInHierarchy())
        a->SetBool("Ready", status == RewardedADButtonStatus::Rewarded);
    OnStatusUpdated(status);
}

void RewardedADButton::OnStatusUpdated(RewardedADButtonStatus status) {
    StatusUpdated.Invoke(status);
}

void RewardedADButton::RewardedVideoIsAvailable(bool available) {
    SetButtonStatus(available ? RewardedADButtonStatus::Rewarded : RewardedADButtonStatus::WaitingRewarded);
}

void RewardedADButton::OnButtonClicked() {
    ADManager* ads = ADManager::Instance.Get();
    // Asked afresh at the press, since buttonStatus only reflects the last notification.
    const bool available = ads && ads->IsRewardedVideoAvailable(ADLocation);
    if (!available) {
        if (engine::Application::InternetReachability() != engine::NetworkReachability::NotReachable)
            OnADAttempedWhenNoAD.Invoke();
        else
            OnADAttempedWhenNoInternet.Invoke();
        if (engine::Application::IsMobilePlatform())
            if (UICanvasManager* screens = UICanvasManager::Instance())
                if (InGameCanvas* screen = screens->GetCanvasOfType<InGameCanvas>()) screen->TriggerNoAD();
    }
    engine::Animator* a = anim.Get();
    if (!canActivate || !a || !a->GetBool("Active") || !a->GetBool("Ready")) return;
    if (buttonStatus != RewardedADButtonStatus::Rewarded && !available) return;
    a->SetBool("Pressed", true);
    // A second press within the 0.2 seconds joins the running delay instead of starting another,
    // so one video is requested.
    if (pressDelayRunning) return;
    pressDelayRunning = true;
    StartCoroutine(PressDelay());
}

engine::Routine RewardedADButton::PressDelay() {
    co_await engine::Seconds{kPressSeconds};
    pressDelayRunning = false;
    if (engine::Animator* a = anim.Get()) a->SetBool("Pressed", false);
    ADManager* ads = ADManager::Instance.Get();
    // A video already awaited for this button keeps its one subscription.
    if (!ads || completedSubscription) co_return;
    // Subscribing only after a successful start keeps a refused press from collecting the result
    // of another button's video.
    if (ads->TryPlayRewardedVideo(ADLocation))
        completedSubscription =
            ads->RewardedVideoCompleted.Subscribe([this](bool status) { RewardedVideoCompleted(status); });
}

void RewardedADButton::RewardedVideoCompleted(bool status) {
    // Only this result: the next video belongs to whichever button starts it.
    completedSubscription.Reset();
    // A false result pays nothing and leaves a single-use button usable.
    if (!status) return;
    OnRewardedADCompleted();
    ADManager::RewardReceived(ADLocation);
    // From here OnButtonClicked stops at its canActivate test, so the reward cannot be earned
    // twice through a press.
    if (singleUse) {
        OnRewardedADNoUsesLeft();
        canActivate = false;
    }
}

void RewardedADButton::OnRewardedADCompleted() {
    OnADViewCompleted.Invoke();
    RewardedADCompleted.Invoke();
}

void RewardedADButton::OnRewardedADNoUsesLeft() {
    RewardedButtonNoUses.Invoke();
}

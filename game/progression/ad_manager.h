#pragma once
// The game's single contact with the SDK facade for full-screen ads, and the holder of the remote
// tuning values that gameplay reads. One manager exists for the whole process: it is made with
// the boot scene's persistent objects and survives every scene change.
//
// The remote values are read once per process into the static fields below: at the first
// successful fetch, or at the manager's start when a fetch has already ended (a failed one too,
// reading whatever the remote configuration holds; an absent key reads as the empty text). A
// switch is on exactly when its value is "true"; a number that does not parse, or that the game
// cannot use (a negative timer or drone time), keeps the compiled value.
//
// The facade's result events that change game state are handed to a later frame through the
// main-thread work queue; only log lines, the click analytics event and the clearing of
// RewardedVideoShowing happen inside the facade's call.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime_state.h"

class ADManager : public engine::Component {
public:
    enum class InterstitialDisplayType { Timer = 0, Interval = 1, Both = 2 };

    using ADClosedDelegate = engine::Event<>;
    using ADStatusCallback = engine::Event<bool>;
    using ADFinishedCallback = engine::Event<bool>;

    static constexpr const char* kInterstitialIntervalKey = "InterstitialInterval";
    static constexpr const char* kLastCheckedPlayerVehicleKey = "LastCheckedPlayerVehicle";
    static constexpr const char* kDefaultPlayerVehicle = "Rover";
    // Rewarded availability is always asked for this placement.
    static constexpr const char* kRewardedPlacement = "General";

    static engine::RuntimeField<engine::Ref<ADManager>> Instance;

    // Pacing (the interval counter is stored under kInterstitialIntervalKey; -1 there is "absent").
    static engine::RuntimeField<int> InterstitialIntervalMax;
    static engine::RuntimeField<int> InterstitialInterval;
    static engine::RuntimeField<int> FirstSessionInterstitialInterval;
    static engine::RuntimeField<bool> interstitialsActive;
    // The mower variant's vehicle: the last remote "default_skin", kept under
    // kLastCheckedPlayerVehicleKey.
    static engine::RuntimeField<std::string> PlayerVehicleType;
    // On when the remote "TESTER_GUI_ON" equals the app's version text; shows the tester tools.
    static engine::RuntimeField<bool> DebugActive;
    // Interstitial triggers of the level flow and the interface.
    static engine::RuntimeField<bool> hasADShipEnteringNewZone;
    static engine::RuntimeField<bool> hasADUpgrade;
    static engine::RuntimeField<bool> hasADGrassRollSell;
    static engine::RuntimeField<bool> hasADTriggerLeavePowerup;
    static engine::RuntimeField<bool> hasFirstADTrigger;
    static engine::RuntimeField<bool> hasTwoADTriggers;
    static engine::RuntimeField<bool> resetADTriggerLevel2;
    static engine::RuntimeField<int> startingLevelForTwoADTriggers;
    static engine::RuntimeField<bool> isDroneUpgradeRVOnly;
    // On when the remote "review_mode" equals the app's version text: no interstitials, banners or
    // review prompt, and rewarded buttons show their review-mode object.
    static engine::RuntimeField<bool> ReviewModeActive;
    static engine::RuntimeField<bool> bannerActive;
    // Gameplay tuning.
    static engine::RuntimeField<float> MovementSpeedMultiplier;
    static engine::RuntimeField<float> SlowdownPerLevelOff;
    static engine::RuntimeField<float> SlowdownWhenRed;
    static engine::RuntimeField<float> DroneActivationDuration;  // seconds
    // The store-review prompt.
    static engine::RuntimeField<bool> rateMeEnabled;
    static engine::RuntimeField<int> rateMeFirstShowIntervalValue;

    bool InterstitialShowing = false;
    bool RewardedVideoShowing = false;
    // Set by a successful rewarded video; the next interstitial that pacing allows is skipped.
    bool ignoreNextInterstitial = false;
    InterstitialDisplayType DisplayType = InterstitialDisplayType::Timer;
    float ADTimerMax = 130.f;
    float ADTimer = 130.f;
    // Restart the interstitial timer after a successful rewarded video.
    bool resetInterstitialInterval = false;
    // The remote values have been read; goes true once and never back.
    bool HasReceivedCallback = false;

    ADClosedDelegate InterstitialADClosed;
    // The current rewarded-video availability.
    ADStatusCallback RewardedVideoStatusChanged;
    // Once a rewarded video has ended: true when the reward was earned.
    ADFinishedCallback RewardedVideoCompleted;
    // Just before any interstitial or rewarded video is shown.
    engine::Event<> OnADOpened;

    // Without a result after this much real time in focus, a rewarded video counts as failed:
    // the game would otherwise stay paused for ever.
    static constexpr double kRewardedResultTimeoutSeconds = 300.0;
    // Rewarded availability is polled on every frame whose number is a multiple of this.
    static constexpr int64_t kAvailabilityPollFrames = 60;

    ~ADManager() override;
    void Awake() override;
    void Start() override;
    // Every 60th frame the rewarded availability is queued for the next frame.
    void Update() override;
    void OnApplicationFocus(bool focus) override { hasFocus = focus; }
    void OnDestroy() override;

    bool FullScreenADShowing() const { return InterstitialShowing || RewardedVideoShowing; }
    // Counts the pacing down and shows an interstitial when pacing allows; true when shown.
    bool OnInterstitialTrigger(const std::string& location);
    void ResetADTriggerTimer() { ADTimer = ADTimerMax; }

    // Whether a rewarded video is ready; always asked for kRewardedPlacement, `location` unused.
    bool IsRewardedVideoAvailable(const std::string& location) const;
    // Shows a rewarded video when one is ready, with game time and audio paused until its result
    // comes back through RewardedVideoCompleted; true when a video was really started, the only
    // case in which a completion for it follows.
    bool TryPlayRewardedVideo(const std::string& location);
    // The rewarded-completed analytics event of `location`.
    static void RewardReceived(const std::string& location);
    // Queues RewardedVideoStatusChanged with `available` for the next frame.
    void RewardedADStatusUpdate(bool available);

    // The banner routine was started by the remote values (for tests and the tester panel).
    bool BannerStartRequested() const { return bannerStartRequested; }

private:
    void ReadRemoteValues();
    void ReadInterstitialInterval();
    void ReadInterstitialTimeInterval();
    bool ShowInterstitial(const std::string& location);

    // Handlers of the facade's events.
    void OnInterstitialClosed();
    void OnInterstitialFailed();
    void OnInterstitialClicked();
    void OnVideoSuccess();
    void OnVideoCancel();
    void OnVideoFail();

    // Routines the handlers queue.
    engine::Routine InterstitialClosedRoutine();
    engine::Routine ReloadWait();
    engine::Routine TimeScaleRestore();
    engine::Routine AudioRestore();
    engine::Routine AvailabilityEvent(bool status);
    engine::Routine Completion(bool status);
    engine::Routine BannerStart();
    void OnBannerDisplayed();

    enum class Queued { TimeScaleRestore, Availability, AudioRestore, Completion };
    void Queue(Queued routine, bool status = false);

    // A result the facade owes for a video given up on (the watchdog); it is ignored when it comes.
    bool RewardedResultOverdue();

    bool reloadWaitRunning = false;
    bool hasFocus = true;
    bool awaitingRewardedResult = false;
    double rewardedWaitSeconds = 0;
    int abandonedRewardedResults = 0;
    bool bannerStartRequested = false;
    engine::Subscription fetchSubscription;
    engine::Subscription closeSubscription;
    engine::Subscription failSubscription;
    engine::Subscription clickSubscription;
    engine::Subscription videoSuccessSubscription;
    engine::Subscription videoFailSubscription;
    engine::Subscription videoCancelSubscription;
    engine::Subscription bannerDisplaySubscription;
};

/*
 * Decides when interstitial ads may show, plays rewarded videos and starts the banner. Start
 * subscribes to the facade's events, and ReadRemoteValues replaces the compiled settings once the
 * remote configuration has been fetched. OnInterstitialTrigger counts a placement and checks the
 * limits before ShowInterstitial silences the game, which InterstitialClosedRoutine later undoes.
 * TryPlayRewardedVideo also stops time; a success, cancel, failure or time-out then queues the
 * routines that restore time and sound and report the result. Closes and video results go through
 * the main-thread queue instead of acting inside the facade's callback.
 */
#include "game/progression/ad_manager.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>
#include <string_view>

#include "engine/audio/audio_listener.h"
#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/log_text.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/runtime.h"
#include "engine/core/singleton.h"
#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"
#include "game/progression/game_analytics_event_manager.h"
#include "game/world/activatable_rv_level.h"
#include "game/world/game_manager.h"
#include "game/world/game_save_manager.h"
#include "game/world/scene_load_manager.h"
#include "sdk/banner_mechanism.h"
#include "sdk/firebase_remote_config.h"
#include "sdk/tq_sdk.h"

engine::RuntimeField<engine::Ref<ADManager>> ADManager::Instance;
// The value the placement counter returns to after a completed rewarded video.
engine::RuntimeField<int> ADManager::InterstitialIntervalMax = 1;
// Counts down by one at a trigger and allows an interstitial at 0 or below. It is saved at each
// count, so it carries over to the next run.
engine::RuntimeField<int> ADManager::InterstitialInterval = 0;
// Holds back both the timer and the interval rule until it has counted down to 0. With 3, the
// first two triggers leave 2 and 1 and show nothing, and the third reaches 0.
engine::RuntimeField<int> ADManager::FirstSessionInterstitialInterval = 0;
engine::RuntimeField<bool> ADManager::interstitialsActive = true;
engine::RuntimeField<std::string> ADManager::PlayerVehicleType = ADManager::kDefaultPlayerVehicle;
engine::RuntimeField<bool> ADManager::DebugActive = false;
engine::RuntimeField<bool> ADManager::hasADShipEnteringNewZone = true;
engine::RuntimeField<bool> ADManager::hasADUpgrade = true;
engine::RuntimeField<bool> ADManager::hasADGrassRollSell = true;
engine::RuntimeField<bool> ADManager::hasADTriggerLeavePowerup = true;
engine::RuntimeField<bool> ADManager::hasFirstADTrigger = true;
engine::RuntimeField<bool> ADManager::hasTwoADTriggers = true;
engine::RuntimeField<bool> ADManager::resetADTriggerLevel2 = false;
engine::RuntimeField<int> ADManager::startingLevelForTwoADTriggers = 1;
engine::RuntimeField<bool> ADManager::isDroneUpgradeRVOnly = false;
engine::RuntimeField<bool> ADManager::ReviewModeActive = false;
engine::RuntimeField<bool> ADManager::bannerActive = true;
engine::RuntimeField<float> ADManager::MovementSpeedMultiplier = 1.0f;
// A fraction; a remote value is given in percent and ends up between 0.25 and 0.75.
engine::RuntimeField<float> ADManager::SlowdownPerLevelOff = 0.35f;
// Kept at no more than half of SlowdownPerLevelOff when it is set remotely.
engine::RuntimeField<float> ADManager::SlowdownWhenRed = 0.15f;
engine::RuntimeField<float> ADManager::DroneActivationDuration = 120.f;
engine::RuntimeField<bool> ADManager::rateMeEnabled = true;
engine::RuntimeField<int> ADManager::rateMeFirstShowIntervalValue = 8;

namespace {

using Quorvel::HyperCasual::FirebaseRemoteConfig;
using Quorvel::HyperCasual::TQSDK;

constexpr float kReloadWaitSeconds = 15.f;
constexpr float kReloadOfflineRetrySeconds = 5.f;
constexpr float kBannerCheckSeconds = 0.5f;
constexpr float kBannerDelaySeconds = 2.f;

std::string Remote(const char* key) {
    return FirebaseRemoteConfig::GetValueForKey(key);
}

// Only the exact text "true" switches on. An absent key or "True" gives false, so after the remote
// read a setting compiled as true goes off unless the remote side confirms it.
bool Switch(const char* key) {
    return Remote(key) == "true";
}

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
// Unlike isspace, this does not depend on the locale.
bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A decimal integer with optional surrounding white space and one leading sign; nothing for any
// other text, and for a number outside int.
std::optional<int> ParseInteger(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A digit must follow the sign directly. from_chars accepts a minus itself, so without this
    // test "--5" would be read as 5 and "+-5" as -5.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    // Wider than int, because the magnitude of INT_MIN, 2147483648, does not fit an int until the
    // sign is applied.
    long long magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Digits followed by anything else, as in "12abc" or "1.5", stop before the end and are
    // refused, as is a number too long even for long long.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    const long long value = negative ? -magnitude : magnitude;
    // "-2147483648" passes and "2147483648" does not.
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

// The remote integer under `key`; an empty (absent) value quietly gives nothing, any other text
// that is not a whole number is logged.
std::optional<int> RemoteInteger(const char* key) {
    const std::string text = Remote(key);
    if (text.empty()) return std::nullopt;
    std::optional<int> value = ParseInteger(text);
    if (!value)
        engine::Debug::LogError(std::string("ADManager: the remote value of \"") + key + "\" (" +
                                engine::LogText::Quote(text) +
                                ") is not a whole number; the compiled value stays");
    return value;
}

// As RemoteInteger, refusing negative numbers (logged) where the game cannot use them.
std::optional<int> RemoteNonNegative(const char* key) {
    // Zero is accepted. Absent and malformed values come back empty from RemoteInteger, which has
    // already done any logging.
    std::optional<int> value = RemoteInteger(key);
    if (value && *value < 0) {
        engine::Debug::LogError(std::string("ADManager: the remote value of \"") + key + "\" (" +
                                std::to_string(*value) + ") is negative; the compiled value stays");
        return std::nullopt;
    }
    return value;
}

// True when the remote value names this build: never for "0" or for an absent key.
bool MatchesAppVersion(const char* key) {
    const std::string value = Remote(key);
    // The texts must be identical: "1.2" does not match a build whose version is "1.2.0".
    return !value.empty() && value != "0" && value == engine::Application::Version();
}

}  // namespace

ADManager::~ADManager() = default;

// The singleton is claimed first; a manager that loses returns before it is made to survive scene
// changes or touches the stored vehicle.
void ADManager::Awake() {
    if (!engine::RegisterSingleton(Instance, this)) return;
    engine::DontDestroyOnLoad(&gameObject());
    // An empty stored vehicle (kept by an older build) is no vehicle at all.
    const std::string stored = engine::PlayerPrefs::GetString(kLastCheckedPlayerVehicleKey);
    PlayerVehicleType = stored.empty() ? kDefaultPlayerVehicle : stored;
}

void ADManager::Start() {
    // A second manager is already on its way out; it must not start the facade or read anything.
    if (Instance.Get() != this) return;
    TQSDK::StartTQSDK();
    // The handlers capture the bare this pointer, so they must be gone before the manager is.
    // OnDestroy resets them for that reason.
    clickSubscription = TQSDK::InterstitialClickEvent.Subscribe([this] { OnInterstitialClicked(); });
    closeSubscription = TQSDK::InterstitialCloseEvent.Subscribe([this] { OnInterstitialClosed(); });
    // A show that fails after the request would leave the game paused with no close to follow.
    failSubscription = TQSDK::InterstitialFailEvent.Subscribe([this] { OnInterstitialFailed(); });
    videoSuccessSubscription = TQSDK::VideoSuccessEvent.Subscribe([this] { OnVideoSuccess(); });
    videoFailSubscription = TQSDK::VideoFailEvent.Subscribe([this] { OnVideoFail(); });
    videoCancelSubscription = TQSDK::VideoCancelEvent.Subscribe([this] { OnVideoCancel(); });

    // -1 stands for nothing stored, in which case the compiled start value is kept.
    const int stored = engine::PlayerPrefs::GetInt(kInterstitialIntervalKey, -1);
    if (stored != -1) InterstitialInterval = stored;

    // The fetch may have finished before this object started, and then its event has already
    // passed; reading at once covers that case.
    if (FirebaseRemoteConfig::FirebaseConfigFetched())
        ReadRemoteValues();
    else
        fetchSubscription = FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe(
            [this] { ReadRemoteValues(); });
}

// The singleton is released last, after the subscriptions have been dropped.
void ADManager::OnDestroy() {
    // Nothing the facade raises from here on may reach a manager that is going away.
    for (engine::Subscription* s : {&fetchSubscription, &closeSubscription, &failSubscription,
                                    &clickSubscription, &videoSuccessSubscription, &videoFailSubscription,
                                    &videoCancelSubscription, &bannerDisplaySubscription})
        s->Reset();
    engine::ReleaseSingleton(Instance, this);
}

void ADManager::ReadRemoteValues() {
    // Makes the read happen once per manager, so a repeated fetch event cannot reset counters or
    // start a second banner routine.
    if (HasReceivedCallback) return;
    fetchSubscription.Reset();
    HasReceivedCallback = true;

    // On unless the text is exactly "false", so an absent key leaves interstitials on; most
    // switches below work the other way round.
    interstitialsActive = Remote("interstitials_active") != "false";
    resetInterstitialInterval = Switch("reset_interstitial_interval");
    // An absent or empty value would store "no vehicle"; the stored or default one stays.
    if (const std::string skin = Remote("default_skin"); !skin.empty()) {
        // Stored as well as set, so Awake of the next run begins with this vehicle before any
        // remote value has arrived.
        PlayerVehicleType = skin;
        engine::PlayerPrefs::SetString(kLastCheckedPlayerVehicleKey, skin);
    }
    // Only before the first island of the process has started past level 0.
    if (GameManager::UnadjustedGlobalLevelOn == 0)
        if (auto v = RemoteInteger("interstitial_first_show_at_placement"))
            FirstSessionInterstitialInterval = *v;

    // An absent or unknown text gives Both, the strictest choice, since the timer and the counter
    // then have to agree.
    const std::string displayType = Remote("interstitial_display_type");
    DisplayType = displayType == "timer"      ? InterstitialDisplayType::Timer
                  : displayType == "interval" ? InterstitialDisplayType::Interval
                                              : InterstitialDisplayType::Both;
    // Each limit is read only if the chosen type uses it; Both reads the two of them.
    if (DisplayType != InterstitialDisplayType::Timer) ReadInterstitialInterval();
    if (DisplayType != InterstitialDisplayType::Interval) ReadInterstitialTimeInterval();

    rateMeEnabled = Switch("rate_enabled");
    if (auto v = RemoteInteger("rate_first_show_interval")) rateMeFirstShowIntervalValue = *v;
    if (auto v = RemoteNonNegative("drone_active_time")) DroneActivationDuration = static_cast<float>(*v);
    // Percent, clamped before the division: 40 gives 0.4, and 10 is raised to 25 and gives 0.25.
    if (auto v = RemoteInteger("slowdown_per_level_difference"))
        SlowdownPerLevelOff = static_cast<float>(std::clamp(*v, 25, 75)) / 100.f;
    // Must follow the line above, whose result sets the cap. With a per-level value of 0.5, a
    // remote 60 becomes 0.6 and is then cut to 0.25.
    if (auto v = RemoteInteger("slowdown_when_red"))
        SlowdownWhenRed =
            std::min(static_cast<float>(std::clamp(*v, 25, 75)) / 100.f, SlowdownPerLevelOff / 2.f);
    // Tenths, clamped to 8 to 13: 12 gives 1.2 and 20 gives 1.3.
    if (auto v = RemoteInteger("movement_speed_multiplier"))
        MovementSpeedMultiplier = static_cast<float>(std::clamp(*v, 8, 13)) / 10.f;
    if (auto v = RemoteInteger("starting_level_for_two_triggers")) startingLevelForTwoADTriggers = *v;
    GameSaveManager::SetSavingEnabled(Switch("saving_enabled"));
    isDroneUpgradeRVOnly = Switch("drone_upgrade_RV_only");
    // The key is looked up exactly as spelled here. Changing it on this side alone would read an
    // absent key and turn the trigger off.
    hasFirstADTrigger = Switch("has_fist_ad_trigger");
    hasTwoADTriggers = Switch("has_two_ad_triggers");
    resetADTriggerLevel2 = Switch("reset_trigger_lv_2");
    hasADGrassRollSell = Switch("ad_trigger_sell");
    hasADUpgrade = Switch("ad_trigger_upgrade");
    hasADShipEnteringNewZone = Switch("ad_trigger_ship_enter");
    hasADTriggerLeavePowerup = Switch("ad_trigger_leave_powerup");
    DebugActive = MatchesAppVersion("TESTER_GUI_ON");

    // Comes after the switches above because it overrides interstitialsActive and rateMeEnabled,
    // which would otherwise be set again from their own keys.
    if (MatchesAppVersion("review_mode")) {
        interstitialsActive = false;
        bannerActive = false;
        ReviewModeActive = true;
        rateMeEnabled = false;
        TQSDK::HideBanner();
    } else if (Remote("banners_active") == "true") {
        bannerStartRequested = true;
        StartCoroutine(BannerStart());
    }
}

void ADManager::ReadInterstitialInterval() {
    const std::optional<int> max = RemoteInteger("interstitial_interval");
    if (!max) return;
    InterstitialIntervalMax = *max;
    // A counter that is counting down keeps its place; a fresh or spent one starts over.
    const int stored = engine::PlayerPrefs::GetInt(kInterstitialIntervalKey, -1);
    // One is added because a trigger counts down before it tests: with a maximum of 3 the counter
    // starts at 4 and reaches 0 on the fourth trigger. INT_MAX is kept as it is, since adding one
    // would overflow.
    if (stored == -1 || stored == 1) InterstitialInterval = *max == INT_MAX ? INT_MAX : *max + 1;
}

// The timer starts full, so the first interstitial also has to wait out the whole interval. A
// refused or absent value leaves both fields alone.
void ADManager::ReadInterstitialTimeInterval() {
    if (auto seconds = RemoteNonNegative("interstitial_time_interval")) {
        ADTimerMax = static_cast<float>(*seconds);
        ADTimer = ADTimerMax;
    }
}

bool ADManager::OnInterstitialTrigger(const std::string& location) {
    // The rewarded bonus area plays by its own rules: no interstitial, nothing counted.
    if (!TQSDK::IsInterstitialReady(location) || ActivatableRVLevel::Instance) return false;
    // Counting comes before the checks below, so placements count even while interstitials are
    // switched off or not yet due. InterstitialInterval is saved, the first-session counter is
    // not.
    --FirstSessionInterstitialInterval;
    --InterstitialInterval;
    engine::PlayerPrefs::SetInt(kInterstitialIntervalKey, InterstitialInterval);
    if (!interstitialsActive) return false;
    const bool timerReady = FirstSessionInterstitialInterval <= 0 && ADTimer <= 0.f;
    const bool intervalReady = FirstSessionInterstitialInterval <= 0 && InterstitialInterval <= 0;
    const bool ready = DisplayType == InterstitialDisplayType::Timer      ? timerReady
                       : DisplayType == InterstitialDisplayType::Interval ? intervalReady
                                                                          : timerReady && intervalReady;
    if (!ready) return false;
    // Reached when an ad is otherwise due. A completed rewarded video sets ignoreNextInterstitial,
    // which costs one due interstitial and is then cleared; triggers that were not due do not use
    // it up.
    if (GameManager::UnadjustedGlobalLevelOn < 1 || ignoreNextInterstitial) {
        ignoreNextInterstitial = false;
        return false;
    }
    return ShowInterstitial(location);
}

// Returns true once the show has been requested. When no ad is ready it returns before anything is
// paused or announced.
bool ADManager::ShowInterstitial(const std::string& location) {
    if (!TQSDK::IsInterstitialReady(location)) return false;
    ADTimer = ADTimerMax;
    OnADOpened.Invoke();
    GameAnalyticsEventManager::InterstitialADShownEvent(location);
    // Set before the facade is called, because OnInterstitialFailed ignores a failure while this
    // is false; a show that failed inside the call would then leave the sound paused.
    InterstitialShowing = true;
    engine::AudioListener::SetPause(true);
    TQSDK::ShowInterstitial(location);
    return true;
}

void ADManager::OnInterstitialClosed() {
    // The queued function may run after the manager has been destroyed, so it holds a Ref and
    // tests it instead of using this.
    engine::Ref<ADManager> self(this);
    engine::MainThreadQueue::Main().Add([self] {
        if (self) self->StartCoroutine(self->InterstitialClosedRoutine());
    });
}

void ADManager::OnInterstitialFailed() {
    // The facade also reports failures of ads nobody was watching; only a failed show is a close.
    if (InterstitialShowing) OnInterstitialClosed();
}

void ADManager::OnInterstitialClicked() {
    GameAnalyticsEventManager::InterstitialADClickedEvent(kRewardedPlacement);
}

// Undoes what ShowInterstitial did, for a closed ad as well as for a failed show.
engine::Routine ADManager::InterstitialClosedRoutine() {
    InterstitialADClosed.Invoke();
    // The interval is measured from the close, so the time spent watching the ad does not count
    // towards the next one.
    ADTimer = ADTimerMax;
    engine::AudioListener::SetPause(false);
    InterstitialShowing = false;
    // A close during a running wait does not start a second one.
    if (!reloadWaitRunning) StartCoroutine(ReloadWait());
    // Without a co_await in the body, this statement is what makes the function a coroutine.
    co_return;
}

engine::Routine ADManager::ReloadWait() {
    // The facade's provider loads the next interstitial by itself; this only spaces the reloads.
    reloadWaitRunning = true;
    co_await engine::Seconds{kReloadWaitSeconds};
    // While the device is offline the wait goes on in steps of 5 seconds, and reloadWaitRunning
    // stays true all that time.
    while (engine::Application::InternetReachability() == engine::NetworkReachability::NotReachable)
        co_await engine::Seconds{kReloadOfflineRetrySeconds};
    reloadWaitRunning = false;
}

// Passes a tag and not a ready coroutine, so the routine is created when the queue runs and the
// manager is known to exist. status matters to Availability and Completion; the other two ignore
// it.
void ADManager::Queue(Queued routine, bool status) {
    engine::Ref<ADManager> self(this);
    engine::MainThreadQueue::Main().Add([self, routine, status] {
        ADManager* manager = self.Get();
        if (!manager) return;
        switch (routine) {
            case Queued::TimeScaleRestore:
                manager->StartCoroutine(manager->TimeScaleRestore());
                break;
            case Queued::Availability:
                manager->StartCoroutine(manager->AvailabilityEvent(status));
                break;
            case Queued::AudioRestore:
                manager->StartCoroutine(manager->AudioRestore());
                break;
            case Queued::Completion:
                manager->StartCoroutine(manager->Completion(status));
                break;
        }
    });
}

// The overdue check has to come first: a result that arrives after its time-out must not restore
// the game or pay out a second time.
void ADManager::OnVideoSuccess() {
    if (RewardedResultOverdue()) return;
    engine::Debug::Log("{AD INFO} - User Earned Reward");
    Queue(Queued::TimeScaleRestore);
    // Tells listeners at once that no video is available; the poll in Update reports the real
    // state again later.
    Queue(Queued::Availability, false);
    Queue(Queued::AudioRestore);
    Queue(Queued::Completion, true);
    RewardedVideoShowing = false;
}

// Reports false to the completion listeners, so a cancel looks the same to them as a failure.
void ADManager::OnVideoCancel() {
    if (RewardedResultOverdue()) return;
    engine::Debug::Log("{AD INFO} - Reward AD Cancel");
    Queue(Queued::Availability, false);
    Queue(Queued::Completion, false);
    Queue(Queued::TimeScaleRestore);
    Queue(Queued::AudioRestore);
    RewardedVideoShowing = false;
}

// Called for the facade's failure event and also by Update, when no result has come in time.
void ADManager::OnVideoFail() {
    if (RewardedResultOverdue()) return;
    engine::Debug::Log("{AD INFO} - Reward Failed Show");
    Queue(Queued::Availability, false);
    Queue(Queued::TimeScaleRestore);
    Queue(Queued::AudioRestore);
    Queue(Queued::Completion, false);
    RewardedVideoShowing = false;
}

// Rewarded videos, the per-frame timer and the availability poll.

void ADManager::Update() {
    if (Instance.Get() != this) return;
    // While an interstitial is on screen the timer is held at its maximum, so it starts to run
    // down after the close. With the Interval type it is not used and stays put.
    if (DisplayType != InterstitialDisplayType::Interval && ADTimer > 0.f)
        ADTimer = InterstitialShowing ? ADTimerMax : ADTimer - engine::Time::DeltaTime();
    if (engine::Time::FrameCount() % kAvailabilityPollFrames == 0)
        RewardedADStatusUpdate(TQSDK::IsRewardedReady(kRewardedPlacement));
    // Time without focus is not counted, so the time-out cannot expire while the player is away
    // from the game.
    if (!awaitingRewardedResult || !hasFocus) return;
    // Unscaled time is needed because TryPlayRewardedVideo sets the time scale to 0, at which
    // scaled time stands still.
    rewardedWaitSeconds += engine::Time::UnscaledDeltaTime();
    if (rewardedWaitSeconds < kRewardedResultTimeoutSeconds) return;
    engine::Debug::LogWarning("{AD INFO} - No rewarded video result after 300 s; handled as a failure");
    OnVideoFail();
    // Must follow OnVideoFail, which runs through RewardedResultOverdue itself. Counted earlier,
    // the time-out's own failure would be taken for the late result and dropped, leaving the game
    // stopped.
    ++abandonedRewardedResults;
}

// More than a query: it ends the wait for a result and uses up one abandoned result. After one
// time-out the count is 1, so the next result lowers it to 0 and is dropped.
bool ADManager::RewardedResultOverdue() {
    awaitingRewardedResult = false;
    if (abandonedRewardedResults == 0) return false;
    --abandonedRewardedResults;
    engine::Debug::LogWarning("{AD INFO} - A rewarded video result after its time-out is ignored");
    return true;
}

// The location has no influence; the same rewarded placement is asked for everywhere.
bool ADManager::IsRewardedVideoAvailable(const std::string&) const {
    return TQSDK::IsRewardedReady(kRewardedPlacement);
}

// True means that the video was requested, not that a reward was earned; that arrives later
// through RewardedVideoCompleted. False leaves time, sound and flags untouched.
bool ADManager::TryPlayRewardedVideo(const std::string& location) {
    engine::Debug::Log("{AD INFO} - Try Play Video");
    if (!TQSDK::IsRewardedReady(kRewardedPlacement)) return false;
    OnADOpened.Invoke();
    RewardedVideoShowing = true;
    GameAnalyticsEventManager::RewardedADShownEvent(location);
    engine::Debug::Log("{AD INFO} - Play Video");
    engine::AudioListener::SetPause(true);
    engine::Time::SetTimeScale(0.f);
    // The wait is armed before the facade is called, so a result raised inside the call can end
    // it. Set afterwards, it would run into the time-out for a video that is already over.
    awaitingRewardedResult = true;
    rewardedWaitSeconds = 0;
    TQSDK::ShowRewarded(location);
    return true;
}

// Reports to analytics and grants nothing itself.
void ADManager::RewardReceived(const std::string& location) {
    GameAnalyticsEventManager::RewardedADCompletedEvent(location);
}

void ADManager::RewardedADStatusUpdate(bool availability) {
    Queue(Queued::Availability, availability);
}

// The rest of the current frame still runs with time stopped. The scale is set to 1, not to
// whatever was in force before the video.
engine::Routine ADManager::TimeScaleRestore() {
    co_await engine::EndOfFrame{};
    engine::Time::SetTimeScale(1.f);
    co_await engine::NextFrame{};
}

engine::Routine ADManager::AudioRestore() {
    engine::AudioListener::SetPause(false);
    co_await engine::NextFrame{};
}

engine::Routine ADManager::AvailabilityEvent(bool status) {
    RewardedVideoStatusChanged.Invoke(status);
    co_await engine::NextFrame{};
}

engine::Routine ADManager::Completion(bool status) {
    if (status) {
        // The player has just watched an ad, so the counter starts over. With a maximum of 3, the
        // next three triggers bring it to 2, 1 and 0. The new value is saved at the next trigger.
        InterstitialInterval = InterstitialIntervalMax;
        ignoreNextInterstitial = true;
        if (resetInterstitialInterval) ADTimer = ADTimerMax;
    }
    while (FullScreenADShowing()) co_await engine::NextFrame{};
    // Raised after the full-screen ad has gone, so listeners do not act behind it. Both outcomes
    // are reported here, and status tells them apart.
    RewardedVideoCompleted.Invoke(status);
    co_await engine::NextFrame{};
}

engine::Routine ADManager::BannerStart() {
    // Evaluated afresh at each check, because the banner object may not exist yet and a scene load
    // may begin or end in between.
    const auto ready = [] {
        BannerMechanism* banner = BannerMechanism::Instance();
        return banner && banner->AdsProvider() && TQSDK::InitializationComplete() &&
               !SceneLoadManager::Instance;
    };
    while (!ready()) co_await engine::Seconds{kBannerCheckSeconds};
    co_await engine::Seconds{kBannerDelaySeconds};
    // Tested after the waits, since the banner may have been turned off in the meantime.
    if (!bannerActive) co_return;
    // Subscribed before the banner is requested, so a display event raised during ShowBanner is
    // not missed.
    bannerDisplaySubscription = TQSDK::BannerDisplayEvent.Subscribe([this] { OnBannerDisplayed(); });
    TQSDK::ShowBanner();
}

// Runs for each display event, so a banner shown again is reported to analytics again.
void ADManager::OnBannerDisplayed() {
    bannerActive = true;
    GameAnalyticsEventManager::BannerADShownEvent();
}

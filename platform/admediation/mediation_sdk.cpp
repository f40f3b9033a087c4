/*
 * Simulates an ad mediation service inside the process: calls go into a log, and outcomes come
 * from settings instead of a network. Public methods change one shared State under its mutex and
 * schedule delayed answers, which update that State and raise callbacks. Full-screen ads go
 * through load, ready, show and close, and a show uses up the loaded ad. Banners are created once
 * and then shown or hidden. An ad may load before initialisation, but it counts as ready only
 * after initialisation has succeeded.
 */
#include "platform/admediation/mediation_sdk.h"

#include <map>
#include <mutex>

#include "engine/core/runtime_state.h"
#include "platform/simulation/plugin_settings.h"
#include "platform/simulation/scheduled_answer.h"

namespace platform::admediation {

namespace {

using simulation::AnswerMode;

// How long a shown ad takes to appear on screen.
constexpr double kDisplaySeconds = 0.1;

// The two flags change independently: a banner may be shown before its load finishes, and it
// counts as on screen only when both are true.
struct BannerState {
    bool loaded = false;
    bool visible = false;
};

// The mutex must be recursive because Show holds it while calling Ready, which locks it again.
struct State {
    std::recursive_mutex mutex;
    MediationSettings settings;
    simulation::CallLog calls;
    MediationCallbacks callbacks;
    bool initialized = false;
    bool initializing = false;
    std::map<std::string, bool> interstitials;  // ad unit -> ready (present while loading or ready)
    std::map<std::string, bool> rewarded;
    std::map<std::string, BannerState> banners;
    // Set from the moment Show accepts an ad until Close, so at most one full-screen ad exists
    // across both kinds.
    std::optional<ShowingAd> showing;
    // Goes up by one for each accepted show. Scheduled clicks and closes carry the value they were
    // made for and do nothing once it differs.
    int showGeneration = 0;
    int resetGeneration = 0;
};

// Scheduled answers call this again when they run instead of capturing a State reference.
State& S() {
    return engine::RuntimeState<State>();
}

void ReadKind(const nlohmann::json& parent, const char* name, AdKindSettings& kind) {
    // The object test and contains come first because at throws on a missing key. Without a
    // section the reader gets a null value.
    const nlohmann::json* section = parent.is_object() && parent.contains(name) ? &parent.at(name) : nullptr;
    simulation::SettingsReader reader(section ? *section : nlohmann::json(),
                                      std::string("adMediation.") + name);
    reader.Read("load", kind.load);
    reader.ReadSeconds("latencySeconds", kind.latencySeconds);
    reader.Read("displayFailure", kind.displayFailure);
    reader.Read("revenue", kind.revenue, 0.0, 1000.0);
    reader.Read("networkName", kind.networkName);
    reader.Read("creativeId", kind.creativeId);
    reader.ReadSeconds("showSeconds", kind.showSeconds);
    reader.Read("click", kind.click);
    reader.Read("watchToEnd", kind.watchToEnd);
    reader.ReadSeconds("rewardDelaySeconds", kind.rewardDelaySeconds);
}

const AdKindSettings& KindSettings(const MediationSettings& s, AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial:
            return s.interstitial;
        case AdKind::Rewarded:
            return s.rewarded;
        case AdKind::Banner:
            return s.banner;
    }
    // Reached only by a value outside the three enumerators.
    return s.interstitial;
}

// Fills AdInfo by position, so the order here must match its fields. Loads and banners pass an
// empty placement.
AdInfo MakeInfo(const AdKindSettings& kind, const std::string& adUnitId, const std::string& placement) {
    return {adUnitId, kind.networkName, kind.creativeId, placement, kind.revenue};
}

// Runs `answer` after `seconds` unless the simulation was reset meanwhile.
void Answer(double seconds, std::function<void()> answer) {
    const int generation = S().resetGeneration;
    simulation::ScheduleAnswer(seconds, [generation, answer = std::move(answer)] {
        if (S().resetGeneration == generation) answer();
    });
}

// The map entry tracks progress: absent means nothing requested, false means loading, true means
// ready. A fill turns false into true, while a no-fill erases the entry so that the unit can be
// requested again.
void Load(AdKind kind, const std::string& adUnitId) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto& ads = kind == AdKind::Interstitial ? s.interstitials : s.rewarded;
    s.calls.Record(kind == AdKind::Interstitial ? "loadInterstitial" : "loadRewardedAd", {adUnitId});
    if (ads.contains(adUnitId)) return;  // already loading or ready
    const AdKindSettings& settings = KindSettings(s.settings, kind);
    // Returns before an entry is made, so a silent load doesn't block a later request once the
    // settings change.
    if (settings.load == AnswerMode::Silent) return;
    ads[adUnitId] = false;
    // The outcome is fixed when the load is requested; the network name, creative and revenue are
    // read when the answer arrives.
    const bool fill = settings.load == AnswerMode::Succeed;
    Answer(settings.latencySeconds, [kind, adUnitId, fill] {
        State& s = S();
        AdInfo info;
        {
            std::lock_guard lock(s.mutex);
            auto& ads = kind == AdKind::Interstitial ? s.interstitials : s.rewarded;
            if (fill)
                ads[adUnitId] = true;
            else
                ads.erase(adUnitId);
            info = MakeInfo(KindSettings(s.settings, kind), adUnitId, {});
        }
        // The lock taken above has been released by now, so handlers run without this answer
        // holding the mutex.
        auto& c = s.callbacks;
        if (kind == AdKind::Interstitial) {
            if (fill)
                c.InterstitialLoaded.Invoke(adUnitId, info);
            else
                c.InterstitialLoadFailed.Invoke(adUnitId, MediationSdk::kNoFillErrorCode);
        } else {
            if (fill)
                c.RewardedLoaded.Invoke(adUnitId, info);
            else
                c.RewardedLoadFailed.Invoke(adUnitId, MediationSdk::kNoFillErrorCode);
        }
    });
}

bool Ready(AdKind kind, const std::string& adUnitId) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    const auto& ads = kind == AdKind::Interstitial ? s.interstitials : s.rewarded;
    auto it = ads.find(adUnitId);
    return s.initialized && it != ads.end() && it->second;
}

// Ends the ad on screen if it is still the one the caller meant. If the player closes show 3
// early, its timed close later finds either nothing showing or show 4, and returns.
void Close(int generation, bool watched) {
    State& s = S();
    ShowingAd ad;
    double rewardDelay = 0;
    {
        std::lock_guard lock(s.mutex);
        if (!s.showing || s.showGeneration != generation) return;
        ad = *s.showing;
        // Cleared before the hidden callback, so a handler can show another ad straight away.
        s.showing.reset();
        rewardDelay = s.settings.rewarded.rewardDelaySeconds;
    }
    if (ad.kind == AdKind::Interstitial) {
        s.callbacks.InterstitialHidden.Invoke(ad.info.adUnitIdentifier, ad.info);
        return;
    }
    // Hidden is raised before the reward is scheduled, so the reward follows it even with a zero
    // delay.
    s.callbacks.RewardedHidden.Invoke(ad.info.adUnitIdentifier, ad.info);
    if (watched)
        Answer(rewardDelay, [info = ad.info] {
            S().callbacks.RewardedReceivedReward.Invoke(info.adUnitIdentifier, info);
        });
}

// Leaves the ad on screen, so one show can report several clicks.
void Click(int generation) {
    State& s = S();
    ShowingAd ad;
    {
        std::lock_guard lock(s.mutex);
        if (!s.showing || s.showGeneration != generation) return;
        ad = *s.showing;
    }
    if (ad.kind == AdKind::Interstitial)
        s.callbacks.InterstitialClicked.Invoke(ad.info.adUnitIdentifier, ad.info);
    else
        s.callbacks.RewardedClicked.Invoke(ad.info.adUnitIdentifier, ad.info);
}

void Show(AdKind kind, const std::string& adUnitId, const std::string& placement) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    const bool interstitial = kind == AdKind::Interstitial;
    s.calls.Record(interstitial ? "showInterstitial" : "showRewardedAd", {adUnitId, placement});
    const AdKindSettings& settings = KindSettings(s.settings, kind);
    const AdInfo info = MakeInfo(settings, adUnitId, placement);
    auto& ads = interstitial ? s.interstitials : s.rewarded;
    const bool ready = Ready(kind, adUnitId);
    // Fails when the ad isn't ready, when the settings demand a failure, or when another ad is up,
    // including one whose displayed callback is still pending.
    if (!ready || settings.displayFailure || s.showing) {
        // A failed show still uses up a ready ad. An entry that is still loading stays, so its
        // load can finish.
        if (ready) ads.erase(adUnitId);
        Answer(kDisplaySeconds, [interstitial, adUnitId, info] {
            auto& c = S().callbacks;
            if (interstitial)
                c.InterstitialDisplayFailed.Invoke(adUnitId, MediationSdk::kDisplayErrorCode, info);
            else
                c.RewardedDisplayFailed.Invoke(adUnitId, MediationSdk::kDisplayErrorCode, info);
        });
        return;
    }
    // Removed as the show begins, so the next ad for this unit can load while this one is on
    // screen.
    ads.erase(adUnitId);
    s.showing = ShowingAd{kind, info};
    const int generation = ++s.showGeneration;
    Answer(kDisplaySeconds, [interstitial, info] {
        auto& c = S().callbacks;
        if (interstitial) {
            c.InterstitialDisplayed.Invoke(info.adUnitIdentifier, info);
            c.InterstitialRevenuePaid.Invoke(info.adUnitIdentifier, info);
        } else {
            c.RewardedDisplayed.Invoke(info.adUnitIdentifier, info);
            c.RewardedRevenuePaid.Invoke(info.adUnitIdentifier, info);
        }
    });
    // No timed click or close in this mode; the ad stays up until PlayerClose.
    if (s.settings.waitForPlayer) return;
    // Times count from the call: with showSeconds at 5, the ad is displayed at 0.1 s, clicked at
    // 2.6 s and closed at 5.1 s.
    if (settings.click)
        Answer(kDisplaySeconds + settings.showSeconds / 2, [generation] { Click(generation); });
    Answer(kDisplaySeconds + settings.showSeconds,
           [generation, watched = settings.watchToEnd] { Close(generation, watched); });
}

}  // namespace

MediationSettings MediationSettings::FromJson(const nlohmann::json& section) {
    MediationSettings s;
    simulation::SettingsReader reader(section, "adMediation");
    reader.Read("initialization", s.initialization);
    // This latency delays the initialisation answer; each ad kind has its own for loads.
    reader.ReadSeconds("latencySeconds", s.latencySeconds);
    reader.Read("waitForPlayer", s.waitForPlayer);
    ReadKind(section, "interstitial", s.interstitial);
    ReadKind(section, "rewarded", s.rewarded);
    ReadKind(section, "banner", s.banner);
    return s;
}

// Like the three setters below, this only logs its argument; loading and showing don't depend on
// it.
void MediationSdk::SetSdkKey(const std::string& key) {
    S().calls.Record("setSdkKey", {key});
}
void MediationSdk::SetUserId(const std::string& id) {
    S().calls.Record("setUserId", {id});
}
void MediationSdk::SetHasUserConsent(bool consent) {
    S().calls.Record("setHasUserConsent", {consent});
}
void MediationSdk::SetDoNotSell(bool doNotSell) {
    S().calls.Record("setDoNotSell", {doNotSell});
}

// Repeat calls while starting or after success are only logged. A failed start clears both flags,
// so a later call can try again.
void MediationSdk::InitializeSdk() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.Record("initializeSdk");
    if (s.initialized || s.initializing || s.settings.initialization == AnswerMode::Silent) return;
    s.initializing = true;
    const bool success = s.settings.initialization == AnswerMode::Succeed;
    // A failed start still reports back, as the real service does, but stays uninitialised.
    Answer(s.settings.latencySeconds, [success] {
        {
            std::lock_guard lock(S().mutex);
            S().initializing = false;
            S().initialized = success;
        }
        // Raised on success and failure alike, so handlers must ask IsInitialized which one it
        // was.
        S().callbacks.SdkInitialized.Invoke();
    });
}

bool MediationSdk::IsInitialized() {
    std::lock_guard lock(S().mutex);
    return S().initialized;
}

void MediationSdk::LoadInterstitial(const std::string& adUnitId) {
    Load(AdKind::Interstitial, adUnitId);
}
bool MediationSdk::IsInterstitialReady(const std::string& adUnitId) {
    return Ready(AdKind::Interstitial, adUnitId);
}
void MediationSdk::ShowInterstitial(const std::string& adUnitId, const std::string& placement) {
    Show(AdKind::Interstitial, adUnitId, placement);
}
void MediationSdk::LoadRewardedAd(const std::string& adUnitId) {
    Load(AdKind::Rewarded, adUnitId);
}
bool MediationSdk::IsRewardedAdReady(const std::string& adUnitId) {
    return Ready(AdKind::Rewarded, adUnitId);
}
void MediationSdk::ShowRewardedAd(const std::string& adUnitId, const std::string& placement) {
    Show(AdKind::Rewarded, adUnitId, placement);
}

// A unit is created once; later calls for it are only logged. The position goes to the log and
// isn't stored.
void MediationSdk::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.Record("createBanner",
                   {adUnitId, position == BannerPosition::BottomCenter ? "bottom_center" : "top_center"});
    if (s.banners.contains(adUnitId)) return;
    s.banners[adUnitId] = {};
    const AdKindSettings& settings = s.settings.banner;
    if (settings.load == AnswerMode::Silent) return;
    const bool fill = settings.load == AnswerMode::Succeed;
    Answer(settings.latencySeconds, [adUnitId, fill] {
        State& s = S();
        bool visible = false;
        AdInfo info;
        {
            std::lock_guard lock(s.mutex);
            auto it = s.banners.find(adUnitId);
            if (it == s.banners.end()) return;
            it->second.loaded = fill;
            visible = it->second.visible;
            info = MakeInfo(s.settings.banner, adUnitId, {});
        }
        if (!fill)
            s.callbacks.BannerLoadFailed.Invoke(adUnitId, kNoFillErrorCode);
        else if (visible)
            s.callbacks.BannerRevenuePaid.Invoke(adUnitId, info);
    });
}

void MediationSdk::ShowBanner(const std::string& adUnitId) {
    State& s = S();
    AdInfo info;
    {
        std::lock_guard lock(s.mutex);
        s.calls.Record("showBanner", {adUnitId});
        auto it = s.banners.find(adUnitId);
        // An unknown unit or one already visible is ignored, so repeated shows don't report
        // revenue again.
        if (it == s.banners.end() || it->second.visible) return;
        it->second.visible = true;
        // The visible flag stays set, and the load answer reports the revenue once the banner
        // fills.
        if (!it->second.loaded) return;
        info = MakeInfo(s.settings.banner, adUnitId, {});
    }
    Answer(kDisplaySeconds, [adUnitId, info] {
        bool visible = false;
        {
            std::lock_guard lock(S().mutex);
            auto it = S().banners.find(adUnitId);
            // Checked again because the banner may have been hidden during the display delay.
            visible = it != S().banners.end() && it->second.visible;
        }
        if (visible) S().callbacks.BannerRevenuePaid.Invoke(adUnitId, info);
    });
}

// Keeps the loaded flag, so the banner can be shown again without a new load.
void MediationSdk::HideBanner(const std::string& adUnitId) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.Record("hideBanner", {adUnitId});
    if (auto it = s.banners.find(adUnitId); it != s.banners.end()) it->second.visible = false;
}

std::optional<AdInfo> MediationSdk::VisibleBanner() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // The map is sorted by ad unit, so with "a" and "b" both on screen the result is "a".
    for (const auto& [unit, banner] : s.banners)
        if (banner.loaded && banner.visible) return MakeInfo(s.settings.banner, unit, {});
    return std::nullopt;
}

MediationCallbacks& MediationSdk::Callbacks() {
    return S().callbacks;
}

std::optional<ShowingAd> MediationSdk::Showing() {
    std::lock_guard lock(S().mutex);
    return S().showing;
}

// Takes the current show number now and checks it on delivery, so a click meant for one ad can't
// reach the next. With no ad up, Click does nothing.
void MediationSdk::PlayerClick() {
    int generation = 0;
    {
        std::lock_guard lock(S().mutex);
        generation = S().showGeneration;
    }
    Answer(0, [generation] { Click(generation); });
}

// Uses the same show number check as PlayerClick. The watched flag decides the reward for rewarded
// ads and has no effect on interstitials.
void MediationSdk::PlayerClose(bool watched) {
    int generation = 0;
    {
        std::lock_guard lock(S().mutex);
        generation = S().showGeneration;
    }
    Answer(0, [generation, watched] { Close(generation, watched); });
}

// Replaces only the settings: loaded ads, banners and the ad on screen stay, and answers already
// scheduled keep their timing.
void MediationSdk::Install(const MediationSettings& settings) {
    std::lock_guard lock(S().mutex);
    S().settings = settings;
}

// Runs the change on the live settings with the mutex held, so other threads calling Settings wait
// until it returns.
void MediationSdk::Configure(const std::function<void(MediationSettings&)>& change) {
    std::lock_guard lock(S().mutex);
    change(S().settings);
}

// Returns a copy, so editing it changes nothing here; use Configure or Install for that.
MediationSettings MediationSdk::Settings() {
    std::lock_guard lock(S().mutex);
    return S().settings;
}

simulation::CallLog& MediationSdk::Calls() {
    return S().calls;
}

}  // namespace platform::admediation

#pragma once
// The simulated ad-mediation service's engine plugin: SDK key, user id, consent and do-not-sell
// flags, initialisation; loading, readiness and showing of interstitials and rewarded videos by
// ad-unit id; one banner per ad unit created at a position, shown and hidden. Every callback
// comes on the main thread after the configured latency, never inside the call that asked.
//
// A full-screen ad is displayed (with its paid revenue) shortly after the show; headless it closes
// by itself after `showSeconds`; with `waitForPlayer` it stays up until the player closes it
// through `PlayerClose` (the desktop overlay). A rewarded video watched to the end grants its
// reward just after the close, as the real service may.
//
// Settings, the "adMediation" section of content/platform.json:
//   "adMediation": { "initialization": "succeed", "latencySeconds": 0.3, "waitForPlayer": false,
//     "interstitial": { "load": "succeed", "latencySeconds": 0.5, "displayFailure": false,
//                       "revenue": 0.01, "networkName": "...", "creativeId": "...",
//                       "showSeconds": 2.0, "click": false },
//     "rewarded": { ..., "watchToEnd": true, "rewardDelaySeconds": 0.1 },
//     "banner": { "load": "succeed", "latencySeconds": 0.5, "revenue": 0.001, ... } }
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

#include "engine/core/event.h"
#include "platform/simulation/answer_mode.h"
#include "platform/simulation/call_log.h"

namespace platform::admediation {

struct AdKindSettings {
    simulation::AnswerMode load = simulation::AnswerMode::Succeed;
    double latencySeconds = 0.5;
    bool displayFailure = false;
    double revenue = 0.01;
    std::string networkName = "SimulatedNetwork";
    std::string creativeId = "simulated-creative";
    double showSeconds = 2.0;
    bool click = false;
    // Rewarded videos only.
    bool watchToEnd = true;
    double rewardDelaySeconds = 0.1;
};

struct MediationSettings {
    simulation::AnswerMode initialization = simulation::AnswerMode::Succeed;
    double latencySeconds = 0.3;
    bool waitForPlayer = false;
    AdKindSettings interstitial;
    AdKindSettings rewarded;
    AdKindSettings banner;

    static MediationSettings FromJson(const nlohmann::json& section);
};

enum class AdKind { Interstitial, Rewarded, Banner };
enum class BannerPosition { BottomCenter, TopCenter };

struct AdInfo {
    std::string adUnitIdentifier;
    std::string networkName;
    std::string creativeIdentifier;
    std::string placement;
    double revenue = 0;
};

// The service's callbacks, main thread only.
struct MediationCallbacks {
    engine::Event<> SdkInitialized;
    engine::Event<const std::string&, const AdInfo&> InterstitialLoaded;
    engine::Event<const std::string&, int> InterstitialLoadFailed;
    engine::Event<const std::string&, int, const AdInfo&> InterstitialDisplayFailed;
    engine::Event<const std::string&, const AdInfo&> InterstitialDisplayed;
    engine::Event<const std::string&, const AdInfo&> InterstitialClicked;
    engine::Event<const std::string&, const AdInfo&> InterstitialHidden;
    engine::Event<const std::string&, const AdInfo&> RewardedLoaded;
    engine::Event<const std::string&, int> RewardedLoadFailed;
    engine::Event<const std::string&, int, const AdInfo&> RewardedDisplayFailed;
    engine::Event<const std::string&, const AdInfo&> RewardedDisplayed;
    engine::Event<const std::string&, const AdInfo&> RewardedClicked;
    engine::Event<const std::string&, const AdInfo&> RewardedHidden;
    engine::Event<const std::string&, const AdInfo&> RewardedReceivedReward;
    engine::Event<const std::string&, const AdInfo&> BannerClicked;
    engine::Event<const std::string&, int> BannerLoadFailed;
    engine::Event<const std::string&, const AdInfo&> InterstitialRevenuePaid;
    engine::Event<const std::string&, const AdInfo&> RewardedRevenuePaid;
    engine::Event<const std::string&, const AdInfo&> BannerRevenuePaid;
    engine::Event<const std::string&, const AdInfo&> RewardedInterstitialRevenuePaid;
};

// The full-screen ad on screen, for the desktop overlay.
struct ShowingAd {
    AdKind kind = AdKind::Interstitial;
    AdInfo info;
};

class MediationSdk {
public:
    static constexpr int kNoFillErrorCode = 204;
    static constexpr int kDisplayErrorCode = -23;

    static void SetSdkKey(const std::string& key);
    static void SetUserId(const std::string& id);
    static void SetHasUserConsent(bool consent);
    static void SetDoNotSell(bool doNotSell);
    static void InitializeSdk();
    static bool IsInitialized();

    static void LoadInterstitial(const std::string& adUnitId);
    static bool IsInterstitialReady(const std::string& adUnitId);
    static void ShowInterstitial(const std::string& adUnitId, const std::string& placement);
    static void LoadRewardedAd(const std::string& adUnitId);
    static bool IsRewardedAdReady(const std::string& adUnitId);
    static void ShowRewardedAd(const std::string& adUnitId, const std::string& placement);

    static void CreateBanner(const std::string& adUnitId, BannerPosition position);
    static void ShowBanner(const std::string& adUnitId);
    static void HideBanner(const std::string& adUnitId);
    // The banner on screen (its ad unit), for the desktop strip.
    static std::optional<AdInfo> VisibleBanner();

    static MediationCallbacks& Callbacks();

    // The player's answers to a full-screen ad that waits for them (the overlay).
    static std::optional<ShowingAd> Showing();
    static void PlayerClick();
    // `watched`: a rewarded video played to the end (closing early earns nothing).
    static void PlayerClose(bool watched);

    // The simulation.
    static void Install(const MediationSettings& settings);
    static void Configure(const std::function<void(MediationSettings&)>& change);
    static MediationSettings Settings();
    static simulation::CallLog& Calls();
    // Forgets the settings, loaded ads, banners, initialisation and pending answers; for tests.
};

}  // namespace platform::admediation

#pragma once
// The simulated native web-view plugin that shows cross-promotion banners, interstitials and
// rewarded promotions, registered as three Java classes with static calls:
//   "com.quorvel.crosspromotion.WebViewInterstitial": ShowInterstitial (identifier, host page, content)
//   "com.quorvel.crosspromotion.WebViewRewarded": ShowRewarded (identifier, host page, content, listener)
//   "com.quorvel.crosspromotion.WebViewBanner": ShowBanner (identifier, host page, content),
//       HideBanner (), UnloadBanner ()
// Interstitials report through engine messages to "core_CrossPromo_Interstitials" (OnAdShown or
// OnAdFailedToShow, OnAdClicked, OnAdHidden), banners to "core_CrossPromo_banners" (OnBannerShown
// or OnBannerFailedToShow, OnBannerClicked, OnBannerOverriden, OnBannerUnloaded), each with the
// identifier; a rewarded promotion calls its listener's OnAdEventReceived (identifier, event,
// data) with "shown" "true"/"false", "click" and "hidden" "true"/"false" (the reward).
//
// Every answer comes from the plugin's own thread after the configured latency, never inside the
// call; messages reach their object on the main thread at the next frame, the listener is called
// on the plugin's thread as the real plugin does. One full-screen promotion is up at a time (a
// second show fails) and one banner: showing another while one is loaded overrides the first.
// A full-screen promotion closes by itself after its showing time, or, with "waitForPlayer",
// waits for `PlayerClick` and `PlayerClose` (the desktop overlay). Every call is recorded.
//
// Settings come from the "webView" section of content/platform.json (see WebViewSettings).
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/simulation/call_log.h"
#include "platform/webview/web_view_settings.h"

namespace platform::webview {

enum class WebViewAdKind { Interstitial, Rewarded, Banner };

// A promotion the plugin was asked to show.
struct WebViewAd {
    WebViewAdKind kind = WebViewAdKind::Interstitial;
    std::string identifier;
    std::string hostPagePath;
    std::string displayContent;
};

class WebViewPlugin {
public:
    static constexpr const char* kInterstitialClass = "com.quorvel.crosspromotion.WebViewInterstitial";
    static constexpr const char* kRewardedClass = "com.quorvel.crosspromotion.WebViewRewarded";
    static constexpr const char* kBannerClass = "com.quorvel.crosspromotion.WebViewBanner";
    static constexpr const char* kListenerInterface = "com.quorvel.crosspromotion.WebViewAdEventListner";
    static constexpr const char* kInterstitialReceiver = "core_CrossPromo_Interstitials";
    static constexpr const char* kBannerReceiver = "core_CrossPromo_banners";

    // Registers the three classes with these settings; replaces an earlier install.
    static void Install(const WebViewSettings& settings);
    // Unregisters the classes, as on a phone without the plugin.
    static void Uninstall();
    static void Configure(const std::function<void(WebViewSettings&)>& change);
    static WebViewSettings Settings();
    static simulation::CallLog& Calls();

    // The full-screen promotion on screen and the banner shown, for the desktop overlay.
    static std::optional<WebViewAd> Showing();
    static std::optional<WebViewAd> VisibleBanner();
    // The player's answers: a tap on the promotion, its close button (`watched`: a rewarded one
    // played to its end), a tap on the banner.
    static void PlayerClick();
    static void PlayerClose(bool watched);
    static void PlayerClickBanner();

    // Waits (bounded) until the plugin's thread has run what is due.
    static bool WaitUntilIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5));
};

}  // namespace platform::webview

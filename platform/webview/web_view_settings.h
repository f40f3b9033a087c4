#pragma once
// Settings of the simulated web-view plugin, from the "webView" section of content/platform.json:
//   "webView": {
//     "waitForPlayer": false,        // a window only: full-screen promotions wait for the player
//     "interstitial": { "show": "succeed", "latencySeconds": 0.3, "showSeconds": 2.0, "click": false },
//     "rewarded": { ..., "watchToEnd": true },  // closed at the end (reward) or early (none)
//     "banner": { "show": "succeed", "latencySeconds": 0.3, "click": false }
//   }
// "show" is "succeed" (shown), "fail" (failed to show) or "silent" (never answers).
#include <nlohmann/json.hpp>

#include "platform/simulation/answer_mode.h"

namespace platform::webview {

struct WebViewAdSettings {
    simulation::AnswerMode show = simulation::AnswerMode::Succeed;
    double latencySeconds = 0.3;
    // How long a promotion stays up before it closes by itself (a banner: until its click).
    double showSeconds = 2.0;
    // One tap halfway through the showing.
    bool click = false;
    // Rewarded only: closed at the end earns the reward.
    bool watchToEnd = true;
};

struct WebViewSettings {
    bool waitForPlayer = false;
    WebViewAdSettings interstitial;
    WebViewAdSettings rewarded;
    WebViewAdSettings banner;

    // Headless runs have no player to wait for: "waitForPlayer" is read in a window only. An absent
    // section gives the defaults; wrong entries are logged and keep them.
    static WebViewSettings FromJson(const nlohmann::json& section, bool headless = true);
};

}  // namespace platform::webview

#pragma once
// The simulated social network's engine SDK: start with an app id and options, its started flag,
// data-processing options and the advertiser-tracking switch. The start's completion callback
// runs on the main thread after the configured latency; a failed start calls it back with the
// SDK still not started, a silent one never calls back.
//
// Settings, the "social" section of content/platform.json:
//   "social": { "initialize": "succeed", "latencySeconds": 0.2 }
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/simulation/answer_mode.h"
#include "platform/simulation/call_log.h"

namespace platform::social {

struct SocialSettings {
    simulation::AnswerMode initialize = simulation::AnswerMode::Succeed;
    double latencySeconds = 0.2;

    static SocialSettings FromJson(const nlohmann::json& section);
};

// The start options, with the SDK's own defaults.
struct InitOptions {
    std::string appId;
    bool cookie = true;
    bool logging = true;
    bool status = true;
    bool frictionlessRequests = true;
    std::string clientToken;
    std::string authResponse;
    std::string javascriptSdkLocale = "en_US";
};

class SocialSdk {
public:
    static bool IsInitialized();
    // A second start while one runs or after it succeeded is ignored, as the SDK does.
    static void Init(const InitOptions& options, std::function<void()> onInitComplete);
    static void SetDataProcessingOptions(const std::vector<std::string>& options);
    static void SetAdvertiserTrackingEnabled(bool enabled);

    // The simulation.
    static void Install(const SocialSettings& settings);
    static void Configure(const std::function<void(SocialSettings&)>& change);
    static simulation::CallLog& Calls();
    static std::optional<bool> AdvertiserTrackingEnabled();
    static std::optional<std::vector<std::string>> DataProcessingOptions();
};

}  // namespace platform::social

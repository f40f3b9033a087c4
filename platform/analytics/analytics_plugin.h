#pragma once
// The simulated analytics plugin, registered with the Java bridge as
// "com.quorvel.sdk.firebase.core.Analytics" with the static calls the SDK makes: `logEvent` (name
// [, android.os.Bundle]), `setConsent` (bool), `setUserProperty` (name, value), and the two
// identifier requests, answered after the configured latency as engine messages to the object
// "FirebaseManager": `getAppInstanceId` with "AppInstanceIdReceived", and
// `getFirebaseInstallationAuthToken` with "FirebaseInstallationAuthTokenReceived". A failing answer
// carries the empty text; a silent one never comes.
//
// Every call is recorded; events, user properties and consent also go to the analytics journal
// when it is on. An event's parameters are written when the bundle can list its keys; otherwise
// only their count is.
//
// Settings, the "analytics" section of content/platform.json:
//   "analytics": { "appInstanceId": "...", "installationAuthToken": "...",
//                  "answer": "succeed", "latencySeconds": 0.1, "journal": true }
#include <nlohmann/json.hpp>

#include <string>

#include "platform/simulation/answer_mode.h"
#include "platform/simulation/call_log.h"

namespace platform::analytics {

struct AnalyticsSettings {
    std::string appInstanceId = "desktop-app-instance-id";
    std::string installationAuthToken = "desktop-installation-auth-token";
    simulation::AnswerMode answer = simulation::AnswerMode::Succeed;
    double latencySeconds = 0.1;
    bool journal = true;

    static AnalyticsSettings FromJson(const nlohmann::json& section);
};

class AnalyticsPlugin {
public:
    static constexpr const char* kClassName = "com.quorvel.sdk.firebase.core.Analytics";
    static constexpr const char* kReceiverObject = "FirebaseManager";

    static void Install(const AnalyticsSettings& settings);
    static void Uninstall();
    static void Configure(const std::function<void(AnalyticsSettings&)>& change);

    static simulation::CallLog& Calls();
    // The names of the events logged so far, in order.
    static std::vector<std::string> EventNames();
};

}  // namespace platform::analytics

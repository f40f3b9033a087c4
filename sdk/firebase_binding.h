#pragma once
// The analytics bridge to the publisher's native analytics plugin. On a device without the
// store's services (`AndroidUtils::IsHmsOnly`) events, properties and consent are not sent; the
// identifier requests are. A plugin that cannot be reached is logged and the call does nothing.
#include <string>

#include "sdk/parameters.h"

class FirebaseBinding {
public:
    static constexpr const char* kAnalyticsClassName = "com.quorvel.sdk.firebase.core.Analytics";

    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const Quorvel::HyperCasual::Parameters& parameters);
    // Once per device: the flag "event_" + name + "_tracked" is stored before the event is sent,
    // also where the event itself is not sent.
    static void LogEventOnce(const std::string& name);
    static void SetConsent(bool consent);
    static void SetProperty(const std::string& name, const std::string& value);
    static void RequestAppInstanceId();
    static void RequestFirebaseInstallationAuthToken();
    // Empty until the plugin has answered.
    static std::string GetAppInstanceId();

    // Nothing on this platform.
    static void InitializeConfig(int minimumFetchInterval);
    static void FetchConfig();
    static void ManualRegisterNotification();
};

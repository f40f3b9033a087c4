#pragma once
// The simulated remote-configuration plugin, registered with the Java bridge under the class name
// the SDK calls. `getInstance` gives the plugin object: `initialize(int minimumFetchInterval)`,
// `fetch()` and `getRemoteConfigs()`; it answers with engine messages to the object
// "FirebaseRemoteConfig" after the configured latency: "OnInitializeSucceeded" or
// "OnInitializeFailed", then per fetch "OnFetchSucceeded" (values ready for `getRemoteConfigs`) or
// "ConfigJsonReceiver" with a JSON object of the values, or "OnFetchFailed"; a silent step never
// answers.
//
// `getRemoteConfigs` gives the values of the last successful fetch as a list (`size`, `get(int)`)
// of entries with the text fields `key` and `value`. The minimum fetch interval is recorded but
// not enforced: every fetch serves the current values.
#include <functional>

#include "platform/remoteconfig/remote_config_settings.h"
#include "platform/simulation/call_log.h"

namespace platform::remoteconfig {

class RemoteConfigPlugin {
public:
    static constexpr const char* kClassName =
        "com.quorvel.sdk.firebaseremoteconfig.NativeFirebaseRemoteConfig";
    static constexpr const char* kReceiverObject = "FirebaseRemoteConfig";

    // Registers the class and serves the values file named by the settings (relative to the
    // engine's content directory unless absolute).
    static void Install(const RemoteConfigSettings& settings);
    // Registers the class and serves `values`; for tests.
    static void Install(const RemoteConfigSettings& settings, RemoteValues values);
    static void Uninstall();

    // Changes the behaviour or the served values from now on; for tests.
    static void Configure(const std::function<void(RemoteConfigSettings&, RemoteValues&)>& change);

    static simulation::CallLog& Calls();
};

}  // namespace platform::remoteconfig

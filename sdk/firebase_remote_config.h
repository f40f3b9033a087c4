#pragma once
// The process's remote configuration (text keys to text values), filled by the publisher's
// remote-configuration plugin. The component lives on the facade's child "FirebaseRemoteConfig",
// which the plugin answers with engine messages; the values, flags and events are static so the
// game can read them before and after the component exists.
//
// Every successful fetch replaces the whole map (built aside and swapped in); a failed one keeps
// what the map held. Main thread only.
#include <map>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/runtime_state.h"
#include "platform/java/java_value.h"

namespace Quorvel::HyperCasual {

class FirebaseRemoteConfig : public engine::Component {
public:
    static constexpr const char* kObjectName = "FirebaseRemoteConfig";
    static constexpr const char* kPluginClassName =
        "com.quorvel.sdk.firebaseremoteconfig.NativeFirebaseRemoteConfig";
    static constexpr int kMinimumFetchIntervalSeconds = 3600;

    FirebaseRemoteConfig();
    void Awake() override;
    void OnDestroy() override;

    static FirebaseRemoteConfig* Instance() { return instance.Get(); }

    // Remote configuration has been started (set before the plugin answers).
    static bool FirebaseConfigInitialized() { return firebaseConfigInitialized; }
    static void SetFirebaseConfigInitialized(bool value) { firebaseConfigInitialized = value; }
    // A fetch has succeeded and its values are in the map.
    static bool FirebaseConfigReady() { return firebaseConfigReady; }
    // A fetch has ended, with success or not (also an initialisation failure).
    static bool FirebaseConfigFetched() { return firebaseConfigFetched; }
    static engine::RuntimeField<bool> firebaseConfigReady;
    static engine::RuntimeField<bool> firebaseConfigFetched;

    static engine::RuntimeField<engine::Event<>> FirebaseRemoteConfigInitializedSuccessfulEvent;
    // Declared for callers that listen to it; an initialisation failure is reported as a fetch failure.
    static engine::RuntimeField<engine::Event<>> FirebaseRemoteConfigInitializedFailEvent;
    static engine::RuntimeField<engine::Event<>> FirebaseRemoteConfigFetchedSuccessfulEvent;
    static engine::RuntimeField<engine::Event<>> FirebaseRemoteConfigForceFetchedSuccessfulEvent;
    static engine::RuntimeField<engine::Event<>> FirebaseRemoteConfigFetchedFailEvent;

    // Sets FirebaseConfigInitialized and initialises the plugin with the hour-long minimum fetch
    // interval; nothing more without a component.
    static void Initialize();
    // The same with no minimum interval.
    static void TestMode();
    static void FetchFirebaseRemoteConfig();
    void FetchRemoteConfig();
    // The empty text for a missing key, and before the component exists.
    static std::string GetValueForKey(std::string_view key);

    // The plugin calls; nothing on a device without the store's services.
    void InitializePlugin(int minimumFetchIntervalSeconds);
    void FetchFromPlugin();

private:
    void CopyFromPlugin(bool forced);
    void ReplaceFromJson(const std::string& text);
    void FetchSucceeded(bool forced);
    void FetchFailed();

    static engine::RuntimeField<engine::Ref<FirebaseRemoteConfig>> instance;
    static engine::RuntimeField<bool> firebaseConfigInitialized;

    platform::java::JavaObject remoteConfigJava;
    std::map<std::string, std::string, std::less<>> remoteConfigs;
};

}  // namespace Quorvel::HyperCasual

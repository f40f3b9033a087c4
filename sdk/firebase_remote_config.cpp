/*
 * Holds the remote configuration as a map of text values, filled from the Java plugin's list or
 * from a JSON message. Static entry points reach the live component through instance, while the
 * plugin's replies come in as messages. Both ways of filling build a complete new map, swap it in,
 * and finish in FetchSucceeded; errors finish in FetchFailed and leave the old values in place.
 */
#include "sdk/firebase_remote_config.h"

#include <nlohmann/json.hpp>

#include "engine/core/debug.h"
#include "engine/core/json_reader.h"
#include "platform/java/java_bridge.h"
#include "sdk/android_utils.h"

namespace Quorvel::HyperCasual {

namespace {
using platform::java::JavaBridge;
using platform::java::JavaException;
using platform::java::JavaObject;
}  // namespace

engine::RuntimeField<engine::Ref<FirebaseRemoteConfig>> FirebaseRemoteConfig::instance;
engine::RuntimeField<bool> FirebaseRemoteConfig::firebaseConfigInitialized = false;
engine::RuntimeField<bool> FirebaseRemoteConfig::firebaseConfigReady = false;
engine::RuntimeField<bool> FirebaseRemoteConfig::firebaseConfigFetched = false;
engine::RuntimeField<engine::Event<>> FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent;
engine::RuntimeField<engine::Event<>> FirebaseRemoteConfig::FirebaseRemoteConfigInitializedFailEvent;
engine::RuntimeField<engine::Event<>> FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent;
engine::RuntimeField<engine::Event<>> FirebaseRemoteConfig::FirebaseRemoteConfigForceFetchedSuccessfulEvent;
engine::RuntimeField<engine::Event<>> FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent;

// Initialisation and fetch failures share one handler, so a listener to the fail event hears of
// either. The initialised messages just raise their event; the values come with the fetch or JSON
// messages.
FirebaseRemoteConfig::FirebaseRemoteConfig() {
    auto initialized = [](const std::string&) { FirebaseRemoteConfigInitializedSuccessfulEvent.Invoke(); };
    auto failed = [this](const std::string&) { FetchFailed(); };
    AddMessageHandler("OnInitializeSucceeded", initialized);
    AddMessageHandler("ConfigInitialized", initialized);
    AddMessageHandler("OnInitializeFailed", failed);
    AddMessageHandler("OnFetchFailed", failed);
    AddMessageHandler("ConfigLoadFailed", failed);
    AddMessageHandler("OnFetchSucceeded", [this](const std::string&) { CopyFromPlugin(false); });
    AddMessageHandler("OnForceFetchSucceeded", [this](const std::string&) { CopyFromPlugin(true); });
    AddMessageHandler("ConfigJsonReceiver", [this](const std::string& text) { ReplaceFromJson(text); });
}

void FirebaseRemoteConfig::Awake() {
    instance = this;
}

void FirebaseRemoteConfig::OnDestroy() {
    if (instance.Get() == this) instance.Reset();
}

void FirebaseRemoteConfig::Initialize() {
    // Records that initialisation was asked for, not that it worked; it is set even when no
    // component exists.
    firebaseConfigInitialized = true;
    if (auto* self = instance.Get()) self->InitializePlugin(kMinimumFetchIntervalSeconds);
}

void FirebaseRemoteConfig::TestMode() {
    // An interval of 0 replaces the normal minimum between fetches, and firebaseConfigInitialized
    // is left as it was.
    if (auto* self = instance.Get()) self->InitializePlugin(0);
}

void FirebaseRemoteConfig::InitializePlugin(int minimumFetchIntervalSeconds) {
    if (AndroidUtils::IsHmsOnly()) return;
    try {
        // The plugin object is kept because later fetches and the copying of values call through
        // it.
        remoteConfigJava = JavaBridge::CallStatic(kPluginClassName, "getInstance").AsObject();
        remoteConfigJava.Call("initialize", {static_cast<int32_t>(minimumFetchIntervalSeconds)});
    } catch (const JavaException& e) {
        // Reported like the plugin's own failure, so that waiting callers go on with their defaults.
        engine::Debug::LogError(std::string("FirebaseRemoteConfig: the plugin cannot be initialised: ") +
                                e.what());
        FetchFailed();
    }
}

void FirebaseRemoteConfig::FetchFirebaseRemoteConfig() {
    if (auto* self = instance.Get()) self->FetchFromPlugin();
}

void FirebaseRemoteConfig::FetchRemoteConfig() {
    FetchFromPlugin();
}

void FirebaseRemoteConfig::FetchFromPlugin() {
    if (AndroidUtils::IsHmsOnly()) return;
    try {
        remoteConfigJava.Call("fetch");
    } catch (const JavaException& e) {
        engine::Debug::LogError(std::string("FirebaseRemoteConfig: the fetch cannot be asked for: ") +
                                e.what());
        FetchFailed();
    }
}

std::string FirebaseRemoteConfig::GetValueForKey(std::string_view key) {
    auto* self = instance.Get();
    // No component, an unknown key and an empty value all give an empty string, so callers treat
    // empty as "use the default".
    if (!self) return {};
    auto it = self->remoteConfigs.find(key);
    return it == self->remoteConfigs.end() ? std::string() : it->second;
}

void FirebaseRemoteConfig::CopyFromPlugin(bool forced) {
    // Filled apart from the live map, so that an exception halfway through the list cannot leave a
    // mixture of old and new values.
    std::map<std::string, std::string, std::less<>> fresh;
    try {
        JavaObject list = remoteConfigJava.Call("getRemoteConfigs").AsObject();
        const int32_t size = list.Call("size").AsInt();
        for (int32_t i = 0; i < size; ++i) {
            JavaObject entry = list.Call("get", {i}).AsObject();
            auto key = entry.GetField("key");
            auto value = entry.GetField("value");
            // A repeated key keeps its last value rather than stopping the copy.
            fresh[key.IsNull() ? std::string() : key.AsString()] =
                value.IsNull() ? std::string() : value.AsString();
        }
    } catch (const JavaException& e) {
        engine::Debug::LogError(std::string("FirebaseRemoteConfig: the fetched values cannot be read: ") +
                                e.what());
        FetchFailed();
        return;
    }
    // The swap replaces the whole map: a key absent from the new list disappears rather than
    // keeping its old value.
    remoteConfigs.swap(fresh);
    FetchSucceeded(forced);
}

void FirebaseRemoteConfig::ReplaceFromJson(const std::string& text) {
    // An empty message keeps the current values and still counts as a successful fetch.
    if (!text.empty()) {
        auto json = engine::JsonReader::Parse(text);
        if (json.is_discarded() || !json.is_object()) {
            engine::Debug::LogError(
                "FirebaseRemoteConfig: the remote configuration reply is not a JSON object");
            FetchFailed();
            return;
        }
        std::map<std::string, std::string, std::less<>> fresh;
        for (auto it = json.begin(); it != json.end(); ++it) {
            const auto& v = it.value();
            // Values become text by type: true gives "True", null gives an empty string, 20 gives
            // "20" and [1,2] gives "[1,2]". Strings are taken without their JSON quotes, which
            // dump would add.
            if (v.is_string())
                fresh[it.key()] = v.get<std::string>();
            else if (v.is_boolean())
                fresh[it.key()] = v.get<bool>() ? "True" : "False";
            else if (v.is_null())
                fresh[it.key()] = std::string();
            else
                fresh[it.key()] = v.dump();  // numbers in invariant decimal text; arrays and objects as JSON
        }
        remoteConfigs.swap(fresh);
    }
    FetchSucceeded(false);
}

void FirebaseRemoteConfig::FetchSucceeded(bool forced) {
    // Both flags are set before the event, so that listeners checking them see the finished state.
    firebaseConfigReady = true;
    firebaseConfigFetched = true;
    if (forced)
        FirebaseRemoteConfigForceFetchedSuccessfulEvent.Invoke();
    else
        FirebaseRemoteConfigFetchedSuccessfulEvent.Invoke();
}

void FirebaseRemoteConfig::FetchFailed() {
    // Fetched means that an attempt has settled, even badly. firebaseConfigReady is not touched:
    // it stays false if nothing has ever loaded, and stays true after an earlier success, whose
    // values remain available.
    firebaseConfigFetched = true;
    FirebaseRemoteConfigFetchedFailEvent.Invoke();
}

}  // namespace Quorvel::HyperCasual

/*
 * Passes analytics calls to static methods of the Java plugin through one helper that absorbs Java
 * exceptions. Calls return nothing from the plugin directly: the app instance id is requested
 * here, arrives later at FirebaseManager, and is read back from there.
 */
#include "sdk/firebase_binding.h"

#include "engine/core/debug.h"
#include "engine/prefs/player_prefs.h"
#include "platform/java/java_bridge.h"
#include "sdk/android_utils.h"
#include "sdk/firebase_manager.h"

namespace {

using platform::java::JavaArgs;
using platform::java::JavaBridge;
using platform::java::JavaException;
using Quorvel::HyperCasual::AndroidUtils;

// A JavaException ends here as a log line, so callers cannot tell a failed call from a successful
// one.
void Call(const char* method, JavaArgs args = {}) {
    try {
        JavaBridge::CallStatic(FirebaseBinding::kAnalyticsClassName, method, std::move(args));
    } catch (const JavaException& e) {
        engine::Debug::LogError(std::string("FirebaseBinding: ") + method + " failed: " + e.what());
    }
}

}  // namespace

void FirebaseBinding::LogEvent(const std::string& name) {
    if (AndroidUtils::IsHmsOnly()) return;
    Call("logEvent", {name});
}

void FirebaseBinding::LogEvent(const std::string& name, const Quorvel::HyperCasual::Parameters& parameters) {
    if (AndroidUtils::IsHmsOnly()) return;
    // The bundle is built while the arguments are evaluated, before Call enters its own try block,
    // so its exceptions need this separate catch.
    try {
        Call("logEvent", {name, AndroidUtils::CreateAndroidBundleFromDictionary(parameters)});
    } catch (const JavaException& e) {
        engine::Debug::LogError("FirebaseBinding: the parameters of " + name +
                                " cannot be built: " + e.what());
    }
}

void FirebaseBinding::LogEventOnce(const std::string& name) {
    // For the name "level_1" the key is "event_level_1_tracked". Changing this format would make
    // devices send their one-time events again.
    const std::string key = "event_" + name + "_tracked";
    if (engine::PlayerPrefs::GetInt(key, 0) != 0) return;
    engine::PlayerPrefs::SetInt(key, 1);
    LogEvent(name);
}

void FirebaseBinding::SetConsent(bool consent) {
    if (AndroidUtils::IsHmsOnly()) return;
    Call("setConsent", {consent});
}

void FirebaseBinding::SetProperty(const std::string& name, const std::string& value) {
    if (AndroidUtils::IsHmsOnly()) return;
    Call("setUserProperty", {name, value});
}

void FirebaseBinding::RequestAppInstanceId() {
    Call("getAppInstanceId");
}

void FirebaseBinding::RequestFirebaseInstallationAuthToken() {
    Call("getFirebaseInstallationAuthToken");
}

std::string FirebaseBinding::GetAppInstanceId() {
    return Quorvel::HyperCasual::FirebaseManager::AppInstanceId;
}

void FirebaseBinding::InitializeConfig(int) {}
void FirebaseBinding::FetchConfig() {}
void FirebaseBinding::ManualRegisterNotification() {}

#pragma once
// The publisher's native advertisements plugin, registered as
// "com.veldane.advertisements.NativeAdvertisements": `getInstance` gives its singleton, whose
// `setOrvinProxyListener` (listener) registers the object that receives the next answer and whose
// `determineAdvertisingInfo` starts a query. Each query is answered to the listener registered
// when it was made, on the plugin's own thread after the scripted latency, with
// `onAdvertisingIdentifierStatusReceived` (advertising identifier, error text, limit-tracking
// flag); or, when scripted so, never.
//
// Settings come from the "advertisingIdentifier" section of content/platform.json:
//   "advertisingIdentifier": { "advertisingId": "...", "limitAdTracking": false,
//                              "errorMessage": "", "answers": true, "latencySeconds": 0.2 }
// An error message answers with an empty identifier and that text. Safe from any thread.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/java/java_value.h"
#include "platform/java/plugin_thread.h"
#include "platform/simulation/call_log.h"

namespace platform {

struct NativeAdvertisementsSettings {
    std::string advertisingId = "6f1c2a4e-93b5-4d7e-8a20-5b3c9e7d1f42";
    bool limitAdTracking = false;
    std::string errorMessage;  // not empty: the query fails with this text
    bool answers = true;       // false: queries are never answered
    double latencySeconds = 0.2;

    // Defensive: a wrong entry is logged and keeps its default.
    static NativeAdvertisementsSettings FromJson(const nlohmann::json& section);
};

class NativeAdvertisementsPlugin : public std::enable_shared_from_this<NativeAdvertisementsPlugin> {
public:
    static constexpr const char* JavaClassName = "com.veldane.advertisements.NativeAdvertisements";
    static constexpr const char* AnswerMethod = "onAdvertisingIdentifierStatusReceived";

    struct Answer {
        std::string listenerInterface;
        std::string advertisingId;
        std::string errorMessage;
        bool limitAdTracking = false;
    };

    // Registers the Java class; replaces an earlier install, whose pending answers are dropped.
    static std::shared_ptr<NativeAdvertisementsPlugin> Install(NativeAdvertisementsSettings settings = {});
    static std::shared_ptr<NativeAdvertisementsPlugin> Installed();
    static void Uninstall();

    NativeAdvertisementsPlugin();
    ~NativeAdvertisementsPlugin();

    // Applies to queries made from now on.
    void SetSettings(NativeAdvertisementsSettings settings);
    NativeAdvertisementsSettings Settings() const;

    // Records, oldest first.
    const simulation::CallLog& Calls() const { return state->calls; }
    int ListenerRegistrations() const;
    int Queries() const;
    std::vector<Answer> AnswersDelivered() const;

    // Waits (bounded) until every posted answer has been delivered.
    bool WaitUntilIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    java::PluginThread& Thread() { return thread; }

private:
    // What the plugin's thread touches lives apart from the plugin, so a job never owns it.
    struct State {
        mutable std::mutex mutex;
        NativeAdvertisementsSettings settings;
        std::shared_ptr<java::JavaProxy> listener;
        simulation::CallLog calls;
        std::vector<Answer> delivered;
    };

    java::JavaObject MakeSingleton();
    void DetermineAdvertisingInfo();

    std::shared_ptr<State> state = std::make_shared<State>();
    java::JavaObject singleton;
    java::PluginThread thread;
};

// Installs the plugin with the "advertisingIdentifier" section of platform.json (null: defaults).
std::shared_ptr<NativeAdvertisementsPlugin> InstallNativeAdvertisements(const nlohmann::json& section);

}  // namespace platform

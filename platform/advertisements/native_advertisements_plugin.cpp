/*
 * Simulates a Java plugin that answers advertising identifier queries on its own thread. Install
 * registers a class whose getInstance hands out one Java object, and that object's two methods
 * lead back here: one stores the listener, the other copies listener and settings and posts a
 * delayed answer. Settings, listener, call log and delivered answers share one state block under
 * one mutex. Posted jobs hold that block and not the plugin, so the plugin can be destroyed while
 * answers are pending.
 */
#include "platform/advertisements/native_advertisements_plugin.h"

#include <nlohmann/json.hpp>

#include "engine/core/debug.h"
#include "engine/core/runtime_state.h"
#include "platform/java/java_bridge.h"
#include "platform/simulation/plugin_settings.h"

namespace platform {

namespace {

// The runtime's installed plugin: a fresh runtime has none.
struct Installation {
    std::shared_ptr<NativeAdvertisementsPlugin> plugin;
};
// Returns a reference so that Install and Uninstall can swap the slot's content and keep the old
// plugin for stopping.
std::shared_ptr<NativeAdvertisementsPlugin>& InstalledPlugin() {
    return engine::RuntimeState<Installation>().plugin;
}

}  // namespace

NativeAdvertisementsSettings NativeAdvertisementsSettings::FromJson(const nlohmann::json& section) {
    NativeAdvertisementsSettings settings;
    simulation::SettingsReader reader(section, "advertisingIdentifier");
    reader.Read("advertisingId", settings.advertisingId);
    reader.Read("limitAdTracking", settings.limitAdTracking);
    reader.Read("errorMessage", settings.errorMessage);
    reader.Read("answers", settings.answers);
    reader.Read("latencySeconds", settings.latencySeconds, 0.0, 3600.0);
    return settings;
}

NativeAdvertisementsPlugin::NativeAdvertisementsPlugin() : thread("NativeAdverts") {}

NativeAdvertisementsPlugin::~NativeAdvertisementsPlugin() {
    thread.Stop();
}

std::shared_ptr<NativeAdvertisementsPlugin> NativeAdvertisementsPlugin::Install(
    NativeAdvertisementsSettings settings) {
    auto plugin = std::make_shared<NativeAdvertisementsPlugin>();
    plugin->state->settings = std::move(settings);
    // Cannot move into the constructor: weak_from_this is empty until make_shared has finished.
    plugin->singleton = plugin->MakeSingleton();
    // The registered class holds the plugin weakly, so registration alone does not keep it alive;
    // once it is gone, getInstance returns a Java null.
    std::weak_ptr<NativeAdvertisementsPlugin> weak = plugin;
    java::JavaBridge::RegisterClass({JavaClassName,
                                     {},
                                     {{"getInstance",
                                       [weak](java::JavaArgs&) -> java::JavaValue {
                                           auto self = weak.lock();
                                           return self ? java::JavaValue(self->singleton) : java::JavaValue();
                                       }}},
                                     {}});
    std::shared_ptr<NativeAdvertisementsPlugin> previous;
    { previous = std::exchange(InstalledPlugin(), plugin); }
    // Stopped explicitly because a caller may still hold the old plugin, and then its destructor
    // would not run here.
    if (previous) previous->thread.Stop();
    return plugin;
}

std::shared_ptr<NativeAdvertisementsPlugin> NativeAdvertisementsPlugin::Installed() {
    return InstalledPlugin();
}

// Unregisters the class before stopping the thread, so getInstance is withdrawn first. An empty
// slot is fine: there is no thread to stop.
void NativeAdvertisementsPlugin::Uninstall() {
    java::JavaBridge::UnregisterClass(JavaClassName);
    std::shared_ptr<NativeAdvertisementsPlugin> previous;
    { previous = std::exchange(InstalledPlugin(), nullptr); }
    if (previous) previous->thread.Stop();
}

// A query already posted carries its own copy of the answer and is not changed by this.
void NativeAdvertisementsPlugin::SetSettings(NativeAdvertisementsSettings value) {
    std::lock_guard lock(state->mutex);
    state->settings = std::move(value);
}

NativeAdvertisementsSettings NativeAdvertisementsPlugin::Settings() const {
    std::lock_guard lock(state->mutex);
    return state->settings;
}

// Counts calls and not listeners, so registering null counts too.
int NativeAdvertisementsPlugin::ListenerRegistrations() const {
    std::lock_guard lock(state->mutex);
    return state->calls.Count("setOrvinProxyListener");
}

// Includes queries that nobody answers, because the call is recorded before the listener and the
// script are checked.
int NativeAdvertisementsPlugin::Queries() const {
    std::lock_guard lock(state->mutex);
    return state->calls.Count("determineAdvertisingInfo");
}

// An answer whose listener threw a Java exception is listed as well.
std::vector<NativeAdvertisementsPlugin::Answer> NativeAdvertisementsPlugin::AnswersDelivered() const {
    std::lock_guard lock(state->mutex);
    return state->delivered;
}

bool NativeAdvertisementsPlugin::WaitUntilIdle(std::chrono::milliseconds timeout) {
    return thread.WaitUntilIdle(timeout);
}

java::JavaObject NativeAdvertisementsPlugin::MakeSingleton() {
    // The plugin owns the singleton, so a strong pointer in its methods would form a cycle and
    // neither would ever be freed.
    std::weak_ptr<NativeAdvertisementsPlugin> weak = weak_from_this();
    std::weak_ptr<State> weakState = state;
    std::map<std::string, java::JavaMethod> methods;
    methods["setOrvinProxyListener"] = [weakState](java::JavaArgs& args) -> java::JavaValue {
        if (args.size() != 1)
            throw java::JavaException(
                "java.lang.IllegalArgumentException: setOrvinProxyListener takes 1 argument");
        // A Java null is accepted and clears the listener; later queries then end with the
        // warning.
        std::shared_ptr<java::JavaProxy> proxy = args[0].IsNull() ? nullptr : args[0].AsProxy();
        if (auto s = weakState.lock()) {
            std::lock_guard lock(s->mutex);
            s->listener = std::move(proxy);
            s->calls.Record("setOrvinProxyListener", args);
        }
        return {};
    };
    methods["determineAdvertisingInfo"] = [weak](java::JavaArgs&) -> java::JavaValue {
        if (auto self = weak.lock()) self->DetermineAdvertisingInfo();
        return {};
    };
    return java::JavaObject(JavaClassName, std::move(methods));
}

// Takes its copies under the lock and does the rest without it, so a listener or setting changed
// during the latency affects only later queries.
void NativeAdvertisementsPlugin::DetermineAdvertisingInfo() {
    std::shared_ptr<java::JavaProxy> target;
    NativeAdvertisementsSettings script;
    {
        std::lock_guard lock(state->mutex);
        state->calls.Record("determineAdvertisingInfo");
        target = state->listener;
        script = state->settings;
    }
    if (!target) {
        engine::Debug::LogWarning(
            "NativeAdvertisements: determineAdvertisingInfo without a listener; nobody is told");
        return;
    }
    if (!script.answers) return;
    // With an error text the identifier is left empty, but the limit-tracking flag is still passed
    // as set.
    Answer answer{target->InterfaceName(), script.errorMessage.empty() ? script.advertisingId : std::string(),
                  script.errorMessage, script.limitAdTracking};
    // If the job owned the plugin, it could be the last owner, and the destructor would stop the
    // thread from within that same thread.
    thread.Post(script.latencySeconds, [records = state, target, answer] {
        try {
            target->Invoke(AnswerMethod, {answer.advertisingId, answer.errorMessage, answer.limitAdTracking});
        } catch (const java::JavaException& e) {
            engine::Debug::LogError(std::string("NativeAdvertisements: the listener failed: ") + e.what());
        }
        // Locked only after the listener has returned: the mutex is not recursive, and a listener
        // that registers or queries again from its callback would otherwise deadlock.
        std::lock_guard lock(records->mutex);
        records->delivered.push_back(answer);
    });
}

std::shared_ptr<NativeAdvertisementsPlugin> InstallNativeAdvertisements(const nlohmann::json& section) {
    return NativeAdvertisementsPlugin::Install(NativeAdvertisementsSettings::FromJson(section));
}

}  // namespace platform

#include "platform/advertisements/native_advertisements_plugin.h"

#include <nlohmann/json.hpp>

#include "engine/core/debug.h"
#include "platform/java/java_bridge.h"

namespace platform {

namespace {

std::mutex installMutex;
std::shared_ptr<NativeAdvertisementsPlugin> installed;

template <typename T>
void Read(const nlohmann::json& section, const char* key, T& out, const char* wanted) {
    auto it = section.find(key);
    if (it == section.end()) return;
    try {
        out = it->get<T>();
    } catch (const nlohmann::json::exception&) {
        engine::Debug::LogError(std::string("platform.json: advertisingIdentifier.") + key + " must be " +
                                wanted);
    }
}

}  // namespace

NativeAdvertisementsSettings NativeAdvertisementsSettings::FromJson(const nlohmann::json& section) {
    NativeAdvertisementsSettings settings;
    if (section.is_null()) return settings;
    if (!section.is_object()) {
        engine::Debug::LogError("platform.json: advertisingIdentifier must be an object; using the defaults");
        return settings;
    }
    Read(section, "advertisingId", settings.advertisingId, "a text");
    Read(section, "limitAdTracking", settings.limitAdTracking, "true or false");
    Read(section, "errorMessage", settings.errorMessage, "a text");
    Read(section, "answers", settings.answers, "true or false");
    double latency = settings.latencySeconds;
    Read(section, "latencySeconds", latency, "a number");
    if (latency >= 0.0 && latency <= 3600.0)
        settings.latencySeconds = latency;
    else
        engine::Debug::LogError(
            "platform.json: advertisingIdentifier.latencySeconds must lie between 0 and 3600");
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
    plugin->singleton = plugin->MakeSingleton();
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
    {
        std::lock_guard lock(installMutex);
        previous = std::exchange(installed, plugin);
    }
    if (previous) previous->thread.Stop();
    return plugin;
}

std::shared_ptr<NativeAdvertisementsPlugin> NativeAdvertisementsPlugin::Installed() {
    std::lock_guard lock(installMutex);
    return installed;
}

void NativeAdvertisementsPlugin::Uninstall() {
    java::JavaBridge::UnregisterClass(JavaClassName);
    std::shared_ptr<NativeAdvertisementsPlugin> previous;
    {
        std::lock_guard lock(installMutex);
        previous = std::exchange(installed, nullptr);
    }
    if (previous) previous->thread.Stop();
}

void NativeAdvertisementsPlugin::SetSettings(NativeAdvertisementsSettings value) {
    std::lock_guard lock(state->mutex);
    state->settings = std::move(value);
}

NativeAdvertisementsSettings NativeAdvertisementsPlugin::Settings() const {
    std::lock_guard lock(state->mutex);
    return state->settings;
}

int NativeAdvertisementsPlugin::ListenerRegistrations() const {
    std::lock_guard lock(state->mutex);
    return state->registrations;
}

int NativeAdvertisementsPlugin::Queries() const {
    std::lock_guard lock(state->mutex);
    return state->queries;
}

std::vector<NativeAdvertisementsPlugin::Answer> NativeAdvertisementsPlugin::AnswersDelivered() const {
    std::lock_guard lock(state->mutex);
    return state->delivered;
}

bool NativeAdvertisementsPlugin::WaitUntilIdle(std::chrono::milliseconds timeout) {
    return thread.WaitUntilIdle(timeout);
}

java::JavaObject NativeAdvertisementsPlugin::MakeSingleton() {
    std::weak_ptr<NativeAdvertisementsPlugin> weak = weak_from_this();
    std::weak_ptr<State> weakState = state;
    std::map<std::string, java::JavaMethod> methods;
    methods["setOrvinProxyListener"] = [weakState](java::JavaArgs& args) -> java::JavaValue {
        if (args.size() != 1)
            throw java::JavaException(
                "java.lang.IllegalArgumentException: setOrvinProxyListener takes 1 argument");
        std::shared_ptr<java::JavaProxy> proxy = args[0].IsNull() ? nullptr : args[0].AsProxy();
        if (auto s = weakState.lock()) {
            std::lock_guard lock(s->mutex);
            s->listener = std::move(proxy);
            ++s->registrations;
        }
        return {};
    };
    methods["determineAdvertisingInfo"] = [weak](java::JavaArgs&) -> java::JavaValue {
        if (auto self = weak.lock()) self->DetermineAdvertisingInfo();
        return {};
    };
    return java::JavaObject(JavaClassName, std::move(methods));
}

void NativeAdvertisementsPlugin::DetermineAdvertisingInfo() {
    std::shared_ptr<java::JavaProxy> target;
    NativeAdvertisementsSettings script;
    {
        std::lock_guard lock(state->mutex);
        ++state->queries;
        target = state->listener;
        script = state->settings;
    }
    if (!target) {
        engine::Debug::LogWarning(
            "NativeAdvertisements: determineAdvertisingInfo without a listener; nobody is told");
        return;
    }
    if (!script.answers) return;
    Answer answer{target->InterfaceName(), script.errorMessage.empty() ? script.advertisingId : std::string(),
                  script.errorMessage, script.limitAdTracking};
    thread.Post(script.latencySeconds, [records = state, target, answer] {
        try {
            target->Invoke(AnswerMethod, {answer.advertisingId, answer.errorMessage, answer.limitAdTracking});
        } catch (const java::JavaException& e) {
            engine::Debug::LogError(std::string("NativeAdvertisements: the listener failed: ") + e.what());
        }
        std::lock_guard lock(records->mutex);
        records->delivered.push_back(answer);
    });
}

std::shared_ptr<NativeAdvertisementsPlugin> InstallNativeAdvertisements(const nlohmann::json& section) {
    return NativeAdvertisementsPlugin::Install(NativeAdvertisementsSettings::FromJson(section));
}

}  // namespace platform

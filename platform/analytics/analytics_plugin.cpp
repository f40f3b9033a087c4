/*
 * Answers the analytics calls that arrive over the Java bridge. Install stores the settings and
 * then registers a class whose static methods check their argument count, record the call, and
 * either append a record to the journal or schedule an engine message as the reply. The handlers,
 * Configure and the query methods share one State. Handlers read its settings through a copy, so
 * the mutex is not held while they journal or schedule.
 */
#include "platform/analytics/analytics_plugin.h"

#include <mutex>
#include <optional>

#include "engine/core/runtime.h"
#include "engine/core/runtime_state.h"
#include "platform/analytics/analytics_journal.h"
#include "platform/java/java_bridge.h"
#include "platform/simulation/plugin_settings.h"
#include "platform/simulation/scheduled_answer.h"

namespace platform::analytics {

namespace {

using java::JavaArgs;
using java::JavaObject;
using java::JavaValue;
using simulation::AnswerMode;

struct State {
    // Held around reads and writes of settings. It is not recursive, so code that already holds it
    // must not call Settings().
    std::mutex mutex;
    AnalyticsSettings settings;
    simulation::CallLog calls;
};

State& S() {
    return engine::RuntimeState<State>();
}

AnalyticsSettings Settings() {
    std::lock_guard lock(S().mutex);
    return S().settings;
}

// Both bounds are inclusive. Handlers call this first, so a call with the wrong number of
// arguments throws before it is recorded, and those with a minimum of 1 can then read args[0]
// without a further check.
void Arity(const JavaArgs& args, size_t min, size_t max, const char* method) {
    if (args.size() < min || args.size() > max)
        throw java::JavaException(std::string("java.lang.NoSuchMethodError: ") + method + " with " +
                                  std::to_string(args.size()) + " arguments");
}

// Scalars, texts and null keep their JSON kind. A value of another type becomes its type name as a
// text, which shows that something was passed but not its content.
nlohmann::json ToJson(const JavaValue& v) {
    if (v.Is<bool>()) return v.AsBool();
    if (v.Is<int32_t>()) return v.AsInt();
    if (v.Is<int64_t>()) return v.AsLong();
    if (v.Is<float>()) return v.AsFloat();
    if (v.Is<double>()) return v.AsDouble();
    if (v.Is<std::string>()) return v.AsString();
    if (v.IsNull()) return nullptr;
    return v.TypeName();
}

// The bundle's entries, when the bridge lets a bundle list its keys (keySet, toArray and
// java.lang.reflect.Array, as on the phone); nothing otherwise.
std::optional<nlohmann::json> BundleEntries(const JavaObject& bundle) {
    if (!bundle.HasMethod("keySet") || !bundle.HasMethod("get")) return std::nullopt;
    try {
        JavaValue keys = bundle.Call("keySet").AsObject().Call("toArray");
        const int32_t n =
            java::JavaBridge::CallStatic("java.lang.reflect.Array", "getLength", {keys}).AsInt();
        // Starts as an object, so a bundle without keys gives {} and not nothing; LogEvent then
        // writes empty parameters instead of a count.
        nlohmann::json entries = nlohmann::json::object();
        for (int32_t i = 0; i < n; ++i) {
            JavaValue key = java::JavaBridge::CallStatic("java.lang.reflect.Array", "get", {keys, i});
            entries[key.AsString()] = ToJson(bundle.Call("get", {key}));
        }
        return entries;
    } catch (const java::JavaException&) {
        // An exception partway through discards the entries read so far, so the caller gets either
        // the whole bundle or nothing.
        return std::nullopt;
    }
}

// Taken by value because the source and time are added here. Without a current runtime the record
// is written with no "realtime".
void Journal(nlohmann::json record) {
    if (!Settings().journal) return;
    record["source"] = "analytics";
    if (engine::Runtime* r = engine::Runtime::Current())
        record["realtime"] = r->GetTime().realtimeSinceStartup;
    AnalyticsJournal::Append(record);
}

JavaValue LogEvent(JavaArgs& args) {
    Arity(args, 1, 2, "logEvent");
    const std::string name = args[0].AsString();
    nlohmann::json record = {{"type", "event"}, {"name", name}};
    // A missing or null bundle leaves out both "parameters" and "parameterCount", which keeps it
    // distinct from a bundle that is present but empty.
    if (args.size() == 2 && !args[1].IsNull()) {
        const JavaObject& bundle = args[1].AsObject();
        if (auto entries = BundleEntries(bundle))
            record["parameters"] = *entries;
        else
            record["parameterCount"] = bundle.Call("size").AsInt();
    }
    S().calls.Record("logEvent", args);
    Journal(std::move(record));
    return {};
}

JavaValue SetConsent(JavaArgs& args) {
    Arity(args, 1, 1, "setConsent");
    const bool granted = args[0].AsBool();
    S().calls.Record("setConsent", args);
    Journal({{"type", "consent"}, {"granted", granted}});
    return {};
}

JavaValue SetUserProperty(JavaArgs& args) {
    Arity(args, 2, 2, "setUserProperty");
    nlohmann::json record = {
        {"type", "user_property"}, {"name", args[0].AsString()}, {"value", ToJson(args[1])}};
    S().calls.Record("setUserProperty", args);
    Journal(std::move(record));
    return {};
}

// Shared body of the two identifier requests; value points to the settings member that holds the
// answer. The call itself returns an empty value, and the text follows later as a message. reply
// is captured as a bare pointer, so it must outlive the delay, as the string literals passed by
// Install do.
JavaValue Request(JavaArgs& args, const char* method, const char* reply,
                  std::string AnalyticsSettings::*value) {
    Arity(args, 0, 0, method);
    S().calls.Record(method, args);
    // The mode, text and latency are fixed here, so a later Configure does not alter an answer
    // that is already scheduled.
    const AnalyticsSettings s = Settings();
    if (s.answer == AnswerMode::Silent) return {};
    std::string text = s.answer == AnswerMode::Succeed ? s.*value : std::string();
    simulation::ScheduleAnswer(s.latencySeconds, [reply, text = std::move(text)] {
        engine::SendMessage(AnalyticsPlugin::kReceiverObject, reply, text);
    });
    return {};
}

}  // namespace

AnalyticsSettings AnalyticsSettings::FromJson(const nlohmann::json& section) {
    AnalyticsSettings s;
    simulation::SettingsReader reader(section, "analytics");
    reader.Read("appInstanceId", s.appInstanceId);
    reader.Read("installationAuthToken", s.installationAuthToken);
    reader.Read("answer", s.answer);
    reader.ReadSeconds("latencySeconds", s.latencySeconds);
    reader.Read("journal", s.journal);
    return s;
}

void AnalyticsPlugin::Install(const AnalyticsSettings& settings) {
    {
        // Settings are in place and the log is cleared before the class is registered, so the
        // first call through the bridge sees the new state.
        std::lock_guard lock(S().mutex);
        S().settings = settings;
    }
    S().calls.Clear();
    java::JavaClassDefinition definition;
    definition.name = kClassName;
    definition.staticMethods["logEvent"] = &LogEvent;
    definition.staticMethods["setConsent"] = &SetConsent;
    definition.staticMethods["setUserProperty"] = &SetUserProperty;
    definition.staticMethods["getAppInstanceId"] = [](JavaArgs& args) {
        return Request(args, "getAppInstanceId", "AppInstanceIdReceived", &AnalyticsSettings::appInstanceId);
    };
    definition.staticMethods["getFirebaseInstallationAuthToken"] = [](JavaArgs& args) {
        return Request(args, "getFirebaseInstallationAuthToken", "FirebaseInstallationAuthTokenReceived",
                       &AnalyticsSettings::installationAuthToken);
    };
    java::JavaBridge::RegisterClass(std::move(definition));
}

void AnalyticsPlugin::Uninstall() {
    // Only the class goes away; the settings and recorded calls stay readable until the next
    // Install.
    java::JavaBridge::UnregisterClass(kClassName);
}

// The change runs with the mutex held, so it must not call Configure or anything else that locks
// it again.
void AnalyticsPlugin::Configure(const std::function<void(AnalyticsSettings&)>& change) {
    std::lock_guard lock(S().mutex);
    change(S().settings);
}

simulation::CallLog& AnalyticsPlugin::Calls() {
    return S().calls;
}

std::vector<std::string> AnalyticsPlugin::EventNames() {
    std::vector<std::string> names;
    // Reading args[0] relies on LogEvent recording a call only after it has checked the count and
    // read the name as a text.
    for (const auto& call : S().calls.CallsTo("logEvent")) names.push_back(call.args[0].AsString());
    return names;
}

}  // namespace platform::analytics

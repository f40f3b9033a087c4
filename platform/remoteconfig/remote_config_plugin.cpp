/*
 * Plays the Java side of a remote-configuration plugin: calls arriving over the bridge are
 * recorded, then answered later by timed engine messages. Install fills one shared State and
 * registers the class, whose getInstance hands out the stored plugin object. In list form a fetch
 * copies its snapshot of values into activated when the answer fires, and getRemoteConfigs reads
 * only activated, so callers must wait for OnFetchSucceeded. In JSON form the values travel inside
 * the message instead. State's mutex guards all of this except the call log, which locks itself.
 */
#include "platform/remoteconfig/remote_config_plugin.h"

#include <memory>
#include <mutex>

#include "engine/core/application.h"
#include "engine/core/runtime.h"
#include "engine/core/runtime_state.h"
#include "platform/java/java_bridge.h"
#include "platform/simulation/scheduled_answer.h"

namespace platform::remoteconfig {

namespace {

using java::JavaArgs;
using java::JavaObject;
using java::JavaValue;
using simulation::AnswerMode;

// A fetch serves values, while getRemoteConfigs returns activated; keeping them apart means a
// Configure change stays invisible to the list until a fetch made after it is answered.
struct State {
    std::mutex mutex;
    RemoteConfigSettings settings;
    RemoteValues values;
    RemoteValues activated;  // what the last successful fetch delivered
    JavaObject instance;
    simulation::CallLog calls;
};

State& S() {
    return engine::RuntimeState<State>();
}

void Answer(double latency, std::string method, std::string argument = {}) {
    simulation::ScheduleAnswer(latency, [method = std::move(method), argument = std::move(argument)] {
        engine::SendMessage(RemoteConfigPlugin::kReceiverObject, method, argument);
    });
}

JavaObject Entry(const std::string& key, const std::string& value) {
    return JavaObject("com.quorvel.sdk.firebaseremoteconfig.RemoteConfigEntry", {},
                      {{"key", key}, {"value", value}});
}

// Both methods share one entries vector through the shared_ptr, so the list stays usable after
// this returns and does not change when a later fetch replaces activated.
JavaObject List(const RemoteValues& values) {
    auto entries = std::make_shared<std::vector<JavaObject>>();
    for (const auto& [k, v] : values) entries->push_back(Entry(k, v));
    std::map<std::string, java::JavaMethod> methods;
    methods["size"] = [entries](JavaArgs&) -> JavaValue { return static_cast<int32_t>(entries->size()); };
    methods["get"] = [entries](JavaArgs& args) -> JavaValue {
        if (args.size() != 1)
            throw java::JavaException("java.lang.IllegalArgumentException: get takes an index");
        const int32_t i = args[0].AsInt();
        if (i < 0 || static_cast<size_t>(i) >= entries->size())
            throw java::JavaException("java.lang.IndexOutOfBoundsException: Index: " + std::to_string(i) +
                                      ", Size: " + std::to_string(entries->size()));
        return (*entries)[static_cast<size_t>(i)];
    };
    return JavaObject("java.util.ArrayList", std::move(methods));
}

// Every value becomes a JSON text, even one that was a number in the file: the pairs a=1, a=2 give
// {"a":"2"}.
std::string JsonOf(const RemoteValues& values) {
    // Later duplicates win, as a JSON reader keeps the last member of a name.
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [k, v] : values) object[k] = v;
    return object.dump();
}

JavaValue Initialize(JavaArgs& args) {
    if (args.size() != 1)
        throw java::JavaException("java.lang.IllegalArgumentException: initialize takes an interval");
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.Record("initialize", args);
    switch (s.settings.initialize) {
        case AnswerMode::Succeed:
            Answer(s.settings.latencySeconds, "OnInitializeSucceeded");
            break;
        case AnswerMode::Fail:
            Answer(s.settings.latencySeconds, "OnInitializeFailed");
            break;
        case AnswerMode::Silent:
            break;
    }
    return {};
}

JavaValue Fetch(JavaArgs& args) {
    State& s = S();
    // The mutex is held while the answer is scheduled; that works because ScheduleAnswer only
    // queues the lambda, which takes the same mutex when it runs.
    std::lock_guard lock(s.mutex);
    s.calls.Record("fetch", args);
    switch (s.settings.fetch) {
        case AnswerMode::Succeed: {
            // The values are taken now, as the service's reply carries what it held when asked.
            RemoteValues snapshot = s.values;
            // The reply form is fixed now too, so a Configure during the latency affects only
            // later fetches.
            const bool json = s.settings.reply == RemoteConfigSettings::Reply::Json;
            simulation::ScheduleAnswer(s.settings.latencySeconds, [snapshot = std::move(snapshot), json] {
                if (json) {
                    engine::SendMessage(RemoteConfigPlugin::kReceiverObject, "ConfigJsonReceiver",
                                        JsonOf(snapshot));
                    return;
                }
                {
                    // This scope ends before the message is sent: a receiver that calls
                    // getRemoteConfigs from its handler would otherwise block on a mutex its own
                    // thread already holds.
                    State& st = S();
                    std::lock_guard l(st.mutex);
                    st.activated = snapshot;
                }
                engine::SendMessage(RemoteConfigPlugin::kReceiverObject, "OnFetchSucceeded", {});
            });
            break;
        }
        case AnswerMode::Fail:
            Answer(s.settings.latencySeconds, "OnFetchFailed");
            break;
        case AnswerMode::Silent:
            break;
    }
    return {};
}

JavaValue GetRemoteConfigs(JavaArgs& args) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.Record("getRemoteConfigs", args);
    return List(s.activated);
}

void Register(const RemoteConfigSettings& settings, RemoteValues values) {
    State& s = S();
    {
        // State is complete before the class is registered below, so getInstance finds a filled
        // instance; the lock is dropped first so that the bridge is called without it.
        std::lock_guard lock(s.mutex);
        s.settings = settings;
        s.values = std::move(values);
        s.activated.clear();
        s.calls.Clear();
        std::map<std::string, java::JavaMethod> methods;
        methods["initialize"] = &Initialize;
        methods["fetch"] = &Fetch;
        methods["getRemoteConfigs"] = &GetRemoteConfigs;
        s.instance = JavaObject(RemoteConfigPlugin::kClassName, std::move(methods));
    }
    java::JavaClassDefinition definition;
    definition.name = RemoteConfigPlugin::kClassName;
    definition.staticMethods["getInstance"] = [](JavaArgs&) -> JavaValue {
        State& st = S();
        std::lock_guard lock(st.mutex);
        st.calls.Record("getInstance");
        return st.instance;
    };
    java::JavaBridge::RegisterClass(std::move(definition));
}

}  // namespace

void RemoteConfigPlugin::Install(const RemoteConfigSettings& settings) {
    std::filesystem::path file = settings.valuesFile;
    if (file.is_relative()) file = engine::Application::ContentPath() / file;
    Register(settings, LoadRemoteValues(file));
}

void RemoteConfigPlugin::Install(const RemoteConfigSettings& settings, RemoteValues values) {
    Register(settings, std::move(values));
}

void RemoteConfigPlugin::Uninstall() {
    // Settings and the call log are kept, so the recorded calls can still be read afterwards,
    // until the next Install clears them.
    java::JavaBridge::UnregisterClass(kClassName);
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.values.clear();
    s.activated.clear();
    s.instance = {};
}

// The callback runs under the mutex, so it must not call Install, Uninstall or Configure itself,
// which would lock it again.
void RemoteConfigPlugin::Configure(const std::function<void(RemoteConfigSettings&, RemoteValues&)>& change) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    change(s.settings, s.values);
}

simulation::CallLog& RemoteConfigPlugin::Calls() {
    return S().calls;
}

}  // namespace platform::remoteconfig

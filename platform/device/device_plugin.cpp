/*
 * Serves device facts to Java callers from configurable settings. Install registers a class whose
 * static "instance" builds a utility object, and that object's methods record the call and answer
 * at once. The methods hold no data of their own but read the shared settings on each call, so an
 * object obtained earlier also reflects a later Configure.
 */
#include "platform/device/device_plugin.h"

#include <mutex>

#include "engine/core/runtime_state.h"
#include "platform/java/java_bridge.h"

namespace platform::device {

namespace {

using java::JavaArgs;
using java::JavaObject;
using java::JavaValue;

struct State {
    std::mutex mutex;
    DeviceSettings settings;
    simulation::CallLog calls;
};

State& S() {
    return engine::RuntimeState<State>();
}

void Arity(const JavaArgs& args, size_t count, const std::string& method) {
    if (args.size() != count)
        throw java::JavaException("java.lang.NoSuchMethodError: " + method + " takes " +
                                  std::to_string(count) + " arguments");
}

JavaObject UtilsObject() {
    std::map<std::string, java::JavaMethod> methods;
    methods["IsHmsOnly"] = [](JavaArgs& args) -> JavaValue {
        Arity(args, 0, "IsHmsOnly");
        S().calls.Record("IsHmsOnly");
        return DevicePlugin::Settings().hmsOnly;
    };
    methods["GetAndroidSystemProperty"] = [](JavaArgs& args) -> JavaValue {
        Arity(args, 1, "GetAndroidSystemProperty");
        S().calls.Record("GetAndroidSystemProperty", args);
        // The named copy keeps the map alive while the iterator is used; calling Settings()
        // separately for find and end would compare iterators of two different maps. A property
        // configured as empty gives the same answer as an unknown one.
        const auto settings = DevicePlugin::Settings();
        auto it = settings.systemProperties.find(args[0].AsString());
        return it == settings.systemProperties.end() ? std::string() : it->second;
    };
    methods["getISOCountry"] = [](JavaArgs& args) -> JavaValue {
        Arity(args, 0, "getISOCountry");
        S().calls.Record("getISOCountry");
        return DevicePlugin::Settings().country;
    };
    return JavaObject(DevicePlugin::kUtilsClassName, std::move(methods));
}

}  // namespace

void DevicePlugin::Install(const DeviceSettings& settings) {
    {
        std::lock_guard lock(S().mutex);
        S().settings = settings;
    }
    // The log is emptied before the class is registered, so it starts with the first call made to
    // this installation.
    S().calls.Clear();
    java::JavaClassDefinition utils;
    utils.name = kUtilsClassName;
    utils.staticMethods["instance"] = [](JavaArgs& args) -> JavaValue {
        Arity(args, 0, "instance");
        S().calls.Record("instance");
        return UtilsObject();
    };
    java::JavaBridge::RegisterClass(std::move(utils));
}

void DevicePlugin::Uninstall() {
    java::JavaBridge::UnregisterClass(kUtilsClassName);
}

void DevicePlugin::Configure(const std::function<void(DeviceSettings&)>& change) {
    std::lock_guard lock(S().mutex);
    // The mutex is held here and is not recursive, so the change must work on its argument and not
    // call Settings().
    change(S().settings);
}

DeviceSettings DevicePlugin::Settings() {
    std::lock_guard lock(S().mutex);
    return S().settings;
}

simulation::CallLog& DevicePlugin::Calls() {
    return S().calls;
}

}  // namespace platform::device

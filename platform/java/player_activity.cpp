/*
 * Simulates an Android activity with its package manager, window manager and display, as Java
 * objects whose methods are C++ lambdas. Install creates the plugin, registers the Android classes
 * and publishes the activity object in the player class's static field. The lambdas reach the
 * plugin through a weak pointer: they record calls in it and work on a copy of its settings taken
 * under its mutex. Intents, addresses and metrics are separate objects with their own state, and
 * they do not depend on the plugin once made.
 */
#include "platform/java/player_activity.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/runtime_state.h"
#include "platform/simulation/plugin_settings.h"

namespace platform::java {

namespace {

// The runtime's installed plugin: a fresh runtime has none.
struct Installation {
    std::shared_ptr<PlayerActivity> plugin;
};
std::shared_ptr<PlayerActivity>& InstalledPlugin() {
    return engine::RuntimeState<Installation>().plugin;
}

// Wants the exact count, and runs before the arguments are indexed, so that a short list raises
// instead of being read past its end.
void Arity(const JavaArgs& args, size_t count, const std::string& method) {
    if (args.size() != count)
        throw JavaException("java.lang.IllegalArgumentException: " + method + " takes " +
                            std::to_string(count) + " arguments, " + std::to_string(args.size()) + " given");
}

// An address argument: a Uri object or a string.
std::string AddressText(const JavaValue& value) {
    // Null becomes empty text, which an intent reports as having no data. An object is asked for
    // its toString, so one without that method raises NoSuchMethodError.
    if (value.IsNull()) return {};
    if (value.Is<std::string>()) return value.AsString();
    return value.AsObject().Call("toString").AsString();
}

// The text is kept as given, without being parsed or checked.
JavaObject NewUri(std::string text) {
    std::map<std::string, JavaMethod> methods;
    methods["toString"] = [text](JavaArgs&) -> JavaValue { return text; };
    return JavaObject("android.net.Uri", std::move(methods));
}

JavaObject NewIntent(std::string action, std::string data) {
    // One State is shared by the lambdas below and so by every copy of the handle; it lives until
    // the last of them is gone. The mutex guards all the strings and the extras.
    struct State {
        std::mutex mutex;
        std::string action, data, package;
        std::map<std::string, std::string> extras;
    };
    auto state = std::make_shared<State>();
    state->action = std::move(action);
    state->data = std::move(data);
    std::map<std::string, JavaMethod> methods;
    methods["getAction"] = [state](JavaArgs&) -> JavaValue {
        std::lock_guard lock(state->mutex);
        // Empty text stands for "not set", so an action set to "" reads back as null. The data and
        // the package follow the same rule.
        return state->action.empty() ? JavaValue() : JavaValue(state->action);
    };
    methods["setAction"] = [state](JavaArgs& args) -> JavaValue {
        Arity(args, 1, "setAction");
        std::lock_guard lock(state->mutex);
        state->action = args[0].IsNull() ? std::string() : args[0].AsString();
        return {};
    };
    methods["getDataString"] = [state](JavaArgs&) -> JavaValue {
        std::lock_guard lock(state->mutex);
        return state->data.empty() ? JavaValue() : JavaValue(state->data);
    };
    methods["setData"] = [state](JavaArgs& args) -> JavaValue {
        Arity(args, 1, "setData");
        // Converted before the lock is taken, because this may call into another object; the lock
        // then covers only the assignment.
        std::string text = AddressText(args[0]);
        std::lock_guard lock(state->mutex);
        state->data = std::move(text);
        return {};
    };
    methods["setPackage"] = [state](JavaArgs& args) -> JavaValue {
        Arity(args, 1, "setPackage");
        std::lock_guard lock(state->mutex);
        state->package = args[0].IsNull() ? std::string() : args[0].AsString();
        return {};
    };
    methods["getPackage"] = [state](JavaArgs&) -> JavaValue {
        std::lock_guard lock(state->mutex);
        return state->package.empty() ? JavaValue() : JavaValue(state->package);
    };
    methods["putExtra"] = [state](JavaArgs& args) -> JavaValue {
        Arity(args, 2, "putExtra");
        std::lock_guard lock(state->mutex);
        // A null value is stored as "", so getStringExtra returns "" for it and null only for a
        // key that was not put. The right side is evaluated first: a value of the wrong type
        // raises before the key is inserted.
        state->extras[args[0].AsString()] = args[1].IsNull() ? std::string() : args[1].AsString();
        return {};
    };
    methods["getStringExtra"] = [state](JavaArgs& args) -> JavaValue {
        Arity(args, 1, "getStringExtra");
        std::lock_guard lock(state->mutex);
        auto it = state->extras.find(args[0].AsString());
        return it == state->extras.end() ? JavaValue() : JavaValue(it->second);
    };
    return JavaObject("android.content.Intent", std::move(methods));
}

JavaObject NewDisplayMetrics() {
    // SetField accepts only declared names, so the six fields filled in by getMetrics must all be
    // listed here.
    return JavaObject("android.util.DisplayMetrics", {},
                      {{"xdpi", 0.f},
                       {"ydpi", 0.f},
                       {"widthPixels", int32_t{0}},
                       {"heightPixels", int32_t{0}},
                       {"density", 0.f},
                       {"densityDpi", int32_t{0}}});
}

}  // namespace

PlayerActivitySettings PlayerActivitySettings::FromJson(const nlohmann::json& section) {
    PlayerActivitySettings settings;
    simulation::SettingsReader reader(section, "activity");
    reader.Read("installedPackages", settings.installedPackages);
    // The limits are doubles while the settings are floats, so the values pass through doubles
    // that start at the defaults; an entry that is not taken leaves the default in place.
    double xdpi = settings.xdpi, ydpi = settings.ydpi;
    reader.Read("xdpi", xdpi, 0.0, 10000.0);
    reader.Read("ydpi", ydpi, 0.0, 10000.0);
    settings.xdpi = static_cast<float>(xdpi);
    settings.ydpi = static_cast<float>(ydpi);
    reader.Read("intentExtras", settings.intentExtras);
    return settings;
}

std::vector<JavaClassDefinition> ActivityClasses() {
    std::vector<JavaClassDefinition> classes;
    classes.push_back({"android.content.Intent",
                       [](JavaArgs& args) {
                           if (args.size() > 2)
                               throw JavaException(
                                   "java.lang.IllegalArgumentException: Intent takes up to 2 arguments");
                           // A missing or null action becomes "", which getAction reports as null;
                           // the second argument, if given, may be a Uri or a string.
                           std::string action = !args.empty() && !args[0].IsNull() ? args[0].AsString() : "";
                           return NewIntent(std::move(action), args.size() == 2 ? AddressText(args[1]) : "");
                       },
                       {},
                       {{"FLAG_ACTIVITY_NEW_TASK", int32_t{0x10000000}}}});
    // Has no constructor function: addresses are made by the static parse. It raises on null,
    // since AsString does not accept it.
    classes.push_back({"android.net.Uri",
                       {},
                       {{"parse",
                         [](JavaArgs& args) -> JavaValue {
                             Arity(args, 1, "parse");
                             return NewUri(args[0].AsString());
                         }}},
                       {}});
    classes.push_back({"android.util.DisplayMetrics", [](JavaArgs&) { return NewDisplayMetrics(); }, {}, {}});
    return classes;
}

// The plugin must already be owned by a shared_ptr when MakeActivity runs, because that takes a
// weak pointer to it; this is why the work is not done in a constructor. The settings are assigned
// without the lock, as nobody else can see the plugin yet.
std::shared_ptr<PlayerActivity> PlayerActivity::Install(PlayerActivitySettings settings) {
    auto activity = std::make_shared<PlayerActivity>();
    activity->settings = std::move(settings);
    for (auto& definition : ActivityClasses()) JavaBridge::RegisterClass(std::move(definition));
    JavaBridge::RegisterClass({PlayerJavaClass, {}, {}, {{CurrentActivityField, activity->MakeActivity()}}});
    // This slot and the returned pointer are what keep the plugin alive; the registered activity
    // object holds it only weakly.
    InstalledPlugin() = activity;
    return activity;
}

std::shared_ptr<PlayerActivity> PlayerActivity::Installed() {
    return InstalledPlugin();
}

void PlayerActivity::Uninstall() {
    // Only the player class is removed; the intent, address and metrics classes stay registered. A
    // caller that kept the activity object can still use it: once the plugin is gone, its calls
    // are no longer recorded and it answers from default settings.
    JavaBridge::UnregisterClass(PlayerJavaClass);
    InstalledPlugin().reset();
}

void PlayerActivity::SetSettings(PlayerActivitySettings value) {
    std::lock_guard lock(mutex);
    settings = std::move(value);
}

std::vector<PlayerActivity::StartedActivity> PlayerActivity::StartedActivities() const {
    // Returns a copy, so the caller can walk the list while other threads go on starting
    // activities.
    std::lock_guard lock(mutex);
    return started;
}

std::vector<std::string> PlayerActivity::Calls() const {
    std::vector<std::string> names;
    for (const auto& call : calls.Calls()) names.push_back(call.method);
    return names;
}

void PlayerActivity::Record(std::string call) {
    calls.Record(std::move(call));
}

// Builds from the inside out, package manager, display, window manager, then the activity, because
// each getter captures the finished handle it returns. Repeated calls to a getter therefore return
// the same object.
JavaObject PlayerActivity::MakeActivity() {
    // Callers may keep these objects past an uninstall; they reach the activity weakly.
    std::weak_ptr<PlayerActivity> weak = weak_from_this();
    auto record = [weak](const std::string& call) {
        if (auto activity = weak.lock()) activity->Record(call);
    };
    // Copies the settings under the lock and releases it, so callers work on one consistent set
    // while SetSettings may run. If the plugin is gone, the defaults are returned.
    auto current = [weak]() {
        PlayerActivitySettings copy;
        if (auto activity = weak.lock()) {
            std::lock_guard lock(activity->mutex);
            copy = activity->settings;
        }
        return copy;
    };

    std::map<std::string, JavaMethod> packageManager;
    packageManager["getLaunchIntentForPackage"] = [record, current](JavaArgs& args) -> JavaValue {
        Arity(args, 1, "getLaunchIntentForPackage");
        // Read before recording: a call with an argument of the wrong type raises and leaves no
        // trace in the log, while a lookup of an unknown package is recorded and returns null.
        const std::string package = args[0].AsString();
        record("getLaunchIntentForPackage");
        const auto installedPackages = current().installedPackages;
        if (std::find(installedPackages.begin(), installedPackages.end(), package) == installedPackages.end())
            return {};
        // A new intent for each call, so a caller that changes it does not affect later lookups.
        // It carries the package but no data, so getDataString returns null.
        JavaObject intent = NewIntent(LaunchAction, "");
        intent.Call("setPackage", {package});
        return intent;
    };
    JavaObject packageManagerObject("android.content.pm.PackageManager", std::move(packageManager));

    std::map<std::string, JavaMethod> display;
    // Shared by getMetrics and getRealMetrics, which differ only in the name they record.
    auto fillMetrics = [record, current](JavaArgs& args, const char* call) -> JavaValue {
        Arity(args, 1, call);
        record(call);
        // The handle shares the caller's object, so the writes below are the result. A null
        // argument raises at the first SetField, after the call has been recorded.
        const JavaObject& metrics = args[0].AsObject();
        const PlayerActivitySettings settings = current();
        const float screenDpi = engine::Screen::Dpi();
        // Each axis falls back on its own: with xdpi 420, ydpi 0 and a screen of 320 dpi, the
        // caller gets 420 and 320.
        const float xdpi = settings.xdpi > 0.f ? settings.xdpi : screenDpi;
        const float ydpi = settings.ydpi > 0.f ? settings.ydpi : screenDpi;
        metrics.SetField("xdpi", xdpi);
        metrics.SetField("ydpi", ydpi);
        metrics.SetField("widthPixels", static_cast<int32_t>(engine::Screen::Width()));
        metrics.SetField("heightPixels", static_cast<int32_t>(engine::Screen::Height()));
        // The ratio to 160 dpi, so a 320 dpi screen gives 2.0 and a 420 dpi screen 2.625. It
        // follows the screen, not the configured xdpi and ydpi.
        metrics.SetField("density", screenDpi / 160.f);
        // The fraction is cut off, not rounded: 420.9 gives 420.
        metrics.SetField("densityDpi", static_cast<int32_t>(screenDpi));
        return {};
    };
    display["getMetrics"] = [fillMetrics](JavaArgs& args) -> JavaValue {
        return fillMetrics(args, "getMetrics");
    };
    display["getRealMetrics"] = [fillMetrics](JavaArgs& args) -> JavaValue {
        return fillMetrics(args, "getRealMetrics");
    };
    JavaObject displayObject("android.view.Display", std::move(display));
    JavaObject windowManager(
        "android.view.WindowManager",
        {{"getDefaultDisplay", [displayObject](JavaArgs&) -> JavaValue { return displayObject; }}});

    std::map<std::string, JavaMethod> methods;
    methods["startActivity"] = [weak](JavaArgs& args) -> JavaValue {
        Arity(args, 1, "startActivity");
        const JavaObject& intent = args[0].AsObject();
        // Tested here so that the message names startActivity; otherwise the getAction call below
        // would raise and name that instead.
        if (intent.IsNull())
            throw JavaException("java.lang.NullPointerException: startActivity with a null intent");
        // Both are read before the plugin's mutex is taken, so no method of the intent runs under
        // it. The argument's class is not checked: an object that has these two methods will do.
        const JavaValue action = intent.Call("getAction");
        const JavaValue data = intent.Call("getDataString");
        StartedActivity entry{action.IsNull() ? "" : action.AsString(), data.IsNull() ? "" : data.AsString()};
        engine::Debug::Log("Activity started: " + entry.action +
                           (entry.data.empty() ? "" : " " + entry.data));
        if (auto activity = weak.lock()) {
            // One lock covers both additions, so two concurrent starts appear in the same order in
            // the call log and in the list of started activities. After the plugin is gone, the
            // start is still logged to the console but not kept.
            std::lock_guard lock(activity->mutex);
            activity->calls.Record("startActivity");
            activity->started.push_back(std::move(entry));
        }
        return {};
    };
    methods["getPackageManager"] = [record, packageManagerObject](JavaArgs&) -> JavaValue {
        record("getPackageManager");
        return packageManagerObject;
    };
    methods["getWindowManager"] = [record, windowManager](JavaArgs&) -> JavaValue {
        record("getWindowManager");
        return windowManager;
    };
    methods["getPackageName"] = [record](JavaArgs&) -> JavaValue {
        record("getPackageName");
        // Asked for at each call, so the name is not frozen at install time.
        return engine::Application::Identifier();
    };
    methods["getIntentExtras"] = [record, current](JavaArgs&) -> JavaValue {
        record("getIntentExtras");
        const auto extras = current().intentExtras;
        // No extras means a null result, not an empty bundle, so callers must test for it.
        if (extras.empty()) return {};
        // ActivityClasses does not register this class, so configured extras rely on it being
        // registered with the bridge separately. Each call fills a new bundle.
        JavaObject bundle = JavaBridge::NewObject("android.os.Bundle");
        for (const auto& [key, value] : extras) bundle.Call("putString", {key, value});
        return bundle;
    };
    return JavaObject("android.app.Activity", std::move(methods));
}

std::shared_ptr<PlayerActivity> InstallPlayerActivity(const nlohmann::json& section) {
    return PlayerActivity::Install(PlayerActivitySettings::FromJson(section));
}

}  // namespace platform::java

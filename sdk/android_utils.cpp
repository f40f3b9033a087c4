/*
 * Answers questions about the device and build, and converts parameter maps into Java objects.
 * Device questions go to a Java utility object fetched anew for each use; a Java exception there
 * is logged and replaced by a default. The converters do not catch, so a Java exception from them
 * reaches the caller. The one state kept between calls is the `IsHmsOnly` answer.
 */
#include "sdk/android_utils.h"

#include <algorithm>
#include <cctype>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/runtime_state.h"
#include "platform/java/java_bridge.h"
#include "sdk/tq_sdk.h"

namespace Quorvel::HyperCasual {

namespace {

using platform::java::JavaBridge;
using platform::java::JavaException;
using platform::java::JavaObject;
using platform::java::JavaValue;

// Tells whether `hmsOnlyValue` has been decided; a plain false there could otherwise mean "not
// asked yet".
engine::RuntimeField<bool> hmsOnlyCached = false;
engine::RuntimeField<bool> hmsOnlyValue = false;

// The lambda takes `unsigned char` because `std::tolower` is undefined for negative values, which
// a plain `char` can hold for non-ASCII bytes.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

JavaObject Utility() {
    return JavaBridge::CallStatic(AndroidUtils::kUtilsClassName, "instance").AsObject();
}

}  // namespace

// A failed native call counts as false, but the local parameter can still turn the answer to true:
// "True" is lowered to "true" and matches. The result is kept even after a failure, so the utility
// is not asked again.
bool AndroidUtils::IsHmsOnly() {
    if (hmsOnlyCached) return hmsOnlyValue;
    bool native = false;
    try {
        native = Utility().Call("IsHmsOnly").AsBool();
    } catch (const JavaException& e) {
        engine::Debug::LogError(
            std::string("AndroidUtils: the device utility cannot tell whether the store's "
                        "services are present, taken as present: ") +
            e.what());
    }
    // A true native answer short-circuits, and then the facade is not touched.
    hmsOnlyValue = native || Lower(TQSDK::GetLocalParameter("FORCE_HMS")) == "true";
    hmsOnlyCached = true;
    return hmsOnlyValue;
}

AndroidUtils::Storefront AndroidUtils::GetCurrentStorefront() {
    const std::string& id = engine::Application::Identifier();
    static constexpr std::string_view suffix = ".huawei";
    // The size test must come first: with a shorter identifier the unsigned subtraction would wrap
    // and `compare` would throw. "com.example.game.huawei" matches, "com.huawei.game" does not.
    const bool alternative =
        id.size() >= suffix.size() && id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0;
    return alternative ? Storefront::HuaweiAppGallery : Storefront::GooglePlayStore;
}

std::string AndroidUtils::GetProp(const std::string& name) {
    try {
        JavaValue v = Utility().Call("GetAndroidSystemProperty", {name});
        // A null result becomes the empty text, so callers cannot tell an unset property from a
        // failed read.
        return v.IsNull() ? std::string() : v.AsString();
    } catch (const JavaException& e) {
        engine::Debug::LogError("AndroidUtils: system property " + name + " cannot be read: " + e.what());
        return {};
    }
}

JavaObject AndroidUtils::CreateAndroidBundleFromDictionary(const Parameters& parameters) {
    JavaObject bundle = JavaBridge::NewObject("android.os.Bundle");
    for (const auto& [key, value] : parameters) {
        // Overload resolution on the held type picks the `put` method: an `int32_t` 5 goes to
        // `putInt`, an `int64_t` 5 to `putLong`. The `monostate` overload adds no key. A new
        // alternative in the parameter type needs an overload here.
        struct Put {
            const JavaObject& bundle;
            const std::string& key;
            void operator()(std::monostate) const {}
            void operator()(const std::string& v) const { bundle.Call("putString", {key, v}); }
            void operator()(bool v) const { bundle.Call("putBoolean", {key, v}); }
            void operator()(int32_t v) const { bundle.Call("putInt", {key, v}); }
            void operator()(int64_t v) const { bundle.Call("putLong", {key, v}); }
            void operator()(float v) const { bundle.Call("putFloat", {key, v}); }
            void operator()(double v) const { bundle.Call("putDouble", {key, v}); }
        };
        std::visit(Put{bundle, key}, value);
    }
    return bundle;
}

JavaObject AndroidUtils::CreateJavaMapFromDictionary(const Parameters& parameters) {
    JavaObject map = JavaBridge::NewObject("java.util.HashMap");
    for (const auto& [key, value] : parameters) {
        // The bridge carries boxed Java values (String, Boolean, Integer, ...) as the value itself.
        std::visit(
            [&](const auto& v) {
                // The test is made at compile time, so no `JavaValue` is ever built from
                // `monostate`, and an empty value leaves its key out of the map.
                if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
                    map.Call("put", {key, JavaValue(v)});
            },
            value);
    }
    return map;
}

}  // namespace Quorvel::HyperCasual

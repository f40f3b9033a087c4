/*
 * Takes the device's language and country from the Java default locale and keeps them in one
 * shared state that the two getters return by reference. The load hook runs Initialize, which
 * settles the region first and the culture second, each with its own fallbacks. A Java exception
 * or an unsupported language is logged and leaves in place what was not yet assigned.
 */
#include "framework/metadata/system_locale_provider.h"

#include <optional>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/runtime_state.h"
#include "platform/java/java_bridge.h"

namespace Veldane::Metadata {

namespace {

struct LocaleState {
    Metadata::CultureInfo culture = Metadata::CultureInfo::InvariantCulture();
    Metadata::RegionInfo region = Metadata::RegionInfo::CurrentRegion();
};

LocaleState& State() {
    return engine::RuntimeState<LocaleState>();
}

// A null Java string reads as empty, which RegionInfo::TryCreate refuses.
std::string Text(const platform::java::JavaValue& value) {
    return value.IsNull() ? std::string() : value.AsString();
}

}  // namespace

const Metadata::CultureInfo& SystemLocaleProvider::CultureInfo() {
    return State().culture;
}

const Metadata::RegionInfo& SystemLocaleProvider::RegionInfo() {
    return State().region;
}

void SystemLocaleProvider::Initialize() {
    namespace java = platform::java;
    LocaleState& state = State();
    try {
        java::JavaValue value = java::JavaBridge::CallStatic(LocaleJavaClass, "getDefault");
        if (value.IsNull()) {
            state.culture = Metadata::CultureInfo::CurrentCulture();
            state.region = Metadata::RegionInfo::CurrentRegion();
            return;
        }
        const java::JavaObject& locale = value.AsObject();
        const std::string country = Text(locale.Call("getCountry"));
        // The region is stored before the culture is tried, so a later failure on the language
        // still keeps the country.
        state.region =
            Metadata::RegionInfo::TryCreate(country).value_or(Metadata::RegionInfo::CurrentRegion());
        const std::string language = Text(locale.Call("getLanguage"));
        // Java returns an empty country for a language-only locale: "de" then gives "de-", which
        // is refused, and the second try uses plain "de".
        std::optional<Metadata::CultureInfo> culture =
            Metadata::CultureInfo::TryCreate(language + "-" + country);
        if (!culture) culture = Metadata::CultureInfo::TryCreate(language);
        if (!culture) {
            engine::Debug::LogError(
                "SystemLocaleProvider.Initialize: Culture is not supported. Culture name '" + language +
                "' is not a recognized culture name. The invariant culture is used.");
            return;
        }
        state.culture = *culture;
    } catch (const java::JavaException& error) {
        engine::Debug::LogError(std::string("SystemLocaleProvider.Initialize: ") + error.what());
    }
}

void SystemLocaleProvider::InstallLoadHook() {
    engine::Application::AddLoadHook(engine::LoadHook::AfterAssembliesLoaded, [] { Initialize(); });
}

}  // namespace Veldane::Metadata

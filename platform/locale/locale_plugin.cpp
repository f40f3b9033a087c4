/*
 * Answers Java's `getDefault` call from one stored locale. `Install` builds the plugin from its
 * settings, registers the Java class and keeps the plugin in the runtime's state. From then on
 * each `getDefault` copies the stored locale under the plugin's mutex and wraps the copy in a new
 * Java object. The locale comes from the settings or, when they name no language, from the process
 * environment; `SetDefault` and `SetNoDefault` change it later under the same mutex.
 */
#include "platform/locale/locale_plugin.h"

#include <cctype>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/debug.h"
#include "engine/core/runtime_state.h"
#include "platform/java/java_bridge.h"
#include "platform/simulation/plugin_settings.h"

namespace platform {

namespace {

// The runtime's installed plugin: a fresh runtime has none.
struct Installation {
    std::shared_ptr<LocalePlugin> plugin;
};
// Returns the slot itself, not a copy, so `Install` and `Uninstall` change the plugin by assigning
// through it.
std::shared_ptr<LocalePlugin>& InstalledPlugin() {
    return engine::RuntimeState<Installation>().plugin;
}

// True for empty text, so callers check the length first. The loop reads unsigned chars because
// `std::isalpha` is undefined for negative values, which bytes above 127 can become as plain char.
bool AllLetters(const std::string& text) {
    for (unsigned char c : text)
        if (!std::isalpha(c)) return false;
    return true;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Language: two or three letters; country: two letters or three digits (a UN region).
bool ValidLanguage(const std::string& text) {
    return (text.size() == 2 || text.size() == 3) && AllLetters(text);
}
bool ValidCountry(const std::string& text) {
    if (text.empty()) return true;
    if (text.size() == 2) return AllLetters(text);
    if (text.size() == 3) {
        for (unsigned char c : text)
            if (!std::isdigit(c)) return false;
        return true;
    }
    return false;
}

// The object holds its own copies of both strings, so a later `SetDefault` does not change objects
// already handed out. `toString` gives "de_AT", or just "de" without a country.
java::JavaObject MakeLocaleObject(const LocalePlugin::Locale& locale) {
    const std::string language = locale.language;
    const std::string country = locale.country;
    return java::JavaObject(
        LocalePlugin::JavaClassName,
        {{"getLanguage", [language](java::JavaArgs&) -> java::JavaValue { return language; }},
         {"getCountry", [country](java::JavaArgs&) -> java::JavaValue { return country; }},
         {"toString", [language, country](java::JavaArgs&) -> java::JavaValue {
              return country.empty() ? language : language + "_" + country;
          }}});
}

}  // namespace

LocaleSettings LocaleSettings::FromJson(const nlohmann::json& section) {
    LocaleSettings settings;
    simulation::SettingsReader reader(section, "locale");
    reader.Read("language", settings.language);
    reader.Read("country", settings.country);
    // An empty language means "not set" and must not be reported, but `ValidLanguage` rejects it,
    // hence the extra test; `ValidCountry` accepts empty text itself. A rejected entry is cleared
    // alone: with language "german" and country "at", the process language is used with country
    // "AT".
    if (!settings.language.empty() && !ValidLanguage(settings.language)) {
        reader.Error("language", "must be a two- or three-letter code");
        settings.language.clear();
    }
    if (!ValidCountry(settings.country)) {
        reader.Error("country", "must be a two-letter code");
        settings.country.clear();
    }
    return settings;
}

// "de_AT.UTF-8@euro" is cut at the dot to "de_AT", then split at index 2 into "de" and "AT". Only
// the first separator splits, so "zh-Hant-TW" leaves "Hant-TW" as the country, which fails the
// check and gives nothing.
std::optional<LocalePlugin::Locale> LocalePlugin::ParseLocaleName(const std::string& name) {
    std::string text = name;
    // Encoding and modifier: "de_AT.UTF-8@euro".
    if (auto cut = text.find_first_of(".@"); cut != std::string::npos) text.resize(cut);
    // Tested after the cut, so "C.UTF-8" also reads as en-US.
    if (text.empty() || text == "C" || text == "POSIX") return Locale{"en", "US"};
    const auto separator = text.find_first_of("_-");
    std::string language = text.substr(0, separator);
    std::string country = separator == std::string::npos ? "" : text.substr(separator + 1);
    if (!ValidLanguage(language) || !ValidCountry(country)) return std::nullopt;
    return Locale{Lower(language), Upper(country)};
}

// The first variable that is set, not empty and parses wins. "C" parses too, so LC_ALL=C gives
// en-US even when LANG names another locale.
LocalePlugin::Locale LocalePlugin::ProcessLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        if (auto locale = ParseLocaleName(value)) return *locale;
        engine::Debug::LogWarning(std::string("Locale: ") + variable +
                                  " is not a locale name; trying the next");
    }
    return Locale{"en", "US"};
}

LocalePlugin::LocalePlugin(LocaleSettings settings) {
    if (settings.language.empty()) {
        current = ProcessLocale();
        // A country without a language replaces just that half: with LANG=de_DE and country "at"
        // the result is de_AT.
        if (!settings.country.empty()) current->country = Upper(settings.country);
    } else {
        // A language without a country leaves the country empty; the process country is not mixed
        // in.
        current = Locale{Lower(settings.language), Upper(settings.country)};
    }
}

std::shared_ptr<LocalePlugin> LocalePlugin::Install(LocaleSettings settings) {
    auto plugin = std::make_shared<LocalePlugin>(std::move(settings));
    // The Java handler holds a weak pointer, so the registration does not keep the plugin alive;
    // once the plugin is gone, `getDefault` answers an empty value.
    std::weak_ptr<LocalePlugin> weak = plugin;
    java::JavaBridge::RegisterClass({JavaClassName,
                                     {},
                                     {{"getDefault",
                                       [weak](java::JavaArgs&) -> java::JavaValue {
                                           auto self = weak.lock();
                                           if (!self) return {};
                                           std::optional<Locale> locale;
                                           {
                                               // The lock covers just the record and the copy; the
                                               // Java object is built after it is released.
                                               std::lock_guard lock(self->mutex);
                                               self->calls.Record("getDefault");
                                               locale = self->current;
                                           }
                                           return locale ? java::JavaValue(MakeLocaleObject(*locale))
                                                         : java::JavaValue();
                                       }}},
                                     {}});
    InstalledPlugin() = plugin;
    return plugin;
}

std::shared_ptr<LocalePlugin> LocalePlugin::Installed() {
    return InstalledPlugin();
}

void LocalePlugin::Uninstall() {
    java::JavaBridge::UnregisterClass(JavaClassName);
    InstalledPlugin().reset();
}

// Stores both parts as given, without the checks and case folding of the settings path, so pass
// "de" and "AT" in the case Java code should see.
void LocalePlugin::SetDefault(std::string language, std::string country) {
    std::lock_guard lock(mutex);
    current = Locale{std::move(language), std::move(country)};
}

void LocalePlugin::SetNoDefault() {
    std::lock_guard lock(mutex);
    current.reset();
}

std::optional<LocalePlugin::Locale> LocalePlugin::Default() const {
    std::lock_guard lock(mutex);
    return current;
}

// Counts the queries answered with null after `SetNoDefault` as well, since the call is recorded
// before the locale is read.
int LocalePlugin::DefaultQueries() const {
    return calls.Count("getDefault");
}

std::shared_ptr<LocalePlugin> InstallLocale(const nlohmann::json& section) {
    return LocalePlugin::Install(LocaleSettings::FromJson(section));
}

}  // namespace platform

#pragma once
// "java.util.Locale" of the simulated phone: `getDefault` answers the device locale, an object with
// `getLanguage` (lower case, "de") and `getCountry` (upper case, "AT", or empty). The device
// locale is the process locale (LC_ALL, LC_MESSAGES, then LANG; "C", "POSIX" or none read as
// en-US) unless the settings or a test name one. Safe from any thread.
//
// Settings come from the "locale" section of content/platform.json:
//   "locale": { "language": "de", "country": "AT" }
// (each optional; absent: the process locale's).
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/simulation/call_log.h"

namespace platform {

struct LocaleSettings {
    std::string language;  // empty: the process locale's
    std::string country;   // empty with a language: no country

    // Defensive: a wrong entry is logged and ignored.
    static LocaleSettings FromJson(const nlohmann::json& section);
};

class LocalePlugin {
public:
    static constexpr const char* JavaClassName = "java.util.Locale";

    struct Locale {
        std::string language;
        std::string country;
        bool operator==(const Locale&) const = default;
    };

    // Registers the Java class; replaces an earlier install.
    static std::shared_ptr<LocalePlugin> Install(LocaleSettings settings = {});
    static std::shared_ptr<LocalePlugin> Installed();
    static void Uninstall();

    // The process locale, split from e.g. "de_AT.UTF-8@euro".
    static Locale ProcessLocale();
    // Splits a POSIX locale name or a language tag ("de_AT.UTF-8", "de-AT", "de"); en-US for
    // "C", "POSIX" and empty, nothing for text that is no locale name.
    static std::optional<Locale> ParseLocaleName(const std::string& name);

    explicit LocalePlugin(LocaleSettings settings);

    // What `getDefault` answers from now on; `SetNoDefault` makes it answer null.
    void SetDefault(std::string language, std::string country);
    void SetNoDefault();
    std::optional<Locale> Default() const;
    int DefaultQueries() const;
    const simulation::CallLog& Calls() const { return calls; }

private:
    mutable std::mutex mutex;
    std::optional<Locale> current;
    simulation::CallLog calls;
};

// Installs the plugin with the "locale" section of platform.json (null: the process locale).
std::shared_ptr<LocalePlugin> InstallLocale(const nlohmann::json& section);

}  // namespace platform

#pragma once
// The engine's localization system: string tables from content/localization/<table>.json
// (an object of locale code to an object of key to text), the active locale chosen from the
// system language, an initialisation operation to await, and localized-string references that
// tell their users when the locale changes.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/core/event.h"

namespace engine {

class LocalizationSettings {
public:
    // Starts loading the tables (once); done on the next frame.
    static AsyncOperationPtr InitializationOperation();
    static bool IsInitialized();

    static const std::string& SelectedLocale();  // a code such as "en"
    static void SetSelectedLocale(const std::string& code);
    static std::vector<std::string> AvailableLocales();
    // The text for the key in the selected locale, else in "en", else the key itself.
    static std::string GetLocalizedString(const std::string& table, const std::string& key);

    // The locale code for an English language name ("French" -> "fr"); "en" when unknown.
    static std::string CodeForLanguage(const std::string& language);
    // The English language name for a locale text such as "fr_FR.UTF-8"; "English" when unknown.
    static std::string LanguageForCode(const std::string& code);

    static Event<const std::string&>& SelectedLocaleChanged();
};

class LocalizedString {
public:
    LocalizedString() = default;
    LocalizedString(std::string table, std::string key);

    const std::string& Table() const { return table; }
    const std::string& Key() const { return key; }
    bool IsEmpty() const { return key.empty(); }
    std::string GetLocalizedString() const;

    // Raised with the new text whenever the selected locale changes.
    Event<const std::string&> StringChanged;

private:
    std::string table, key;
    Subscription localeSubscription;
};

}  // namespace engine

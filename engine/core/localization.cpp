/*
 * Loads string tables from JSON files under the content folder into one shared state and answers
 * lookups from it. InitializationOperation queues the load on the main-thread queue and returns an
 * operation that finishes after the tables are read and the starting locale is picked from the
 * system language. Until the tables are loaded, a lookup gives back its key. Changing the selected
 * locale raises an event, through which LocalizedString objects look up their text again and pass
 * it to their own subscribers.
 */
#include "engine/core/localization.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/json_reader.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/runtime_state.h"

namespace engine {

namespace {
struct State {
    AsyncOperationPtr operation;
    bool initialized = false;
    std::string selected = "en";
    // table -> locale -> key -> text
    std::map<std::string, std::map<std::string, std::map<std::string, std::string>>> tables;
    // Locale codes in the order they were first met, each held once however many tables use it.
    std::vector<std::string> locales;
    Event<const std::string&> changed;
    // Alive while the load is queued; a frame loop that shuts down drops its queue, and then the
    // next request queues the load again.
    std::weak_ptr<int> queuedLoad;
};
State& S() {
    return RuntimeState<State>();
}

void LoadTables() {
    State& s = S();
    s.tables.clear();
    std::filesystem::path dir = Application::ContentPath() / "localization";
    std::error_code ec;
    // The error_code overload reports a missing folder as false instead of throwing. The early
    // return still lets the queued load finish its operation, with no texts.
    if (!std::filesystem::is_directory(dir, ec)) {
        Debug::LogWarning("No localization tables in " + dir.string());
        return;
    }
    for (auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".json") continue;
        // The file name without its extension is the table name, so menu.json becomes "menu".
        std::string table = entry.path().stem().string();
        std::ifstream in(entry.path());
        auto json = JsonReader::Parse(in);
        // One bad file is skipped and the others still load.
        if (json.is_discarded() || !json.is_object()) {
            Debug::LogError("Localization table " + table + " is not a JSON object; skipped");
            continue;
        }
        for (auto& [locale, strings] : json.items()) {
            if (!strings.is_object()) {
                Debug::LogError("Localization table " + table + ": locale " + locale + " is not an object");
                continue;
            }
            // Indexing creates the table and locale entries even when the locale holds no strings.
            auto& target = s.tables[table][locale];
            for (auto& [key, text] : strings.items())
                if (text.is_string()) target[key] = text.get<std::string>();
            if (std::find(s.locales.begin(), s.locales.end(), locale) == s.locales.end())
                s.locales.push_back(locale);
        }
    }
}
}  // namespace

AsyncOperationPtr LocalizationSettings::InitializationOperation() {
    State& s = S();
    // A finished operation, or one whose load is still queued, is shared by later callers. If the
    // queue was dropped before the load ran, the same operation is queued again, so those already
    // waiting on it are still served.
    if (s.operation && (s.operation->IsDone() || !s.queuedLoad.expired())) return s.operation;
    if (!s.operation) s.operation = std::make_shared<AsyncOperation>();
    auto op = s.operation;
    // Once this function returns, only the queued closure holds the token, so queuedLoad expires
    // when that closure is destroyed. The number itself is not used.
    auto token = std::make_shared<int>(0);
    s.queuedLoad = token;
    MainThreadQueue::Main().Add([op, token] {
        State& st = S();
        if (st.operation != op) return;  // Reset since it was asked for
        LoadTables();
        std::string code = CodeForLanguage(Application::SystemLanguage());
        bool known = std::find(st.locales.begin(), st.locales.end(), code) != st.locales.end();
        // A system language of "French" gives "fr", which is kept only if some table has that
        // locale. This assignment does not raise the changed event.
        st.selected = known ? code : "en";
        // Set before Finish, so code reacting to the finished operation already sees the system as
        // initialized.
        st.initialized = true;
        op->Finish();
    });
    return op;
}

bool LocalizationSettings::IsInitialized() {
    return S().initialized;
}
const std::string& LocalizationSettings::SelectedLocale() {
    return S().selected;
}

// The code is not checked against the loaded locales; with an unknown one, lookups fall through to
// "en".
void LocalizationSettings::SetSelectedLocale(const std::string& code) {
    State& s = S();
    if (s.selected == code) return;
    // Stored before the event is raised, because handlers such as LocalizedString's read the
    // selected locale while it runs.
    s.selected = code;
    s.changed.Invoke(code);
}

std::vector<std::string> LocalizationSettings::AvailableLocales() {
    return S().locales;
}

std::string LocalizationSettings::GetLocalizedString(const std::string& table, const std::string& key) {
    State& s = S();
    auto t = s.tables.find(table);
    if (t != s.tables.end()) {
        // With "fr" selected, a key missing there is tried in "en" next, and after that the key
        // itself is returned. Using find keeps failed lookups from adding empty entries.
        for (const std::string& locale : {s.selected, std::string("en")}) {
            auto l = t->second.find(locale);
            if (l == t->second.end()) continue;
            auto k = l->second.find(key);
            if (k != l->second.end()) return k->second;
        }
    }
    return key;
}

namespace {
const std::map<std::string, std::string>& LanguageCodes() {
    static const std::map<std::string, std::string> codes = {
        {"English", "en"}, {"French", "fr"},     {"German", "de"},  {"Spanish", "es"},
        {"Italian", "it"}, {"Portuguese", "pt"}, {"Russian", "ru"}, {"Japanese", "ja"},
        {"Korean", "ko"},  {"Chinese", "zh"},    {"Arabic", "ar"},  {"Turkish", "tr"},
        {"Dutch", "nl"},   {"Polish", "pl"},     {"Hebrew", "he"},  {"Indonesian", "id"},
        {"Thai", "th"},    {"Vietnamese", "vi"}, {"Swedish", "sv"}, {"Ukrainian", "uk"}};
    return codes;
}
}  // namespace

std::string LocalizationSettings::CodeForLanguage(const std::string& language) {
    auto it = LanguageCodes().find(language);
    return it == LanguageCodes().end() ? "en" : it->second;
}

std::string LocalizationSettings::LanguageForCode(const std::string& code) {
    std::string lower;
    // Only the first two characters count, lowered as ASCII: "FR_fr" becomes "fr" and yields
    // "French". An empty code matches nothing and yields "English".
    for (char c : code.substr(0, 2)) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (auto& [language, known] : LanguageCodes())
        if (known == lower) return language;
    return "English";
}

Event<const std::string&>& LocalizationSettings::SelectedLocaleChanged() {
    return S().changed;
}

LocalizedString::LocalizedString(std::string table, std::string key)
    : table(std::move(table)), key(std::move(key)) {
    // The handler ignores the locale code it is given and looks the text up afresh, so subscribers
    // receive the finished string.
    localeSubscription = LocalizationSettings::SelectedLocaleChanged().Subscribe(
        [this](const std::string&) { StringChanged.Invoke(GetLocalizedString()); });
}

std::string LocalizedString::GetLocalizedString() const {
    return LocalizationSettings::GetLocalizedString(table, key);
}

}  // namespace engine

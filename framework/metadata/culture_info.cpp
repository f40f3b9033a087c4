/*
 * Validates culture and region codes against ICU's data and brings them to one spelling. The
 * `TryCreate` methods check the shape of a code first, then look it up in a set built once on
 * first use, and return nothing for unknown codes. `CurrentCulture` and `CurrentRegion` pass ICU's
 * default locale through the same checks and fall back to invariant values, so they always have a
 * result.
 */
#include "framework/metadata/culture_info.h"

#include <unicode/locid.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <cctype>
#include <set>

namespace Veldane::Metadata {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool Letters(std::string_view text, size_t minimum, size_t maximum) {
    if (text.size() < minimum || text.size() > maximum) return false;
    for (unsigned char c : text)
        if (!std::isalpha(c)) return false;
    return true;
}

// "de" and "de_AT" for every locale ICU has data for.
const std::set<std::string>& AvailableCultures() {
    // Initialising a local static is thread-safe and happens once; afterwards the set is only
    // read.
    static const std::set<std::string> names = [] {
        std::set<std::string> out;
        int32_t count = 0;
        // The array belongs to ICU and must not be freed.
        const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
        for (int32_t i = 0; i < count; ++i) {
            const std::string language = locales[i].getLanguage();
            const std::string country = locales[i].getCountry();
            if (language.empty()) continue;
            out.insert(language);
            // Script and variant are dropped: "zh_Hans_CN" adds "zh" and "zh_CN".
            if (!country.empty()) out.insert(language + "_" + country);
        }
        return out;
    }();
    return names;
}

const std::set<std::string>& CountryCodes() {
    static const std::set<std::string> codes = [] {
        std::set<std::string> out;
        // ICU ends this array with a null pointer, which stops the loop.
        for (const char* const* code = uloc_getISOCountries(); code && *code; ++code) out.insert(*code);
        return out;
    }();
    return codes;
}

}  // namespace

CultureInfo CultureInfo::InvariantCulture() {
    return CultureInfo("", "iv");
}

std::optional<CultureInfo> CultureInfo::TryCreate(std::string_view name) {
    // Either separator is accepted, but the name is rebuilt with a hyphen: "DE_at" gives "de-AT"
    // with language "de".
    const size_t separator = name.find_first_of("-_");
    const std::string_view language = name.substr(0, separator);
    if (!Letters(language, 2, 3)) return std::nullopt;
    if (separator == std::string_view::npos) {
        if (!AvailableCultures().contains(Lower(language))) return std::nullopt;
        return CultureInfo(Lower(language), Lower(language));
    }
    const std::string_view country = name.substr(separator + 1);
    // What follows the first separator must be exactly two letters, so a name with a script, such
    // as "zh-Hans-CN", is refused.
    if (!Letters(country, 2, 2)) return std::nullopt;
    // The set's keys use an underscore, unlike the resulting name.
    if (!AvailableCultures().contains(Lower(language) + "_" + Upper(country))) return std::nullopt;
    return CultureInfo(Lower(language) + "-" + Upper(country), Lower(language));
}

CultureInfo CultureInfo::CurrentCulture() {
    const icu::Locale& locale = icu::Locale::getDefault();
    const std::string language = locale.getLanguage();
    const std::string country = locale.getCountry();
    // Tries the full name, then the language alone. For "es_419" the country is not two letters,
    // so the result is "es".
    if (!country.empty())
        if (auto culture = TryCreate(language + "-" + country)) return *culture;
    if (auto culture = TryCreate(language)) return *culture;
    return InvariantCulture();
}

std::optional<RegionInfo> RegionInfo::TryCreate(std::string_view code) {
    if (!Letters(code, 2, 2)) return std::nullopt;
    const std::string upper = Upper(code);
    if (!CountryCodes().contains(upper)) return std::nullopt;
    icu::UnicodeString display;
    // An empty language makes a locale of the country alone; "DE" gives "Germany", in English
    // whatever the device language.
    icu::Locale("", upper.c_str()).getDisplayCountry(icu::Locale::getEnglish(), display);
    std::string englishName;
    display.toUTF8String(englishName);
    return RegionInfo(upper, englishName);
}

RegionInfo RegionInfo::CurrentRegion() {
    // A default locale without a country yields an empty code, which `TryCreate` refuses, so the
    // invariant region is returned.
    if (auto region = TryCreate(icu::Locale::getDefault().getCountry())) return *region;
    return RegionInfo("IV", "Invariant Country");
}

}  // namespace Veldane::Metadata

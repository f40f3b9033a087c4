#pragma once
// The culture and region descriptors the system needs: a culture named language-COUNTRY ("de-AT")
// with its two-letter language code, and a region with its two-letter code and English name.
// Validity comes from the locale data ICU ships: a culture is valid when ICU has data for it, a
// region when it is an ISO 3166 country code.
#include <optional>
#include <string>
#include <string_view>

namespace Veldane::Metadata {

class CultureInfo {
public:
    // The invariant culture: no name, language code "iv".
    static CultureInfo InvariantCulture();
    // Nothing for a name ICU has no data for (e.g. "en-", "zz").
    static std::optional<CultureInfo> TryCreate(std::string_view name);
    // The process locale's culture, or the invariant one.
    static CultureInfo CurrentCulture();

    const std::string& Name() const { return name; }
    const std::string& TwoLetterISOLanguageName() const { return language; }
    bool IsInvariant() const { return name.empty(); }
    bool operator==(const CultureInfo&) const = default;

private:
    CultureInfo(std::string name, std::string language)
        : name(std::move(name)), language(std::move(language)) {}
    std::string name;
    std::string language;
};

class RegionInfo {
public:
    // Nothing for a code that is not a country (e.g. empty).
    static std::optional<RegionInfo> TryCreate(std::string_view code);
    // The process locale's region; the invariant region "IV" when the locale names none.
    static RegionInfo CurrentRegion();

    const std::string& Name() const { return code; }
    const std::string& TwoLetterISORegionName() const { return code; }
    const std::string& EnglishName() const { return englishName; }
    bool operator==(const RegionInfo&) const = default;

private:
    RegionInfo(std::string code, std::string englishName)
        : code(std::move(code)), englishName(std::move(englishName)) {}
    std::string code;
    std::string englishName;
};

}  // namespace Veldane::Metadata

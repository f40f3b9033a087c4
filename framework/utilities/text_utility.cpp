/*
 * Changes the case of UTF-8 text through ICU and tells whether text holds right-to-left
 * characters. The casing calls convert to an ICU string, which counts in UTF-16 units, apply the
 * rules of a locale, and convert back. The locale comes from the culture argument, else from the
 * shared current culture, else from ICU's default; a mutex guards the shared one. Right-to-left
 * checks skip ICU: they decode code points one by one and look each up in a range table by binary
 * search.
 */
#include "framework/utilities/text_utility.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "framework/utilities/exceptions.h"
#include "framework/utilities/utf8.h"

namespace Veldane::Utility {

namespace {

// Both ends are inclusive. The lookup needs the ranges sorted by `first` and not overlapping.
struct CodePointRange {
    char32_t first;
    char32_t last;
};

// Bidirectional category R or AL, generated at build time from the Unicode character database.
constexpr CodePointRange kRightToLeft[] = {
#include "rtl_ranges.inc"
};

struct Culture {
    std::mutex mutex;
    std::string name;  // empty: the process locale
};

// A local static is built on first use, so the culture can also be set or read while other statics
// are being initialised.
Culture& C() {
    static Culture culture;
    return culture;
}

// An argument wins over the current culture, and an empty result from both falls back to ICU's
// default. A name that does not parse as a language tag is handed to ICU again as a locale name,
// so a bad culture does not raise an error here.
icu::Locale LocaleOf(std::string_view culture) {
    std::string name(culture);
    if (name.empty()) name = TextUtility::CurrentCulture();
    if (name.empty()) return icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(name, status);
    if (U_SUCCESS(status) && !locale.isBogus()) return locale;
    return icu::Locale::createFromName(name.c_str());
}

icu::UnicodeString FromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string ToUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Steps by whole code points, so a surrogate pair is never cut. For text of white space only,
// `start` reaches `end` and the result is empty.
icu::UnicodeString TrimWhiteSpace(const icu::UnicodeString& text) {
    int32_t start = 0, end = text.length();
    while (start < end && u_isUWhiteSpace(text.char32At(start))) start = text.moveIndex32(start, 1);
    // Looks at the code point before `end` first and moves `end` only if that is white space, so
    // the last visible character stays.
    while (end > start) {
        int32_t before = text.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(text.char32At(before))) break;
        end = before;
    }
    return icu::UnicodeString(text, start, end - start);
}

// Copies the leading white space, then upper-cases one code point and lower-cases the rest: "
// hELLO" becomes " Hello". The result is built by appending because casing can change the length,
// as when "ß" becomes "SS".
icu::UnicodeString SentenceCasePart(const icu::UnicodeString& part, const icu::Locale& locale) {
    int32_t i = 0;
    while (i < part.length() && u_isUWhiteSpace(part.char32At(i))) i = part.moveIndex32(i, 1);
    if (i >= part.length()) return part;
    const int32_t next = part.moveIndex32(i, 1);
    icu::UnicodeString out(part, 0, i);
    icu::UnicodeString first(part, i, next - i);
    icu::UnicodeString rest(part, next);
    out += first.toUpper(locale);
    out += rest.toLower(locale);
    return out;
}

// Writes each UTF-16 unit as four hex digits, separated by spaces: "Aé" gives "0041 00E9".
std::string HexDump(std::string_view text) {
    std::string out;
    char unit[8];
    for (char16_t c : Utf8::ToUtf16(text)) {
        std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(c));
        if (!out.empty()) out += ' ';
        out += unit;
    }
    return out;
}

}  // namespace

void TextUtility::SetCurrentCulture(std::string culture) {
    std::lock_guard lock(C().mutex);
    C().name = std::move(culture);
}

// Returns a copy made under the lock, so a later change of culture cannot alter what the caller
// holds.
std::string TextUtility::CurrentCulture() {
    std::lock_guard lock(C().mutex);
    return C().name;
}

std::string TextUtility::ToCase(std::string_view text, TextCaseFormat format, std::string_view culture) {
    switch (format) {
        case TextCaseFormat::Raw:
            return std::string(text);
        case TextCaseFormat::UpperCase:
            return ToUtf8(FromUtf8(text).toUpper(LocaleOf(culture)));
        case TextCaseFormat::LowerCase:
            return ToUtf8(FromUtf8(text).toLower(LocaleOf(culture)));
        case TextCaseFormat::SentenceCase:
            return ToSentenceCase(text, U'.', culture);
        case TextCaseFormat::TitleCase:
            return ToTitleCase(text, culture);
    }
    // The switch has no default, so a value outside the enumeration ends up here. The return below
    // covers a `Throw` that comes back to its caller.
    Exceptions::Throw(ArgumentException("Unsupported TextCaseFormat", "format"));
    return std::string(text);
}

std::string TextUtility::ToTitleCase(std::string_view text, std::string_view culture) {
    icu::UnicodeString lower = FromUtf8(text).toLower(LocaleOf(culture));
    // The null iterator makes ICU open its own word iterator for the locale. Only the lower-casing
    // used `culture`: "izmir" with "tr-TR" while the current culture is "en-US" gives "Izmir", not
    // "İzmir".
    return ToUtf8(lower.toTitle(nullptr, LocaleOf({})));
}

// Splits the trimmed text at the delimiter, cases each part alone and joins them again. "  hello.
// WORLD." is trimmed, split into "hello", " WORLD" and an empty part, and comes out as "Hello.
// World.". Neighbouring delimiters give empty parts between them, so "a..b" keeps both dots and
// becomes "A..B".
std::string TextUtility::ToSentenceCase(std::string_view text, char32_t delimiter, std::string_view culture) {
    if (text.empty()) return {};
    const icu::Locale locale = LocaleOf(culture);
    const icu::UnicodeString trimmed = TrimWhiteSpace(FromUtf8(text));
    const auto delimiterPoint = static_cast<UChar32>(delimiter);

    std::vector<icu::UnicodeString> parts;
    int32_t start = 0;
    for (int32_t i = 0; i < trimmed.length(); i = trimmed.moveIndex32(i, 1)) {
        if (trimmed.char32At(i) != delimiterPoint) continue;
        parts.emplace_back(trimmed, start, i - start);
        start = trimmed.moveIndex32(i, 1);
    }
    parts.emplace_back(trimmed, start);
    const bool endsWithDelimiter =
        trimmed.length() > 0 && trimmed.char32At(trimmed.moveIndex32(trimmed.length(), -1)) == delimiterPoint;
    if (endsWithDelimiter) parts.pop_back();  // the empty part after the final delimiter

    icu::UnicodeString out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out.append(delimiterPoint);
        out += SentenceCasePart(parts[i], locale);
    }
    // The join writes delimiters only between parts, so the final one, whose empty part was
    // dropped, is put back here.
    if (endsWithDelimiter) out.append(delimiterPoint);
    return ToUtf8(out);
}

std::string TextUtility::GetNonWrappedVisualStringFromBdiString(std::string_view text, bool,
                                                                TextCaseFormat caseFormat,
                                                                std::string_view culture) {
    return ToCase(text, caseFormat, culture);
}

// `upper_bound` finds the first range that starts after the code point, so only the range before
// it can contain it. With ranges 10–20 and 30–40, 25 stops at the second, steps back to the first
// and fails because 25 is above 20.
bool TextUtility::IsRightToLeftCodePoint(char32_t codePoint) {
    auto it = std::upper_bound(std::begin(kRightToLeft), std::end(kRightToLeft), codePoint,
                               [](char32_t cp, const CodePointRange& r) { return cp < r.first; });
    if (it == std::begin(kRightToLeft)) return false;
    --it;
    return codePoint >= it->first && codePoint <= it->last;
}

// Stops at the first match, so malformed bytes after a right-to-left character go unnoticed.
bool TextUtility::IsAnyCharacterRightToLeft(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp;
        // Kept because decoding moves `pos`, while the error has to name the byte where the bad
        // sequence starts.
        const size_t at = pos;
        if (!Utf8::Decode(text, pos, cp)) {
            Exceptions::Throw(InvalidOperationException(
                "Exception in Right-To-Left text validation.\nOriginal string:\n" + std::string(text) +
                "\nHex string dump:\n" + HexDump(text) + "\nInner exception:\n" + "Malformed UTF-8 at byte " +
                std::to_string(at) + "."));
            return false;
        }
        if (IsRightToLeftCodePoint(cp)) return true;
    }
    return false;
}

// Walks from the start of the text, adding up UTF-16 lengths, so the cost grows with the position.
// In "😀א" the emoji takes positions 0 and 1 and the letter is at 2; asking for 1 makes `units`
// jump from 0 to 2 and ends in the error below.
bool TextUtility::IsCharacterRAndAlCat(std::string_view text, size_t position) {
    size_t pos = 0, units = 0;
    while (pos < text.size()) {
        char32_t cp;
        if (!Utf8::Decode(text, pos, cp)) break;
        if (units == position) return IsRightToLeftCodePoint(cp);
        units += Utf8::Utf16Length(cp);
        if (units > position) break;  // the position falls inside a surrogate pair
    }
    Exceptions::Throw(ArgumentOutOfRangeException(
        "position", "No code point starts at position " + std::to_string(position) + " of the text."));
    return false;
}

}  // namespace Veldane::Utility

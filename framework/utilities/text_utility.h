#pragma once
// Text casing in a culture and right-to-left detection. Text is UTF-8 throughout; invalid bytes read
// as U+FFFD when casing. Cultures are language tags ("en-US", "tr-TR"); an empty culture means the
// current one (`SetCurrentCulture`, by default the process locale).
//
// Positions (`IsCharacterRAndAlCat`) count UTF-16 code units, as the framework's callers always
// have: a code point above U+FFFF occupies two positions and is found from the first of them.
#include <cstddef>
#include <string>
#include <string_view>

namespace Veldane::Utility {

enum class TextCaseFormat {
    Raw = 0,
    UpperCase = 1,
    LowerCase = 2,
    SentenceCase = 3,
    TitleCase = 4,
};

class TextUtility {
public:
    // Another format value raises the argument error "Unsupported TextCaseFormat" through
    // Exceptions::Throw and leaves the text unchanged.
    static std::string ToCase(std::string_view text, TextCaseFormat format, std::string_view culture = {});
    // Lower-cased in `culture`, then each word title-cased by the current culture's rules.
    static std::string ToTitleCase(std::string_view text, std::string_view culture = {});
    // Trimmed; each part between delimiters keeps its leading white space, gets its first other
    // character upper-cased and the rest lower-cased; a final delimiter stays.
    static std::string ToSentenceCase(std::string_view text, char32_t delimiter = U'.',
                                      std::string_view culture = {});
    // Only the casing is applied; reordering is the bidirectional layer's.
    static std::string GetNonWrappedVisualStringFromBdiString(std::string_view text, bool rightToLeft,
                                                              TextCaseFormat caseFormat,
                                                              std::string_view culture = {});

    // True at the first right-to-left code point; false for empty text. Malformed UTF-8 raises
    // "Exception in Right-To-Left text validation..." through Exceptions::Throw and answers false.
    static bool IsAnyCharacterRightToLeft(std::string_view text);
    // Whether the code point at UTF-16 position `position` has bidirectional category R or AL.
    // A position outside the text, inside a code point, or on malformed UTF-8 raises an argument
    // error through Exceptions::Throw and answers false.
    static bool IsCharacterRAndAlCat(std::string_view text, size_t position);
    // The table behind both: R and AL for U+05BE to U+10B7F, and U+200F.
    static bool IsRightToLeftCodePoint(char32_t codePoint);

    static void SetCurrentCulture(std::string culture);
    static std::string CurrentCulture();
};

}  // namespace Veldane::Utility

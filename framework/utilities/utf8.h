#pragma once
// Strict UTF-8 decoding (no overlong forms, no encoded surrogates, nothing above U+10FFFF) and the
// UTF-16 view of it, for code that must count positions the way UTF-16 text does.
#include <cstddef>
#include <string>
#include <string_view>

namespace Veldane::Utility::Utf8 {

// Decodes the code point at `pos` and advances past it; false (pos unchanged) on malformed input.
bool Decode(std::string_view text, size_t& pos, char32_t& codePoint);

// UTF-16 code units of a code point: 2 above U+FFFF, else 1.
constexpr size_t Utf16Length(char32_t codePoint) {
    return codePoint > 0xFFFF ? 2 : 1;
}

void Append(std::string& out, char32_t codePoint);

// The UTF-16 code units of the text, each malformed byte as U+FFFD.
std::u16string ToUtf16(std::string_view text);

}  // namespace Veldane::Utility::Utf8

/*
 * Turns colour text into a Color, or nullopt when a name or digit is unknown. Text starting with #
 * goes straight to the hex reader; other text is lowercased and looked up in a table, whose hex
 * value goes through the same reader.
 */
#include "engine/ui/color.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace engine::ui {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Negative, so that ParseHex can tell a bad character from the digit 0.
    return -1;
}

std::optional<Color> ParseHex(std::string_view digits) {
    int v[8];
    for (size_t i = 0; i < digits.size(); ++i)
        if ((v[i] = HexDigit(digits[i])) < 0) return std::nullopt;
    switch (digits.size()) {
        case 3:
            // A short digit stands for itself written twice: d * 16 + d is d * 17, so f gives 255
            // and 8 gives 136.
            return ColorFromBytes(v[0] * 17, v[1] * 17, v[2] * 17);
        case 4:
            return ColorFromBytes(v[0] * 17, v[1] * 17, v[2] * 17, v[3] * 17);
        case 6:
            return ColorFromBytes(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]);
        case 8:
            return ColorFromBytes(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5], v[6] * 16 + v[7]);
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<Color> ParseHtmlColor(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text.front() == '#') return ParseHex(text.substr(1));
    // The longest name in the table has nine characters, so this limit turns away no known name.
    if (text.size() > 16) return std::nullopt;
    std::string lower;
    // The cast is needed because tolower is undefined for negative char values.
    for (char c : text) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    static const std::array<std::pair<std::string_view, std::string_view>, 22> names = {{
        {"aqua", "00ffff"},   {"black", "000000"},     {"blue", "0000ff"},    {"brown", "a52a2a"},
        {"cyan", "00ffff"},   {"darkblue", "0000a0"},  {"fuchsia", "ff00ff"}, {"green", "008000"},
        {"grey", "808080"},   {"lightblue", "add8e6"}, {"lime", "00ff00"},    {"magenta", "ff00ff"},
        {"maroon", "800000"}, {"navy", "000080"},      {"olive", "808000"},   {"orange", "ffa500"},
        {"purple", "800080"}, {"red", "ff0000"},       {"silver", "c0c0c0"},  {"teal", "008080"},
        {"white", "ffffff"},  {"yellow", "ffff00"},
    }};
    for (auto& [name, hex] : names)
        if (name == lower) return ParseHex(hex);
    return std::nullopt;
}

}  // namespace engine::ui

/*
 * Cuts text into pieces that are copied into new strings, so the results outlive the text passed
 * in. An empty text gives one empty piece from both Split forms, unless the count is below 1, and
 * no piece from SplitWithoutEmpty.
 */
#include "sdk/string_extensions.h"

namespace Quorvel::HyperCasual::TQExtension {

std::vector<std::string> StringExtensions::SplitWithoutEmpty(std::string_view text, char separator) {
    std::vector<std::string> out;
    for (const auto& piece : Split(text, std::string_view(&separator, 1)))
        if (!piece.empty()) out.push_back(piece);
    return out;
}

std::vector<std::string> StringExtensions::Split(std::string_view text, std::string_view separator) {
    std::vector<std::string> out;
    if (separator.empty()) {
        out.emplace_back(text);
        return out;
    }
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) break;
        out.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    // What follows the last separator is a piece too, so "a,,b," gives "a", "", "b" and "".
    out.emplace_back(text.substr(start));
    return out;
}

std::vector<std::string> StringExtensions::Split(std::string_view text, char separator, int count) {
    std::vector<std::string> out;
    if (count < 1) return out;
    size_t start = 0;
    // One place is kept for the rest: "a=b=c" with a count of 2 gives "a" and "b=c".
    while (static_cast<int>(out.size()) < count - 1) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) break;
        out.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    out.emplace_back(text.substr(start));
    return out;
}

}  // namespace Quorvel::HyperCasual::TQExtension

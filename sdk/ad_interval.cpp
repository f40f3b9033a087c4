/*
 * Trims the text and accepts it only if the whole rest is one integer that fits an int.
 */
#include "sdk/ad_interval.h"

#include <charconv>

namespace Quorvel::HyperCasual {

std::optional<int> ParseAdInterval(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto first = text.find_first_not_of(" \t\r\n");
    // White space alone counts as bad text, not as empty.
    if (first == std::string_view::npos) return -1;
    const auto last = text.find_last_not_of(" \t\r\n");
    std::string_view digits = text.substr(first, last - first + 1);
    // from_chars takes a minus but no plus, so " +5 " needs this to give 5.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Trailing characters ("5s") and overflow both end here.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return -1;
    return value;
}

}  // namespace Quorvel::HyperCasual

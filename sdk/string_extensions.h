#pragma once
// Text splitting the SDK's callers use.
#include <string>
#include <string_view>
#include <vector>

namespace Quorvel::HyperCasual::TQExtension {

class StringExtensions {
public:
    // Splits at every `separator` and drops the empty pieces.
    static std::vector<std::string> SplitWithoutEmpty(std::string_view text, char separator);
    // Splits at every occurrence of `separator`, keeping empty pieces; an empty separator gives
    // the text whole.
    static std::vector<std::string> Split(std::string_view text, std::string_view separator);
    // At most `count` pieces, the last one holding the rest; a count below 1 gives none.
    static std::vector<std::string> Split(std::string_view text, char separator, int count);
};

}  // namespace Quorvel::HyperCasual::TQExtension

#pragma once
// The cross-promotion intervals of the ad mechanisms, read from a remote or local parameter.
#include <optional>
#include <string_view>

namespace Quorvel::HyperCasual {

// The empty text keeps the current interval (nothing); an integer (white space and a sign
// allowed) is taken; any other text gives -1, cross-promotion off.
std::optional<int> ParseAdInterval(std::string_view text);

}  // namespace Quorvel::HyperCasual

#pragma once
// The one way this project reads JSON with nlohmann-json. Its parser walks any depth, but copying
// or printing the value it builds recurses once per level, so a text nested 200,000 deep (from a
// server, a stored value or a damaged file) overflows the stack later, far from the reading.
// Texts nested deeper than kMaxDepth are refused before they are parsed.
#include <istream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

class JsonReader {
public:
    static constexpr int kMaxDepth = 256;

    // The value, or a discarded one (`is_discarded()`) when the text is not JSON or too deep;
    // `error`, when given, then says why.
    static nlohmann::json Parse(std::string_view text, std::string* error = nullptr);
    static nlohmann::json Parse(std::istream& in, std::string* error = nullptr);

    // The deepest nesting of arrays and objects in `text`, counted past strings; stops counting
    // once it passes `limit`.
    static int Depth(std::string_view text, int limit = kMaxDepth);
};

}  // namespace engine

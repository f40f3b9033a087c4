/*
 * Parses JSON into nlohmann values, scanning the bracket depth before the parser runs and turning
 * its exceptions into a discarded value with an optional message.
 */
#include "engine/core/json_reader.h"

#include <iterator>

#include "engine/core/log_text.h"

namespace engine {

int JsonReader::Depth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string and brackets after it stay uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            // With a limit of 256, the 257th open level returns 257 at once, which Parse reads as
            // too deep.
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

nlohmann::json JsonReader::Parse(std::string_view text, std::string* error) {
    if (Depth(text) > kMaxDepth) {
        if (error) *error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // The parser's message can repeat part of the input, so it is shortened and escaped.
        if (error) *error = LogText::Cut(e.what());
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
}

nlohmann::json JsonReader::Parse(std::istream& in, std::string* error) {
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return Parse(text, error);
}

}  // namespace engine

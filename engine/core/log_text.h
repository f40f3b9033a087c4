#pragma once
// Outside text (files, server replies, stored values, configuration) quoted in a log line goes
// through here: cut to kMaxChars with its original length said, control characters escaped, so a
// 10 MB remote value or a line of terminal escapes cannot flood or garble the log.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class LogText {
public:
    static constexpr std::size_t kMaxChars = 1000;

    // `text` in double quotes, escaped; a cut one ends with `..." (N bytes)`.
    static std::string Quote(std::string_view text);
    // The same without the quotes, for text that is part of a message (a parser's error, say).
    static std::string Cut(std::string_view text);
};

}  // namespace engine

/*
 * Expands numbered placeholders into a message and writes it to the engine's log. The format forms
 * build the whole string before they log it, while the plain forms pass their text on untouched,
 * so braces in a plain message are never interpreted.
 */
#include "sdk/utils_log.h"

#include <charconv>

#include "engine/core/debug.h"

namespace Quorvel::HyperCasual::Utils {

std::string Log::Format(std::string_view format, const std::vector<std::string>& arguments) {
    std::string out;
    size_t i = 0;
    while (i < format.size()) {
        if (format[i] == '{') {
            const size_t close = format.find('}', i + 1);
            if (close != std::string_view::npos) {
                size_t index = 0;
                const char* first = format.data() + i + 1;
                const char* last = format.data() + close;
                auto [end, ec] = std::from_chars(first, last, index);
                // All the text between the braces must be a number below the argument count. With
                // two arguments "{1}" is replaced, while "{2}", "{}" and "{x}" stay as written. On
                // a mismatch just the opening brace is copied and the scan goes on behind it, so
                // "{{0}" gives a brace followed by argument 0.
                if (ec == std::errc() && end == last && close > i + 1 && index < arguments.size()) {
                    out += arguments[index];
                    i = close + 1;
                    continue;
                }
            }
        }
        out += format[i++];
    }
    return out;
}

// The SDK's helpers never raise the console's severity: all six forms are information.
void Log::Info(std::string_view message) {
    engine::Debug::Log(message);
}
void Log::InfoFormat(std::string_view format, const std::vector<std::string>& arguments) {
    engine::Debug::Log(Format(format, arguments));
}
void Log::Warning(std::string_view message) {
    engine::Debug::Log(message);
}
void Log::WarningFormat(std::string_view format, const std::vector<std::string>& arguments) {
    engine::Debug::Log(Format(format, arguments));
}
void Log::Error(std::string_view message) {
    engine::Debug::Log(message);
}
void Log::ErrorFormat(std::string_view format, const std::vector<std::string>& arguments) {
    engine::Debug::Log(Format(format, arguments));
}

}  // namespace Quorvel::HyperCasual::Utils

/*
 * Builds message text in one left-to-right pass over the format. `GetMessage` picks the arguments,
 * either the caller's span or a local array of the inline ones; `FormatComposite` then copies
 * plain characters, collapses doubled braces and has `ParsePlaceholder` read each placeholder.
 * When that fails, only the brace is copied and the scan goes on with the next character, which is
 * how a wrong placeholder stays as written.
 */
#include "framework/logging/message_args.h"

#include <array>

namespace Veldane {
namespace {

constexpr size_t kMaxIndexDigits = 6;
constexpr long kMaxWidth = 1000000;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

struct Placeholder {
    size_t index = 0;
    long width = 0;
    size_t end = 0;  // one past the closing brace
};

// Reads "{index[,width][:format]}" starting at the opening brace; false when malformed.
bool ParsePlaceholder(std::string_view format, size_t open, Placeholder& out) {
    size_t i = open + 1;
    size_t digitsStart = i;
    while (i < format.size() && IsDigit(format[i])) {
        // A seventh digit makes the placeholder malformed, so the index can't overflow; 999999 is
        // the largest.
        if (i - digitsStart >= kMaxIndexDigits) return false;
        out.index = out.index * 10 + static_cast<size_t>(format[i] - '0');
        ++i;
    }
    if (i == digitsStart) return false;
    while (i < format.size() && format[i] == ' ') ++i;
    if (i < format.size() && format[i] == ',') {
        ++i;
        while (i < format.size() && format[i] == ' ') ++i;
        bool left = i < format.size() && format[i] == '-';
        if (left) ++i;
        size_t widthStart = i;
        long width = 0;
        while (i < format.size() && IsDigit(format[i])) {
            width = width * 10 + (format[i] - '0');
            // Checked after each digit, so `width` can't outgrow even a 32-bit `long`.
            if (width >= kMaxWidth) return false;
            ++i;
        }
        if (i == widthStart) return false;
        while (i < format.size() && format[i] == ' ') ++i;
        out.width = left ? -width : width;
    }
    // An opening brace ends the scan too: in "{0:x{1}" the first brace is kept as text and "{1}"
    // is still replaced.
    if (i < format.size() && format[i] == ':') {
        while (i < format.size() && format[i] != '}' && format[i] != '{') ++i;
    }
    if (i >= format.size() || format[i] != '}') return false;
    out.end = i + 1;
    return true;
}

}  // namespace

std::string FormatComposite(std::string_view format, std::span<const LogArg> args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c == '{' || c == '}') {
            // Tested before placeholders, so "{{0}}" gives "{0}" and not argument 0.
            if (i + 1 < format.size() && format[i + 1] == c) {
                out += c;
                i += 2;
                continue;
            }
            Placeholder placeholder;
            if (c == '{' && ParsePlaceholder(format, i, placeholder) && placeholder.index < args.size()) {
                std::string text = args[placeholder.index].Text();
                // The width counts bytes, and longer text is not cut. With "ab", "{0,5}" gives
                // three spaces and then "ab", while "{0,-5}" puts the spaces after it.
                size_t width =
                    static_cast<size_t>(placeholder.width < 0 ? -placeholder.width : placeholder.width);
                if (text.size() < width && placeholder.width > 0) out.append(width - text.size(), ' ');
                out += text;
                if (text.size() < width && placeholder.width < 0) out.append(width - text.size(), ' ');
                // Resumes behind the placeholder, so braces inside the argument's own text are not
                // interpreted.
                i = placeholder.end;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

namespace FilteredLogger {

std::string MessageArgs::GetMessage() const {
    if (argsCount == kUseParameters) return FormatComposite(format, parameters);
    const std::array<LogArg, 3> inlineArgs{arg1, arg2, arg3};
    // Clamped to 0..3 so that the span stays within `inlineArgs`. With a count of 2, "{2}" names a
    // missing argument.
    size_t count = argsCount < 0 ? 0 : static_cast<size_t>(argsCount > 3 ? 3 : argsCount);
    return FormatComposite(format, std::span<const LogArg>(inlineArgs.data(), count));
}

}  // namespace FilteredLogger
}  // namespace Veldane

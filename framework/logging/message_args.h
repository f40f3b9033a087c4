#pragma once
// Deferred formatting. A `LogArg` refers to one argument (it does not copy it) together with the
// way to turn it into text, so a rejected message costs neither a copy nor a conversion; it must
// not outlive the call that made it. `MessageArgs` carries a format and up to three arguments
// inline, or an array of them, and builds the text only when asked.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "framework/logging/to_text.h"

namespace Veldane {

template <typename T>
concept LogArgument = requires(const T& value) {
    { ToText(value) } -> std::convertible_to<std::string>;
};

class LogArg {
public:
    LogArg() = default;

    template <typename T>
    requires(!std::same_as<std::remove_cvref_t<T>, LogArg> && LogArgument<std::remove_cvref_t<T>>)
        LogArg(const T& value)  // NOLINT: implicit by design, arguments are passed as they are
        : object(static_cast<const void*>(&value)), convert(&Convert<std::remove_cvref_t<T>>) {}
    // A temporary would be gone before the text is built.
    template <typename T>
    requires(!std::same_as<std::remove_cvref_t<T>, LogArg>) LogArg(const T&&)
    = delete;

    bool Empty() const { return convert == nullptr; }
    // The argument's text; empty for an empty argument.
    std::string Text() const { return convert ? convert(object) : std::string(); }

private:
    template <typename T>
    static std::string Convert(const void* value) {
        return ToText(*static_cast<const T*>(value));
    }

    const void* object = nullptr;
    std::string (*convert)(const void*) = nullptr;
};

// Composite formatting: "{N}" is replaced by the text of argument N, "{{" and "}}" are literal
// braces. "{N,width}" pads to the width (left-aligned when negative); a ":format" part is
// accepted and ignored. A placeholder that is malformed or names a missing argument is kept as
// written, so a wrong format still shows what was meant instead of failing the log call.
std::string FormatComposite(std::string_view format, std::span<const LogArg> args);

namespace FilteredLogger {

struct MessageArgs {
    static constexpr int16_t kUseParameters = 32767;

    std::string_view format;
    LogArg arg1;
    LogArg arg2;
    LogArg arg3;
    int16_t argsCount = 0;  // 1, 2 or 3; kUseParameters: take `parameters`
    std::span<const LogArg> parameters;

    MessageArgs() = default;
    MessageArgs(std::string_view format, LogArg a1) : format(format), arg1(a1), argsCount(1) {}
    MessageArgs(std::string_view format, LogArg a1, LogArg a2)
        : format(format), arg1(a1), arg2(a2), argsCount(2) {}
    MessageArgs(std::string_view format, LogArg a1, LogArg a2, LogArg a3)
        : format(format), arg1(a1), arg2(a2), arg3(a3), argsCount(3) {}
    MessageArgs(std::string_view format, std::span<const LogArg> parameters)
        : format(format), argsCount(kUseParameters), parameters(parameters) {}

    std::string GetMessage() const;
};

}  // namespace FilteredLogger
}  // namespace Veldane

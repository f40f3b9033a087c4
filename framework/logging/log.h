/*
 * Turns the many shapes of a log statement into three out-of-line calls: WriteText for ready text,
 * WriteArgs for a format with arguments, WriteBuilder for a callable. The inline templates only
 * sort out argument types, convert the priority to 32 bits and capture the call site, so the
 * logger can stay a forward declaration here. A callable travels by address and a long argument
 * list as a span, both staying in the caller's frame. The facade holds no data; shared state is
 * reached through GetLogger.
 */
#pragma once
// `Log`, the framework's one logging facade. Every call goes through the filtered logger to each
// output whose configuration accepts the message; text is built only for accepting outputs.
//
//   Log::Info("Loaded");                          Log::Warning(text, priority);
//   Log::Error(text, context);                    Log::Error(text, priority, context);
//   Log::Info([&] { return Expensive(); });       the builder runs once per accepting output
//   Log::InfoFormat("{0} of {1}", done, total);   formatting is deferred the same way
//   Log::WarningFormat(priority, context, "{0}", value);
//
// A message's categories come from the calling function (its namespaces, type and method), read
// from the call site's `std::source_location`; pass one explicitly when forwarding on behalf of
// another caller. Priority is 0 when omitted. Safe to call from any thread.
#include <concepts>
#include <cstdint>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "framework/logging/message_args.h"
#include "framework/logging/severity.h"

namespace engine {
class Object;
}

namespace Veldane {

namespace FilteredLogger {
class Logger;
namespace Config {
class ILoggerOutputConfig;
}
}  // namespace FilteredLogger

// Priorities are unsigned 32-bit numbers; any integer type is taken so that a literal 0 is not
// mistaken for a null context object.
template <typename P>
concept LogPriority = std::integral<P> && !std::same_as<P, bool>;

// The callable is invoked as an lvalue, so it can run more than once. Its result may be anything
// that converts to std::string, such as a literal. The last condition keeps a type that is both
// callable and convertible to text on the plain text overloads, which would otherwise compete with
// the builder ones.
template <typename F>
concept LogMessageBuilder =
    std::invocable<F&> && std::convertible_to<std::invoke_result_t<F&>, std::string> &&
    !std::convertible_to<const F&, std::string_view>;

// A format text together with the place it was written, so the variadic format calls still learn
// their caller.
struct LogFormat {
    // A template, because an argument of a format call may undergo just one user-defined
    // conversion; with a std::string_view parameter a literal would need two. The default location
    // is evaluated where that conversion happens, which is the format call itself, not this
    // constructor. nullptr is shut out although it converts to std::string_view in C++20, so that
    // a null first argument means the context object.
    template <typename S>
    requires(std::convertible_to<const S&, std::string_view> &&
             !std::same_as<std::remove_cvref_t<S>, std::nullptr_t>)
        LogFormat(const S& format, std::source_location location = std::source_location::current())  // NOLINT
        : text(format), location(location) {}

    // A view, not a copy: the characters must outlive this object. A temporary string in a format
    // call does, since it lasts until the full expression ends.
    std::string_view text;
    std::source_location location;
};

class Log {
public:
    using Location = std::source_location;

    // The three severities take the same sixteen forms; one definition keeps them from drifting.
#define VELDANE_LOG_SEVERITY_FORMS(Name, Level)                                                        \
    static void Name(std::string_view message, Location loc = Location::current()) {                   \
        WriteText(Level, 0, nullptr, message, loc);                                                    \
    }                                                                                                  \
    template <LogPriority P>                                                                           \
    static void Name(std::string_view message, P priority, Location loc = Location::current()) {       \
        WriteText(Level, static_cast<uint32_t>(priority), nullptr, message, loc);                      \
    }                                                                                                  \
    static void Name(std::string_view message, const engine::Object* context,                          \
                     Location loc = Location::current()) {                                             \
        WriteText(Level, 0, context, message, loc);                                                    \
    }                                                                                                  \
    template <LogPriority P>                                                                           \
    static void Name(std::string_view message, P priority, const engine::Object* context,              \
                     Location loc = Location::current()) {                                             \
        WriteText(Level, static_cast<uint32_t>(priority), context, message, loc);                      \
    }                                                                                                  \
    template <LogMessageBuilder F>                                                                     \
    static void Name(F&& builder, Location loc = Location::current()) {                                \
        WriteBuilder(Level, 0, nullptr, builder, loc);                                                 \
    }                                                                                                  \
    template <LogMessageBuilder F, LogPriority P>                                                      \
    static void Name(F&& builder, P priority, Location loc = Location::current()) {                    \
        WriteBuilder(Level, static_cast<uint32_t>(priority), nullptr, builder, loc);                   \
    }                                                                                                  \
    template <LogMessageBuilder F>                                                                     \
    static void Name(F&& builder, const engine::Object* context, Location loc = Location::current()) { \
        WriteBuilder(Level, 0, context, builder, loc);                                                 \
    }                                                                                                  \
    template <LogMessageBuilder F, LogPriority P>                                                      \
    static void Name(F&& builder, P priority, const engine::Object* context,                           \
                     Location loc = Location::current()) {                                             \
        WriteBuilder(Level, static_cast<uint32_t>(priority), context, builder, loc);                   \
    }                                                                                                  \
    template <LogArgument... A>                                                                        \
    static void Name##Format(LogFormat format, const A&... args) {                                     \
        WriteFormat(Level, 0, nullptr, format, args...);                                               \
    }                                                                                                  \
    template <LogPriority P, LogArgument... A>                                                         \
    static void Name##Format(P priority, LogFormat format, const A&... args) {                         \
        WriteFormat(Level, static_cast<uint32_t>(priority), nullptr, format, args...);                 \
    }                                                                                                  \
    template <LogArgument... A>                                                                        \
    static void Name##Format(const engine::Object* context, LogFormat format, const A&... args) {      \
        WriteFormat(Level, 0, context, format, args...);                                               \
    }                                                                                                  \
    template <LogPriority P, LogArgument... A>                                                         \
    static void Name##Format(P priority, const engine::Object* context, LogFormat format,              \
                             const A&... args) {                                                       \
        WriteFormat(Level, static_cast<uint32_t>(priority), context, format, args...);                 \
    }                                                                                                  \
    static void Name##Format(LogFormat format, std::span<const LogArg> args) {                         \
        WriteArgs(Level, 0, nullptr, FilteredLogger::MessageArgs(format.text, args), format.location); \
    }                                                                                                  \
    template <LogPriority P>                                                                           \
    static void Name##Format(P priority, LogFormat format, std::span<const LogArg> args) {             \
        WriteArgs(Level, static_cast<uint32_t>(priority), nullptr,                                     \
                  FilteredLogger::MessageArgs(format.text, args), format.location);                    \
    }                                                                                                  \
    static void Name##Format(const engine::Object* context, LogFormat format,                          \
                             std::span<const LogArg> args) {                                           \
        WriteArgs(Level, 0, context, FilteredLogger::MessageArgs(format.text, args), format.location); \
    }                                                                                                  \
    template <LogPriority P>                                                                           \
    static void Name##Format(P priority, const engine::Object* context, LogFormat format,              \
                             std::span<const LogArg> args) {                                           \
        WriteArgs(Level, static_cast<uint32_t>(priority), context,                                     \
                  FilteredLogger::MessageArgs(format.text, args), format.location);                    \
    }

    // Each line generates the text, builder and format overloads for one severity. A priority is
    // cast to uint32_t, so -1 arrives as 4294967295 and 4294967296 as 0. A bool in the place of a
    // priority matches neither that parameter nor the context and does not compile. In the format
    // calls, a std::span<const LogArg> after the format supplies the whole argument list, while
    // other arguments are wrapped one by one.
    VELDANE_LOG_SEVERITY_FORMS(Info, Severity::Info)
    VELDANE_LOG_SEVERITY_FORMS(Warning, Severity::Warning)
    VELDANE_LOG_SEVERITY_FORMS(Error, Severity::Error)
#undef VELDANE_LOG_SEVERITY_FORMS

    // Whether a message of this severity (and priority) from the caller would reach the default
    // output configuration, or the given one. An unknown configuration accepts everything.
    static bool CanDisplayLog(Severity severity, Location loc = Location::current());
    template <LogPriority P>
    static bool CanDisplayLog(P priority, Severity severity, Location loc = Location::current()) {
        // Goes to a function of another name; a call to CanDisplayLog with these arguments could
        // select this template again and recurse.
        return CanDisplayPriority(static_cast<uint32_t>(priority), severity, loc);
    }
    static bool CanDisplayLog(const FilteredLogger::Config::ILoggerOutputConfig* outputConfig,
                              Severity severity, Location loc = Location::current());
    // The leading pointer separates this from the priority-first form: a pointer is not an integer
    // type, so the two templates do not compete.
    template <LogPriority P>
    static bool CanDisplayLog(const FilteredLogger::Config::ILoggerOutputConfig* outputConfig, P priority,
                              Severity severity, Location loc = Location::current()) {
        return CanDisplayPriority(outputConfig, static_cast<uint32_t>(priority), severity, loc);
    }

    // The configuration is read when added and identified by its address; keep it alive while
    // it is added.
    static void AddConfig(const FilteredLogger::Config::ILoggerOutputConfig* config,
                          Location loc = Location::current());
    // Pass the same pointer that was given to AddConfig; an equal configuration at another address
    // is not a match.
    static void RemoveConfig(const FilteredLogger::Config::ILoggerOutputConfig* config,
                             Location loc = Location::current());

    static bool AutogenerateCategories();
    // Changes the one shared logger, so the setting holds for all threads and callers, not just
    // for the code that sets it.
    static void SetAutogenerateCategories(bool value);

    // False only while the logger is being built (its configuration loaders are running);
    // configuration code then writes to the engine console directly.
    static bool IsCreated();

    // The logger behind the facade, created on first use.
    static FilteredLogger::Logger& GetLogger();

private:
    // Non-template targets of the public CanDisplayLog templates, taking the priority already
    // cast. The location has no default: one written here would name the template in this header
    // instead of the real caller.
    static bool CanDisplayPriority(uint32_t priority, Severity severity, const Location& loc);
    static bool CanDisplayPriority(const FilteredLogger::Config::ILoggerOutputConfig* outputConfig,
                                   uint32_t priority, Severity severity, const Location& loc);
    static void WriteText(Severity severity, uint32_t priority, const engine::Object* context,
                          std::string_view message, const Location& loc);
    // The MessageArgs object is a temporary of the calling overload and may view an array in its
    // frame, so a pointer to it must not be kept past the return.
    static void WriteArgs(Severity severity, uint32_t priority, const engine::Object* context,
                          const FilteredLogger::MessageArgs& args, const Location& loc);
    // Type-erased form: `build` knows the callable's real type and `builder` is its address, so
    // the two must come as a pair, as the template below makes them. No ownership passes; the
    // address is good only until the call returns.
    static void WriteBuilder(Severity severity, uint32_t priority, const engine::Object* context,
                             std::string (*build)(void*), void* builder, const Location& loc);

    // Taking `builder` as F& works even when the caller passed a temporary, since in the public
    // overload it is a named parameter with an address. Overload resolution tells the two
    // functions apart by argument count: five here, six above.
    template <typename F>
    static void WriteBuilder(Severity severity, uint32_t priority, const engine::Object* context, F& builder,
                             const Location& loc) {
        // The lambda captures nothing, so it converts to a plain function pointer. F keeps a const
        // of the callable: the const_cast only gets the address through void*, and the cast inside
        // the lambda puts const back. The explicit return type converts results such as literals
        // to std::string. std::addressof yields the real address even if the type overloads the &
        // operator.
        WriteBuilder(
            severity, priority, context,
            [](void* f) -> std::string { return (*static_cast<std::remove_reference_t<F>*>(f))(); },
            const_cast<void*>(static_cast<const void*>(std::addressof(builder))), loc);
    }

    // Picks the carrier for the arguments at compile time. InfoFormat("{0} of {1}", 3, 10) has a
    // count of 2 and hands two LogArg values straight to MessageArgs; five arguments first go into
    // an array and are passed as a span.
    template <typename... A>
    static void WriteFormat(Severity severity, uint32_t priority, const engine::Object* context,
                            const LogFormat& format, const A&... args) {
        using FilteredLogger::MessageArgs;
        constexpr size_t count = sizeof...(A);
        if constexpr (count >= 1 && count <= 3) {
            WriteArgs(severity, priority, context, MessageArgs(format.text, LogArg(args)...),
                      format.location);
        } else if constexpr (count == 0) {
            // An explicit empty span, because C++ has no zero-length array for the last branch to
            // build; if constexpr leaves that branch uninstantiated here.
            WriteArgs(severity, priority, context, MessageArgs(format.text, std::span<const LogArg>()),
                      format.location);
        } else {
            // The array has to be a named local: the span only points at it, and it stays in place
            // until WriteArgs returns.
            const LogArg array[] = {LogArg(args)...};
            WriteArgs(severity, priority, context, MessageArgs(format.text, std::span<const LogArg>(array)),
                      format.location);
        }
    }
};

}  // namespace Veldane

#pragma once
// Severity flags of a log message and of the filters that accept it.
#include <cstdint>

namespace Veldane::FilteredLogger {

enum class Severity : int {
    None = 0,
    Info = 1,
    Warning = 2,
    Error = 4,
    All = 7,
};

constexpr Severity operator|(Severity a, Severity b) {
    return static_cast<Severity>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr Severity operator&(Severity a, Severity b) {
    return static_cast<Severity>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr Severity operator~(Severity a) {
    return static_cast<Severity>(~static_cast<int>(a));
}
constexpr Severity& operator|=(Severity& a, Severity b) {
    return a = a | b;
}
constexpr Severity& operator&=(Severity& a, Severity b) {
    return a = a & b;
}

// "All bits set": the default of filters, wider than `All` so that it keeps accepting whatever
// severities a filter is later compared with.
inline constexpr Severity kAllSeverityBits = static_cast<Severity>(~0);

// True when the two masks share a bit.
constexpr bool Intersects(Severity a, Severity b) {
    return (a & b) != Severity::None;
}

}  // namespace Veldane::FilteredLogger

namespace Veldane {
using FilteredLogger::Severity;
}  // namespace Veldane

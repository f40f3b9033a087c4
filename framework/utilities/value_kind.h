#pragma once
// What a field holds, as the registry's readers and writers see it, and the one scalar form values
// travel in between them and a field.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace Veldane::Reflection {

enum class ValueKind {
    Bool,
    Char,  // a character code, read and written as its number
    Int8,
    Int16,
    Int32,
    Int64,
    UInt8,
    UInt16,
    UInt32,
    UInt64,
    Float,
    Double,
    String,
    DateTime,      // Veldane::Timestamp, carried as its sortable text
    Enum,          // a registered enumeration: integer value plus member names
    Object,        // a registered object held by value
    ObjectPtr,     // a registered object held by std::shared_ptr, possibly of a derived type
    List,          // std::vector (resizable) or std::array (fixed size)
    Map,           // std::map keyed by text, enumeration, integer, bool or char
    PropertyTree,  // a Veldane::PropertyTree, by value or std::shared_ptr
};

std::string_view ToString(ValueKind kind);

constexpr bool IsInteger(ValueKind k) {
    return k >= ValueKind::Int8 && k <= ValueKind::UInt64;
}
constexpr bool IsSignedInteger(ValueKind k) {
    return k >= ValueKind::Int8 && k <= ValueKind::Int64;
}
constexpr bool IsFloatingPoint(ValueKind k) {
    return k == ValueKind::Float || k == ValueKind::Double;
}
constexpr bool IsNumber(ValueKind k) {
    return IsInteger(k) || IsFloatingPoint(k);
}
// Kinds whose value is one `Scalar`.
constexpr bool IsScalar(ValueKind k) {
    return k <= ValueKind::Enum;
}

// Signed integers, characters and enumerations read as int64_t, unsigned integers as uint64_t,
// floating point as double. Writing converts between the numeric alternatives when the value fits
// the field exactly; anything else is refused.
using Scalar = std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string>;

}  // namespace Veldane::Reflection

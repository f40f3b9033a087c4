/*
 * Implements the type-erased handles through which reflected fields and objects are read and
 * written. A ValueRef pairs an address with a ValueType and forwards each operation to that type,
 * returning an empty result or false when the reference is empty. Text takes one more step:
 * FromText parses it into a Scalar and passes that to Set, while ToText formats what Get returns.
 * An ObjectRef finds a field in its type's record and turns it into a ValueRef. The helpers in
 * `detail` convert scalars between numeric forms and produce display text.
 */
#include "framework/utilities/value_ref.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "framework/utilities/invariant_number.h"
#include "framework/utilities/value_type.h"

namespace Veldane::Reflection {

// The switch has no default; the last return covers a value outside the enumerators.
std::string_view ToString(ValueKind kind) {
    switch (kind) {
        case ValueKind::Bool:
            return "Bool";
        case ValueKind::Char:
            return "Char";
        case ValueKind::Int8:
            return "Int8";
        case ValueKind::Int16:
            return "Int16";
        case ValueKind::Int32:
            return "Int32";
        case ValueKind::Int64:
            return "Int64";
        case ValueKind::UInt8:
            return "UInt8";
        case ValueKind::UInt16:
            return "UInt16";
        case ValueKind::UInt32:
            return "UInt32";
        case ValueKind::UInt64:
            return "UInt64";
        case ValueKind::Float:
            return "Float";
        case ValueKind::Double:
            return "Double";
        case ValueKind::String:
            return "String";
        case ValueKind::DateTime:
            return "DateTime";
        case ValueKind::Enum:
            return "Enum";
        case ValueKind::Object:
            return "Object";
        case ValueKind::ObjectPtr:
            return "ObjectPtr";
        case ValueKind::List:
            return "List";
        case ValueKind::Map:
            return "Map";
        case ValueKind::PropertyTree:
            return "PropertyTree";
    }
    return "Unknown";
}

namespace detail {

// Converts only when no information is lost: 3.0 gives 3, while 3.5 gives nothing. Bool, string
// and empty scalars also give nothing, so true is not read as 1.
std::optional<int64_t> ToInt64(const Scalar& value) {
    if (const int64_t* i = std::get_if<int64_t>(&value)) return *i;
    if (const uint64_t* u = std::get_if<uint64_t>(&value)) {
        if (*u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(*u);
    }
    if (const double* d = std::get_if<double>(&value)) {
        // Exactly integral and inside the range (2^63 itself is outside).
        if (!std::isfinite(*d) || std::trunc(*d) != *d || *d < -9223372036854775808.0 ||
            *d >= 9223372036854775808.0)
            return std::nullopt;
        // The range test above must come first, because converting an out-of-range double to an
        // integer is undefined behaviour.
        return static_cast<int64_t>(*d);
    }
    return std::nullopt;
}

// The unsigned counterpart of ToInt64: negative numbers are refused rather than wrapped, and the
// upper bound for doubles is 2^64, itself excluded.
std::optional<uint64_t> ToUInt64(const Scalar& value) {
    if (const uint64_t* u = std::get_if<uint64_t>(&value)) return *u;
    if (const int64_t* i = std::get_if<int64_t>(&value)) {
        if (*i < 0) return std::nullopt;
        return static_cast<uint64_t>(*i);
    }
    if (const double* d = std::get_if<double>(&value)) {
        if (!std::isfinite(*d) || std::trunc(*d) != *d || *d < 0 || *d >= 18446744073709551616.0)
            return std::nullopt;
        return static_cast<uint64_t>(*d);
    }
    return std::nullopt;
}

// Accepts the three numeric alternatives only; a string is not parsed here.
std::optional<double> ToDouble(const Scalar& value) {
    if (const double* d = std::get_if<double>(&value)) return *d;
    if (const int64_t* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
    if (const uint64_t* u = std::get_if<uint64_t>(&value)) return static_cast<double>(*u);
    return std::nullopt;
}

// The names follow .NET, where the 8-bit integers are SByte and Byte. Pass integer kinds only,
// since the default answers UInt64 for everything else.
std::string_view IntegerName(ValueKind kind) {
    switch (kind) {
        case ValueKind::Int8:
            return "SByte";
        case ValueKind::Int16:
            return "Int16";
        case ValueKind::Int32:
            return "Int32";
        case ValueKind::Int64:
            return "Int64";
        case ValueKind::UInt8:
            return "Byte";
        case ValueKind::UInt16:
            return "UInt16";
        case ValueKind::UInt32:
            return "UInt32";
        default:
            return "UInt64";
    }
}

// The fallback is std::type_info's name, whose spelling depends on the compiler, so it suits
// messages but not stored data.
std::string TypeDisplayName(const TypeInfo* info, std::type_index fallback) {
    return info ? info->FullName() : std::string(fallback.name());
}

// Prefers the readable form of a map key: the member name for an enumeration, the character itself
// for a char. An enumeration value without a name, or whose type has no record, falls through to
// its number.
std::string KeyText(const ValueType& keyType, const Scalar& key) {
    if (keyType.Kind() == ValueKind::Enum) {
        const TypeInfo* info = keyType.DeclaredType();
        if (const int64_t* v = std::get_if<int64_t>(&key); v && info)
            if (auto name = info->EnumName(*v)) return *name;
    }
    if (keyType.Kind() == ValueKind::Char) {
        if (const int64_t* v = std::get_if<int64_t>(&key)) return std::string(1, static_cast<char>(*v));
    }
    // The last branch handles int64_t and uint64_t. Bool needs its own branch because
    // std::to_string would turn it into 1 or 0.
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<V, bool>)
                return v ? "true" : "false";
            else if constexpr (std::is_same_v<V, double>)
                return Veldane::FormatInvariant(v, false);
            else if constexpr (std::is_same_v<V, std::string>)
                return v;
            else
                return std::to_string(v);
        },
        key);
}

}  // namespace detail

namespace {

// Returns a view into the caller's text, so it lives no longer than that text. The fixed character
// set keeps the result independent of the locale.
std::string_view Trim(std::string_view s) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Folds ASCII letters only; other bytes must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// An integer in the invariant form: optional sign, decimal digits, surrounding white space.
std::optional<Scalar> ParseInteger(std::string_view text, bool isSigned) {
    // The sign is taken off by hand because from_chars accepts no plus, and no minus for an
    // unsigned result. A second sign, as in "+-5", therefore fails below.
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Both tests matter: `error` reports missing digits or overflow of 64 bits, and `end` exposes
    // trailing text as in "12x".
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Non-negative results are held as uint64_t even for signed fields, so the caller still has to
    // check the target's range.
    if (!negative) return Scalar(magnitude);
    // Lets "-0" through for unsigned fields too, ahead of the refusal of negatives below.
    if (magnitude == 0) return Scalar(int64_t{0});
    if (!isSigned || magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1)
        return std::nullopt;
    // Unsigned subtraction wraps, which also covers the lowest value: magnitude 2^63 becomes the
    // bit pattern of INT64_MIN without a signed overflow.
    return Scalar(static_cast<int64_t>(0 - magnitude));
}

// Tries a single member name, then a list of flags, then the plain number. With A = 1, B = 2 and C
// = 4, an unnamed 5 gives "A, C".
std::string EnumText(const TypeInfo* info, int64_t value) {
    if (!info) return std::to_string(value);
    if (auto name = info->EnumName(value)) return *name;
    // Zero is kept out because it has no bits to cover, and the loop would return an empty string.
    if (info->IsFlagsEnum() && value != 0 && info->IsEnumValueDefined(value)) {
        // A combination: the members whose bits are all set, in declaration order.
        std::string out;
        const uint64_t all = static_cast<uint64_t>(value);
        uint64_t rest = all;
        for (const auto& m : info->EnumMembers()) {
            const uint64_t bits = static_cast<uint64_t>(m.value);
            // Skips zero members, members with a bit that the value lacks, and members that add
            // nothing to those already listed, such as a second name for the same bit.
            if (bits == 0 || (all & bits) != bits || (rest & bits) == 0) continue;
            out += (out.empty() ? "" : ", ") + m.name;
            rest &= ~bits;
        }
        // Bits left over have no member to name them, so the whole value is written as a number
        // instead of a partial list.
        if (rest == 0) return out;
    }
    return std::to_string(value);
}

// Accepts a number or names. A number must be defined in the enumeration when its record is known;
// without a record any int64_t number passes, but names cannot be resolved.
std::optional<int64_t> ParseEnum(const TypeInfo* info, std::string_view text) {
    text = Trim(text);
    if (auto number = ParseInteger(text, true)) {
        auto value = detail::ToInt64(*number);
        if (!value) return std::nullopt;
        if (!info || info->IsEnumValueDefined(*value)) return value;
        return std::nullopt;
    }
    if (!info) return std::nullopt;
    // The whole text is tried as one name before it is split at commas.
    if (auto value = info->EnumValue(text)) return value;
    if (!info->IsFlagsEnum()) return std::nullopt;
    // "A, B" for a combination of flags.
    int64_t combined = 0;
    // Each pass takes the part before the next comma: "A, C" with A = 1 and C = 4 combines to 5.
    // One unknown name refuses the whole text.
    while (!text.empty()) {
        size_t comma = text.find(',');
        auto value = info->EnumValue(Trim(text.substr(0, comma)));
        if (!value) return std::nullopt;
        combined |= *value;
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return combined;
}

}  // namespace

std::shared_ptr<void> Instance::AsType(const TypeInfo& target) const {
    if (!type) return nullptr;
    void* cast = type->CastTo(object.get(), target);
    // The aliasing constructor shares ownership with `object` while pointing at the cast address,
    // which can differ under multiple inheritance. The result therefore keeps the full object
    // alive.
    return cast ? std::shared_ptr<void>(object, cast) : nullptr;
}

// Passes a raw pointer, so something else must keep the object alive while the reference is in
// use.
ObjectRef Instance::Ref() const {
    return ObjectRef(object.get(), type);
}

// Reads `type` without testing the reference; the methods below check `*this` before calling it.
ValueKind ValueRef::Kind() const {
    return type->Kind();
}

// An empty reference gives the monostate alternative, which differs from every real value,
// including an empty string.
Scalar ValueRef::Get() const {
    return *this ? type->Get(address, aux) : Scalar();
}

// False means either an empty reference or a value that the type refused.
bool ValueRef::Set(const Scalar& value) const {
    return *this && type->Set(address, aux, value);
}

// std::get throws on the wrong alternative, so these cases rely on Get returning the one that
// belongs to the kind: a Float arrives as double, a DateTime as string.
std::string ValueRef::ToText() const {
    if (!*this) return {};
    Scalar value = Get();
    switch (Kind()) {
        case ValueKind::Bool:
            return std::get<bool>(value) ? "true" : "false";
        case ValueKind::Float:
            return Veldane::FormatInvariant(std::get<double>(value), true);
        case ValueKind::Double:
            return Veldane::FormatInvariant(std::get<double>(value), false);
        case ValueKind::String:
        case ValueKind::DateTime:
            return std::get<std::string>(value);
        default:
            break;
    }
    // Integers, characters and enumerations end here as numbers: 'A' gives "65", and an
    // enumeration gives its value, with EnumName supplying the name. Objects and containers give
    // an empty string.
    if (const int64_t* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
    if (const uint64_t* u = std::get_if<uint64_t>(&value)) return std::to_string(*u);
    return {};
}

// The reverse of ToText for scalar kinds. Parsing happens here, while the final range check is
// left to Set, so false covers malformed text and refused values alike.
bool ValueRef::FromText(std::string_view text) const {
    if (!*this) return false;
    const ValueKind kind = Kind();
    switch (kind) {
        case ValueKind::Bool: {
            std::string_view t = Trim(text);
            if (EqualsIgnoreCase(t, "true")) return Set(true);
            if (EqualsIgnoreCase(t, "false")) return Set(false);
            return false;
        }
        case ValueKind::Char: {
            // The number is tried first because ToText writes characters as codes: "65" gives 'A',
            // and "7" means code 7, not the digit. Other text must be exactly one byte long.
            if (auto number = ParseInteger(text, true); number && Set(*number)) return true;
            return text.size() == 1 && Set(std::string(text));
        }
        case ValueKind::Float:
        case ValueKind::Double: {
            auto number = Veldane::ParseInvariant(text);
            return number && Set(*number);
        }
        case ValueKind::String:
            // Strings are stored untrimmed, since white space is part of the value.
            return Set(std::string(text));
        case ValueKind::DateTime:
            return Set(std::string(text));
        case ValueKind::Enum: {
            auto value = ParseEnum(DeclaredType(), text);
            return value && Set(*value);
        }
        default:
            break;
    }
    if (IsInteger(kind)) {
        // "-1" is refused here for an unsigned field, but "300" for a UInt8 parses and is left for
        // Set to judge.
        auto number = ParseInteger(text, IsSignedInteger(kind));
        return number && Set(*number);
    }
    return false;
}

// Gives nothing for a value the enumeration does not define, where ToText would still give the
// number. A defined combination of flags comes back as a list.
std::optional<std::string> ValueRef::EnumName() const {
    if (!*this || Kind() != ValueKind::Enum) return std::nullopt;
    const TypeInfo* info = DeclaredType();
    int64_t value = std::get<int64_t>(Get());
    if (!info || !info->IsEnumValueDefined(value)) return std::nullopt;
    return EnumText(info, value);
}

const TypeInfo* ValueRef::DeclaredType() const {
    return *this ? type->DeclaredType() : nullptr;
}

// An object held by value is addressed in place with its declared type. For a pointer the type
// comes from the instance, so a derived object can keep its own type.
ObjectRef ValueRef::AsObject() const {
    if (!*this) return {};
    if (Kind() == ValueKind::Object) return ObjectRef(address, type->DeclaredType());
    // The temporary Instance ends with this statement, so the result is usable only while the
    // field still holds the object.
    if (Kind() == ValueKind::ObjectPtr) return GetInstance().Ref();
    return {};
}

Instance ValueRef::GetInstance() const {
    return *this ? type->GetInstance(address) : Instance();
}

bool ValueRef::SetInstance(const Instance& value) const {
    return *this && type->SetInstance(address, value);
}

// The container calls from here on share one rule: an empty reference acts as an empty container
// that refuses changes, so lookups can be chained without a test at each step.
size_t ValueRef::Size() const {
    return *this ? type->Size(address) : 0;
}
bool ValueRef::Clear() const {
    return *this && type->Clear(address);
}
bool ValueRef::FixedSize() const {
    return *this && type->FixedSize();
}
bool ValueRef::Resize(size_t size) const {
    return *this && type->Resize(address, size);
}
ValueRef ValueRef::Element(size_t index) const {
    return *this ? type->Element(address, index) : ValueRef();
}
std::vector<MapEntry> ValueRef::Entries() const {
    return *this ? type->Entries(address) : std::vector<MapEntry>();
}
// An empty ValueRef signals failure, so test the result before writing through it.
ValueRef ValueRef::GetOrAdd(const Scalar& key) const {
    return *this ? type->GetOrAdd(address, key) : ValueRef();
}
ValueRef ValueRef::GetOrAddByText(std::string_view keyText) const {
    return *this ? type->GetOrAddByText(address, keyText) : ValueRef();
}
bool ValueRef::Remove(const Scalar& key) const {
    return *this && type->Remove(address, key);
}

const PropertyTree* ValueRef::GetTree() const {
    return *this ? type->GetTree(address) : nullptr;
}
// The tree is taken by value, so the caller gives up its pointer even when the call returns false.
bool ValueRef::SetTree(std::shared_ptr<PropertyTree> tree) const {
    return *this && type->SetTree(address, std::move(tree));
}

// Matches the field's name only and ignores aliases.
ValueRef ObjectRef::Field(std::string_view name) const {
    if (!type) return {};
    const FieldInfo* field = type->FindField(name);
    return field ? Field(*field) : ValueRef();
}

// The alias is tried first, so when a key is both one field's alias and another field's name, the
// aliased field wins.
ValueRef ObjectRef::FindField(std::string_view key) const {
    if (!type) return {};
    const FieldInfo* field = type->FindFieldByAlias(key);
    if (!field) field = type->FindField(key);
    return field ? Field(*field) : ValueRef();
}

// Both name lookups end here. The field may be declared by a base class that lies at another
// address inside the object, and its accessor expects a pointer to that declaring type, so the
// cast must come before AddressIn.
ValueRef ObjectRef::Field(const FieldInfo& field) const {
    if (!type) return {};
    void* owner = type->CastTo(object, field.DeclaringType());
    // Reached when the field belongs to a type this object cannot be cast to.
    if (!owner) return {};
    return ValueRef(field.AddressIn(owner), &field.Type());
}

}  // namespace Veldane::Reflection

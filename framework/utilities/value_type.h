/*
 * Maps a C++ type to an object that can read, write and walk a value of that type through a void
 * pointer. ValueTypeOf<T>() picks the descriptor class at compile time and keeps the instance in a
 * function-local static, and a ValueRef carries its address beside the address of the data.
 * Container descriptors answer with further ValueRefs built from the element's own descriptor, so
 * nested data is walked one level at a time. A descriptor keeps no data of its own, so the caller
 * must pass an address of exactly the described type. A refused write returns false and leaves the
 * target as it was.
 */
#pragma once
// The storage descriptor behind a `ValueRef`: one shared instance per C++ type a field may have,
// made by `ValueTypeOf<T>()`. It knows the value's kind and performs every typed operation on an
// untyped address, so readers and writers handle fields by kind alone.
//
// Supported C++ types: bool, char, the signed and unsigned 8- to 64-bit integers, float, double,
// std::string, Veldane::Timestamp, registered enumerations, registered classes (by value, or by
// std::shared_ptr when the object may be of a derived type), std::vector and std::array of any of these,
// std::map keyed by std::string, an enumeration, an integer, bool or char, and Veldane::PropertyTree
// (by value or std::shared_ptr). Anything else fails to compile at registration.
#include <array>
#include <cstddef>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "framework/utilities/invariant_date_time.h"
#include "framework/utilities/property_tree.h"
#include "framework/utilities/type_info.h"
#include "framework/utilities/value_kind.h"
#include "framework/utilities/value_ref.h"

namespace Veldane::Reflection {

// The value operations default to false, null, zero or an empty result, so a descriptor overrides
// just what its kind supports and a caller who picks an operation of another kind gets a refusal.
class ValueType {
public:
    // cppType must be the type really stored at the address, because ValueRef::As compares against
    // it before it casts the pointer.
    ValueType(ValueKind kind, std::type_index cppType) : kind(kind), cppType(cppType) {}
    virtual ~ValueType() = default;
    // A ValueRef keeps a raw pointer to its descriptor, so the instance has to stay in one place
    // for as long as references exist.
    ValueType(const ValueType&) = delete;
    ValueType& operator=(const ValueType&) = delete;

    ValueKind Kind() const { return kind; }
    std::type_index CppType() const { return cppType; }
    // A readable name in the framework's vocabulary: "Int32", "String", "List<Single>", "Int32[]",
    // "Dictionary<String,Int32>", or a registered type's full name.
    virtual std::string Name() const = 0;

    // Scalars.
    virtual Scalar Get(const void*, size_t) const { return {}; }
    // The size_t is the aux value of the ValueRef: PackedBoolType takes it as the element index
    // and the other descriptors ignore it. False means that the scalar did not fit and nothing was
    // written.
    virtual bool Set(void*, size_t, const Scalar&) const { return false; }
    // Enum, Object, ObjectPtr.
    virtual const TypeInfo* DeclaredType() const { return nullptr; }
    // ObjectPtr.
    virtual Instance GetInstance(const void*) const { return {}; }
    virtual bool SetInstance(void*, const Instance&) const { return false; }
    // List (element) and Map (key and value).
    virtual const ValueType* ElementType() const { return nullptr; }
    // A map reports its key here and its mapped value through ElementType; for a list this stays
    // null.
    virtual const ValueType* KeyType() const { return nullptr; }
    virtual size_t Size(const void*) const { return 0; }
    virtual bool Clear(void*) const { return false; }
    // When true, Clear and Resize cannot change the element count, so a reader has to fill the
    // existing elements in place.
    virtual bool FixedSize() const { return false; }
    virtual bool Resize(void*, size_t) const { return false; }
    // An index past the end gives an empty ValueRef, which tests false.
    virtual ValueRef Element(void*, size_t) const { return {}; }
    virtual std::vector<MapEntry> Entries(void*) const { return {}; }
    virtual ValueRef GetOrAdd(void*, const Scalar&) const { return {}; }
    virtual ValueRef GetOrAddByText(void*, std::string_view) const { return {}; }
    // False covers both a key that cannot be converted and a key that is not in the map.
    virtual bool Remove(void*, const Scalar&) const { return false; }
    // PropertyTree.
    virtual const PropertyTree* GetTree(const void*) const { return nullptr; }
    virtual bool SetTree(void*, std::shared_ptr<PropertyTree>) const { return false; }

private:
    ValueKind kind;
    std::type_index cppType;
};

// Declared ahead of its definition because the container descriptors below ask for the descriptors
// of their elements, which may be containers again.
template <typename T>
const ValueType& ValueTypeOf();

namespace detail {

// Exact conversions between the numeric alternatives of a Scalar; nothing when the value would change.
std::optional<int64_t> ToInt64(const Scalar& value);
std::optional<uint64_t> ToUInt64(const Scalar& value);
std::optional<double> ToDouble(const Scalar& value);
std::string KeyText(const ValueType& keyType, const Scalar& key);
// Callers pass the result of FindTypeInfo, which is null for an unregistered type, so the C++ type
// index goes along with it.
std::string TypeDisplayName(const TypeInfo* info, std::type_index fallback);

// Depends on a template parameter, so the static_assert that uses it fires when its branch is
// instantiated and not as soon as the template is parsed.
template <typename>
inline constexpr bool kDependentFalse = false;
// These traits match the template itself, not classes derived from it. Const and volatile have to
// be removed first, as ValueTypeOf does, or the primary template answers false.
template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
// Any allocator matches, so a vector with its own allocator reaches the explanatory static_assert
// in ValueTypeOf instead of being taken for a plain class.
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsStdArray : std::false_type {};
template <typename T, size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};
template <typename T>
struct IsStdMap : std::false_type {};
// The comparator is matched as well, so a map with its own ordering is still recognised and
// MapType can name the identical map type.
template <typename K, typename V, typename C, typename A>
struct IsStdMap<std::map<K, V, C, A>> : std::true_type {};

// The kind follows from signedness and size, not from the type's name. Where long has 4 bytes it
// becomes Int32 just like int, while CppType still tells the two apart.
template <typename I>
constexpr ValueKind IntegerKind() {
    if constexpr (std::is_signed_v<I>) {
        if constexpr (sizeof(I) == 1)
            return ValueKind::Int8;
        else if constexpr (sizeof(I) == 2)
            return ValueKind::Int16;
        else if constexpr (sizeof(I) == 4)
            return ValueKind::Int32;
        else
            return ValueKind::Int64;
    } else {
        if constexpr (sizeof(I) == 1)
            return ValueKind::UInt8;
        else if constexpr (sizeof(I) == 2)
            return ValueKind::UInt16;
        else if constexpr (sizeof(I) == 4)
            return ValueKind::UInt32;
        else
            return ValueKind::UInt64;
    }
}

std::string_view IntegerName(ValueKind kind);

// The common write path of IntegerType and EnumType. The target is assigned after the checks have
// passed, so a refused value leaves it alone.
template <typename I>
bool SetInteger(I& target, const Scalar& value) {
    if constexpr (std::is_signed_v<I>) {
        auto v = ToInt64(value);
        // The range is tested on the 64-bit value, because the cast below would silently change a
        // number that does not fit: for an int8_t, 200 is above 127 and refused, while -128
        // passes.
        if (!v || *v < std::numeric_limits<I>::min() || *v > std::numeric_limits<I>::max()) return false;
        target = static_cast<I>(*v);
    } else {
        auto v = ToUInt64(value);
        // For a uint8_t, 300 is above 255 and refused. A negative number has no exact unsigned
        // form, so ToUInt64 gives nothing for it.
        if (!v || *v > std::numeric_limits<I>::max()) return false;
        target = static_cast<I>(*v);
    }
    return true;
}

class BoolType final : public ValueType {
public:
    BoolType() : ValueType(ValueKind::Bool, typeid(bool)) {}
    std::string Name() const override { return "Boolean"; }
    Scalar Get(const void* a, size_t) const override { return *static_cast<const bool*>(a); }
    // Accepts a bool scalar and converts nothing: the number 1 and the text "true" are both
    // refused here.
    bool Set(void* a, size_t, const Scalar& v) const override {
        if (const bool* b = std::get_if<bool>(&v)) {
            *static_cast<bool*>(a) = *b;
            return true;
        }
        return false;
    }
};

class CharType final : public ValueType {
public:
    CharType() : ValueType(ValueKind::Char, typeid(char)) {}
    std::string Name() const override { return "Char"; }
    // Goes through unsigned char so that bytes above 127 read as positive codes: where char is
    // signed, the byte 0xE9 gives 233 and not -23.
    Scalar Get(const void* a, size_t) const override {
        return static_cast<int64_t>(static_cast<unsigned char>(*static_cast<const char*>(a)));
    }
    // Text must be exactly one byte long, so empty text and a character that UTF-8 encodes in two
    // bytes are refused. The text "7" stores the character '7', while the number 7 stores the
    // character with code 7.
    bool Set(void* a, size_t, const Scalar& v) const override {
        if (const std::string* s = std::get_if<std::string>(&v)) {
            if (s->size() != 1) return false;
            *static_cast<char*>(a) = (*s)[0];
            return true;
        }
        auto code = ToInt64(v);
        // The same 0 to 255 range that Get produces, so a code that was read can be written back
        // and gives the same byte.
        if (!code || *code < 0 || *code > 255) return false;
        *static_cast<char*>(a) = static_cast<char>(static_cast<unsigned char>(*code));
        return true;
    }
};

template <typename I>
class IntegerType final : public ValueType {
public:
    IntegerType() : ValueType(IntegerKind<I>(), typeid(I)) {}
    std::string Name() const override { return std::string(IntegerName(Kind())); }
    // Signed types widen to int64_t and unsigned ones to uint64_t, so a uint64_t above the int64_t
    // maximum keeps its value in the scalar.
    Scalar Get(const void* a, size_t) const override {
        I v = *static_cast<const I*>(a);
        if constexpr (std::is_signed_v<I>)
            return static_cast<int64_t>(v);
        else
            return static_cast<uint64_t>(v);
    }
    bool Set(void* a, size_t, const Scalar& v) const override { return SetInteger(*static_cast<I*>(a), v); }
};

template <typename F>
class FloatingType final : public ValueType {
public:
    FloatingType() : ValueType(std::is_same_v<F, float> ? ValueKind::Float : ValueKind::Double, typeid(F)) {}
    std::string Name() const override { return std::is_same_v<F, float> ? "Single" : "Double"; }
    Scalar Get(const void* a, size_t) const override {
        return static_cast<double>(*static_cast<const F*>(a));
    }
    // Only the range is guarded, not the precision: 0.1 written to a float is rounded to the
    // nearest float and accepted.
    bool Set(void* a, size_t, const Scalar& v) const override {
        auto d = ToDouble(v);
        if (!d) return false;
        if constexpr (std::is_same_v<F, float>) {
            // The magnitude is compared, so one test serves both signs: 1e39 is beyond the float
            // maximum of about 3.4e38 and refused. Infinity is let through on purpose, and NaN
            // passes because its comparisons are false.
            double m = *d < 0 ? -*d : *d;
            if (m > static_cast<double>(std::numeric_limits<float>::max()) &&
                m != std::numeric_limits<double>::infinity())
                return false;
        }
        *static_cast<F*>(a) = static_cast<F>(*d);
        return true;
    }
};

class StringType final : public ValueType {
public:
    StringType() : ValueType(ValueKind::String, typeid(std::string)) {}
    std::string Name() const override { return "String"; }
    Scalar Get(const void* a, size_t) const override { return *static_cast<const std::string*>(a); }
    // Numbers and bools are not turned into text; a scalar of another alternative is refused.
    bool Set(void* a, size_t, const Scalar& v) const override {
        if (const std::string* s = std::get_if<std::string>(&v)) {
            *static_cast<std::string*>(a) = *s;
            return true;
        }
        return false;
    }
};

class DateTimeType final : public ValueType {
public:
    DateTimeType() : ValueType(ValueKind::DateTime, typeid(Veldane::Timestamp)) {}
    std::string Name() const override { return "DateTime"; }
    // A time travels as text in the same Scalar alternative as a string, so a reader needs Kind to
    // tell the two apart.
    Scalar Get(const void* a, size_t) const override {
        return Veldane::FormatSortableDateTime(*static_cast<const Veldane::Timestamp*>(a));
    }
    // The text is parsed in full before the assignment, so unreadable text leaves the old time in
    // place. A numeric scalar is refused.
    bool Set(void* a, size_t, const Scalar& v) const override {
        const std::string* text = std::get_if<std::string>(&v);
        if (!text) return false;
        auto parsed = Veldane::ParseInvariantDateTime(*text);
        if (!parsed) return false;
        *static_cast<Veldane::Timestamp*>(a) = *parsed;
        return true;
    }
};

template <typename E>
class EnumType final : public ValueType {
    using U = std::underlying_type_t<E>;

public:
    EnumType() : ValueType(ValueKind::Enum, typeid(E)) {}
    std::string Name() const override { return TypeDisplayName(DeclaredType(), CppType()); }
    // Looked up on each call and not cached here, so the descriptor does not hold on to an answer
    // obtained before the enumeration was registered.
    const TypeInfo* DeclaredType() const override { return FindTypeInfo(typeid(E)); }
    Scalar Get(const void* a, size_t) const override {
        return static_cast<int64_t>(static_cast<U>(*static_cast<const E*>(a)));
    }
    bool Set(void* a, size_t, const Scalar& v) const override {
        // A member name is first turned into its value and then sent through the numeric path
        // below, so it meets the same range check. An unknown name, or any name of an unregistered
        // enumeration, is refused.
        if (const std::string* name = std::get_if<std::string>(&v)) {
            const TypeInfo* info = DeclaredType();
            auto value = info ? info->EnumValue(*name) : std::nullopt;
            if (!value) return false;
            return Set(a, 0, Scalar(*value));
        }
        // Checks the range of the underlying type, not membership: with a uint8_t underneath, 200
        // is stored even if no member has that value, while 300 is refused.
        U u{};
        if (!SetInteger(u, v)) return false;
        *static_cast<E*>(a) = static_cast<E>(u);
        return true;
    }
};

// Offers no Get or Set, because an object has no scalar form; its contents are reached field by
// field through the ObjectRef that pairs its address with the declared type.
template <typename T>
class ObjectType final : public ValueType {
public:
    ObjectType() : ValueType(ValueKind::Object, typeid(T)) {}
    std::string Name() const override { return TypeDisplayName(DeclaredType(), CppType()); }
    const TypeInfo* DeclaredType() const override { return FindTypeInfo(typeid(T)); }
};

template <typename T>
class SharedObjectType final : public ValueType {
public:
    SharedObjectType() : ValueType(ValueKind::ObjectPtr, typeid(std::shared_ptr<T>)) {}
    // Names the class pointed at, because CppType is the shared_ptr type and is not what gets
    // registered.
    std::string Name() const override { return TypeDisplayName(DeclaredType(), typeid(T)); }
    const TypeInfo* DeclaredType() const override { return FindTypeInfo(typeid(T)); }
    // Instance::From looks for the dynamic type first, so the result may report a class derived
    // from T. A null pointer gives an empty Instance.
    Instance GetInstance(const void* a) const override {
        return Instance::From(*static_cast<const std::shared_ptr<T>*>(a));
    }
    // An empty value clears the pointer and counts as success; false therefore means a type
    // mismatch, after which the previously held object is still there.
    bool SetInstance(void* a, const Instance& value) const override {
        auto& target = *static_cast<std::shared_ptr<T>*>(a);
        if (!value) {
            target.reset();
            return true;
        }
        // As shares ownership with the instance and adjusts the address to the T part of the
        // object, which may differ from the start of a derived object.
        std::shared_ptr<T> cast = value.As<T>();
        if (!cast) return false;
        target = std::move(cast);
        return true;
    }
};

// Element references point straight into the vector's buffer, so a Resize that reallocates or a
// Clear leaves earlier ones dangling; take them again afterwards.
template <typename V>
class VectorType final : public ValueType {
public:
    VectorType() : ValueType(ValueKind::List, typeid(std::vector<V>)) {}
    std::string Name() const override { return "List<" + ValueTypeOf<V>().Name() + ">"; }
    const ValueType* ElementType() const override { return &ValueTypeOf<V>(); }
    size_t Size(const void* a) const override { return static_cast<const std::vector<V>*>(a)->size(); }
    bool Clear(void* a) const override {
        static_cast<std::vector<V>*>(a)->clear();
        return true;
    }
    // Growing appends value-initialised elements, such as 0 or a null pointer, and keeps the
    // existing ones; shrinking destroys those at the end.
    bool Resize(void* a, size_t n) const override {
        static_cast<std::vector<V>*>(a)->resize(n);
        return true;
    }
    ValueRef Element(void* a, size_t i) const override {
        auto& v = *static_cast<std::vector<V>*>(a);
        return i < v.size() ? ValueRef(&v[i], &ValueTypeOf<V>()) : ValueRef();
    }
};

// std::vector<bool> packs its elements, so they are reached through the vector and an index.
class PackedBoolType final : public ValueType {
public:
    // The registered C++ type is the vector's proxy and not bool, so ValueRef::As<bool>() gives
    // null instead of treating the vector's address as a bool pointer.
    PackedBoolType() : ValueType(ValueKind::Bool, typeid(std::vector<bool>::reference)) {}
    std::string Name() const override { return "Boolean"; }
    // Here a is the address of the whole vector. The index is not checked again, so a reference
    // must not be used after the vector has shrunk below it.
    Scalar Get(const void* a, size_t i) const override {
        return static_cast<bool>((*static_cast<const std::vector<bool>*>(a))[i]);
    }
    bool Set(void* a, size_t i, const Scalar& v) const override {
        if (const bool* b = std::get_if<bool>(&v)) {
            (*static_cast<std::vector<bool>*>(a))[i] = *b;
            return true;
        }
        return false;
    }
};

class BoolVectorType final : public ValueType {
public:
    BoolVectorType() : ValueType(ValueKind::List, typeid(std::vector<bool>)) {}
    std::string Name() const override { return "List<Boolean>"; }
    // Describes the element type in general; the references from Element carry the packed
    // descriptor instead, which has the same kind and name.
    const ValueType* ElementType() const override { return &ValueTypeOf<bool>(); }
    size_t Size(const void* a) const override { return static_cast<const std::vector<bool>*>(a)->size(); }
    bool Clear(void* a) const override {
        static_cast<std::vector<bool>*>(a)->clear();
        return true;
    }
    bool Resize(void* a, size_t n) const override {
        static_cast<std::vector<bool>*>(a)->resize(n);
        return true;
    }
    // Passes the vector's own address with the index as aux, since a packed bit has no address to
    // point at.
    ValueRef Element(void* a, size_t i) const override {
        static const PackedBoolType packed;
        return i < Size(a) ? ValueRef(a, &packed, i) : ValueRef();
    }
};

template <typename V, size_t N>
class ArrayType final : public ValueType {
public:
    ArrayType() : ValueType(ValueKind::List, typeid(std::array<V, N>)) {}
    std::string Name() const override { return ValueTypeOf<V>().Name() + "[]"; }
    const ValueType* ElementType() const override { return &ValueTypeOf<V>(); }
    size_t Size(const void*) const override { return N; }
    bool FixedSize() const override { return true; }
    // Succeeds for the size the array already has and changes nothing: with N = 3, Resize(3) is
    // true and Resize(2) is false.
    bool Resize(void*, size_t n) const override { return n == N; }
    ValueRef Element(void* a, size_t i) const override {
        auto& v = *static_cast<std::array<V, N>*>(a);
        return i < N ? ValueRef(&v[i], &ValueTypeOf<V>()) : ValueRef();
    }
};

template <typename K, typename V, typename C, typename A>
class MapType final : public ValueType {
    using Map = std::map<K, V, C, A>;
    // The key is made from a scalar or from text, so a type without such a form, like a class or a
    // double, is stopped at compile time.
    static_assert(std::is_same_v<K, std::string> || std::is_enum_v<K> || std::is_integral_v<K>,
                  "a reflected map's key must be text, an enumeration, an integer, bool or char");

public:
    MapType() : ValueType(ValueKind::Map, typeid(Map)) {}
    std::string Name() const override {
        return "Dictionary<" + ValueTypeOf<K>().Name() + "," + ValueTypeOf<V>().Name() + ">";
    }
    const ValueType* KeyType() const override { return &ValueTypeOf<K>(); }
    const ValueType* ElementType() const override { return &ValueTypeOf<V>(); }
    size_t Size(const void* a) const override { return static_cast<const Map*>(a)->size(); }
    bool Clear(void* a) const override {
        static_cast<Map*>(a)->clear();
        return true;
    }
    // Entries come in the map's key order. Their references point at the map's nodes, so they
    // survive the insertion of other keys but not the removal of their own.
    std::vector<MapEntry> Entries(void* a) const override {
        std::vector<MapEntry> out;
        for (auto& [key, value] : *static_cast<Map*>(a)) {
            Scalar k = ValueTypeOf<K>().Get(&key, 0);
            // The text is made before k is moved into the entry; the other way round, KeyText
            // would read a moved-from scalar.
            std::string text = KeyText(ValueTypeOf<K>(), k);
            out.push_back({std::move(k), std::move(text), ValueRef(&value, &ValueTypeOf<V>())});
        }
        return out;
    }
    // Converts the key by the same rules as a field of type K: 300 for a uint8_t key gives an
    // empty reference and adds nothing. A missing key is inserted with a value-initialised value,
    // and an existing value stays as it is.
    ValueRef GetOrAdd(void* a, const Scalar& key) const override {
        K k{};
        if (!ValueTypeOf<K>().Set(&k, 0, key)) return {};
        return ValueRef(&(*static_cast<Map*>(a))[k], &ValueTypeOf<V>());
    }
    // Parses into a local key through a temporary ValueRef, so the map is touched after the text
    // has proved valid. Different texts can reach one entry, such as an enumeration's member name
    // and its number.
    ValueRef GetOrAddByText(void* a, std::string_view text) const override {
        K k{};
        if (!ValueRef(&k, &ValueTypeOf<K>()).FromText(text)) return {};
        return ValueRef(&(*static_cast<Map*>(a))[k], &ValueTypeOf<V>());
    }
    bool Remove(void* a, const Scalar& key) const override {
        K k{};
        if (!ValueTypeOf<K>().Set(&k, 0, key)) return false;
        return static_cast<Map*>(a)->erase(k) > 0;
    }
};

class TreeType final : public ValueType {
public:
    TreeType() : ValueType(ValueKind::PropertyTree, typeid(PropertyTree)) {}
    std::string Name() const override { return "Veldane.PropertyTree"; }
    const PropertyTree* GetTree(const void* a) const override { return static_cast<const PropertyTree*>(a); }
    bool SetTree(void* a, std::shared_ptr<PropertyTree> tree) const override {
        auto& target = *static_cast<PropertyTree*>(a);
        // Assigning the tree to itself would be a full copy for no change.
        if (tree.get() == &target) return true;
        // The copy is complete before the target is overwritten, so a tree that sits inside the
        // target can be passed. Null empties the target.
        target = tree ? PropertyTree(*tree) : PropertyTree();
        return true;
    }
};

class SharedTreeType final : public ValueType {
public:
    SharedTreeType() : ValueType(ValueKind::PropertyTree, typeid(std::shared_ptr<PropertyTree>)) {}
    std::string Name() const override { return "Veldane.PropertyTree"; }
    // Null when the pointer holds no tree, unlike the by-value form, which has a tree at all
    // times.
    const PropertyTree* GetTree(const void* a) const override {
        return static_cast<const std::shared_ptr<PropertyTree>*>(a)->get();
    }
    // No copy is made, so later changes through the caller's pointer show up here too. Null is
    // accepted and clears the pointer.
    bool SetTree(void* a, std::shared_ptr<PropertyTree> tree) const override {
        *static_cast<std::shared_ptr<PropertyTree>*>(a) = std::move(tree);
        return true;
    }
};

}  // namespace detail

// The branches are tried from top to bottom and the first match wins, so special types have to
// stand before the general group they belong to.
template <typename T>
const ValueType& ValueTypeOf() {
    using U = std::remove_cv_t<T>;
    // bool and char are integral types too, so both are taken out before the integer branch, which
    // would give them the kinds UInt8 and Int8 or UInt8.
    if constexpr (std::is_same_v<U, bool>) {
        static const detail::BoolType type;
        return type;
    } else if constexpr (std::is_same_v<U, char>) {
        static const detail::CharType type;
        return type;
    } else if constexpr (std::is_integral_v<U>) {
        // signed char and unsigned char arrive here and count as 8-bit numbers; plain char is a
        // separate type and was handled above.
        static const detail::IntegerType<U> type;
        return type;
    } else if constexpr (std::is_floating_point_v<U>) {
        static_assert(std::is_same_v<U, float> || std::is_same_v<U, double>, "long double is not reflected");
        static const detail::FloatingType<U> type;
        return type;
    } else if constexpr (std::is_same_v<U, std::string>) {
        static const detail::StringType type;
        return type;
    } else if constexpr (std::is_same_v<U, Veldane::Timestamp>) {
        static const detail::DateTimeType type;
        return type;
    } else if constexpr (std::is_enum_v<U>) {
        static const detail::EnumType<U> type;
        return type;
    } else if constexpr (std::is_same_v<U, PropertyTree>) {
        // Has to come before the class branch at the end, which would otherwise describe the tree
        // as an object with fields.
        static const detail::TreeType type;
        return type;
    } else if constexpr (detail::IsSharedPtr<U>::value) {
        using E = typename U::element_type;
        if constexpr (std::is_same_v<std::remove_cv_t<E>, PropertyTree>) {
            static const detail::SharedTreeType type;
            return type;
        } else {
            static_assert(std::is_class_v<E> && !std::is_const_v<E>,
                          "a reflected std::shared_ptr must hold a (non-const) registered class");
            static const detail::SharedObjectType<E> type;
            return type;
        }
    } else if constexpr (detail::IsVector<U>::value) {
        // VectorType takes the address of v[i], which does not exist for packed bits, so this
        // specialisation needs its own descriptor.
        if constexpr (std::is_same_v<U, std::vector<bool>>) {
            static const detail::BoolVectorType type;
            return type;
        } else {
            static_assert(std::is_same_v<U, std::vector<typename U::value_type>>,
                          "a reflected std::vector uses the default allocator");
            static const detail::VectorType<typename U::value_type> type;
            return type;
        }
    } else if constexpr (detail::IsStdArray<U>::value) {
        static const detail::ArrayType<typename U::value_type, std::tuple_size_v<U>> type;
        return type;
    } else if constexpr (detail::IsStdMap<U>::value) {
        static const detail::MapType<typename U::key_type, typename U::mapped_type, typename U::key_compare,
                                     typename U::allocator_type>
            type;
        return type;
    } else if constexpr (std::is_class_v<U> && std::is_default_constructible_v<U>) {
        // Compiles for any default-constructible class. Whether the class is registered shows at
        // run time, when DeclaredType gives null if it is not.
        static const detail::ObjectType<U> type;
        return type;
    } else {
        static_assert(detail::kDependentFalse<U>, "this type cannot be a reflected field");
    }
}

// The reference borrows value, which must outlive it. A const object does not compile here,
// because the address is kept as a pointer to non-const.
template <typename T>
ValueRef ValueRef::Of(T& value) {
    return ValueRef(&value, &ValueTypeOf<T>());
}

template <typename T>
T* ValueRef::As() const {
    // The match is exact: a base class, or an integer of another width, gives null even where a
    // conversion would exist.
    if (!*this || type->CppType() != std::type_index(typeid(T))) return nullptr;
    return static_cast<T*>(address);
}

}  // namespace Veldane::Reflection

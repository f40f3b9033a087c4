#pragma once
// Handles through which code that does not know a C++ type reads and writes registered values:
//   Instance   an owned object together with its registered type (what a factory makes). It casts
//              to any registered base or interface the type is assignable to, and to nothing else,
//              so a created service can be handed out as its interface safely.
//   ObjectRef  an object (not owned) seen as a registered type: its fields by name or alias.
//   ValueRef   one value (a field, a list element, a map value): its kind and typed access.
// References do not own what they point at and must not outlive it.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "framework/utilities/type_info.h"
#include "framework/utilities/value_kind.h"

namespace Veldane {
class PropertyTree;
}

namespace Veldane::Reflection {

class ValueRef;
class ObjectRef;
struct MapEntry;

class Instance {
public:
    Instance() = default;
    // `object` must point at an object of exactly `type`.
    Instance(std::shared_ptr<void> object, const TypeInfo* type) : object(std::move(object)), type(type) {
        if (!this->object || !this->type) {
            this->object.reset();
            this->type = nullptr;
        }
    }

    // The object with its dynamic type when that is registered (polymorphic types), else `T`'s.
    // Empty when neither is registered.
    template <typename T>
    static Instance From(std::shared_ptr<T> pointer) {
        if (!pointer) return {};
        if constexpr (std::is_polymorphic_v<T>) {
            if (const TypeInfo* dynamic = FindTypeInfo(std::type_index(typeid(*pointer)))) {
                void* mostDerived = dynamic_cast<void*>(const_cast<std::remove_cv_t<T>*>(pointer.get()));
                return Instance(std::shared_ptr<void>(pointer, mostDerived), dynamic);
            }
        }
        const TypeInfo* declared = FindTypeInfo(std::type_index(typeid(T)));
        if (!declared) return {};
        return Instance(std::shared_ptr<void>(pointer, const_cast<std::remove_cv_t<T>*>(pointer.get())),
                        declared);
    }

    explicit operator bool() const { return type != nullptr; }
    const TypeInfo* Type() const { return type; }
    void* Address() const { return object.get(); }
    const std::shared_ptr<void>& Pointer() const { return object; }

    bool Is(const TypeInfo& target) const { return type && target.IsAssignableFrom(*type); }
    // Shares ownership; null when the type is not assignable to `target`.
    std::shared_ptr<void> AsType(const TypeInfo& target) const;
    template <typename T>
    std::shared_ptr<T> As() const {
        if (!type) return nullptr;
        if (type->CppType() == std::type_index(typeid(T))) return std::static_pointer_cast<T>(object);
        const TypeInfo* target = FindTypeInfo(std::type_index(typeid(T)));
        if (!target) return nullptr;
        std::shared_ptr<void> cast = AsType(*target);
        return cast ? std::static_pointer_cast<T>(cast) : nullptr;
    }

    ObjectRef Ref() const;

private:
    std::shared_ptr<void> object;
    const TypeInfo* type = nullptr;
};

class ValueRef {
public:
    ValueRef() = default;
    // `aux` is for value types whose elements have no address of their own (std::vector<bool>).
    ValueRef(void* address, const ValueType* type, size_t aux = 0) : address(address), type(type), aux(aux) {}
    template <typename T>
    static ValueRef Of(T& value);

    explicit operator bool() const { return address != nullptr && type != nullptr; }
    ValueKind Kind() const;
    const ValueType& Type() const { return *type; }
    void* Address() const { return address; }
    // The value itself when the C++ type is exactly T.
    template <typename T>
    T* As() const;

    // Scalars (Bool to Enum).
    Scalar Get() const;
    bool Set(const Scalar& value) const;
    // Invariant text: numbers with a '.' point and no grouping, bool "true"/"false", a character as
    // its code, an enumeration as its integer value. Reading takes the forms the JSON reader meets:
    // bool in any case, numbers with surrounding white space and a sign, a character as a number or
    // a single character, an enumeration by defined value or member name.
    std::string ToText() const;
    bool FromText(std::string_view text) const;
    // An enumeration value's member name, when defined.
    std::optional<std::string> EnumName() const;

    // Enum, Object and ObjectPtr: the declared registered type.
    const TypeInfo* DeclaredType() const;
    // Object: the object itself; ObjectPtr: the object pointed at (its dynamic type), if any.
    ObjectRef AsObject() const;
    // ObjectPtr: the held object (empty when null); setting refuses objects not assignable to the
    // declared type; an empty instance clears the pointer.
    Instance GetInstance() const;
    bool SetInstance(const Instance& value) const;

    // List and Map.
    size_t Size() const;
    bool Clear() const;
    // List.
    bool FixedSize() const;
    bool Resize(size_t size) const;
    ValueRef Element(size_t index) const;
    // Map.
    std::vector<MapEntry> Entries() const;
    ValueRef GetOrAdd(const Scalar& key) const;
    ValueRef GetOrAddByText(std::string_view keyText) const;
    bool Remove(const Scalar& key) const;

    // PropertyTree: a by-value tree is replaced by a deep copy, a shared one takes the pointer.
    const PropertyTree* GetTree() const;
    bool SetTree(std::shared_ptr<PropertyTree> tree) const;

private:
    void* address = nullptr;
    const ValueType* type = nullptr;
    size_t aux = 0;
};

// One entry of a map, as `ValueRef::Entries` lists them.
struct MapEntry {
    Scalar key;
    std::string keyText;  // the key as text; an enumeration key by member name
    ValueRef value;
};

class ObjectRef {
public:
    ObjectRef() = default;
    // `object` must point at an object of exactly `type`.
    ObjectRef(void* object, const TypeInfo* type)
        : object(type ? object : nullptr), type(object ? type : nullptr) {}
    // The object with its dynamic type when that is registered, else as `T`.
    template <typename T>
    static ObjectRef Of(T& object);

    explicit operator bool() const { return object != nullptr; }
    const TypeInfo* Type() const { return type; }
    void* Address() const { return object; }
    template <typename T>
    T* As() const {
        if (!type) return nullptr;
        if (type->CppType() == std::type_index(typeid(T))) return static_cast<T*>(object);
        const TypeInfo* target = FindTypeInfo(std::type_index(typeid(T)));
        return target ? static_cast<T*>(type->CastTo(object, *target)) : nullptr;
    }

    // A field of this type or a base, by name; empty when there is none.
    ValueRef Field(std::string_view name) const;
    // By alias first, then by name: how the JSON reader matches keys.
    ValueRef FindField(std::string_view key) const;
    // `field` must belong to this type or one of its bases.
    ValueRef Field(const FieldInfo& field) const;
    template <typename F>
    void ForEachField(F&& visit, FieldOrder order = FieldOrder::BaseFirst) const {
        if (!type) return;
        for (const FieldInfo* f : type->AllFields(order)) visit(*f, Field(*f));
    }

private:
    void* object = nullptr;
    const TypeInfo* type = nullptr;
};

template <typename T>
ObjectRef ObjectRef::Of(T& object) {
    if constexpr (std::is_polymorphic_v<T>) {
        if (const TypeInfo* dynamic = FindTypeInfo(std::type_index(typeid(object))))
            return ObjectRef(dynamic_cast<void*>(&object), dynamic);
    }
    return ObjectRef(&object, FindTypeInfo(std::type_index(typeid(T))));
}

}  // namespace Veldane::Reflection

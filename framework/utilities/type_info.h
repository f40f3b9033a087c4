#pragma once
// What the registry knows about one type: its full name as configuration names it
// ("Veldane.Assets.AssetsService"), former names, its base class and interfaces (so assignability
// works through the chain), flags, declared attributes, a parameterless factory, its serializable
// fields and, for enumerations, its members.
//
// Attributes are plain records kept as `std::any`, looked up by their C++ type:
//     if (auto* key = info.GetAttribute<ServiceTypeKeyAttribute>()) ...
// so modules add attribute kinds of their own without this layer knowing them.
//
// A base or interface is named by its C++ type and resolved by the registry when asked, so types
// may be registered in any order; `TypeRegistry::Validate` lists what never got registered.
#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "framework/utilities/value_kind.h"

namespace Veldane::Reflection {

class TypeInfo;
class ValueType;
class Instance;

// The registered type of a C++ type, or nothing.
const TypeInfo* FindTypeInfo(std::type_index type);

enum class FieldOrder {
    BaseFirst,     // the root base's fields first, this type's last
    DerivedFirst,  // this type's fields first, then each base's up the chain
};

struct EnumMember {
    std::string name;
    int64_t value;
};

class FieldInfo {
public:
    using Accessor = std::function<void*(void*)>;

    FieldInfo(const TypeInfo& owner, std::string name, const ValueType& type, bool isPublic, size_t index,
              Accessor access, std::vector<std::any> attributes);

    const std::string& Name() const { return name; }
    // The JSON key that replaces the name (from `SerializeToJsonAsAttribute`), or empty.
    const std::string& Alias() const { return alias; }
    // The key a serializer uses: the alias when there is one, else the name.
    const std::string& Key() const { return alias.empty() ? name : alias; }
    bool IsPublic() const { return isPublic; }
    // Position in its type's declaration order.
    size_t Index() const { return index; }
    const TypeInfo& DeclaringType() const { return *owner; }
    const ValueType& Type() const { return *type; }
    ValueKind Kind() const;

    const std::vector<std::any>& Attributes() const { return attributes; }
    template <typename A>
    const A* GetAttribute() const {
        for (const auto& a : attributes)
            if (const A* found = std::any_cast<A>(&a)) return found;
        return nullptr;
    }
    template <typename A>
    bool HasAttribute() const {
        return GetAttribute<A>() != nullptr;
    }
    // Public fields unless marked DontSerializeToJson or NonSerialized; non-public ones only when
    // marked SerializeToJson or SerializeField, and not DontSerializeToJson.
    bool IsJsonSerializable() const;

    // The field inside `object`, which must point at an object of the declaring type.
    void* AddressIn(void* object) const { return access(object); }

private:
    const TypeInfo* owner;
    std::string name;
    std::string alias;
    const ValueType* type;
    bool isPublic;
    size_t index;
    Accessor access;
    std::vector<std::any> attributes;
};

class TypeInfo {
public:
    enum Flag : uint32_t {
        kAbstract = 1,
        kInterface = 2,
        kObsolete = 4,
        kEnum = 8,
        kDataAsset = 16,  // an engine data asset (configuration nodes are)
        kValueType = 32,  // copied by value; its default is a default-made instance, not nothing
        kFlagsEnum = 64,  // an enumeration whose members combine as bits
    };

    using Upcast = void* (*)(void*);
    using Factory = std::function<std::shared_ptr<void>()>;

    TypeInfo(std::string fullName, std::type_index cppType);
    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;

    const std::string& FullName() const { return fullName; }
    // The part after the last '.'; the part before it.
    std::string_view Name() const;
    std::string_view Namespace() const;
    std::type_index CppType() const { return cppType; }

    bool IsAbstract() const { return (flags & (kAbstract | kInterface)) != 0; }
    bool IsInterface() const { return (flags & kInterface) != 0; }
    bool IsObsolete() const { return (flags & kObsolete) != 0; }
    bool IsEnum() const { return (flags & kEnum) != 0; }
    bool IsFlagsEnum() const { return (flags & kFlagsEnum) != 0; }
    bool IsDataAsset() const { return (flags & kDataAsset) != 0; }
    bool IsValueType() const { return (flags & kValueType) != 0; }
    uint32_t Flags() const { return flags; }

    // The class this one derives from (nothing for roots, interfaces and unregistered bases).
    const TypeInfo* BaseType() const;
    // Interfaces named by this type itself, in declaration order.
    std::vector<const TypeInfo*> Interfaces() const;
    // Every interface this type implements: its own, theirs, then its bases', without repeats.
    std::vector<const TypeInfo*> AllInterfaces() const;
    // `other` is this type, derives from it or implements it.
    bool IsAssignableFrom(const TypeInfo& other) const;
    // Strictly derived through the class chain.
    bool IsSubclassOf(const TypeInfo& other) const;
    // The address of `object` (of this type) seen as `target`, or null when not assignable.
    void* CastTo(void* object, const TypeInfo& target) const;

    const std::vector<std::any>& Attributes() const { return attributes; }
    // With `inherit`, the base classes are searched too, nearest first.
    template <typename A>
    const A* GetAttribute(bool inherit = false) const {
        for (const TypeInfo* t = this; t; t = inherit ? t->BaseType() : nullptr)
            for (const auto& a : t->attributes)
                if (const A* found = std::any_cast<A>(&a)) return found;
        return nullptr;
    }
    template <typename A>
    std::vector<const A*> GetAttributes() const {
        std::vector<const A*> out;
        for (const auto& a : attributes)
            if (const A* found = std::any_cast<A>(&a)) out.push_back(found);
        return out;
    }
    template <typename A>
    bool HasAttribute(bool inherit = false) const {
        return GetAttribute<A>(inherit) != nullptr;
    }
    const std::vector<std::string>& FormerNames() const { return formerNames; }

    // A new instance from the parameterless factory; empty for abstract types and types without one.
    bool CanCreate() const { return static_cast<bool>(factory) && !IsAbstract(); }
    Instance CreateInstance() const;

    // Fields declared by this type, in declaration order.
    const std::vector<const FieldInfo*>& DeclaredFields() const { return declaredView; }
    // Fields of this type and its bases.
    std::vector<const FieldInfo*> AllFields(FieldOrder order = FieldOrder::BaseFirst) const;
    // By name, then by alias; this type first, then its bases.
    const FieldInfo* FindField(std::string_view name) const;
    const FieldInfo* FindFieldByAlias(std::string_view alias) const;

    // Enumerations.
    const std::vector<EnumMember>& EnumMembers() const { return enumMembers; }
    std::optional<int64_t> EnumValue(std::string_view memberName) const;
    // The member's name, the first one declared for the value.
    std::optional<std::string> EnumName(int64_t value) const;
    // A declared value; for a flags enumeration also any combination of declared bits.
    bool IsEnumValueDefined(int64_t value) const;

private:
    template <typename T>
    friend class TypeBuilder;
    template <typename E>
    friend class EnumBuilder;
    friend class TypeRegistry;

    struct BaseLink {
        std::type_index type;
        Upcast upcast;
        bool isInterface;
    };

    const TypeInfo* Resolve(const BaseLink& link) const { return FindTypeInfo(link.type); }

    std::string fullName;
    std::type_index cppType;
    uint32_t flags = 0;
    std::vector<BaseLink> bases;  // at most one class, then interfaces
    std::vector<std::any> attributes;
    std::vector<std::string> formerNames;
    Factory factory;
    std::vector<std::unique_ptr<FieldInfo>> declaredFields;
    std::vector<const FieldInfo*> declaredView;
    std::vector<EnumMember> enumMembers;
};

}  // namespace Veldane::Reflection

#pragma once
// Types by name, instance creation and type enumeration over the type registry.
//
// Names may come from outside (configuration, JSON "core_InstanceType"), so they resolve only
// through the registry: a name never reaches anything the registry does not list. A caller that
// creates from such a name states the base it expects (`ResolveType`, `CreateInstanceAs`), and a
// type that is not assignable to it is refused with a logged error.
//
// Accepted name forms: "Ns.Type"; assembly-qualified "Ns.Type, Assembly[, Version=..., Culture=...,
// PublicKeyToken=...]" (the assembly part is ignored); generic "Ns.Type`1[[Ns.Arg, Assembly]]",
// matched against registered names written "Ns.Type`1[[Ns.Arg]]".
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/utilities/type_registry.h"

namespace Veldane::Utility {

class ReflectionUtility {
public:
    using TypeInfo = Reflection::TypeInfo;
    using Instance = Reflection::Instance;
    using ValueType = Reflection::ValueType;

    // By registered full name, with or without an assembly qualification; nothing when unknown.
    static const TypeInfo* GetType(std::string_view name);
    static bool TryGetType(std::string_view name, const TypeInfo*& type);
    // As GetType after stripping version, culture and public-key token; then through the former
    // names (a generic name's arguments one by one). A generic name whose arguments lack their
    // assembly raises an argument error through Exceptions::Throw.
    static const TypeInfo* GetTypeIncludingFormerNames(std::string_view name);

    // A new instance from the type's parameterless factory; empty (and logged) for abstract types
    // and types without one.
    static Instance CreateInstance(const TypeInfo& type);
    // Nothing when the name does not resolve.
    static Instance CreateInstance(std::string_view typeName);

    // A name from outside, resolved (former names included) and checked against the base the
    // caller expects. Nothing when it does not resolve; nothing and a logged error when the type
    // is not assignable to `expectedBase`.
    static const TypeInfo* ResolveType(std::string_view name, const TypeInfo& expectedBase);
    static Instance CreateInstance(std::string_view typeName, const TypeInfo& expectedBase);
    template <typename Base>
    static std::shared_ptr<Base> CreateInstanceAs(std::string_view typeName) {
        const TypeInfo* base = Reflection::TypeRegistry::Find<Base>();
        if (!base) {
            ReportUnregisteredBase(typeName);
            return nullptr;
        }
        return CreateInstance(typeName, *base).template As<Base>();
    }

    // Registered types assignable to `baseType`, excluding it, in registration order; abstract
    // classes and interfaces only when asked for.
    static std::vector<const TypeInfo*> GetInheritingTypes(const TypeInfo& baseType,
                                                           bool includeAbstract = false,
                                                           bool includeInterfaces = false);
    template <typename Base>
    static std::vector<const TypeInfo*> GetInheritingTypes(bool includeAbstract = false,
                                                           bool includeInterfaces = false) {
        const TypeInfo* base = Reflection::TypeRegistry::Find<Base>();
        return base ? GetInheritingTypes(*base, includeAbstract, includeInterfaces)
                    : std::vector<const TypeInfo*>();
    }
    static std::vector<const TypeInfo*> GetAllTypes();

    // Removes ", Culture=...", ", PublicKeyToken=..." and ", Version=a.b.c.d" from a name.
    static std::string StripAssemblyFullyQualifiedTypeName(std::string_view name);
    static void AddFormerTypeName(std::string oldName, std::string currentName);

    // A default-made instance for value types (enumerations, types registered as ValueType);
    // nothing for reference types.
    static Instance GetDefaultValue(const TypeInfo& type);

    // Field kinds: lists (std::vector, std::array) and maps, and a list's element type.
    static bool IsListOrArray(const ValueType& type);
    static bool IsDictionary(const ValueType& type);
    static const ValueType* GetArrayTypeElementType(const ValueType& type);

private:
    static void ReportUnregisteredBase(std::string_view typeName);
};

}  // namespace Veldane::Utility

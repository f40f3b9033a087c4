#pragma once
// The registry of the types this system defines: the stand-in for reflection over loaded types.
// Each module registers its types from one function, called explicitly at start (no static
// initialisers), e.g.:
//
//     TypeRegistry::Register<ServicesFacadeConfigNode>("Veldane.Config.ServicesFacadeConfigNode")
//         .Base<ConfigNode>()
//         .Field("initializeCoreAutomatically", &ServicesFacadeConfigNode::initializeCoreAutomatically)
//         .Field("servicesConfig", &ServicesFacadeConfigNode::servicesConfig);
//     TypeRegistry::Register<IAssetsService>("Veldane.Assets.IAssetsService")
//         .Interface()
//         .Implements<ICoreService>()
//         .Attribute(ServiceTypeKeyAttribute{"servicesFacade/servicesConfig/assetsServiceType",
//                                            "Veldane.Assets.AssetsService"});
//     TypeRegistry::RegisterEnum<ConsentType>("Veldane.Privacy.ConsentType")
//         .Flags().Value("None", ConsentType::None).Value("PrivacyPolicy", ConsentType::PrivacyPolicy);
//
// Registering a type again under the same name is ignored, so a module's function may run twice;
// a clash (one name for two types, or two names for one) is logged and ignored. Types are listed
// in registration order, which is the enumeration order the start-up relies on.
//
// Registration happens on the main thread before use; lookups are safe from any thread.
#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "framework/utilities/reflection_attributes.h"
#include "framework/utilities/type_info.h"
#include "framework/utilities/value_ref.h"
#include "framework/utilities/value_type.h"

namespace Veldane::Reflection {

template <typename T>
class TypeBuilder;
template <typename E>
class EnumBuilder;

class TypeRegistry {
public:
    template <typename T>
    static TypeBuilder<T> Register(std::string fullName) {
        static_assert(std::is_class_v<T>, "register enumerations with RegisterEnum");
        TypeInfo* info = Add(std::move(fullName), std::type_index(typeid(T)));
        if (info) {
            if constexpr (std::is_abstract_v<T>) {
                info->flags |= TypeInfo::kAbstract;
            } else if constexpr (std::is_default_constructible_v<T>) {
                info->factory = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
            }
        }
        return TypeBuilder<T>(info);
    }

    template <typename E>
    static EnumBuilder<E> RegisterEnum(std::string fullName) {
        static_assert(std::is_enum_v<E>, "RegisterEnum takes an enumeration");
        TypeInfo* info = Add(std::move(fullName), std::type_index(typeid(E)));
        if (info) {
            info->flags |= TypeInfo::kEnum | TypeInfo::kValueType;
            info->factory = [] { return std::static_pointer_cast<void>(std::make_shared<E>()); };
        }
        return EnumBuilder<E>(info);
    }

    static const TypeInfo* Find(std::string_view fullName);
    static const TypeInfo* Find(std::type_index type);
    template <typename T>
    static const TypeInfo* Find() {
        return Find(std::type_index(typeid(T)));
    }
    // Every registered type, in registration order.
    static std::vector<const TypeInfo*> All();

    // Former full name -> current full name.
    static void AddFormerName(std::string formerName, std::string currentName);
    // Keeps a type's former name in its record, as an attribute, and in the name map.
    static void RecordFormerName(TypeInfo& info, std::string previousName) {
        info.formerNames.push_back(previousName);
        info.attributes.emplace_back(FormerlyKnownAsAttribute{previousName});
        AddFormerName(std::move(previousName), info.fullName);
    }
    static std::optional<std::string> CurrentName(std::string_view formerName);

    // What registration left unresolved: bases and interfaces, and the types of fields, that were
    // never registered. Empty when every module registered everything it names.
    static std::vector<std::string> Validate();

private:
    template <typename T>
    friend class TypeBuilder;
    template <typename E>
    friend class EnumBuilder;

    // The new type's record, or null when it is already registered (or clashes).
    static TypeInfo* Add(std::string fullName, std::type_index type);
    static void ReportSecondBase(const TypeInfo& info);
};

// Chained calls that fill a type's record; a builder for an ignored registration does nothing.
template <typename T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo* info) : info(info) {}

    // The class this one derives from (one at most).
    template <typename B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>,
                      "Base<B>: B must be a base class of T");
        if (info) AddBase<B>(false);
        return *this;
    }
    // An interface this type implements (for an interface: one it extends).
    template <typename I>
    TypeBuilder& Implements() {
        static_assert(std::is_base_of_v<I, T> && !std::is_same_v<I, T>,
                      "Implements<I>: I must be a base of T");
        if (info) AddBase<I>(true);
        return *this;
    }
    TypeBuilder& Interface() { return SetFlag(TypeInfo::kInterface | TypeInfo::kAbstract); }
    // Abstract types are never created; C++ abstract classes are marked by themselves.
    TypeBuilder& Abstract() { return SetFlag(TypeInfo::kAbstract); }
    TypeBuilder& Obsolete() { return SetFlag(TypeInfo::kObsolete); }
    TypeBuilder& DataAsset() { return SetFlag(TypeInfo::kDataAsset); }
    TypeBuilder& ValueType() { return SetFlag(TypeInfo::kValueType); }
    TypeBuilder& FormerlyKnownAs(std::string previousName) {
        if (info) TypeRegistry::RecordFormerName(*info, std::move(previousName));
        return *this;
    }
    template <typename A>
    TypeBuilder& Attribute(A attribute) {
        if (info) info->attributes.emplace_back(std::move(attribute));
        return *this;
    }
    // Replaces the parameterless factory (for types without a default constructor, or shared setup).
    TypeBuilder& Factory(std::function<std::shared_ptr<T>()> make) {
        if (info) info->factory = [make = std::move(make)] { return std::static_pointer_cast<void>(make()); };
        return *this;
    }

    // A serializable field, in declaration order. `member` may be declared by a base class of T.
    // The trailing arguments are the field's attributes (e.g. SerializeToJsonAsAttribute{"alias"}).
    template <typename M, typename C, typename... A>
    TypeBuilder& Field(std::string name, M C::*member, A... attributes) {
        return AddField(std::move(name), member, true, std::move(attributes)...);
    }
    template <typename M, typename C, typename... A>
    TypeBuilder& NonPublicField(std::string name, M C::*member, A... attributes) {
        return AddField(std::move(name), member, false, std::move(attributes)...);
    }

    const TypeInfo* Info() const { return info; }

private:
    template <typename B>
    void AddBase(bool isInterface) {
        if (!isInterface)
            for (const auto& link : info->bases)
                if (!link.isInterface) {
                    TypeRegistry::ReportSecondBase(*info);
                    return;
                }
        TypeInfo::Upcast upcast = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        info->bases.push_back({std::type_index(typeid(B)), upcast, isInterface});
    }
    TypeBuilder& SetFlag(uint32_t flag) {
        if (info) info->flags |= flag;
        return *this;
    }
    template <typename M, typename C, typename... A>
    TypeBuilder& AddField(std::string name, M C::*member, bool isPublic, A... attributes) {
        static_assert(!std::is_function_v<M>, "Field takes a data member");
        static_assert(std::is_base_of_v<C, T>, "the field must belong to T or one of its bases");
        static_assert(!std::is_const_v<M>, "a reflected field must be writable");
        if (!info) return *this;
        std::vector<std::any> list;
        (list.emplace_back(std::move(attributes)), ...);
        FieldInfo::Accessor access = [member](void* object) -> void* {
            return &(static_cast<C*>(static_cast<T*>(object))->*member);
        };
        const size_t index = info->declaredFields.size();
        info->declaredFields.push_back(std::make_unique<FieldInfo>(
            *info, std::move(name), ValueTypeOf<M>(), isPublic, index, std::move(access), std::move(list)));
        info->declaredView.push_back(info->declaredFields.back().get());
        return *this;
    }
    TypeInfo* info;
};

template <typename E>
class EnumBuilder {
public:
    explicit EnumBuilder(TypeInfo* info) : info(info) {}

    EnumBuilder& Value(std::string name, E value) {
        if (info)
            info->enumMembers.push_back(
                {std::move(name), static_cast<int64_t>(static_cast<std::underlying_type_t<E>>(value))});
        return *this;
    }
    // Members combine as bits ("A, B").
    EnumBuilder& Flags() {
        if (info) info->flags |= TypeInfo::kFlagsEnum;
        return *this;
    }
    EnumBuilder& Obsolete() {
        if (info) info->flags |= TypeInfo::kObsolete;
        return *this;
    }
    EnumBuilder& FormerlyKnownAs(std::string previousName) {
        if (info) TypeRegistry::RecordFormerName(*info, std::move(previousName));
        return *this;
    }
    template <typename A>
    EnumBuilder& Attribute(A attribute) {
        if (info) info->attributes.emplace_back(std::move(attribute));
        return *this;
    }

    const TypeInfo* Info() const { return info; }

private:
    TypeInfo* info;
};

}  // namespace Veldane::Reflection

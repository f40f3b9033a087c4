#pragma once
// `Json`, the framework's JSON reader and writer.
//
//   auto tree = Json::GetPropertyTreeFromJson(text);         text -> property tree (raises
//   std::string text = Json::GetJsonFromPropertyTree(*tree);    InvalidJsonFormatException)
//   std::string text = Json::SerializeToString(node, true);  registered value -> text
//   auto node = Json::DeserializeFromString<MyNode>(text);   text -> registered value
//
// Values are anything the type registry reflects: registered classes (by value or as
// std::shared_ptr, which keeps the type "core_InstanceType" names), their lists and maps,
// PropertyTree, text and numbers; classes implementing ICustomJsonSerialization write and read
// themselves. Reading raises InvalidJsonFormatException for text that is not JSON (callers that
// read outside text catch it); every other problem is logged and skipped.
//
// The container forms of older versions are gone: they raise, through Exceptions::Throw, "This
// operation is no longer supported, due to Container being removed".
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "framework/json/custom_json_serialization.h"
#include "framework/json/json_deserializer.h"
#include "framework/json/json_parser.h"
#include "framework/json/json_serializer.h"
#include "framework/json/json_writer.h"
#include "framework/utilities/property_tree.h"
#include "framework/utilities/value_type.h"

namespace Veldane::Serialization::Json {

class Json {
public:
    using TypeInfo = Reflection::TypeInfo;
    using Instance = Reflection::Instance;

    template <typename T>
    static std::string SerializeToString(const T& value) {
        return SerializeToString(value, false);
    }
    template <typename T>
    static std::string SerializeToString(const T& value, bool prettyPrint);
    // An instance under its own type; an empty one is null.
    static std::string SerializeToString(const Instance& value, bool prettyPrint = false);

    template <typename T>
    static std::shared_ptr<PropertyTree> SerializeToPropertyTree(const T& value) {
        return GetPropertyTreeFromJson(SerializeToString(value));
    }

    // Empty text logs "Can't deserialize as object" and gives T's default.
    template <typename T>
    static T DeserializeFromString(std::string_view input);
    static Instance DeserializeFromString(const TypeInfo* type, std::string_view input);

    static Instance DeserializeFromPropertyTree(const TypeInfo* type,
                                                const std::shared_ptr<PropertyTree>& propertyTree);
    template <typename T>
    static T DeserializeFromPropertyTree(const std::shared_ptr<PropertyTree>& propertyTree);

    // Empty text gives an empty tree; a bare scalar is held under the empty key.
    static std::shared_ptr<PropertyTree> GetPropertyTreeFromJson(std::string_view input);
    static std::string GetJsonFromPropertyTree(const PropertyTree& propertyTree, bool prettyPrint = false);
    // A null tree raises through Exceptions::Throw and gives empty text.
    static std::string GetJsonFromPropertyTree(const std::shared_ptr<PropertyTree>& propertyTree,
                                               bool prettyPrint = false);

    static std::string Escape(std::string_view stringToEscape) { return JsonWriter::Escape(stringToEscape); }
    static std::string Enquote(std::string_view val) { return JsonWriter::Enquote(val); }

    template <typename T>
    static std::shared_ptr<PropertyTree> SerializeToContainer(const T&) {
        ReportContainerRemoved();
        return nullptr;
    }
    static std::shared_ptr<PropertyTree> GetContainerFromJson(std::string_view input);
    template <typename T>
    static T DeserializeFromContainer(const std::shared_ptr<PropertyTree>&) {
        ReportContainerRemoved();
        return T{};
    }
    static Instance DeserializeFromContainer(const TypeInfo* type,
                                             const std::shared_ptr<PropertyTree>& container);
    static std::string GetJsonFromContainer(const std::shared_ptr<PropertyTree>& container,
                                            bool prettyPrint = false);

private:
    // Registered classes held by value: written and read as objects under their dynamic type.
    template <typename T>
    static constexpr bool kIsPlainObject =
        std::is_class_v<T> && !std::is_same_v<T, std::string> && !std::is_same_v<T, PropertyTree> &&
        !Reflection::detail::IsSharedPtr<T>::value && !Reflection::detail::IsVector<T>::value &&
        !Reflection::detail::IsStdArray<T>::value && !Reflection::detail::IsStdMap<T>::value;

    static void ReportContainerRemoved();
    static void ReportNothingToDeserialize();
    static std::string Finish(std::string text, bool prettyPrint);
};

template <typename T>
std::string Json::SerializeToString(const T& value, bool prettyPrint) {
    std::string out;
    if constexpr (std::is_base_of_v<ICustomJsonSerialization, T>) {
        const TypeInfo* type = Reflection::FindTypeInfo(typeid(value));
        JsonSerializer::SerializeCustom(out, value,
                                        type ? std::string_view(type->FullName()) : typeid(value).name());
    } else if constexpr (kIsPlainObject<T>) {
        auto& object = const_cast<T&>(value);  // only read
        JsonSerializer::SerializeObject(out, Reflection::ObjectRef::Of(object), std::is_abstract_v<T>,
                                        typeid(value).name());
    } else {
        JsonSerializer::Serialize(out, Reflection::ValueRef::Of(const_cast<T&>(value)));
    }
    return Finish(std::move(out), prettyPrint);
}

template <typename T>
T Json::DeserializeFromPropertyTree(const std::shared_ptr<PropertyTree>& propertyTree) {
    T result{};
    if (!propertyTree) {
        JsonDeserializer::ReportNullTree();
        return result;
    }
    if constexpr (std::is_base_of_v<ICustomJsonSerialization, T>) {
        result.Deserialize(*propertyTree);
    } else if constexpr (kIsPlainObject<T>) {
        JsonDeserializer::DeserializeObject(Reflection::ObjectRef::Of(result), *propertyTree);
    } else {
        JsonDeserializer::Deserialize(Reflection::ValueRef::Of(result), propertyTree);
    }
    return result;
}

template <typename T>
T Json::DeserializeFromString(std::string_view input) {
    JsonParser::Document document = JsonParser::Parse(input);
    if (document.tree) return DeserializeFromPropertyTree<T>(document.tree);
    T result{};
    if (!document.value) {
        ReportNothingToDeserialize();
        return result;
    }
    // A bare scalar fills scalars; an object has no fields to give it.
    if constexpr (!kIsPlainObject<T> && !std::is_base_of_v<ICustomJsonSerialization, T>)
        JsonDeserializer::Deserialize(Reflection::ValueRef::Of(result), *document.value);
    return result;
}

}  // namespace Veldane::Serialization::Json

namespace Veldane {
using Json = Serialization::Json::Json;
}  // namespace Veldane

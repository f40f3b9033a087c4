#pragma once
// What the serializer needs to know about registered types: the reserved keys, each type's
// serializable fields (cached, safe from any thread) and the lookup of a JSON key to a field.
#include <string_view>
#include <vector>

#include "framework/utilities/type_info.h"

namespace Veldane::Serialization::Json {

class JsonUtility {
public:
    // The full type name of the object written beside its fields ("Ns.Type", no assembly parts).
    static constexpr std::string_view InstanceTypeKey = "core_InstanceType";
    // The value of a generic object, beside its InstanceTypeKey.
    static constexpr std::string_view InstanceValueKey = "core_InstanceValue";

    // Registers the serializer's own types (ICustomJsonSerialization). Runs once; the facade calls
    // it too, so a module that never calls it still gets custom serialization.
    static void RegisterTypes();

    // The fields of the type and its bases that JSON writes and reads, this type's own first, each
    // type's in declaration order: public fields unless marked DontSerializeToJson or NonSerialized,
    // non-public ones only when marked SerializeToJson or SerializeField (and not DontSerializeToJson).
    static const std::vector<const Reflection::FieldInfo*>& GetSerializableFields(
        const Reflection::TypeInfo& type);
    // The serializable field a key names: by alias first, then by name; null when none.
    static const Reflection::FieldInfo* FindSerializableField(const Reflection::TypeInfo& type,
                                                              std::string_view key);
};

}  // namespace Veldane::Serialization::Json

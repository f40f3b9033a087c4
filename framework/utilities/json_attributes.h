#pragma once
// Declarations that shape how the framework's JSON serializer writes and reads a type or field.
#include <string>

namespace Veldane::Serialization::Json {

// On a non-public field: include it.
struct SerializeToJsonAttribute {};
// On a field: exclude it.
struct DontSerializeToJsonAttribute {};
// On a field: the JSON key to use in place of the field's name.
struct SerializeToJsonAsAttribute {
    std::string Alias;
};
// On a field or an enumeration type: write the value as a quoted string (an enumeration by name).
struct SerializeToJsonAsStringAttribute {};
struct SerializeToJsonDirectlyAttribute {};
// On a type: write its type name under "core_InstanceType".
struct EncodeInstanceTypeToJsonAttribute {};
// On a field holding generic data.
struct GenericObjectAttribute {};

}  // namespace Veldane::Serialization::Json

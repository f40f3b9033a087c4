#pragma once
// Writes registered values as JSON through the type registry's field visitor.
//
//   text        escaped and quoted            numbers  invariant text, bare (NaN, infinities: null)
//   bool        true / false                  char     its numeric code
//   enum        its integer; its name, quoted, when the enumeration type (or the field) is marked
//               SerializeToJsonAsString
//   a field marked SerializeToJsonAsString    its scalar value's text, quoted
//   PropertyTree  its own JSON                ICustomJsonSerialization  the text it returns
//   map         an object keyed by the keys' texts (enumeration keys by name)
//   list        an array of its elements, "[]" when empty
//   object      "core_InstanceType" first when the type is marked EncodeInstanceTypeToJson or the
//               declared type (of the field, list element or map value) is abstract or an
//               interface; then each serializable field, keyed by alias or name
//   a field marked GenericObject: {"core_InstanceType":type,"core_InstanceValue":value}, where
//               list elements and map values are in the same form
//
// What cannot be written (an unregistered type, a reference cycle deeper than the JSON reader's
// limit) is logged ("Unable to parse object {0} of type {1} with key {2}") and written as null, so
// the output is always valid JSON.
#include <string>
#include <string_view>

#include "framework/utilities/value_ref.h"

namespace Veldane::Serialization::Json {

class ICustomJsonSerialization;

class JsonSerializer {
public:
    // `field` is the field that holds the value, if any; its attributes shape the writing.
    static void Serialize(std::string& out, const Reflection::ValueRef& value,
                          const Reflection::FieldInfo* field = nullptr);
    // An object under its dynamic type. `typeName` names it in the message when it is unregistered.
    static void SerializeObject(std::string& out, const Reflection::ObjectRef& object,
                                bool encodeInstanceType, std::string_view typeName);
    static void SerializeCustom(std::string& out, const ICustomJsonSerialization& object,
                                std::string_view typeName);
};

}  // namespace Veldane::Serialization::Json

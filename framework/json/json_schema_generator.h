#pragma once
// Authoring tool, not used at run time: describes a registered type's serializable fields, so a
// designer's editor can offer the right inputs.
//
//   {"type":"object","name":"Ns.Node","fields":{"count":"integer","tags":"List<string>",...},
//    "definitions":{"Ns.Kind":{"type":"enum","values":["A","B"]},"Ns.Child":{"type":"object",...}}}
//
// Field types: "string" (text, char), "integer", "decimal", "boolean"; an enumeration or object by
// its full name, described once under "definitions"; "{0}[]" for fixed arrays and "List<{0}>" for
// lists; "UNKNOWN TYPE" for anything else (maps, property trees).
#include <memory>

#include "framework/utilities/property_tree.h"
#include "framework/utilities/type_info.h"

namespace Veldane::Serialization::Json {

class JsonSchemaGenerator {
public:
    static std::shared_ptr<PropertyTree> Generate(const Reflection::TypeInfo& type);
};

}  // namespace Veldane::Serialization::Json

/*
 * Builds a property tree that describes the fields of a registered type. Generate makes one
 * Describer around the definitions tree; putting a name to a field's type also adds an entry there
 * when that type is an enumeration or object not yet defined, and the fields of such an object are
 * then named in the same manner. The recursion therefore fills the definitions as a side effect,
 * and Generate attaches them once the fields are done.
 */
#include "framework/json/json_schema_generator.h"

#include <string>

#include "framework/json/json_object_type.h"
#include "framework/json/json_property.h"
#include "framework/json/json_utility.h"
#include "framework/utilities/value_type.h"

namespace Veldane::Serialization::Json {

using Reflection::TypeInfo;
using Reflection::ValueKind;
using Reflection::ValueType;

namespace {

std::shared_ptr<PropertyLeaf> Text(std::string value) {
    return std::make_shared<JsonProperty>(std::move(value), JsonObjectType::String);
}

class Describer {
public:
    explicit Describer(PropertyTree& definitions) : definitions(definitions) {}

    // The field list puts a derived type's fields before its bases', so skipping a key already
    // present keeps the derived one.
    std::shared_ptr<PropertyTree> Fields(const TypeInfo& type) {
        auto fields = std::make_shared<PropertyTree>();
        for (const auto* field : JsonUtility::GetSerializableFields(type))
            if (!fields->ContainsKey(field->Key()))
                fields->AddProperty(field->Key(), Text(Name(field->Type())));
        return fields;
    }

private:
    std::string Name(const ValueType& type) {
        const ValueKind kind = type.Kind();
        if (kind == ValueKind::String || kind == ValueKind::Char) return "string";
        if (kind == ValueKind::Bool) return "boolean";
        if (Reflection::IsInteger(kind)) return "integer";
        if (Reflection::IsFloatingPoint(kind)) return "decimal";
        if (kind == ValueKind::Enum || kind == ValueKind::Object || kind == ValueKind::ObjectPtr) {
            const TypeInfo* declared = type.DeclaredType();
            if (!declared) return "UNKNOWN TYPE";
            Define(*declared);
            return declared->FullName();
        }
        // The element is named first and its text then wrapped: a list of fixed integer arrays
        // gives "List<integer[]>". A list without an element type falls through to the unknown
        // name.
        if (kind == ValueKind::List && type.ElementType()) {
            const std::string element = Name(*type.ElementType());
            return type.FixedSize() ? element + "[]" : "List<" + element + ">";
        }
        return "UNKNOWN TYPE";
    }

    void Define(const TypeInfo& type) {
        if (definitions.ContainsKey(type.FullName())) return;
        // Entered before its fields are described, so a type that refers to itself ends.
        auto definition = definitions.AddPropertyTree(type.FullName());
        if (type.IsEnum()) {
            definition->AddProperty("type", Text("enum"));
            auto values = definition->AddPropertyTree("values", std::make_shared<PropertyTree>(true));
            // The count before each add is the next index, so the keys run "0", "1", ... as a
            // sequential tree needs.
            for (const auto& member : type.EnumMembers())
                values->AddProperty(std::to_string(values->Count()), Text(member.name));
            return;
        }
        definition->AddProperty("type", Text("object"));
        definition->AddPropertyTree("fields", Fields(type));
    }

    PropertyTree& definitions;
};

}  // namespace

std::shared_ptr<PropertyTree> JsonSchemaGenerator::Generate(const TypeInfo& type) {
    auto schema = std::make_shared<PropertyTree>();
    auto definitions = std::make_shared<PropertyTree>();
    Describer describer(*definitions);
    // The root is described here and enters the definitions only if a type reached from its fields
    // refers back to it.
    schema->AddProperty("type", Text("object"));
    schema->AddProperty("name", Text(type.FullName()));
    schema->AddPropertyTree("fields", describer.Fields(type));
    schema->AddPropertyTree("definitions", definitions);
    return schema;
}

}  // namespace Veldane::Serialization::Json

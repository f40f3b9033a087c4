/*
 * Writes a registered value as JSON by walking it recursively and appending to the caller's
 * string. The entry points make a Writer, which switches on the value's kind; an object goes
 * through its serializable fields, and an ordinary field comes back into the same switch with a
 * Shape made from its attributes. Fields marked as generic objects take a parallel path that wraps
 * values with their type names. Both paths share the Writer's depth count, which stops reference
 * cycles. A value that cannot be written is replaced by null, because its key or comma may already
 * be in the output.
 */
#include "framework/json/json_serializer.h"

#include <cmath>

#include "framework/json/custom_json_serialization.h"
#include "framework/json/json_attributes.h"
#include "framework/json/json_parser.h"
#include "framework/json/json_utility.h"
#include "framework/json/json_writer.h"
#include "framework/logging/log.h"
#include "framework/utilities/invariant_number.h"
#include "framework/utilities/type_registry.h"
#include "framework/utilities/value_type.h"

namespace Veldane::Serialization::Json {

using Reflection::FieldInfo;
using Reflection::Instance;
using Reflection::ObjectRef;
using Reflection::TypeInfo;
using Reflection::ValueKind;
using Reflection::ValueRef;

namespace {

constexpr std::string_view kUnableToWrite = "Unable to parse object {0} of type {1} with key {2}";
constexpr std::string_view kGenericUnwritable = "Unable to serialize generic object object {0} of type {1}";
constexpr std::string_view kGenericDataUnwritable = "Could not serialize generic data of the {0}";
constexpr std::string_view kGenericElementNull = "Array element is null";

// How one value is to be written. Lists and maps hand asString on to their elements but work
// encodeType out again from the element type. Neither reaches the fields inside an object, whose
// Shape comes from their own attributes.
struct Shape {
    bool asString = false;    // SerializeToJsonAsString on the field
    bool encodeType = false;  // the declared type is abstract: name the object's own type
};

// Only a pointer can hold an object of another type than the declared one, so other kinds answer
// false. A null type, as from a list without an element type, does too.
bool HoldsAbstract(const Reflection::ValueType* type) {
    if (!type || type->Kind() != ValueKind::ObjectPtr) return false;
    const TypeInfo* declared = type->DeclaredType();
    return declared && declared->IsAbstract();
}

class Writer {
public:
    explicit Writer(std::string& out) : out(out) {}

    void Value(const ValueRef& value, const Shape& shape, std::string_view key) {
        if (!value) {
            Unwritable("<unknown>", "<unknown>", key);
            return;
        }
        switch (value.Kind()) {
            case ValueKind::String:
            case ValueKind::DateTime:
                // Text is quoted whatever the Shape says, so asString cannot quote it twice.
                JsonWriter::AppendQuoted(out, std::get<std::string>(value.Get()));
                return;
            case ValueKind::Bool:
            case ValueKind::Char:
            case ValueKind::Int8:
            case ValueKind::Int16:
            case ValueKind::Int32:
            case ValueKind::Int64:
            case ValueKind::UInt8:
            case ValueKind::UInt16:
            case ValueKind::UInt32:
            case ValueKind::UInt64:
                Scalar(value.ToText(), shape.asString);
                return;
            case ValueKind::Float:
            case ValueKind::Double: {
                const double number = std::get<double>(value.Get());
                // JSON has no bare form for NaN or infinities. With asString the test is skipped
                // and the text goes out quoted instead.
                if (!shape.asString && !std::isfinite(number)) {
                    out += "null";
                    return;
                }
                Scalar(value.ToText(), shape.asString);
                return;
            }
            case ValueKind::Enum: {
                const TypeInfo* type = value.DeclaredType();
                if (shape.asString || (type && type->HasAttribute<SerializeToJsonAsStringAttribute>())) {
                    // A value that matches no enumerator has no name, so its number is quoted
                    // instead: 7 becomes "7".
                    JsonWriter::AppendQuoted(out, value.EnumName().value_or(value.ToText()));
                } else {
                    out += value.ToText();
                }
                return;
            }
            case ValueKind::PropertyTree:
                if (const PropertyTree* tree = value.GetTree()) {
                    JsonWriter::Write(*tree, out);
                } else {
                    out += "null";
                }
                return;
            case ValueKind::Object: {
                const ObjectRef object = value.AsObject();
                if (!object) {
                    Unwritable(value.Type().Name(), value.Type().Name(), key);
                    return;
                }
                Object(object, shape.encodeType, key);
                return;
            }
            case ValueKind::ObjectPtr: {
                const Instance instance = value.GetInstance();
                if (!instance) {
                    // With a registered declared type an empty pointer is an ordinary null;
                    // without one the type is unregistered and the loss is logged.
                    if (value.DeclaredType()) {
                        out += "null";
                    } else {
                        Unwritable(value.Type().Name(), value.Type().Name(), key);
                    }
                    return;
                }
                Object(instance.Ref(), shape.encodeType, key);
                return;
            }
            case ValueKind::List: {
                // Enter has already written null when it refuses, so nothing may follow here, not
                // even a bracket or a change of depth.
                if (!Enter(value.Type().Name(), key)) return;
                const size_t size = value.Size();
                const Shape element{shape.asString, HoldsAbstract(value.Type().ElementType())};
                out += '[';
                for (size_t i = 0; i < size; ++i) {
                    if (i) out += ',';
                    Value(value.Element(i), element, key);
                }
                out += ']';
                --depth;
                return;
            }
            case ValueKind::Map: {
                if (!Enter(value.Type().Name(), key)) return;
                const Shape element{shape.asString, HoldsAbstract(value.Type().ElementType())};
                out += '{';
                bool first = true;
                for (const auto& entry : value.Entries()) {
                    if (!first) out += ',';
                    first = false;
                    JsonWriter::AppendQuoted(out, entry.keyText);
                    out += ':';
                    // Messages about a map value name its own key; list elements keep the key of
                    // the list.
                    Value(entry.value, element, entry.keyText);
                }
                out += '}';
                --depth;
                return;
            }
        }
    }

    // The reference must not be empty, since its type is read at once; callers test it first. A
    // custom serializer replaces the whole object, so even with encodeType set no type name is
    // added to its text.
    void Object(const ObjectRef& object, bool encodeType, std::string_view key) {
        const TypeInfo& type = *object.Type();
        if (const ICustomJsonSerialization* custom = AsCustom(object)) {
            Custom(*custom, type.FullName(), key);
            return;
        }
        if (!Enter(type.FullName(), key)) return;
        out += '{';
        bool first = true;
        if (encodeType || type.HasAttribute<EncodeInstanceTypeToJsonAttribute>(true)) {
            JsonWriter::AppendQuoted(out, JsonUtility::InstanceTypeKey);
            out += ':';
            JsonWriter::AppendQuoted(out, type.FullName());
            // The type name took the first place, so the first field needs a comma:
            // {"core_InstanceType":"Ns.Node","count":3}.
            first = false;
        }
        for (const FieldInfo* field : JsonUtility::GetSerializableFields(type)) {
            if (!first) out += ',';
            first = false;
            JsonWriter::AppendQuoted(out, field->Key());
            out += ':';
            Field(object.Field(*field), *field);
        }
        out += '}';
        --depth;
    }

    void Field(const ValueRef& value, const FieldInfo& field) {
        // Tested first, so a SerializeToJsonAsString mark on the same field has no effect: Generic
        // writes its values with a default Shape.
        if (field.HasAttribute<GenericObjectAttribute>()) {
            Generic(value, field.Key());
            return;
        }
        Value(value,
              Shape{field.HasAttribute<SerializeToJsonAsStringAttribute>(), HoldsAbstract(&field.Type())},
              field.Key());
    }

    void Custom(const ICustomJsonSerialization& custom, std::string_view typeName, std::string_view key) {
        std::string text = custom.Serialize();
        // The returned text goes out raw, so it is checked first; one broken text would spoil the
        // whole document.
        if (!JsonParser::IsValidJson(text)) {
            Unwritable(typeName, typeName, key);
            return;
        }
        out += text;
    }

    // {"core_InstanceType":...,"core_InstanceValue":...}; elements and values nest in the same form.
    void Generic(const ValueRef& value, std::string_view key) {
        if (!value) {
            Log::ErrorFormat(kGenericDataUnwritable, key);
            out += "null";
            return;
        }
        std::string typeName = value.Type().Name();
        ObjectRef object;
        // The object is resolved before the wrapper opens: its dynamic type gives the name to
        // write, and an empty one must become a plain null with no wrapper.
        if (value.Kind() == ValueKind::ObjectPtr || value.Kind() == ValueKind::Object) {
            object = value.Kind() == ValueKind::Object ? value.AsObject() : value.GetInstance().Ref();
            if (!object) {
                if (value.Kind() == ValueKind::ObjectPtr && value.DeclaredType()) {
                    out += "null";
                } else {
                    Log::ErrorFormat(kGenericUnwritable, key, typeName);
                    out += "null";
                }
                return;
            }
            typeName = object.Type()->FullName();
        }
        if (!Enter(typeName, key)) return;
        out += '{';
        JsonWriter::AppendQuoted(out, JsonUtility::InstanceTypeKey);
        out += ':';
        JsonWriter::AppendQuoted(out, typeName);
        out += ',';
        JsonWriter::AppendQuoted(out, JsonUtility::InstanceValueKey);
        out += ':';
        switch (value.Kind()) {
            case ValueKind::Object:
            case ValueKind::ObjectPtr:
                // encodeType is false because the wrapper has just named the type. A type marked
                // EncodeInstanceTypeToJson still names itself again inside.
                Object(object, false, key);
                break;
            case ValueKind::List: {
                out += '[';
                for (size_t i = 0; i < value.Size(); ++i) {
                    if (i) out += ',';
                    GenericElement(value.Element(i), key);
                }
                out += ']';
                break;
            }
            case ValueKind::Map: {
                out += '{';
                bool first = true;
                for (const auto& entry : value.Entries()) {
                    if (!first) out += ',';
                    first = false;
                    JsonWriter::AppendQuoted(out, entry.keyText);
                    out += ':';
                    GenericElement(entry.value, entry.keyText);
                }
                out += '}';
                break;
            }
            default:
                Value(value, Shape{}, key);
                break;
        }
        out += '}';
        --depth;
    }

    // An empty pointer among the elements is logged as an error, while Generic would pass it over
    // silently when its declared type is registered. Map values come here too.
    void GenericElement(const ValueRef& element, std::string_view key) {
        if (element && element.Kind() == ValueKind::ObjectPtr && !element.GetInstance()) {
            Log::Error(kGenericElementNull);
            out += "null";
            return;
        }
        Generic(element, key);
    }

    void Unwritable(std::string_view object, std::string_view type, std::string_view key) {
        Log::ErrorFormat(kUnableToWrite, object, type, key);
        out += "null";
    }

    static const ICustomJsonSerialization* AsCustom(const ObjectRef& object) {
        // The lookup runs once and its result is kept, so the interface must be registered before
        // it; the call inside makes sure of that whatever the caller did.
        static const TypeInfo* custom = [] {
            JsonUtility::RegisterTypes();
            return Reflection::TypeRegistry::Find<ICustomJsonSerialization>();
        }();
        if (!custom || !custom->IsAssignableFrom(*object.Type())) return nullptr;
        // CastTo is needed because the interface part may lie at another address than the object's
        // start, and a cast from an untyped address cannot adjust for that.
        return static_cast<const ICustomJsonSerialization*>(object.Type()->CastTo(object.Address(), *custom));
    }

private:
    // Shared objects may point back at their owners: stop at the depth the reader would refuse.
    bool Enter(std::string_view typeName, std::string_view key) {
        // Depth is tested before it is raised: with a limit of 256 the 256th nested call still
        // succeeds and the 257th writes null. A caller that gets true must lower depth when it
        // closes its bracket, or later siblings would run out of levels.
        if (depth >= JsonParser::MaxDepth) {
            Unwritable(typeName, typeName, key);
            return false;
        }
        ++depth;
        return true;
    }

    void Scalar(const std::string& text, bool quoted) {
        if (quoted) {
            JsonWriter::AppendQuoted(out, text);
        } else {
            out += text;
        }
    }

    std::string& out;
    int depth = 0;
};

}  // namespace

void JsonSerializer::Serialize(std::string& out, const ValueRef& value, const FieldInfo* field) {
    Writer writer(out);
    if (field) {
        writer.Field(value, *field);
    } else {
        // The value is tested before its type is read; an empty one still goes to Value, which
        // logs it and writes null.
        writer.Value(value, Shape{false, value && HoldsAbstract(&value.Type())}, "");
    }
}

void JsonSerializer::SerializeObject(std::string& out, const ObjectRef& object, bool encodeInstanceType,
                                     std::string_view typeName) {
    Writer writer(out);
    if (!object) {
        writer.Unwritable(typeName, typeName, "");
        return;
    }
    writer.Object(object, encodeInstanceType, "");
}

void JsonSerializer::SerializeCustom(std::string& out, const ICustomJsonSerialization& object,
                                     std::string_view typeName) {
    Writer(out).Custom(object, typeName, "");
}

}  // namespace Veldane::Serialization::Json

/*
 * Converts between JsonObjectType and the byte that PropertyLeaf keeps as its kind tag, so a
 * JsonProperty has no state of its own beyond the base leaf's.
 */
#include "framework/json/json_property.h"

#include <utility>

namespace Veldane::Serialization::Json {

JsonProperty::JsonProperty(std::string value, JsonObjectType type)
    : PropertyLeaf(std::move(value), static_cast<uint8_t>(type)) {}

void JsonProperty::SetObjectType(JsonObjectType type) {
    SetKind(static_cast<uint8_t>(type));
}

std::shared_ptr<PropertyLeaf> JsonProperty::Clone() const {
    return std::make_shared<JsonProperty>(Value(), ObjectType());
}

JsonObjectType JsonProperty::ObjectTypeOf(std::optional<uint8_t> kind) {
    // The range check takes Null as the highest kind, so a tag numbered above it reads as a
    // string.
    if (!kind || *kind > static_cast<uint8_t>(JsonObjectType::Null)) return JsonObjectType::String;
    return static_cast<JsonObjectType>(*kind);
}

bool JsonProperty::IsNull(const PropertyLeaf& leaf) {
    const auto kind = leaf.Kind();
    if (!kind) return leaf.Value() == "null";
    return *kind == static_cast<uint8_t>(JsonObjectType::Null);
}

}  // namespace Veldane::Serialization::Json

#pragma once
// A property-tree leaf that remembers which JSON kind its text came from, so numbers, true, false
// and null are written back bare and everything else quoted.
//
// The kind travels as the leaf's kind tag, which every copy of a leaf keeps (tree copies, merges),
// so `ObjectTypeOf` reads it from any leaf, a plain `SmartProperty<std::string>` included: a leaf
// without a tag counts as a string.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/json/json_object_type.h"
#include "framework/utilities/property_tree.h"

namespace Veldane::Serialization::Json {

class JsonProperty : public PropertyLeaf {
public:
    JsonProperty(std::string value, JsonObjectType type);

    JsonObjectType ObjectType() const { return ObjectTypeOf(*this); }
    void SetObjectType(JsonObjectType type);
    // True exactly for strings: the text is written between quotes.
    bool EnquoteValue() const { return ObjectType() == JsonObjectType::String; }

    std::shared_ptr<PropertyLeaf> Clone() const override;

    static JsonObjectType ObjectTypeOf(const PropertyLeaf& leaf) { return ObjectTypeOf(leaf.Kind()); }
    static JsonObjectType ObjectTypeOf(std::optional<uint8_t> kind);
    // The JSON null: a leaf of kind Null, or an untagged leaf holding the text "null" (how trees
    // built by hand and configuration patches write it). A quoted "null" is a string.
    static bool IsNull(const PropertyLeaf& leaf);
};

}  // namespace Veldane::Serialization::Json

#pragma once
// Reads property trees into registered values through the type registry's field visitor.
//
// An object takes each key's value into the serializable field the key names (alias first, then
// name); keys without a field are ignored. A subtree is read as the field's type: an object
// (a shared object is created anew, as the type its "core_InstanceType" names when that type is
// registered and assignable to the declared one), a list (one element per index key, in index
// order), a map (keys converted from text), or a PropertyTree (the subtree itself). A leaf is
// converted with invariant-culture rules: bool, numbers, char (a number or one character), text,
// an enumeration by defined value or by name. The JSON null clears the field: empty text, zero,
// false, a null pointer, an empty list or map. A value that does not fit logs "Can't parse and
// match type for field: {0} with value '{1}'" and leaves the field as it was, so a partly
// matching object still loads.
//
// Objects implementing ICustomJsonSerialization read themselves from their subtree. Fields marked
// GenericObject accept the {"core_InstanceType","core_InstanceValue"} form and the plain one.
#include <memory>

#include "framework/utilities/property_tree.h"
#include "framework/utilities/value_ref.h"

namespace Veldane::Serialization::Json {

class JsonDeserializer {
public:
    // A new instance of `type`, or of the type the tree's "core_InstanceType" names when that is
    // registered and assignable to `type`. A null tree or type raises through Exceptions::Throw
    // ("Property tree cannot be null", "Type cannot be null when deserializing object") and gives
    // nothing; so does a type that cannot be created (logged).
    static Reflection::Instance DeserializeFromPropertyTree(const std::shared_ptr<PropertyTree>& tree,
                                                            const Reflection::TypeInfo* type);

    // Fills an existing value from a subtree or a leaf.
    static void Deserialize(const Reflection::ValueRef& target, const std::shared_ptr<PropertyTree>& tree);
    static void Deserialize(const Reflection::ValueRef& target, const PropertyLeaf& leaf);
    static void DeserializeObject(const Reflection::ObjectRef& object, const PropertyTree& tree);

    // The tree's "core_InstanceType" when it resolves (former names included) to a registered type
    // assignable to `requested`; otherwise `requested`.
    static const Reflection::TypeInfo& InstanceType(const PropertyTree& tree,
                                                    const Reflection::TypeInfo& requested);

    static void ReportNullTree();
    static void ReportNullType();
};

}  // namespace Veldane::Serialization::Json

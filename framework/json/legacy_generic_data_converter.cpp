/*
 * Walks a tree bottom up: each subtree is converted before its parent is tested, and the counts
 * add up, so a legacy node whose value is another legacy node returns 2.
 */
#include "framework/json/legacy_generic_data_converter.h"

#include <memory>
#include <string>
#include <vector>

#include "framework/json/json_utility.h"

namespace Veldane::Serialization::Json {

namespace {

constexpr std::string_view kLegacyType = "type";
constexpr std::string_view kLegacyValue = "value";

// The type has to be a leaf, while the value may be a leaf or a subtree; a third member of any
// name rules the node out.
bool IsLegacy(const PropertyTree& tree) {
    return tree.Count() == 2 && tree.ContainsPropertyKey(kLegacyType) && tree.ContainsKey(kLegacyValue);
}

}  // namespace

size_t LegacyGenericDataConverter::Convert(PropertyTree& tree) {
    size_t converted = 0;
    // Copies of the subtree list: rewriting changes the tree under the walk.
    std::vector<std::shared_ptr<PropertyTree>> subtrees;
    for (const auto& entry : tree.PropertyTrees()) subtrees.push_back(entry.value);
    for (const auto& subtree : subtrees) converted += Convert(*subtree);

    if (!IsLegacy(tree)) return converted;
    // Copied out first, because the leaf holding this text is removed on the next line.
    const std::string type = tree.GetProperty(kLegacyType)->Value();
    tree.RemoveProperty(kLegacyType);
    tree.AddProperty(std::string(JsonUtility::InstanceTypeKey), type);
    if (auto leaf = tree.GetProperty(kLegacyValue)) {
        tree.RemoveProperty(kLegacyValue);
        tree.AddProperty(std::string(JsonUtility::InstanceValueKey), leaf);
    } else if (auto value = tree.GetPropertyTree(kLegacyValue)) {
        tree.RemovePropertyTree(kLegacyValue);
        tree.AddPropertyTree(std::string(JsonUtility::InstanceValueKey), value);
    }
    return converted + 1;
}

}  // namespace Veldane::Serialization::Json

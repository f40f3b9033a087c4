#pragma once
// The members of a tree in the order JSON shows them. An object lists its leaves first, then its
// subtrees, each in insertion order. A sequence lists its members by their index keys ("0", "1",
// ...), leaves and subtrees together, so an array that mixes scalars and containers keeps its
// order; members whose keys are not indices follow, leaves first.
#include <memory>
#include <string>
#include <vector>

#include "framework/utilities/property_tree.h"

namespace Veldane::Serialization::Json {

struct TreeMember {
    const PropertyKey* key;
    const PropertyTree::LeafSlot* leaf;  // exactly one of the two is set
    const std::shared_ptr<PropertyTree>* tree;
};

std::vector<TreeMember> MembersInOrder(const PropertyTree& tree, bool byIndex);

}  // namespace Veldane::Serialization::Json

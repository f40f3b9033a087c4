#pragma once
// Authoring tool, not used at run time: rewrites generic data of the older form, an object holding
// exactly a "type" text and a "value", into the current form, "core_InstanceType" and
// "core_InstanceValue", throughout a tree (the tree itself included), in place.
#include <cstddef>

#include "framework/utilities/property_tree.h"

namespace Veldane::Serialization::Json {

class LegacyGenericDataConverter {
public:
    // How many objects were rewritten.
    static size_t Convert(PropertyTree& tree);
};

}  // namespace Veldane::Serialization::Json

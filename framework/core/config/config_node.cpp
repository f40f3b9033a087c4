/*
 * Derives a node's key from the registered name of its dynamic type; an unregistered type gives an
 * empty key.
 */
#include "framework/core/config/config_node.h"

#include <typeinfo>

#include "framework/utilities/type_registry.h"

namespace Veldane::Config {

std::string JsonConfigNode::Key() const {
    const Reflection::TypeInfo* type = Reflection::FindTypeInfo(typeid(*this));
    return type ? std::string(type->Name()) : std::string();
}

}  // namespace Veldane::Config

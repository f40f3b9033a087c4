/*
 * Joins the literal names with registry lookups made anew on each call, so later registrations
 * show up in later results.
 */
#include "framework/utilities/service_attributes.h"

#include "framework/utilities/type_info.h"

namespace Veldane {

std::vector<std::string> ServiceTypeList::Names() const {
    std::vector<std::string> out = names;
    for (const auto& type : types)
        if (const auto* info = Reflection::FindTypeInfo(type)) out.push_back(info->FullName());
    return out;
}

}  // namespace Veldane

/*
 * Picks the variants that apply to a resource and returns them as copies.
 */
#include "framework/assets/assets_resource.h"

namespace Veldane::Assets::Config {

std::vector<AssetsResourceVariant> AssetsResource::GetVariants() const {
    if (HasVariants()) return variants;
    return {defaultVariant};
}

}  // namespace Veldane::Assets::Config

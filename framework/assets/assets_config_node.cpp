/*
 * Turns the configured days into a duration once, 7 days giving 168 hours; later changes to the
 * day count have no effect.
 */
#include "framework/assets/assets_config_node.h"

namespace Veldane::Assets::Config {

std::chrono::system_clock::duration AssetsConfigNode::TemporaryResourcesRetention() {
    if (retention == std::chrono::system_clock::duration::min())
        retention = std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::hours(24) * temporaryResourcesRetention);
    return retention;
}

}  // namespace Veldane::Assets::Config

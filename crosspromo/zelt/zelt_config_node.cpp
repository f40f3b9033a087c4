/*
 * Moves serviceUrl to HTTPS only when it exactly equals the plain-HTTP default, leaving custom
 * addresses alone.
 */
#include "crosspromo/zelt/zelt_config_node.h"

namespace Veldane::CrossPromo::Zelt {

bool ZeltConfigNode::TryUpgradeVersion() {
    if (serviceUrl != kPlainHttpServiceUrl) return false;
    serviceUrl = kDefaultServiceUrl;
    return true;
}

}  // namespace Veldane::CrossPromo::Zelt

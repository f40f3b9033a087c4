/*
 * Moves a node off the former default endpoint; another address is left alone, so repeating the
 * upgrade changes nothing.
 */
#include "framework/metadata/application_metadata_config_node.h"

namespace Veldane::Metadata {

bool ApplicationMetadataConfigNode::TryUpgradeVersion() {
    if (advertisingAttributionReportEndpoint != kFormerAttributionReportEndpoint) return false;
    advertisingAttributionReportEndpoint = kDefaultAttributionReportEndpoint;
    return true;
}

}  // namespace Veldane::Metadata

/*
 * Enters the metadata module's types into the reflection registry, each under its full dotted name
 * and with its links to base types and interfaces. The two data types list their fields as pairs
 * of a name and a member pointer, while the two service types list only their relations. The
 * function keeps no state of its own; its whole effect is in the registry.
 */
#include "framework/metadata/register_metadata_types.h"

#include "framework/core/core_service.h"
#include "framework/metadata/application_metadata_config_node.h"
#include "framework/metadata/application_metadata_service.h"
#include "framework/utilities/service_attributes.h"
#include "framework/utilities/type_registry.h"

namespace Veldane {

void RegisterMetadataTypes() {
    using Reflection::TypeRegistry;
    using namespace Metadata;
    TypeRegistry::Register<LocalizedPrivacyPolicyUrls>("Veldane.Metadata.LocalizedPrivacyPolicyUrls")
        .Field("isoLanguageCode", &LocalizedPrivacyPolicyUrls::isoLanguageCode)
        .Field("privacyPolicyUrl", &LocalizedPrivacyPolicyUrls::privacyPolicyUrl)
        .Field("termsOfServiceUrl", &LocalizedPrivacyPolicyUrls::termsOfServiceUrl);
    using Node = ApplicationMetadataConfigNode;
    TypeRegistry::Register<Node>("Veldane.Metadata.ApplicationMetadataConfigNode")
        .Base<Config::ConfigNode>()
        .Implements<Config::IVersionedConfigNode>()
        .Field("companyIndex", &Node::companyIndex)
        .Field("termsOfServiceUrl", &Node::termsOfServiceUrl)
        .Field("privacyPolicyUrl", &Node::privacyPolicyUrl)
        .Field("localizedUrls", &Node::localizedUrls)
        .Field("advertisingAttributionReportEndpoint", &Node::advertisingAttributionReportEndpoint)
        .Field("appStoreId", &Node::appStoreId);
    // The contract carries the service-identifying attribute; the class registered below is tied
    // to it only through Implements.
    TypeRegistry::Register<IApplicationMetadataService>("Veldane.Metadata.IApplicationMetadataService")
        .Interface()
        .Implements<ICoreService>()
        .Attribute(ServiceIdentifyingTypeAttribute{});
    TypeRegistry::Register<ApplicationMetadataService>("Veldane.Metadata.ApplicationMetadataService")
        .Base<CoreService>()
        .Implements<IApplicationMetadataService>();
}

}  // namespace Veldane

/*
 * Describes the asset configuration classes and the asset service to the reflection registry,
 * tying name strings to C++ types and members.
 */
#include "framework/assets/register_assets_types.h"

#include "framework/assets/assets_config_node.h"
#include "framework/assets/assets_service.h"
#include "framework/core/config/config_node.h"
#include "framework/core/core_service.h"
#include "framework/utilities/type_registry.h"

namespace Veldane {

// Each chain registers a type under a full name, then binds field names to member pointers. The
// strings are independent of the C++ identifiers: renaming a member leaves its registered name as
// it was, while a member left out here has no entry in the chain.
void RegisterAssetsTypes() {
    using Reflection::TypeRegistry;
    using namespace Assets;
    using namespace Assets::Config;
    TypeRegistry::Register<AssetsServerConfig>("Veldane.Assets.Config.AssetsServerConfig")
        .Field("url", &AssetsServerConfig::url);
    TypeRegistry::Register<AssetsResourceVariant>("Veldane.Assets.Config.AssetsResourceVariant")
        .Field("identifier", &AssetsResourceVariant::identifier)
        .Field("resourceName", &AssetsResourceVariant::resourceName)
        .Field("requiredVersion", &AssetsResourceVariant::requiredVersion)
        .Field("serverRelativePath", &AssetsResourceVariant::serverRelativePath)
        .Field("customServerConfig", &AssetsResourceVariant::customServerConfig)
        .Field("streamingAssetsPath", &AssetsResourceVariant::streamingAssetsPath)
        .Field("versionInStreamingAssets", &AssetsResourceVariant::versionInStreamingAssets);
    TypeRegistry::Register<AssetsResource>("Veldane.Assets.Config.AssetsResource")
        .Field("identifier", &AssetsResource::identifier)
        .Field("defaultVariant", &AssetsResource::defaultVariant)
        .Field("variants", &AssetsResource::variants);
    // The inherited part is declared through Base. AssetsService reads its timeout, its retention
    // and the resources whose variants own bundle files from this node.
    TypeRegistry::Register<AssetsConfigNode>("Veldane.Assets.Config.AssetsConfigNode")
        .Base<Veldane::Config::ConfigNode>()
        .Field("timeout", &AssetsConfigNode::timeout)
        .Field("temporaryResourcesRetention", &AssetsConfigNode::temporaryResourcesRetention)
        .Field("serverConfig", &AssetsConfigNode::serverConfig)
        .Field("resources", &AssetsConfigNode::resources);
    // Registers no fields, as the service's settings live in the configuration node; it declares
    // its base and the interface it implements.
    TypeRegistry::Register<AssetsService>("Veldane.Assets.AssetsService")
        .Base<CoreService>()
        .Implements<IAssetsService>();
}

}  // namespace Veldane

/*
 * Enters the configuration classes in the type registry, each under a full name and with the
 * fields that can be reached by string.
 */
#include "framework/core/config/config_node.h"
#include "framework/utilities/type_registry.h"

namespace Veldane::Config {

void RegisterConfigTypes() {
    using Reflection::TypeRegistry;
    // The string and the member pointer are separate: renaming a member breaks the build here, but
    // the registered name stays as it was until changed by hand.
    TypeRegistry::Register<GoogleSheetsCache>("Veldane.Config.GoogleSheetsCache")
        .Field("sheetId", &GoogleSheetsCache::sheetId)
        .Field("json", &GoogleSheetsCache::json);
    TypeRegistry::Register<ConfigNode>("Veldane.Config.ConfigNode")
        .DataAsset()
        .Field("useThisConfig", &ConfigNode::useThisConfig)
        .Field("isUpToDateWithConfig", &ConfigNode::isUpToDateWithConfig)
        .Field("googleSheetsCache", &ConfigNode::googleSheetsCache);
    TypeRegistry::Register<JsonConfigNode>("Veldane.Config.JsonConfigNode").Base<ConfigNode>().Abstract();
    TypeRegistry::Register<IVersionedConfigNode>("Veldane.Config.IVersionedConfigNode").Interface();
    TypeRegistry::Register<PluginsRemoteHandlerConfig>("Veldane.Config.PluginsRemoteHandlerConfig")
        .Base<ConfigNode>()
        .Field("coreDiffKey", &PluginsRemoteHandlerConfig::coreDiffKey);
}

}  // namespace Veldane::Config

/*
 * Describes the core's types to the type registry, so that services can be found and configuration
 * read by name. An interface carries the configuration path and default type name of its service,
 * an implementation is linked to that interface, and each node lists the fields that can be
 * filled. The links rest on strings which the compiler does not check, so a type's name has to be
 * spelled alike in its registration and in the attributes that refer to it.
 */
#include "framework/core/register_core_types.h"

#include <string>

#include "framework/core/activity_service.h"
#include "framework/core/config/config_node.h"
#include "framework/core/config/remote_config_handler.h"
#include "framework/core/core_service.h"
#include "framework/core/input_service.h"
#include "framework/core/logger_configurator_config_node.h"
#include "framework/core/logger_configurator_output_loader.h"
#include "framework/core/logger_configurator_service.h"
#include "framework/core/plugins_remote_config_handler.h"
#include "framework/core/service_interfaces.h"
#include "framework/core/services_facade_config_node.h"
#include "framework/core/strovel_host_service.h"
#include "framework/utilities/service_attributes.h"
#include "framework/utilities/type_registry.h"

namespace Veldane {

namespace {

using Reflection::TypeRegistry;

// The key "assetsServiceType" gives "servicesFacade/servicesConfig/assetsServiceType", the place
// where a configuration names the implementation to use.
std::string KeyPath(const char* key) {
    return std::string("servicesFacade/servicesConfig/") + key;
}

// A keyed service of this build: failing to start fails the framework.
template <typename I>
void Keyed(const char* name, const char* key, const char* defaultType) {
    // The default is a type name and not a C++ type, so the core can point to an implementation
    // such as the asset service without including its header. The link to `ICoreService` is what
    // makes implementations of the interface count as services.
    TypeRegistry::Register<I>(name)
        .Interface()
        .template Implements<ICoreService>()
        .Attribute(ServiceTypeKeyAttribute{KeyPath(key), defaultType})
        .Attribute(ServiceInitializationConfigurationAttribute{true});
}

// The interface of a service this build does not ship: known to the registry, never a candidate.
template <typename I>
void Absent(const char* name) {
    // Leaving out `Implements<ICoreService>()` is what keeps the type from being a candidate: the
    // registry knows only the links stated here, whatever the C++ class derives from.
    TypeRegistry::Register<I>(name).Interface();
}

void RegisterServiceContract() {
    // These links repeat the C++ inheritance by hand, because `typeid` gives no list of bases. A
    // service is recognized through the chain: `LoggerConfiguratorService` leads to
    // `AsyncCoreService`, then `IAsyncCoreService`, then `ICoreService`.
    TypeRegistry::Register<ICoreServiceBase>("Veldane.ICoreServiceBase").Interface();
    TypeRegistry::Register<ICoreService>("Veldane.ICoreService").Interface().Implements<ICoreServiceBase>();
    TypeRegistry::Register<IAsyncCoreService>("Veldane.IAsyncCoreService")
        .Interface()
        .Implements<ICoreService>();
    // The two bases are registered so that the built-in services can name them with `Base`.
    TypeRegistry::Register<CoreService>("Veldane.CoreService").Implements<ICoreService>();
    TypeRegistry::Register<AsyncCoreService>("Veldane.AsyncCoreService").Implements<IAsyncCoreService>();
    // Has no link to `ICoreService`, so handlers for remote configuration are not taken for
    // services; the facade node names its handler in a field of its own.
    TypeRegistry::Register<Config::IRemoteConfigHandler>("Veldane.Config.IRemoteConfigHandler").Interface();
}

// Each default name must equal the name its implementation is registered under. For input,
// "Veldane.Input.InputService" here matches the registration in `RegisterBuiltInServices`.
void RegisterServiceInterfaces() {
    Keyed<Localization::ILocalizationService>("Veldane.Localization.ILocalizationService",
                                              "localizationServiceType",
                                              "Veldane.Localization.LocalizationService");
    Keyed<Assets::IAssetsService>("Veldane.Assets.IAssetsService", "assetsServiceType",
                                  "Veldane.Assets.AssetsService");
    Keyed<Orvin::IStrovelHostService>("Veldane.Orvin.IStrovelHostService", "strovelHostServiceType",
                                      "Veldane.Orvin.StrovelHostService");
    Keyed<FilteredLoggerConfigurator::ILoggerConfiguratorService>(
        "Veldane.FilteredLoggerConfigurator.ILoggerConfiguratorService", "loggerConfiguratorServiceType",
        "Veldane.FilteredLoggerConfigurator.LoggerConfiguratorService");
    Keyed<Input::IInputService>("Veldane.Input.IInputService", "inputServiceType",
                                "Veldane.Input.InputService");
    Keyed<IActivityService>("Veldane.IActivityService", "activityModuleType", "Veldane.ActivityService");

    // These get a name but no configuration path, default type or start rule.
    Absent<Data::IDataService>("Veldane.Data.IDataService");
    Absent<Store::IStoreService>("Veldane.Store.IStoreService");
    Absent<States::IStateService>("Veldane.States.IStateService");
    Absent<UI::IUIService>("Veldane.UI.IUIService");
    Absent<Audio::IAudioService>("Veldane.Audio.IAudioService");
    Absent<Advertisements::IAdvertsService>("Veldane.Advertisements.IAdvertsService");
    Absent<Plugins::IPluginsService>("Veldane.Plugins.IPluginsService");
    Absent<DateTime::IDateTimeProviderService>("Veldane.DateTime.IDateTimeProviderService");
}

// The order of registration is not the order of starting: `StrovelHostService` comes first here,
// yet its attribute places it after the logger configurator. The attribute names the interface, so
// the rule still holds when a configuration selects another implementation.
void RegisterBuiltInServices() {
    // The host object comes after the logger configurator, so what it logs is filtered as configured.
    TypeRegistry::Register<Orvin::StrovelHostService>("Veldane.Orvin.StrovelHostService")
        .Base<CoreService>()
        .Implements<Orvin::IStrovelHostService>()
        .Attribute(InitializeAfterServicesAttribute(
            std::vector<std::string>{"Veldane.FilteredLoggerConfigurator.ILoggerConfiguratorService"}));
    TypeRegistry::Register<FilteredLoggerConfigurator::LoggerConfiguratorService>(
        "Veldane.FilteredLoggerConfigurator.LoggerConfiguratorService")
        .Base<AsyncCoreService>()
        .Implements<FilteredLoggerConfigurator::ILoggerConfiguratorService>();
    // `Base` states where the behaviour comes from and `Implements` which service it is; the
    // second link ties the class to the path and default given for `IInputService`.
    TypeRegistry::Register<Input::InputService>("Veldane.Input.InputService")
        .Base<CoreService>()
        .Implements<Input::IInputService>();
    TypeRegistry::Register<ActivityService>("Veldane.ActivityService")
        .Base<AsyncCoreService>()
        .Implements<IActivityService>();
    // Linked to the handler interface alone, so it can be chosen by name as a handler but is not a
    // service candidate.
    TypeRegistry::Register<Initialization::PluginsRemoteConfigHandler>(
        "Veldane.Initialization.PluginsRemoteConfigHandler")
        .Implements<Config::IRemoteConfigHandler>();
}

// Each string is the field's name in the configuration and the pointer is the member it fills.
// Renaming a member is harmless if its string stays, while changing a string cuts off
// configurations already stored under it.
void RegisterNodes() {
    using Config::ServicesConfig;
    using Config::ServicesFacadeConfigNode;
    // Services registered with `Absent` have fields here too, such as `storeServiceType`, so a
    // configuration that names them has somewhere to be read into.
    TypeRegistry::Register<ServicesConfig>("Veldane.Config.ServicesConfig")
        .Field("assetsServiceType", &ServicesConfig::assetsServiceType)
        .Field("advertsServiceType", &ServicesConfig::advertsServiceType)
        .Field("audioServiceType", &ServicesConfig::audioServiceType)
        .Field("dataServiceType", &ServicesConfig::dataServiceType)
        .Field("localizationServiceType", &ServicesConfig::localizationServiceType)
        .Field("loggerConfiguratorServiceType", &ServicesConfig::loggerConfiguratorServiceType)
        .Field("pluginsServiceType", &ServicesConfig::pluginsServiceType)
        .Field("stateServiceType", &ServicesConfig::stateServiceType)
        .Field("storeServiceType", &ServicesConfig::storeServiceType)
        .Field("dateTimeServiceType", &ServicesConfig::dateTimeServiceType);
    // The `servicesConfig` field is the middle step of the paths built by `KeyPath`, so its string
    // must agree with the one there.
    TypeRegistry::Register<ServicesFacadeConfigNode>("Veldane.Config.ServicesFacadeConfigNode")
        .Base<Config::ConfigNode>()
        .Field("initializeCoreAutomatically", &ServicesFacadeConfigNode::initializeCoreAutomatically)
        .Field("remoteConfigHandlerTypeName", &ServicesFacadeConfigNode::remoteConfigHandlerTypeName)
        .Field("waitForRemoteConfig", &ServicesFacadeConfigNode::waitForRemoteConfig)
        .Field("servicesConfig", &ServicesFacadeConfigNode::servicesConfig)
        .Field("ignoredInitializationFailureTypes",
               &ServicesFacadeConfigNode::ignoredInitializationFailureTypes);
    TypeRegistry::Register<Input::InputConfig>("Veldane.Input.InputConfig")
        .Base<Config::ConfigNode>()
        .Field("createEventSystem", &Input::InputConfig::createEventSystem);
    TypeRegistry::Register<ActivityConfig>("Veldane.ActivityConfig")
        .Base<Config::ConfigNode>()
        .Field("activityStateKey", &ActivityConfig::activityStateKey);

    using FilteredLogger::Severity;
    using FilteredLogger::Config::CategoryConfig;
    using namespace FilteredLoggerConfigurator;
    // Marked as flags because filters combine severities, as the release default of Warning and
    // Error does.
    TypeRegistry::RegisterEnum<Severity>("Veldane.FilteredLogger.Severity")
        .Flags()
        .Value("None", Severity::None)
        .Value("Info", Severity::Info)
        .Value("Warning", Severity::Warning)
        .Value("Error", Severity::Error)
        .Value("All", Severity::All);
    TypeRegistry::Register<CategoryConfig>("Veldane.FilteredLogger.Config")
        .Field("category", &CategoryConfig::category)
        .Field("logTypeFilter", &CategoryConfig::logTypeFilter)
        .Field("minimumPriority", &CategoryConfig::minimumPriority)
        .Field("readOnlyCategory", &CategoryConfig::readOnlyCategory);
    // One registration serves the release, development and editor blocks of the logger node, which
    // share this type.
    TypeRegistry::Register<BuildFilterSettings>("Veldane.FilteredLoggerConfigurator.BuildFilterSettings")
        .Field("outputType", &BuildFilterSettings::outputType)
        .Field("typeFilter", &BuildFilterSettings::typeFilter)
        .Field("autogenerateCategories", &BuildFilterSettings::autogenerateCategories);
    TypeRegistry::Register<CategoryGroup>("Veldane.FilteredLoggerConfigurator.CategoryGroup")
        .Field("name", &CategoryGroup::name)
        .Field("categories", &CategoryGroup::categories)
        .Field("disableNameChanges", &CategoryGroup::disableNameChanges)
        .Field("disableCategoriesChanges", &CategoryGroup::disableCategoriesChanges);
    // The merged category list and its built flag are left out: they are derived from the three
    // category fields and are not part of the configuration.
    TypeRegistry::Register<LoggerConfiguratorConfigNode>(
        "Veldane.FilteredLoggerConfigurator.LoggerConfiguratorConfigNode")
        .Base<Config::ConfigNode>()
        .Field("releaseBuildFilterSettings", &LoggerConfiguratorConfigNode::releaseBuildFilterSettings)
        .Field("devBuildFilterSettings", &LoggerConfiguratorConfigNode::devBuildFilterSettings)
        .Field("editorFilterSettings", &LoggerConfiguratorConfigNode::editorFilterSettings)
        .Field("predefinedCategories", &LoggerConfiguratorConfigNode::predefinedCategories)
        .Field("customCategories", &LoggerConfiguratorConfigNode::customCategories)
        .Field("groupedCategories", &LoggerConfiguratorConfigNode::groupedCategories);
}

}  // namespace

// Goes from the general to the specific: the service contract comes before the interfaces that
// refer to it, and those before the implementations.
void RegisterCoreTypes() {
    Config::RegisterConfigTypes();
    RegisterServiceContract();
    RegisterServiceInterfaces();
    RegisterBuiltInServices();
    RegisterNodes();
    // The loader is registered with the logger itself and not in the type registry. It guards
    // against a second registration on its own.
    FilteredLoggerConfigurator::LoggerConfiguratorOutputLoader::Register();
}

}  // namespace Veldane

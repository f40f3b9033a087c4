/*
 * Holds start-up settings as plain data whose member initialisers are the defaults, so a new node
 * is usable before any configuration is read into it. The service choices sit by value in one
 * nested struct.
 */
#pragma once
// Node "servicesFacade": how the framework starts and which implementation each keyed service uses.
#include <string>
#include <vector>

#include "framework/core/config/config_node.h"

namespace Veldane::Config {

// Each name starts as an empty string, so an entry that was never set reads as empty text.
struct ServicesConfig {
    std::string assetsServiceType;
    std::string advertsServiceType;
    std::string audioServiceType;
    std::string dataServiceType;
    std::string localizationServiceType;
    std::string loggerConfiguratorServiceType;
    std::string pluginsServiceType;
    std::string stateServiceType;
    std::string storeServiceType;
    std::string dateTimeServiceType;
};

class ServicesFacadeConfigNode : public ConfigNode {
public:
    static constexpr const char* kKey = "servicesFacade";
    static constexpr const char* kDefaultRemoteConfigHandler =
        "Veldane.Initialization.PluginsRemoteConfigHandler";
    // Returns the same constant that static callers use, so both lookups agree on the key.
    std::string Key() const override { return kKey; }

    bool initializeCoreAutomatically = true;
    std::string remoteConfigHandlerTypeName = kDefaultRemoteConfigHandler;
    bool waitForRemoteConfig = false;
    ServicesConfig servicesConfig;
    std::vector<std::string> ignoredInitializationFailureTypes;
};

using ModulesFacadeConfig [[deprecated("use ServicesFacadeConfigNode")]] = ServicesFacadeConfigNode;

}  // namespace Veldane::Config

#include "framework/core/logger_configurator_service.h"

#include "framework/core/config/config_tools.h"
#include "framework/core/logger_configurator_config_node.h"

namespace Veldane::FilteredLoggerConfigurator {

void LoggerConfiguratorService::InitializeService(std::function<void(bool)> callback) {
    // The store keeps one live node per key while someone holds it: the same object the loader
    // handed to the logger.
    if (auto config = Config::ConfigTools::LoadConfig())
        node = config->GetDeserializedPropertyTree<LoggerConfiguratorConfigNode>(
            LoggerConfiguratorConfigNode::kKey);
    callback(true);
}

void LoggerConfiguratorService::DeinitializeService(std::function<void()> callback) {
    node.reset();
    callback();
}

const FilteredLogger::Config::ILoggerOutputConfig* LoggerConfiguratorService::LoggerOutputConfig() const {
    return node.get();
}

}  // namespace Veldane::FilteredLoggerConfigurator

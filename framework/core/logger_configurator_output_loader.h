#pragma once
// The build's logger configuration loader: hands the "logger" node to the logger and tells it when
// a configuration patch changed that node.
#include <memory>

#include "engine/core/event.h"
#include "framework/logging/logger_output_config_loader.h"

namespace Veldane::FilteredLoggerConfigurator {

class LoggerConfiguratorConfigNode;

class LoggerConfiguratorOutputLoader : public FilteredLogger::ILoggerOutputConfigLoader {
public:
    LoggerConfiguratorOutputLoader();
    ~LoggerConfiguratorOutputLoader() override;

    const FilteredLogger::Config::ILoggerOutputConfig* Load() override;
    bool AutogenerateCategories() const override;

    // Registers this loader with the logger; safe to call more than once.
    static void Register();

private:
    std::shared_ptr<LoggerConfiguratorConfigNode> node;
    engine::Subscription updated;
};

}  // namespace Veldane::FilteredLoggerConfigurator

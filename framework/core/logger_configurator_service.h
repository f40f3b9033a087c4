/*
 * Exposes the logger configuration as a service, with a null result when there is no configuration
 * or node to show.
 */
#pragma once
// The logger configurator service: nothing to start, it only exposes the "logger" node in use.
#include <functional>
#include <memory>

#include "framework/core/core_service.h"
#include "framework/logging/logger_output_config.h"

namespace Veldane::FilteredLoggerConfigurator {

class LoggerConfiguratorConfigNode;

class ILoggerConfiguratorService : public virtual ICoreService {
public:
    virtual const FilteredLogger::Config::ILoggerOutputConfig* LoggerOutputConfig() const = 0;
};

class LoggerConfiguratorService : public AsyncCoreService, public virtual ILoggerConfiguratorService {
public:
    // The pointer is borrowed from the service: it is null before the start and after the stop, so
    // callers should not keep it.
    const FilteredLogger::Config::ILoggerOutputConfig* LoggerOutputConfig() const override;

protected:
    // Reports success before returning, even when no node was found.
    void InitializeService(std::function<void(bool)> callback) override;
    void DeinitializeService(std::function<void()> callback) override;

private:
    // Shared ownership keeps the node alive until the stop.
    std::shared_ptr<LoggerConfiguratorConfigNode> node;
};

}  // namespace Veldane::FilteredLoggerConfigurator

namespace Veldane {
using ILoggerConfiguratorModule [[deprecated("use ILoggerConfiguratorService")]] =
    FilteredLoggerConfigurator::ILoggerConfiguratorService;
}  // namespace Veldane

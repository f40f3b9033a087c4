#pragma once
// What an output configuration tells the logger: which categories it filters (none: all pass),
// which severities it takes, the full type name of the output that writes its messages, and
// whether it replaces the built-in engine-console output.
#include <string>
#include <vector>

#include "framework/logging/category_config.h"
#include "framework/logging/severity.h"

namespace Veldane::FilteredLogger::Config {

class ILoggerOutputConfig {
public:
    virtual ~ILoggerOutputConfig() = default;

    // May be null; read once when the configuration is added.
    virtual const std::vector<CategoryConfig>* Categories() const = 0;
    virtual Severity TypeFilter() const = 0;
    // A name registered with `LoggerOutputRegistry`, e.g. "Veldane.FilteredLogger.Output.OrvinOutput".
    virtual std::string OutputProviderType() const = 0;
    virtual bool DisableBuiltInOutput() const = 0;

    // The configuration's type name as the logger's own warnings show it; by default the class
    // name without its namespaces.
    virtual std::string ConfigTypeName() const;
};

// The built-in configuration: everything to the engine console, no categories.
class DefaultOutputConfig : public ILoggerOutputConfig {
public:
    const std::vector<CategoryConfig>* Categories() const override { return nullptr; }
    Severity TypeFilter() const override { return kAllSeverityBits; }
    std::string OutputProviderType() const override;
    bool DisableBuiltInOutput() const override { return false; }
    std::string ConfigTypeName() const override { return "DefaultOutputConfig"; }
};

}  // namespace Veldane::FilteredLogger::Config

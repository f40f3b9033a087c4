#pragma once
// Node "logger": the output configuration used in builds. Each kind of build (release, development,
// editor) has its own output type, severity filter and category switch; the categories are shared.
#include <string>
#include <vector>

#include "framework/core/config/config_node.h"
#include "framework/logging/category_config.h"
#include "framework/logging/logger_output_config.h"

namespace Veldane::FilteredLoggerConfigurator {

struct BuildFilterSettings {
    std::string outputType = "Veldane.FilteredLogger.Output.OrvinOutput";
    FilteredLogger::Severity typeFilter = FilteredLogger::kAllSeverityBits;
    bool autogenerateCategories = true;
};

struct CategoryGroup {
    std::string name = "New Group";
    std::vector<FilteredLogger::Config::CategoryConfig> categories;
    bool disableNameChanges = false;
    bool disableCategoriesChanges = false;
};

class LoggerConfiguratorConfigNode : public Config::ConfigNode,
                                     public FilteredLogger::Config::ILoggerOutputConfig {
public:
    static constexpr const char* kKey = "logger";
    static constexpr const char* kFormerEngineOutputName = "FilteredLogger.Output.OrvinOutput";

    LoggerConfiguratorConfigNode();
    std::string Key() const override { return kKey; }

    BuildFilterSettings releaseBuildFilterSettings;
    BuildFilterSettings devBuildFilterSettings;
    BuildFilterSettings editorFilterSettings;
    CategoryGroup predefinedCategories;
    std::vector<FilteredLogger::Config::CategoryConfig> customCategories;
    std::vector<CategoryGroup> groupedCategories;

    // The settings of the running kind of build.
    const BuildFilterSettings& CurrentBuildFilterSettings() const;

    const std::vector<FilteredLogger::Config::CategoryConfig>* Categories() const override;
    FilteredLogger::Severity TypeFilter() const override { return CurrentBuildFilterSettings().typeFilter; }
    // An output name the logger does not know falls back to the standard-output console, so a typo
    // in the configuration never leaves the build without logs.
    std::string OutputProviderType() const override;
    bool DisableBuiltInOutput() const override { return true; }
    std::string ConfigTypeName() const override { return "LoggerConfiguratorConfigNode"; }

    bool Validate() override;

private:
    mutable bool categoriesBuilt = false;
    mutable std::vector<FilteredLogger::Config::CategoryConfig> allCategories;
};

}  // namespace Veldane::FilteredLoggerConfigurator

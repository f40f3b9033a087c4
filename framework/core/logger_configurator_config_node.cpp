/*
 * Turns the stored logger settings into the answers the logger asks for. The kind of build selects
 * one of three settings blocks, which supplies the severity filter and the output name, while the
 * categories are merged from lists that all builds share.
 */
#include "framework/core/logger_configurator_config_node.h"

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/log_text.h"
#include "framework/logging/console_output.h"
#include "framework/logging/logger_output_registry.h"
#include "framework/logging/orvin_output.h"
#include "framework/utilities/reflection_utility.h"

namespace Veldane::FilteredLoggerConfigurator {

LoggerConfiguratorConfigNode::LoggerConfiguratorConfigNode() {
    // Release builds leave out Info by default; the other two blocks keep the default of all
    // severities.
    releaseBuildFilterSettings.typeFilter =
        FilteredLogger::Severity::Warning | FilteredLogger::Severity::Error;
    predefinedCategories.name = "Predefined Categories";
    predefinedCategories.disableNameChanges = true;
}

const BuildFilterSettings& LoggerConfiguratorConfigNode::CurrentBuildFilterSettings() const {
    // Asked at run time and before `NDEBUG`, so an editor compiled with optimizations still gets
    // the editor block.
    if (engine::Application::IsEditor()) return editorFilterSettings;
#ifdef NDEBUG
    return releaseBuildFilterSettings;
#else
    return devBuildFilterSettings;
#endif
}

const std::vector<FilteredLogger::Config::CategoryConfig>* LoggerConfiguratorConfigNode::Categories() const {
    // Merged on the first call and then reused. Duplicates are kept: 2 predefined, 1 custom and
    // groups of 3 and 1 categories give 7 entries, in that order.
    if (!categoriesBuilt) {
        categoriesBuilt = true;
        allCategories = predefinedCategories.categories;
        allCategories.insert(allCategories.end(), customCategories.begin(), customCategories.end());
        for (const auto& group : groupedCategories)
            allCategories.insert(allCategories.end(), group.categories.begin(), group.categories.end());
    }
    return &allCategories;
}

std::string LoggerConfiguratorConfigNode::OutputProviderType() const {
    const std::string& name = CurrentBuildFilterSettings().outputType;
    // A registered name is returned as it is. The lookups below count only if their result is
    // registered as an output too, since a known type need not be one.
    if (FilteredLogger::LoggerOutputRegistry::IsRegistered(name)) return name;
    // Former names resolve through the type registry to the output's current name.
    if (const auto* type = Utility::ReflectionUtility::GetTypeIncludingFormerNames(name);
        type && FilteredLogger::LoggerOutputRegistry::IsRegistered(type->FullName()))
        return type->FullName();
    if (auto current = Reflection::TypeRegistry::CurrentName(name);
        current && FilteredLogger::LoggerOutputRegistry::IsRegistered(*current))
        return *current;
    engine::Debug::LogError("Logger output type '" + engine::LogText::Cut(name) + "' is unknown. Using '" +
                            std::string(FilteredLogger::Output::ConsoleOutput::kTypeName) + "' instead.");
    return std::string(FilteredLogger::Output::ConsoleOutput::kTypeName);
}

bool LoggerConfiguratorConfigNode::Validate() {
    bool changed = false;
    for (BuildFilterSettings* settings :
         {&releaseBuildFilterSettings, &devBuildFilterSettings, &editorFilterSettings})
        if (settings->outputType == kFormerEngineOutputName) {
            settings->outputType = std::string(FilteredLogger::Output::OrvinOutput::kTypeName);
            changed = true;
        }
    // True when at least one of the three blocks held the former name, which tells the caller that
    // the node was altered.
    return changed;
}

}  // namespace Veldane::FilteredLoggerConfigurator

/*
 * Gives the logger its output configuration from the "logger" node, or null when there is none to
 * use. The node is held in a member, so the raw pointer returned by `Load` stays valid while the
 * loader keeps it.
 */
#include "framework/core/logger_configurator_output_loader.h"

#include "engine/core/application.h"
#include "framework/core/config/config_tools.h"
#include "framework/core/logger_configurator_config_node.h"
#include "framework/logging/logger_output_initializer.h"

namespace Veldane::FilteredLoggerConfigurator {

LoggerConfiguratorOutputLoader::LoggerConfiguratorOutputLoader() = default;
LoggerConfiguratorOutputLoader::~LoggerConfiguratorOutputLoader() = default;

const FilteredLogger::Config::ILoggerOutputConfig* LoggerConfiguratorOutputLoader::Load() {
    // The editor keeps the engine console with everything on.
    if (engine::Application::IsEditor()) return nullptr;
    auto config = Config::ConfigTools::LoadConfig();
    if (!config) return nullptr;
    node =
        config->GetDeserializedPropertyTree<LoggerConfiguratorConfigNode>(LoggerConfiguratorConfigNode::kKey);
    if (!node) return nullptr;
    updated = node->UpdatedExternally.Subscribe([this] {
        const FilteredLogger::Config::ILoggerOutputConfig* current = node.get();
        // The same node is passed as old and new, so a handler cannot find the change by comparing
        // the two and has to read the settings again.
        LoggerOutputConfigChangedFrom.Invoke(current, current);
    });
    return node.get();
}

bool LoggerConfiguratorOutputLoader::AutogenerateCategories() const {
    // Before a successful `Load` there is no node, and the answer is false.
    return node ? node->CurrentBuildFilterSettings().autogenerateCategories : false;
}

void LoggerConfiguratorOutputLoader::Register() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // Hands over a factory rather than an instance, so the logger owns the loader it makes.
    FilteredLogger::LoggerOutputInitializer::RegisterLoader(
        [] { return std::make_unique<LoggerConfiguratorOutputLoader>(); });
}

}  // namespace Veldane::FilteredLoggerConfigurator

/*
 * Keeps one process-wide list of loader factories and the logger they feed. Factories registered
 * before a logger is attached are only stored; `LoadOutputsConfigs` attaches it and hands over the
 * loaders they make, and from then on `RegisterLoader` also passes each new one straight on. One
 * mutex guards the list and the logger pointer and stays held while the logger takes the loaders.
 */
#include "framework/logging/logger_output_initializer.h"

#include <mutex>

#include "framework/logging/logger.h"

namespace Veldane::FilteredLogger {
namespace {

struct Registry {
    std::recursive_mutex mutex;  // a loader may register another while it loads
    std::vector<LoggerOutputInitializer::LoaderFactory> factories;
    // Not owned and not cleared here: the logger must live for as long as loaders may still be
    // registered.
    Logger* attached = nullptr;
};

Registry& GetRegistry() {
    static Registry registry;
    return registry;
}

std::unique_ptr<ILoggerOutputConfigLoader> Create(const LoggerOutputInitializer::LoaderFactory& factory) {
    return factory ? factory() : nullptr;
}

}  // namespace

void LoggerOutputInitializer::RegisterLoader(LoaderFactory factory) {
    if (!factory) return;
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    registry.factories.push_back(factory);
    if (registry.attached) {
        std::vector<std::unique_ptr<ILoggerOutputConfigLoader>> one;
        one.push_back(Create(factory));
        registry.attached->LoadOutputsConfigs(std::move(one));
    }
}

std::vector<std::unique_ptr<ILoggerOutputConfigLoader>> LoggerOutputInitializer::GetOutputLoaders() {
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    std::vector<std::unique_ptr<ILoggerOutputConfigLoader>> loaders;
    for (const LoaderFactory& factory : registry.factories)
        if (auto loader = Create(factory)) loaders.push_back(std::move(loader));
    return loaders;
}

void LoggerOutputInitializer::LoadOutputsConfigs(Logger& logger) {
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    // Set before the hand-over, because the list passed below is already built when a loader
    // registers another from inside its own loading; the new one then reaches the logger directly.
    registry.attached = &logger;
    logger.LoadOutputsConfigs(GetOutputLoaders());
}

}  // namespace Veldane::FilteredLogger

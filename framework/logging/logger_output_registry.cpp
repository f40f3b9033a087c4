/*
 * Maps full type names to factories in one mutex-guarded table, which holds the built-in outputs
 * from its first use. `Create` copies the factory out under the lock and runs it afterwards, so
 * its caller gets the factory's result or null, but no exception from it.
 */
#include "framework/logging/logger_output_registry.h"

#include <map>
#include <mutex>

#include "framework/logging/console_output.h"
#include "framework/logging/orvin_output.h"

namespace Veldane::FilteredLogger {
namespace {

struct Registry {
    std::mutex mutex;
    // The transparent comparator lets a `string_view` be looked up without building a
    // `std::string`.
    std::map<std::string, LoggerOutputRegistry::Factory, std::less<>> factories;

    // The built-in outputs are listed here rather than registering themselves: a static
    // library drops self-registering objects that nothing references.
    Registry() {
        factories.emplace(std::string(Output::OrvinOutput::kTypeName),
                          [] { return std::make_shared<Output::OrvinOutput>(); });
        factories.emplace(std::string(Output::ConsoleOutput::kTypeName),
                          [] { return std::make_shared<Output::ConsoleOutput>(); });
    }
};

Registry& GetRegistry() {
    // Constructed on the first call, so registering from another file's static initialiser works
    // whatever the initialisation order.
    static Registry registry;
    return registry;
}

}  // namespace

void LoggerOutputRegistry::Register(std::string fullTypeName, Factory factory) {
    if (!factory) return;
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    registry.factories[std::move(fullTypeName)] = std::move(factory);
}

bool LoggerOutputRegistry::IsRegistered(std::string_view fullTypeName) {
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.factories.find(fullTypeName) != registry.factories.end();
}

std::shared_ptr<Output::ILoggerOutput> LoggerOutputRegistry::Create(std::string_view fullTypeName) {
    // A copy, so that the call below runs unlocked: the mutex is not recursive, and a factory that
    // itself used this registry would otherwise deadlock.
    Factory factory;
    {
        Registry& registry = GetRegistry();
        std::lock_guard lock(registry.mutex);
        auto it = registry.factories.find(fullTypeName);
        if (it == registry.factories.end()) return nullptr;
        factory = it->second;
    }
    try {
        return factory();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace Veldane::FilteredLogger

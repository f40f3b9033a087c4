/*
 * Forwards facade calls to one process-wide logger, adding the categories derived from the call
 * site where they are needed. GetLogger is the gate: the first call to reach it also loads the
 * output configurations, so a query or a setter can trigger that load as well as a message can.
 * IsCreated bypasses the gate and just reads a flag.
 */
#include "framework/logging/log.h"

#include <atomic>

#include "framework/logging/logger.h"
#include "framework/logging/logger_output_initializer.h"

namespace Veldane {
namespace {

using FilteredLogger::Logger;
using FilteredLogger::MessageCategories;

// Set only around the loader call, so IsCreated reports true before first use as well as after
// loading.
std::atomic<bool> constructing{false};

// Moves one way, from Fresh through Loading to Ready; only Fresh makes GetLogger start a load.
enum class Phase { Fresh, Loading, Ready };
std::atomic<Phase> phase{Phase::Fresh};

// The logger lives for the whole process and is never destroyed: worker threads may still log
// while static objects are torn down at exit.
union ImmortalLogger {
    // A union does not construct or destroy such a member by itself: this constructor starts the
    // logger, and the empty destructor leaves it alive at exit.
    ImmortalLogger() : logger() {}
    ~ImmortalLogger() {}
    Logger logger;
};

MessageCategories Caller(const std::source_location& loc) {
    return MessageCategories::FromCaller(loc.function_name());
}

}  // namespace

FilteredLogger::Logger& Log::GetLogger() {
    // Initialisation of a function-local static is thread-safe, and it is finished before any
    // loader runs.
    static ImmortalLogger holder;
    Logger& logger = holder.logger;
    if (phase.load(std::memory_order_acquire) == Phase::Fresh) {
        // The first caller runs the loaders outside any static initialisation, so a loader that
        // logs reaches this logger (still on its built-in output) instead of deadlocking; other
        // threads meanwhile log with whatever configuration is current.
        Phase expected = Phase::Fresh;
        // Of several threads that see Fresh, one wins the exchange and loads; the others go
        // straight to the return without waiting.
        if (phase.compare_exchange_strong(expected, Phase::Loading)) {
            constructing.store(true);
            FilteredLogger::LoggerOutputInitializer::LoadOutputsConfigs(logger);
            constructing.store(false);
            phase.store(Phase::Ready, std::memory_order_release);
        }
    }
    return logger;
}

bool Log::IsCreated() {
    return !constructing.load();
}

void Log::WriteText(Severity severity, uint32_t priority, const engine::Object* context,
                    std::string_view message, const Location& loc) {
    // The categories are worked out before the logger is called, so even a message it then rejects
    // pays for this step.
    GetLogger().Log(severity, priority, context, message, Caller(loc));
}

void Log::WriteArgs(Severity severity, uint32_t priority, const engine::Object* context,
                    const FilteredLogger::MessageArgs& args, const Location& loc) {
    GetLogger().LogFormat(severity, priority, context, args, Caller(loc));
}

void Log::WriteBuilder(Severity severity, uint32_t priority, const engine::Object* context,
                       std::string (*build)(void*), void* builder, const Location& loc) {
    GetLogger().LogBuilt(severity, priority, context, build, builder, Caller(loc));
}

bool Log::CanDisplayLog(Severity severity, Location loc) {
    Logger& logger = GetLogger();
    // Asks about the default configuration alone; a false answer does not mean that other outputs
    // would reject the message too.
    return logger.CanDisplayLog(logger.DefaultOutputConfiguration(), Logger::DefaultPriority, severity,
                                Caller(loc));
}

bool Log::CanDisplayPriority(uint32_t priority, Severity severity, const Location& loc) {
    Logger& logger = GetLogger();
    return logger.CanDisplayLog(logger.DefaultOutputConfiguration(), priority, severity, Caller(loc));
}

bool Log::CanDisplayLog(const FilteredLogger::Config::ILoggerOutputConfig* outputConfig, Severity severity,
                        Location loc) {
    return GetLogger().CanDisplayLog(outputConfig, Logger::DefaultPriority, severity, Caller(loc));
}

bool Log::CanDisplayPriority(const FilteredLogger::Config::ILoggerOutputConfig* outputConfig,
                             uint32_t priority, Severity severity, const Location& loc) {
    return GetLogger().CanDisplayLog(outputConfig, priority, severity, Caller(loc));
}

void Log::AddConfig(const FilteredLogger::Config::ILoggerOutputConfig* config, Location loc) {
    GetLogger().AddConfig(config, Caller(loc));
}

void Log::RemoveConfig(const FilteredLogger::Config::ILoggerOutputConfig* config, Location loc) {
    GetLogger().RemoveConfig(config, Caller(loc));
}

bool Log::AutogenerateCategories() {
    return GetLogger().AutogenerateCategories();
}
void Log::SetAutogenerateCategories(bool value) {
    GetLogger().SetAutogenerateCategories(value);
}

}  // namespace Veldane

#pragma once
// The filtered logger behind `Log`: an ordered list of output configurations, each filtering by
// severity, priority and category before its output writes the message.
//
// Messages may come from any thread. The configuration list is an immutable snapshot behind a
// shared pointer: a message takes the current snapshot (one short lock to copy the pointer) and
// filters against it without holding anything, so outputs may log again and configuration may
// change meanwhile; changes build a new snapshot and swap it in.
#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "framework/logging/category_config.h"
#include "framework/logging/log_categories.h"
#include "framework/logging/logger_output.h"
#include "framework/logging/logger_output_config.h"
#include "framework/logging/logger_output_config_loader.h"
#include "framework/logging/message_args.h"
#include "framework/logging/severity.h"

namespace engine {
class Object;
}

namespace Veldane::FilteredLogger {

class Logger {
public:
    static constexpr uint32_t DefaultPriority = 0;
    static constexpr std::string_view logClassName = "Veldane.Log";
    static constexpr std::string_view loggerClassName = "Veldane.FilteredLogger.Logger";

    // Starts with the built-in engine-console configuration.
    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // `caller` gives the categories of the logger's own warnings about this configuration.
    void AddConfig(const Config::ILoggerOutputConfig* config, MessageCategories caller = {});
    void RemoveConfig(const Config::ILoggerOutputConfig* config, MessageCategories caller = {});

    // The first configuration that disables the built-in output, else the built-in one.
    const Config::ILoggerOutputConfig* DefaultOutputConfiguration() const;
    const Config::ILoggerOutputConfig* BuiltInOutputConfiguration() const { return &builtInConfig; }
    // The configurations in the order their outputs are written.
    std::vector<const Config::ILoggerOutputConfig*> OutputConfigurations() const;
    // The output a configuration writes to (shared by configurations of one output type).
    std::shared_ptr<Output::ILoggerOutput> OutputOf(const Config::ILoggerOutputConfig* config) const;
    // A configuration's categories as the filter walks them: most specific first, no duplicates.
    std::vector<Config::CategoryConfig> SortedCategoriesOf(const Config::ILoggerOutputConfig* config) const;

    bool AutogenerateCategories() const { return autogenerateCategories.load(std::memory_order_relaxed); }
    void SetAutogenerateCategories(bool value) {
        autogenerateCategories.store(value, std::memory_order_relaxed);
    }

    // Whether the configuration's output would take the message; a configuration that is not
    // added (or null) takes everything.
    bool CanDisplayLog(const Config::ILoggerOutputConfig* config, uint32_t priority, Severity severity,
                       const MessageCategories& categories) const;

    void Log(Severity severity, uint32_t priority, const engine::Object* context, std::string_view message,
             const MessageCategories& categories);
    void LogFormat(Severity severity, uint32_t priority, const engine::Object* context,
                   const MessageArgs& args, const MessageCategories& categories);
    // `build(builder)` makes the text; it runs once per accepting output.
    void LogBuilt(Severity severity, uint32_t priority, const engine::Object* context,
                  std::string (*build)(void*), void* builder, const MessageCategories& categories);

    // Takes the loaders in order: subscribes to each one's changes and adds what it loads, until
    // one loads nothing (later ones are kept but neither asked nor followed). Afterwards
    // AutogenerateCategories is the OR of every loader's flag (true with none).
    void LoadOutputsConfigs(std::vector<std::unique_ptr<ILoggerOutputConfigLoader>> loaders);

private:
    struct OutputConfiguration {
        const Config::ILoggerOutputConfig* config = nullptr;
        std::shared_ptr<Output::ILoggerOutput> output;
        Severity typeFilter = Severity::None;
        std::string outputType;
        bool disablesBuiltInOutput = false;
        std::vector<Config::CategoryConfig> sortedCategories;
    };
    using Entry = std::shared_ptr<const OutputConfiguration>;
    struct State {
        std::vector<Entry> configurations;
        Entry defaultConfiguration;
    };
    struct LoaderSlot {
        std::unique_ptr<ILoggerOutputConfigLoader> loader;
        engine::Subscription subscription;  // declared last: it goes before its loader
    };

    std::shared_ptr<const State> Current() const;
    void Publish(std::vector<Entry> configurations);
    const OutputConfiguration* Find(const State& state, const Config::ILoggerOutputConfig* config) const;
    bool Accepts(const OutputConfiguration* configuration, uint32_t priority, Severity severity,
                 const MessageCategories& categories) const;
    template <typename Build>
    void Dispatch(Severity severity, uint32_t priority, const engine::Object* context,
                  const MessageCategories& categories, Build&& build);
    void OnLoaderChanged(const Config::ILoggerOutputConfig* newConfig,
                         const Config::ILoggerOutputConfig* oldConfig);
    void RecomputeAutogenerateCategories();

    Config::DefaultOutputConfig builtInConfig;
    Entry builtIn;

    mutable std::mutex stateMutex;  // guards only the `state` pointer
    std::shared_ptr<const State> state;
    std::mutex changeMutex;  // one configuration change at a time
    std::atomic<bool> autogenerateCategories{true};

    std::recursive_mutex loaderMutex;  // a loader may raise its change event while loading
    std::vector<LoaderSlot> loaders;
    bool loadingStopped = false;
};

}  // namespace Veldane::FilteredLogger

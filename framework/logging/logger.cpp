/*
 * Filters log messages through a list of output configurations and writes each accepted message to
 * that configuration's output. Adding or removing a configuration copies the current list under
 * `changeMutex`, edits the copy and hands it to `Publish`, which also picks the default
 * configuration. `Log`, `LogFormat` and `LogBuilt` differ only in how they make the text; they
 * share `Dispatch`, which takes one snapshot and asks `Accepts` for each entry. Loaders feed the
 * same path: what they load goes through `AddConfig`, and their change events swap one
 * configuration for another.
 */
#include "framework/logging/logger.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "framework/logging/logger_output_registry.h"

namespace Veldane::FilteredLogger {
namespace {

// Depth of a dotted category, counted as dots plus one: "A.B.T" gives 3 and "A" gives 1.
// `AddConfig` sorts by it.
size_t SegmentCount(std::string_view category) {
    return static_cast<size_t>(std::count(category.begin(), category.end(), '.')) + 1;
}

}  // namespace

// The built-in entry points at the member `builtInConfig`, so it is valid only as long as this
// logger. Its `sortedCategories` stays empty, which means it filters by severity alone. `builtIn`
// must be set before `Publish`, which falls back to it.
Logger::Logger() {
    auto entry = std::make_shared<OutputConfiguration>();
    entry->config = &builtInConfig;
    entry->typeFilter = builtInConfig.TypeFilter();
    entry->outputType = builtInConfig.OutputProviderType();
    entry->disablesBuiltInOutput = builtInConfig.DisableBuiltInOutput();
    entry->output = LoggerOutputRegistry::Create(entry->outputType);
    builtIn = std::move(entry);
    Publish({builtIn});
}

// Members go in reverse order of declaration, so the loader slots, whose subscriptions hold
// callbacks capturing `this`, are destroyed before the state and the mutexes those callbacks use.
Logger::~Logger() = default;

std::shared_ptr<const Logger::State> Logger::Current() const {
    std::lock_guard lock(stateMutex);
    return state;
}

// Builds the whole snapshot before taking `stateMutex`, so readers wait only for the pointer swap.
// Except in the constructor, callers hold `changeMutex`, since the list passed in was derived from
// the previous snapshot.
void Logger::Publish(std::vector<Entry> configurations) {
    auto next = std::make_shared<State>();
    next->configurations = std::move(configurations);
    for (const Entry& entry : next->configurations) {
        if (entry->disablesBuiltInOutput) {
            next->defaultConfiguration = entry;
            break;
        }
    }
    // The default is therefore never null, and it can be the built-in entry even when that entry
    // is not in the list and gets no messages.
    if (!next->defaultConfiguration) next->defaultConfiguration = builtIn;
    std::lock_guard lock(stateMutex);
    state = std::move(next);
}

// Returns a raw pointer into `current`, so the caller must hold the snapshot's shared pointer for
// as long as it uses the result.
const Logger::OutputConfiguration* Logger::Find(const State& current,
                                                const Config::ILoggerOutputConfig* config) const {
    if (!config) return nullptr;
    for (const Entry& entry : current.configurations)
        if (entry->config == config) return entry.get();
    // Covers a built-in entry that was removed from the list but still serves as the default.
    if (current.defaultConfiguration && current.defaultConfiguration->config == config)
        return current.defaultConfiguration.get();
    return nullptr;
}

void Logger::AddConfig(const Config::ILoggerOutputConfig* config, MessageCategories caller) {
    if (!config) return;
    std::string warning;
    std::string error;
    {
        // Held from reading the snapshot to publishing the next one; otherwise two concurrent
        // changes could start from the same list and the later one would undo the earlier.
        std::lock_guard change(changeMutex);
        std::shared_ptr<const State> current = Current();
        bool present = std::any_of(current->configurations.begin(), current->configurations.end(),
                                   [&](const Entry& entry) { return entry->config == config; });
        if (present) {
            warning = "You are trying to load already loaded config.";
        } else {
            auto entry = std::make_shared<OutputConfiguration>();
            entry->config = config;
            // The filter settings are copied into the entry here, so messages are filtered without
            // calling back into the config. Later changes inside the config object show up only
            // after it is removed and added again.
            entry->typeFilter = config->TypeFilter();
            entry->outputType = config->OutputProviderType();
            entry->disablesBuiltInOutput = config->DisableBuiltInOutput();
            // Configurations of one output type share a single output object, so a new one is
            // created only for the first of its type in the list.
            for (const Entry& other : current->configurations) {
                if (other->outputType == entry->outputType && other->output) {
                    entry->output = other->output;
                    break;
                }
            }
            if (!entry->output) entry->output = LoggerOutputRegistry::Create(entry->outputType);

            if (!entry->output) {
                // Dropping the configuration keeps whatever outputs were writing before.
                error = "Logger output type '" + entry->outputType + "' of output config '" +
                        config->ConfigTypeName() + "' cannot be created; the config is ignored.";
            } else {
                if (const std::vector<Config::CategoryConfig>* categories = config->Categories()) {
                    std::vector<Config::CategoryConfig> sorted = *categories;
                    // Deeper categories come first because `Accepts` stops at the first match:
                    // "A", "A.B.T", "A.B" becomes "A.B.T", "A.B", "A". The sort must be stable so
                    // that, among equal names, the one listed first in the config stays first and
                    // is the one kept below.
                    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
                        return SegmentCount(a.category) > SegmentCount(b.category);
                    });
                    std::unordered_set<std::string> seen;
                    std::vector<std::string> duplicates;
                    for (const auto& category : sorted) {
                        // Equal names have equal depth but need not be adjacent after sorting,
                        // hence the set. `duplicates` holds each repeated name once, however often
                        // it occurs.
                        if (seen.insert(category.category).second) {
                            entry->sortedCategories.push_back(category);
                        } else if (std::find(duplicates.begin(), duplicates.end(), category.category) ==
                                   duplicates.end()) {
                            duplicates.push_back(category.category);
                        }
                    }
                    if (!duplicates.empty()) {
                        warning = "Output config '" + config->ConfigTypeName() +
                                  "' contains duplicate categories:\n";
                        for (const std::string& name : duplicates) warning += name + "\n";
                        warning +=
                            "First found category will be used and duplicates will be removed. Remove "
                            "duplicates "
                            "from config to get rid of this warning.";
                    }
                }

                std::vector<Entry> next;
                // A configuration that disables the built-in output drops the built-in entry from
                // the list; the others keep their order and the new one is written last.
                for (const Entry& other : current->configurations)
                    if (!(entry->disablesBuiltInOutput && other->config == &builtInConfig))
                        next.push_back(other);
                next.push_back(std::move(entry));
                Publish(std::move(next));
            }
        }
    }
    // Outside the change lock: these go through the configuration just published.
    if (!warning.empty()) Log(Severity::Warning, DefaultPriority, nullptr, warning, caller);
    if (!error.empty()) Log(Severity::Error, DefaultPriority, nullptr, error, caller);
}

// An unknown config leaves the current snapshot untouched.
void Logger::RemoveConfig(const Config::ILoggerOutputConfig* config, MessageCategories) {
    if (!config) return;
    std::lock_guard change(changeMutex);
    std::shared_ptr<const State> current = Current();
    std::vector<Entry> next;
    Entry removed;
    for (const Entry& entry : current->configurations) {
        if (!removed && entry->config == config)
            removed = entry;
        else
            next.push_back(entry);
    }
    if (!removed) return;
    // The built-in entry returns only when the last configuration disabling it goes and it is not
    // already listed. With A disabling it and B not, the list {A, B} becomes {B, built-in} once A
    // is removed.
    if (removed->disablesBuiltInOutput &&
        std::none_of(next.begin(), next.end(), [](const Entry& e) { return e->disablesBuiltInOutput; }) &&
        std::none_of(next.begin(), next.end(), [&](const Entry& e) { return e->config == &builtInConfig; })) {
        next.push_back(builtIn);
    }
    Publish(std::move(next));
}

const Config::ILoggerOutputConfig* Logger::DefaultOutputConfiguration() const {
    return Current()->defaultConfiguration->config;
}

std::vector<const Config::ILoggerOutputConfig*> Logger::OutputConfigurations() const {
    std::vector<const Config::ILoggerOutputConfig*> out;
    for (const Entry& entry : Current()->configurations) out.push_back(entry->config);
    return out;
}

std::shared_ptr<Output::ILoggerOutput> Logger::OutputOf(const Config::ILoggerOutputConfig* config) const {
    std::shared_ptr<const State> current = Current();
    // `current` keeps the entry alive while its output pointer is copied out, even if another
    // thread publishes a new list meanwhile.
    const OutputConfiguration* entry = Find(*current, config);
    return entry ? entry->output : nullptr;
}

std::vector<Config::CategoryConfig> Logger::SortedCategoriesOf(
    const Config::ILoggerOutputConfig* config) const {
    std::shared_ptr<const State> current = Current();
    const OutputConfiguration* entry = Find(*current, config);
    return entry ? entry->sortedCategories : std::vector<Config::CategoryConfig>{};
}

// Runs the cheap severity test first, so category names are resolved only for a configuration that
// has category rules. A message without categories passes those rules.
bool Logger::Accepts(const OutputConfiguration* configuration, uint32_t priority, Severity severity,
                     const MessageCategories& categories) const {
    if (!configuration) return true;
    if (!Intersects(severity, configuration->typeFilter)) return false;
    if (configuration->sortedCategories.empty()) return true;
    std::span<const std::string> messageCategories = categories.Resolve(AutogenerateCategories());
    if (messageCategories.empty()) return true;
    for (const Config::CategoryConfig& category : configuration->sortedCategories) {
        if (std::find(messageCategories.begin(), messageCategories.end(), category.category) !=
            messageCategories.end()) {
            // The first match decides, even when it refuses. With rules "A.B" at minimum priority
            // 5 and "A" at 0, a message in "A.B.T" with priority 3 is refused by "A.B", and "A" is
            // never consulted.
            return Intersects(severity, category.logTypeFilter) && priority >= category.minimumPriority;
        }
    }
    // Categories restrict only what they name; a message matching none of them passes.
    return true;
}

bool Logger::CanDisplayLog(const Config::ILoggerOutputConfig* config, uint32_t priority, Severity severity,
                           const MessageCategories& categories) const {
    std::shared_ptr<const State> current = Current();
    return Accepts(Find(*current, config), priority, severity, categories);
}

// `build` runs only after an entry has accepted the message, so a message refused everywhere costs
// no formatting, while one accepted by three outputs is built three times.
template <typename Build>
void Logger::Dispatch(Severity severity, uint32_t priority, const engine::Object* context,
                      const MessageCategories& categories, Build&& build) {
    std::shared_ptr<const State> current = Current();
    for (const Entry& entry : current->configurations) {
        if (!entry->output || !Accepts(entry.get(), priority, severity, categories)) continue;
        // `decltype(auto)` keeps exactly what `build` returns: a view for `Log`, an owned string
        // for `LogBuilt` that lives until the output call is done.
        decltype(auto) text = build();
        if (context)
            entry->output->Log(text, priority, severity, context);
        else
            entry->output->Log(text, priority, severity);
    }
}

void Logger::Log(Severity severity, uint32_t priority, const engine::Object* context,
                 std::string_view message, const MessageCategories& categories) {
    Dispatch(severity, priority, context, categories, [&]() -> std::string_view { return message; });
}

void Logger::LogFormat(Severity severity, uint32_t priority, const engine::Object* context,
                       const MessageArgs& args, const MessageCategories& categories) {
    Dispatch(severity, priority, context, categories, [&] { return args.GetMessage(); });
}

void Logger::LogBuilt(Severity severity, uint32_t priority, const engine::Object* context,
                      std::string (*build)(void*), void* builder, const MessageCategories& categories) {
    if (!build) return;
    Dispatch(severity, priority, context, categories, [&] { return build(builder); });
}

void Logger::LoadOutputsConfigs(std::vector<std::unique_ptr<ILoggerOutputConfigLoader>> newLoaders) {
    std::lock_guard lock(loaderMutex);
    for (auto& loader : newLoaders) {
        if (!loader) continue;
        // Stored even after loading has stopped, because `RecomputeAutogenerateCategories` still
        // reads this loader's flag.
        loaders.push_back(LoaderSlot{std::move(loader), {}});
        if (loadingStopped) continue;
        LoaderSlot& slot = loaders.back();
        // Subscribing before `Load` means a change raised during loading is already handled.
        slot.subscription = slot.loader->LoggerOutputConfigChangedFrom.Subscribe(
            [this](const Config::ILoggerOutputConfig* newConfig,
                   const Config::ILoggerOutputConfig* oldConfig) { OnLoaderChanged(newConfig, oldConfig); });
        const Config::ILoggerOutputConfig* config = nullptr;
        try {
            config = slot.loader->Load();
        } catch (const std::exception& e) {
            Log(Severity::Error, DefaultPriority, nullptr,
                std::string("Logger output config loader failed: ") + e.what(), {});
        } catch (...) {
            Log(Severity::Error, DefaultPriority, nullptr, "Logger output config loader failed.", {});
        }
        // A loader that threw also leaves `config` null, so a failure ends loading just as an
        // empty result does. Its subscription stays, so its later changes are still followed.
        if (!config) {
            loadingStopped = true;
            continue;
        }
        AddConfig(config);
    }
    RecomputeAutogenerateCategories();
}

// Removal comes first so that a loader announcing the same config object as old and new gets it
// read afresh; the other way round, `AddConfig` would reject it as already loaded. Either pointer
// may be null, for a pure addition or removal.
void Logger::OnLoaderChanged(const Config::ILoggerOutputConfig* newConfig,
                             const Config::ILoggerOutputConfig* oldConfig) {
    if (oldConfig) RemoveConfig(oldConfig);
    if (newConfig) AddConfig(newConfig);
    RecomputeAutogenerateCategories();
}

void Logger::RecomputeAutogenerateCategories() {
    // `LoadOutputsConfigs` calls this with the mutex already held, which works because it is
    // recursive.
    std::lock_guard lock(loaderMutex);
    bool any = loaders.empty();
    for (const LoaderSlot& slot : loaders) any = any || slot.loader->AutogenerateCategories();
    SetAutogenerateCategories(any);
}

}  // namespace Veldane::FilteredLogger

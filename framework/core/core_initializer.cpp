/*
 * Turns the registered service types into a sorted list of entries and walks that list forwards to
 * start and backwards to stop. Initialize prepares the remote handler, InitializeServices builds,
 * checks, sorts and creates, and StartNext runs until an asynchronous service makes it wait;
 * OnAsyncResult then picks the walk up again. Registrations own the entries while sorted holds
 * plain pointers into them, so both are cleared together. Position names the entry being started
 * and must not move while its result is pending. A start that fails in a service keeps the list
 * for the next attempt.
 */
#include "framework/core/core_initializer.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "framework/core/config/remote_config_handler.h"
#include "framework/core/core.h"
#include "framework/core/core_service.h"
#include "framework/core/services_facade_config_node.h"
#include "framework/logging/log.h"
#include "framework/utilities/exceptions.h"
#include "framework/utilities/extension_methods.h"
#include "framework/utilities/reflection_utility.h"
#include "framework/utilities/service_attributes.h"

namespace Veldane::Initialization {

using Reflection::TypeRegistry;
using Utility::ReflectionUtility;

namespace {

constexpr const char* kEditorLoggerConfigurator = "EditorLoggerConfiguratorService";

std::string Quoted(const std::vector<std::string>& names, const char* separator) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out += separator;
        out += "'" + names[i] + "'";
    }
    return out;
}

// Names that resolve to no type are left out, so the result can be shorter than the input.
std::vector<const Reflection::TypeInfo*> ResolveNames(const std::vector<std::string>& names) {
    std::vector<const Reflection::TypeInfo*> types;
    for (const auto& name : names)
        if (const auto* type = ReflectionUtility::GetType(name)) types.push_back(type);
    return types;
}

std::shared_ptr<Config::ServicesFacadeConfigNode> FacadeNode() {
    auto config = Core::Config();
    return config ? config->GetDeserializedPropertyTree<Config::ServicesFacadeConfigNode>(
                        Config::ServicesFacadeConfigNode::kKey)
                  : std::make_shared<Config::ServicesFacadeConfigNode>();
}

}  // namespace

CoreInitializer::CoreInitializer(std::string coreTypeName) : coreTypeName(std::move(coreTypeName)) {}

CoreInitializer::~CoreInitializer() = default;

void CoreInitializer::Initialize(std::function<void(bool)> onFinished) {
    if (initialized) {
        Log::Warning("Core is already initialized. Cannot initialize it again until it's deinitialized.");
        return;
    }
    if (initializing) {
        Log::Warning(
            "Core is in process of initialization. Cannot Initialize it again until current initialization "
            "process fails or until it's deinitialized.");
        return;
    }
    // Raised before any other work, so a nested call is turned away above. A refused call's
    // callback is dropped, not queued.
    initializing = true;
    callback = std::move(onFinished);

    auto node = FacadeNode();
    ignoredFailureTypes = node ? node->ignoredInitializationFailureTypes : std::vector<std::string>();
    std::shared_ptr<Config::IRemoteConfigHandler> handler;
    if (node && Core::HasSlot(typeid(Config::IRemoteConfigHandler)))
        if (auto instance = ReflectionUtility::CreateInstance(node->remoteConfigHandlerTypeName))
            handler = instance.As<Config::IRemoteConfigHandler>();
    if (!handler) {
        InitializeServices();
        return;
    }
    Core::SetSlot(typeid(Config::IRemoteConfigHandler), handler);
    // A handler exists only if node was not null, so node is used unchecked. When waiting, no
    // service is registered until the handler calls back; otherwise the handler gets an empty
    // function, which throws if called without a test.
    if (node->waitForRemoteConfig) {
        handler->Initialize([this] { InitializeServices(); });
    } else {
        handler->Initialize({});
        InitializeServices();
    }
}

void CoreInitializer::InitializeServices() {
    auto config = Core::Config();
    Exceptions::Initialize(config ? config->GetPropertyTree("diagnostics") : nullptr);
    // The list is still filled after a start that failed in a service. Such a retry reuses the
    // same instances, and StartNext passes over those already initialized. A list emptied by a
    // stop or a failed check is built anew.
    if (sorted.empty()) {
        BuildRegistrations();
        if (!CheckDependencies() || !SortEntries()) {
            registrations.clear();
            sorted.clear();
            Finish(false);
            return;
        }
        CreateInstances();
    }
    position = 0;
    StartNext();
}

// Works in two passes: concrete types outside the keyed interfaces register themselves, then each
// keyed interface contributes at most one implementation, picked by name.
bool CoreInitializer::BuildRegistrations() {
    registrations.clear();
    sorted.clear();
    const auto* asyncBase = TypeRegistry::Find<IAsyncCoreService>();
    const auto types = ReflectionUtility::GetInheritingTypes<ICoreService>(true, true);
    auto config = Core::Config();

    std::vector<const TypeInfo*> keyedInterfaces;
    for (const auto* type : types)
        if (type->IsInterface() && type->HasAttribute<ServiceTypeKeyAttribute>())
            keyedInterfaces.push_back(type);

    auto makeEntry = [&](const TypeInfo* implementation, const TypeInfo* identifying) {
        auto entry = std::make_unique<Entry>();
        entry->implementationType = implementation;
        entry->identifyingType = identifying;
        entry->hasSlot = Core::HasSlot(identifying->CppType());
        if (const auto* required = implementation->GetAttribute<RequiredServicesAttribute>(true))
            entry->required = ResolveNames(required->RequiredServicesTypeNames());
        if (const auto* after = implementation->GetAttribute<InitializeAfterServicesAttribute>(true))
            entry->after = ResolveNames(after->ServicesTypeNames());
        // An attribute on the identifying type wins over one on the implementation. With neither,
        // a failure of this service does not end the start.
        const auto* settings = identifying->GetAttribute<ServiceInitializationConfigurationAttribute>();
        if (!settings)
            settings = implementation->GetAttribute<ServiceInitializationConfigurationAttribute>(true);
        entry->failCoreOnFail = settings && settings->FailCoreInitializationOnServiceInitializationFail;
        entry->isAsync = asyncBase && asyncBase->IsAssignableFrom(*implementation);
        registrations.push_back(std::move(entry));
    };

    for (const auto* type : types) {
        if (type->IsAbstract()) continue;
        // Implementations of a keyed interface are left to the second pass. Registered here,
        // implementations A and B of one key would both be started, although the configuration
        // names just one.
        bool keyed = std::any_of(keyedInterfaces.begin(), keyedInterfaces.end(),
                                 [type](const TypeInfo* key) { return key->IsAssignableFrom(*type); });
        if (keyed) continue;
        const TypeInfo* identifying = type;
        for (const auto* iface : type->AllInterfaces())
            if (iface->HasAttribute<ServiceIdentifyingTypeAttribute>()) {
                identifying = iface;
                break;
            }
        makeEntry(type, identifying);
    }

    for (const auto* key : keyedInterfaces) {
        const auto* attribute = key->GetAttribute<ServiceTypeKeyAttribute>();
        std::string name;
        if (config)
            if (auto leaf = config->GetProperty(attribute->TypeKey)) name = leaf->Value();
        // The configured name comes first, then the attribute's default. If both are empty the
        // interface gets no entry, and no error is logged at this point.
        if (name.empty()) name = attribute->DefaultType;
        if (name.empty()) continue;
        const auto* implementation = ReflectionUtility::GetType(name);
        if (!implementation) {
            Log::ErrorFormat(
                "The reflected type {0} was not found in Assembly. This might have happened because of "
                "namespace "
                "change. Please verify your 'Services Facade Config'",
                name);
            continue;
        }
        makeEntry(implementation, key);
    }
    return true;
}

// A plain type must equal one side of the entry exactly. An obsolete type also matches by
// assignability in either direction, so a dependency declared on an old interface still finds the
// entry whose identifying type extends it or is extended by it.
bool CoreInitializer::Matches(const Entry& entry, const TypeInfo& type) const {
    if (entry.implementationType == &type || entry.identifyingType == &type) return true;
    return type.IsObsolete() &&
           (entry.identifyingType->IsAssignableFrom(type) || type.IsAssignableFrom(*entry.identifyingType));
}

std::vector<CoreInitializer::Entry*> CoreInitializer::MatchesOf(const TypeInfo& type) {
    std::vector<Entry*> found;
    for (auto& entry : registrations)
        if (Matches(*entry, type)) found.push_back(entry.get());
    return found;
}

// Each required type must match exactly one entry: none is reported as missing, two or more as
// redundant. The loop goes on after a bad entry, so one attempt logs them all.
bool CoreInitializer::CheckDependencies() {
    bool valid = true;
    for (auto& entry : registrations) {
        std::vector<std::string> missing;
        std::string redundant;
        for (const auto* required : entry->required) {
            auto found = MatchesOf(*required);
            if (found.empty()) {
                missing.push_back(required->FullName());
            } else if (found.size() > 1) {
                std::vector<std::string> names;
                for (const auto* match : found) names.push_back(match->implementationType->FullName());
                redundant += " '" + required->FullName() + "': " + Quoted(names, ", ");
            }
        }
        if (missing.empty() && redundant.empty()) continue;
        valid = false;
        Log::Error("Cannot Initialize Core. Services required by '" + entry->implementationType->FullName() +
                   "' are not set up correctly." + "\nMissing required services: " + Quoted(missing, ", ") +
                   "\nRedundant implementations found of required service types:" + redundant +
                   "\nCheck Service Facade Config Node, install missing services or remove redundant "
                   "implementations of services.");
    }
    return valid;
}

bool CoreInitializer::SortEntries() {
    std::vector<Entry*> list;
    for (auto& entry : registrations) list.push_back(entry.get());
    // Both lists become edges in the sort. An after type with no matching entry adds no edge and
    // is not an error.
    auto dependencies = [this](Entry* entry) {
        std::vector<Entry*> out;
        for (const auto* group : {&entry->required, &entry->after})
            for (const auto* type : *group)
                for (Entry* match : MatchesOf(*type)) out.push_back(match);
        return out;
    };
    try {
        sorted = Utility::ExtensionMethods::TopologicalSort(
            list, dependencies, true, [](Entry* entry) { return entry->implementationType->FullName(); });
    } catch (const std::exception& cycle) {
        // The start is abandoned here rather than raised: the caller is usually the frame loop.
        Log::Error(std::string("Core initialization failed. Cyclic dependency between services found. ") +
                   "Details can be found in inner exception:\n'" + cycle.what() + "'");
        sorted.clear();
        return false;
    }
    return true;
}

// An entry whose instance cannot be made or has the wrong type stays in the list without a
// service. StartNext then counts it as failed, so failCoreOnFail decides whether that ends the
// start.
void CoreInitializer::CreateInstances() {
    for (Entry* entry : sorted) {
        auto instance = ReflectionUtility::CreateInstance(*entry->implementationType);
        if (!instance) continue;
        if (!instance.Is(*entry->identifyingType)) {
            Log::ErrorFormat("'{0}' is not an implementation of '{1}'. Invalid 'Services Facade Config'.",
                             entry->implementationType->FullName(), entry->identifyingType->FullName());
            continue;
        }
        entry->service = instance.As<ICoreServiceBase>();
        if (!entry->service) continue;
        entry->instance = instance;
        if (entry->hasSlot)
            Core::SetSlot(entry->identifyingType->CppType(), instance.AsType(*entry->identifyingType));
    }
}

// Moves on as long as results arrive at once and returns when one is pending. With three entries
// where the second is asynchronous, the first call handles index 0 and waits at 1; OnAsyncResult
// later sets position to 2 and calls in again.
void CoreInitializer::StartNext() {
    inStartLoop = true;
    while (position < sorted.size()) {
        Entry& entry = *sorted[position];
        const std::string& name = entry.implementationType->FullName();
        if (entry.service && entry.service->IsInitialized()) {
            ++position;
            continue;
        }
        bool success = false;
        if (entry.service && entry.isAsync) {
            auto async = entry.instance.As<IAsyncCoreService>();
            Log::InfoFormat("Will initialize service asynchronously: {0}", name);
            awaitingReported = false;
            const size_t index = position;
            entry.succeeded =
                async->InitializationSucceeded().Subscribe([this, index] { OnAsyncResult(index, true); });
            entry.failed =
                async->InitializationFailed().Subscribe([this, index] { OnAsyncResult(index, false); });
            try {
                entry.service->Initialize();
            } catch (const std::exception& error) {
                Log::ErrorFormat("Service '{0}' raised while initializing: {1}", name,
                                 std::string(error.what()));
                // If the service reported before it threw, its subscriptions are already reset and
                // this call is ignored, so the first result stands.
                OnAsyncResult(index, false);
            }
            if (!awaitingReported) {
                inStartLoop = false;
                return;
            }
            success = awaitingResult;
        } else if (entry.service) {
            if (entry.implementationType->Name() != kEditorLoggerConfigurator)
                Log::InfoFormat("Will initialize service synchronously: {0}", name);
            try {
                entry.service->Initialize();
            } catch (const std::exception& error) {
                Log::ErrorFormat("Service '{0}' raised while initializing: {1}", name,
                                 std::string(error.what()));
            }
            // A synchronous service is judged by its own state, not by whether Initialize
            // returned; one that returns without becoming initialized has failed.
            success = entry.service->IsInitialized();
        }
        if (!AfterResult(entry, success)) {
            inStartLoop = false;
            return;
        }
        ++position;
    }
    inStartLoop = false;
    Finish(true);
}

void CoreInitializer::OnAsyncResult(size_t index, bool success) {
    // Drops reports that arrive after the start ended or that belong to another entry than the one
    // awaited.
    if (!initializing || index != position || index >= sorted.size()) return;
    Entry& entry = *sorted[index];
    if (!entry.succeeded && !entry.failed) return;  // already reported
    // Both subscriptions go at once, so one service cannot report success and failure for the same
    // start.
    entry.succeeded.Reset();
    entry.failed.Reset();
    if (inStartLoop) {
        awaitingReported = true;
        awaitingResult = success;
        return;
    }
    if (!AfterResult(entry, success)) return;
    ++position;
    StartNext();
}

// A failure ends the start only if the entry is marked failCoreOnFail and its implementation's
// full name is not in the ignored list; otherwise the walk goes on without the service.
bool CoreInitializer::AfterResult(Entry& entry, bool success) {
    const std::string& name = entry.implementationType->FullName();
    Log::InfoFormat("Initialize service of type '{0}'", name);
    entry.started = success;
    const bool ignored =
        std::find(ignoredFailureTypes.begin(), ignoredFailureTypes.end(), name) != ignoredFailureTypes.end();
    if (!success && entry.failCoreOnFail && !ignored) {
        Log::ErrorFormat("Core initialization failed. Service that failed to initialize is '{0}'", name);
        Finish(false);
        return false;
    }
    return true;
}

void CoreInitializer::Finish(bool success) {
    Log::InfoFormat("'{0}' initialization finished with {1}.", coreTypeName,
                    std::string(success ? "success" : "failure"));
    initializing = false;
    initialized = success;
    position = 0;
    // State is settled and the callback moved out before it runs, so a callback that calls
    // Initialize again is accepted and its new callback is not overwritten.
    auto done = std::exchange(callback, {});
    if (done) done(success);
}

// Accepted only after a successful start. The walk begins one past the last entry: with three
// services stopPosition starts at 3 and StopNext visits 2, 1, 0.
void CoreInitializer::Deinitialize(std::function<void()> onStopped) {
    if (!initialized) {
        Log::Warning("Cannot start deinitialization process until Core is initialized.");
        return;
    }
    if (deinitializing) {
        Log::Warning(
            "Core is being deinitialized. Cannot start another deinitialization process until current one is "
            "finished.");
        return;
    }
    Log::InfoFormat("Deinitializing Core class of type '{0}'", coreTypeName);
    deinitializing = true;
    stopCallback = std::move(onStopped);
    stopPosition = sorted.size();
    StopNext();
}

void CoreInitializer::StopNext() {
    while (stopPosition > 0) {
        Entry& entry = *sorted[--stopPosition];
        if (!entry.service || !entry.service->IsInitialized()) continue;
        Log::InfoFormat("Deinitialize service of type '{0}'", entry.implementationType->FullName());
        if (!entry.isAsync) {
            entry.service->Deinitialize();
            continue;
        }
        auto async = entry.instance.As<IAsyncCoreService>();
        // The flags are shared because the subscription can outlast this call. A report while
        // inLoop is true lets the loop carry on; a later one calls StopNext, which resumes from
        // the lowered stopPosition.
        auto reported = std::make_shared<bool>(false);
        auto inLoop = std::make_shared<bool>(true);
        entry.succeeded = async->Deinitialized().Subscribe([this, &entry, reported, inLoop] {
            if (*reported) return;
            *reported = true;
            entry.succeeded.Reset();
            if (!*inLoop) StopNext();
        });
        entry.service->Deinitialize();
        *inLoop = false;
        if (!*reported) return;
    }
    FinishStop();
}

// Slots and registrations release their hold on the instances, and the empty list makes the next
// start build everything anew. The flags drop before the callback, so it may call Initialize.
void CoreInitializer::FinishStop() {
    Core::ClearSlots();
    sorted.clear();
    registrations.clear();
    if (auto config = Core::Config()) config->ClearCache();
    initialized = false;
    deinitializing = false;
    auto done = std::exchange(stopCallback, {});
    if (done) done();
}

// Searches in registration order, not start order, and finds a service as soon as its instance
// exists, even if it has not been started.
std::shared_ptr<void> CoreInitializer::FindService(const TypeInfo& type) const {
    for (const auto& entry : registrations)
        if (entry->instance && type.IsAssignableFrom(*entry->implementationType))
            return entry->instance.AsType(type);
    return nullptr;
}

// Empty before the first start, after a stop and after a failed check or sort.
std::vector<std::string> CoreInitializer::StartOrder() const {
    std::vector<std::string> names;
    for (const Entry* entry : sorted) names.push_back(entry->implementationType->FullName());
    return names;
}

}  // namespace Veldane::Initialization

#pragma once
// The framework's start engine: finds the services in the type registry, picks each keyed
// service's implementation from the configuration, checks and orders the declared dependencies,
// creates every instance and then starts the services one at a time, waiting for asynchronous
// ones. It stops them in reverse order.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "framework/utilities/type_registry.h"
#include "framework/utilities/value_ref.h"

namespace Veldane {
class ICoreServiceBase;
}

namespace Veldane::Initialization {

class CoreInitializer {
public:
    using TypeInfo = Reflection::TypeInfo;

    struct Entry {
        const TypeInfo* implementationType = nullptr;
        const TypeInfo* identifyingType = nullptr;
        bool hasSlot = false;
        std::vector<const TypeInfo*> required;
        std::vector<const TypeInfo*> after;
        bool failCoreOnFail = false;
        bool isAsync = false;
        Reflection::Instance instance;
        std::shared_ptr<ICoreServiceBase> service;
        bool started = false;
        engine::Subscription succeeded;
        engine::Subscription failed;
    };

    explicit CoreInitializer(std::string coreTypeName);
    ~CoreInitializer();
    CoreInitializer(const CoreInitializer&) = delete;
    CoreInitializer& operator=(const CoreInitializer&) = delete;

    bool IsInitialized() const { return initialized; }
    bool IsInitializing() const { return initializing; }
    bool IsDeinitializing() const { return deinitializing; }

    void Initialize(std::function<void(bool)> callback);
    void Deinitialize(std::function<void()> callback);

    // The instance of the first entry whose implementation is assignable to `type`, cast to it.
    std::shared_ptr<void> FindService(const TypeInfo& type) const;
    // Registration list, then start order (implementation full names); for diagnostics and tests.
    std::vector<std::string> StartOrder() const;

private:
    void InitializeServices();
    bool BuildRegistrations();
    bool CheckDependencies();
    bool SortEntries();
    void CreateInstances();
    void StartNext();
    void OnAsyncResult(size_t index, bool success);
    // False when the start ended (a fatal failure).
    bool AfterResult(Entry& entry, bool success);
    void Finish(bool success);
    void StopNext();
    void FinishStop();
    bool Matches(const Entry& entry, const TypeInfo& type) const;
    std::vector<Entry*> MatchesOf(const TypeInfo& type);

    std::string coreTypeName;
    bool initialized = false;
    bool initializing = false;
    bool deinitializing = false;
    std::function<void(bool)> callback;
    std::function<void()> stopCallback;
    std::vector<std::unique_ptr<Entry>> registrations;
    std::vector<Entry*> sorted;
    std::vector<std::string> ignoredFailureTypes;
    size_t position = 0;
    // Set while StartNext runs, so a service that reports back from inside Initialize continues
    // the loop instead of re-entering it.
    bool inStartLoop = false;
    bool awaitingReported = false;
    bool awaitingResult = false;
    size_t stopPosition = 0;
};

}  // namespace Veldane::Initialization

/*
 * Runs the start and stop of services around the hooks that derived classes supply. `CoreService`
 * changes its flag as soon as the hook returns, while `AsyncCoreService` leaves the flag and the
 * outcome event to the callback it passes to the hook.
 */
#include "framework/core/core_service.h"

#include <typeindex>

#include "framework/logging/log.h"
#include "framework/utilities/type_registry.h"

namespace Veldane {

std::string ServiceTypeName(const ICoreServiceBase& service) {
    // `typeid` on a reference to a polymorphic object gives its dynamic type, so the base classes
    // can pass `*this` and log the derived name.
    if (const auto* info = Reflection::TypeRegistry::Find(std::type_index(typeid(service))))
        return info->FullName();
    return typeid(service).name();
}

void CoreService::Initialize() {
    if (isInitialized) {
        Log::WarningFormat("Cannot initialize service of type '{0}'. It's already initialized.",
                           ServiceTypeName(*this));
        return;
    }
    InitializeService();
    // Set after the hook, so a hook that throws leaves the service uninitialized.
    isInitialized = true;
}

void CoreService::Deinitialize() {
    if (!isInitialized) {
        Log::WarningFormat("Cannot deinitialize service of type '{0}'. It is not initialized.",
                           ServiceTypeName(*this));
        return;
    }
    DeinitializeService();
    isInitialized = false;
}

void AsyncCoreService::Initialize() {
    if (isInitialized) {
        Log::WarningFormat("Cannot initialize service of type '{0}'. It's already initialized.",
                           ServiceTypeName(*this));
        return;
    }
    willInitialize.Invoke();
    InitializeService([this](bool success) { OnInitializationFinished(success); });
}

void AsyncCoreService::Deinitialize() {
    if (!isInitialized) {
        Log::WarningFormat("Cannot deinitialize service of type '{0}'. It is not initialized.",
                           ServiceTypeName(*this));
        return;
    }
    willDeinitialize.Invoke();
    DeinitializeService([this] { OnDeinitialized(); });
}

void AsyncCoreService::OnInitializationFinished(bool success) {
    // The flag is set before either event, so handlers that ask `IsInitialized()` see the outcome.
    isInitialized = success;
    if (success)
        initializationSucceeded.Invoke();
    else
        initializationFailed.Invoke();
}

void AsyncCoreService::OnDeinitialized() {
    isInitialized = false;
    deinitialized.Invoke();
}

}  // namespace Veldane

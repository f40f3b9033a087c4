#pragma once
// The framework's one facade: the configuration store, a typed slot per framework service, the
// service list and the life-cycle events. It is created on first use of any member (or by
// `Create`, the hook run after the first scene has loaded); creation starts the services when
// "servicesFacade/initializeCoreAutomatically" says so.
//
// Everything here runs on the main thread.
#include <functional>
#include <map>
#include <memory>
#include <typeindex>

#include "engine/core/event.h"
#include "engine/core/runtime_state.h"
#include "framework/core/activity_service.h"
#include "framework/core/config/config.h"
#include "framework/core/config/remote_config_handler.h"
#include "framework/core/input_service.h"
#include "framework/core/logger_configurator_service.h"
#include "framework/core/service_interfaces.h"
#include "framework/core/strovel_host_service.h"
#include "framework/utilities/type_registry.h"

namespace engine {
class Scene;
}

namespace Veldane::Initialization {
class CoreInitializer;
}

class Core {
public:
    Core() = delete;

    static constexpr const char* kTypeName = "Core";
    static constexpr const char* kSceneName = "Core";

    // Creates the facade if it does not exist yet.
    static void Create();

    static std::shared_ptr<Veldane::Config::Config> Config();
    static void SetConfig(std::shared_ptr<Veldane::Config::Config> config);

    // Typed slots; empty when the service is not part of the build or not created yet.
    static std::shared_ptr<Veldane::Data::IDataService> Data() { return Slot<Veldane::Data::IDataService>(); }
    static std::shared_ptr<Veldane::Orvin::IStrovelHostService> StrovelHost() {
        return Slot<Veldane::Orvin::IStrovelHostService>();
    }
    static std::shared_ptr<Veldane::IActivityService> Activity() { return Slot<Veldane::IActivityService>(); }
    static std::shared_ptr<Veldane::States::IStateService> States() {
        return Slot<Veldane::States::IStateService>();
    }
    static std::shared_ptr<Veldane::Input::IInputService> Input() {
        return Slot<Veldane::Input::IInputService>();
    }
    static std::shared_ptr<Veldane::Assets::IAssetsService> Assets() {
        return Slot<Veldane::Assets::IAssetsService>();
    }
    static std::shared_ptr<Veldane::Advertisements::IAdvertsService> Adverts() {
        return Slot<Veldane::Advertisements::IAdvertsService>();
    }
    static std::shared_ptr<Veldane::Audio::IAudioService> Audio() {
        return Slot<Veldane::Audio::IAudioService>();
    }
    static std::shared_ptr<Veldane::Localization::ILocalizationService> Localization() {
        return Slot<Veldane::Localization::ILocalizationService>();
    }
    static std::shared_ptr<Veldane::Localization::ILocalizationService> Locale() { return Localization(); }
    static std::shared_ptr<Veldane::Plugins::IPluginsService> Plugins() {
        return Slot<Veldane::Plugins::IPluginsService>();
    }
    static std::shared_ptr<Veldane::Store::IStoreService> Store() {
        return Slot<Veldane::Store::IStoreService>();
    }
    static std::shared_ptr<Veldane::UI::IUIService> UI() { return Slot<Veldane::UI::IUIService>(); }
    static std::shared_ptr<Veldane::FilteredLoggerConfigurator::ILoggerConfiguratorService>
    LoggerConfigurator() {
        return Slot<Veldane::FilteredLoggerConfigurator::ILoggerConfiguratorService>();
    }
    static std::shared_ptr<Veldane::Config::IRemoteConfigHandler> RemoteConfigHandler() {
        return Slot<Veldane::Config::IRemoteConfigHandler>();
    }

    // Whether a slot of this C++ type exists; the start engine fills slots by identifying type.
    static bool HasSlot(std::type_index type);
    // `object` must point at the slot's type (an upcast pointer); empty clears the slot.
    static void SetSlot(std::type_index type, std::shared_ptr<void> object);
    static void ClearSlots();

    // The scene "Core" that holds framework-owned objects.
    static engine::Scene* Scene();

    static bool IsInitialized();
    static bool IsInitializing();
    static bool IsDeinitializing() { return isDeinitializing; }
    static bool IsShuttingDown() { return isShuttingDown; }

    static engine::RuntimeField<engine::Event<>> WillInitialize;
    static engine::RuntimeField<engine::Event<>> InitializationSucceeded;
    static engine::RuntimeField<engine::Event<>> InitializationFailed;
    static engine::RuntimeField<engine::Event<>> WillDeinitialize;
    static engine::RuntimeField<engine::Event<>> Deinitialized;

    // Starts the framework; does nothing (and never calls back) while started or starting.
    static void Initialize();
    static void Initialize(std::function<void(bool)> callback);
    static void Deinitialize();
    static void Deinitialize(std::function<void()> callback);
    static void ShutDown(std::function<void()> callback = {});

    // The first registered service whose implementation is assignable to T, once created.
    template <typename T>
    static std::shared_ptr<T> GetService() {
        const auto* type = Veldane::Reflection::TypeRegistry::Find<T>();
        if (!type) return nullptr;
        return std::static_pointer_cast<T>(FindService(*type));
    }
    template <typename T>
    [[deprecated("use GetService")]] static std::shared_ptr<T> GetModule() {
        return GetService<T>();
    }

    static Veldane::Initialization::CoreInitializer& Initializer();

private:
    template <typename T>
    static std::shared_ptr<T> Slot() {
        Create();
        auto it = slots.find(std::type_index(typeid(T)));
        if (it == slots.end()) return nullptr;
        return std::static_pointer_cast<T>(it->second);
    }
    static std::shared_ptr<void> FindService(const Veldane::Reflection::TypeInfo& type);
    static void LoadConfig();

    static engine::RuntimeField<std::map<std::type_index, std::shared_ptr<void>>> slots;
    static engine::RuntimeField<std::shared_ptr<Veldane::Config::Config>> config;
    static engine::RuntimeField<std::unique_ptr<Veldane::Initialization::CoreInitializer>> initializer;
    static engine::RuntimeField<engine::Scene*> scene;
    static engine::RuntimeField<bool> created;
    static engine::RuntimeField<bool> isDeinitializing;
    static engine::RuntimeField<bool> isShuttingDown;
};

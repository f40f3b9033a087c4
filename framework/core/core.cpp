/*
 * Keeps the framework's shared state in static fields and hands the real starting and stopping to
 * a CoreInitializer. Calls that need the initializer, the configuration or the scene first go
 * through Create, which may itself begin a start. The initializer works back on this class: it
 * reads Config, fills the slots through SetSlot and empties them through ClearSlots. Its
 * completion callbacks are wrapped here, so that flags change first, then the events fire, then
 * the caller's own callback runs.
 */
#include "framework/core/core.h"

#include <set>
#include <utility>

#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "framework/core/activity_service.h"
#include "framework/core/config/config_tools.h"
#include "framework/core/config/remote_config_handler.h"
#include "framework/core/core_initializer.h"
#include "framework/core/input_service.h"
#include "framework/core/logger_configurator_service.h"
#include "framework/core/service_interfaces.h"
#include "framework/core/services_facade_config_node.h"
#include "framework/core/strovel_host_service.h"

using Veldane::Initialization::CoreInitializer;

// The key is the slot's interface type and the pointer is already cast to that interface; a void
// pointer carries no type to check against.
engine::RuntimeField<std::map<std::type_index, std::shared_ptr<void>>> Core::slots;
engine::RuntimeField<std::shared_ptr<Veldane::Config::Config>> Core::config;
engine::RuntimeField<std::unique_ptr<CoreInitializer>> Core::initializer;
engine::RuntimeField<engine::Scene*> Core::scene = nullptr;
engine::RuntimeField<bool> Core::created = false;
engine::RuntimeField<bool> Core::isDeinitializing = false;
engine::RuntimeField<bool> Core::isShuttingDown = false;
engine::RuntimeField<engine::Event<>> Core::WillInitialize;
engine::RuntimeField<engine::Event<>> Core::InitializationSucceeded;
engine::RuntimeField<engine::Event<>> Core::InitializationFailed;
engine::RuntimeField<engine::Event<>> Core::WillDeinitialize;
engine::RuntimeField<engine::Event<>> Core::Deinitialized;

namespace {

// A type missing from this set is dropped by SetSlot without a message, so a new slot accessor
// needs its interface listed here too.
const std::set<std::type_index>& SlotTypes() {
    using namespace Veldane;
    static const std::set<std::type_index> types = {
        typeid(Data::IDataService),
        typeid(Orvin::IStrovelHostService),
        typeid(IActivityService),
        typeid(States::IStateService),
        typeid(Input::IInputService),
        typeid(Assets::IAssetsService),
        typeid(Advertisements::IAdvertsService),
        typeid(Audio::IAudioService),
        typeid(Localization::ILocalizationService),
        typeid(Plugins::IPluginsService),
        typeid(Store::IStoreService),
        typeid(UI::IUIService),
        typeid(FilteredLoggerConfigurator::ILoggerConfiguratorService),
        typeid(Config::IRemoteConfigHandler),
    };
    return types;
}

}  // namespace

void Core::Create() {
    if (created) return;
    // Set before the rest because Initialize below calls Create again; with the flag still false
    // that would recurse without end.
    created = true;
    initializer = std::make_unique<CoreInitializer>(kTypeName);
    LoadConfig();
    auto node = config ? config->GetDeserializedPropertyTree<Veldane::Config::ServicesFacadeConfigNode>(
                             Veldane::Config::ServicesFacadeConfigNode::kKey)
                       : nullptr;
    if (node && node->initializeCoreAutomatically) Initialize();
}

// A store already given to SetConfig is kept; only an empty one is loaded.
void Core::LoadConfig() {
    if (!config) config = Veldane::Config::ConfigTools::LoadConfig();
}

std::shared_ptr<Veldane::Config::Config> Core::Config() {
    Create();
    return config;
}

void Core::SetConfig(std::shared_ptr<Veldane::Config::Config> value) {
    config = std::move(value);
}

bool Core::HasSlot(std::type_index type) {
    return SlotTypes().count(type) != 0;
}

void Core::SetSlot(std::type_index type, std::shared_ptr<void> object) {
    if (!HasSlot(type)) return;
    if (object)
        slots[type] = std::move(object);
    else
        slots.erase(type);
}

void Core::ClearSlots() {
    slots.clear();
}

engine::Scene* Core::Scene() {
    Create();
    engine::Runtime* runtime = engine::Runtime::Current();
    if (!runtime) return nullptr;
    auto& scenes = runtime->Scenes();
    // The stored pointer may outlive its scene, so it is compared with the runtime's current
    // scenes and not dereferenced itself. An unloaded or renamed scene counts as gone and a new
    // one is created.
    bool alive = false;
    if (scene)
        for (engine::Scene* s : scenes.AllScenes())
            if (s == scene && s->IsLoaded() && s->Name() == kSceneName) alive = true;
    if (!alive) scene = scenes.CreateScene(kSceneName);
    return scene;
}

bool Core::IsInitialized() {
    Create();
    return initializer->IsInitialized();
}

bool Core::IsInitializing() {
    Create();
    return initializer->IsInitializing();
}

void Core::Initialize() {
    Initialize({});
}

void Core::Initialize(std::function<void(bool)> callback) {
    Create();
    if (initializer->IsInitialized() || initializer->IsInitializing()) return;
    WillInitialize.Invoke();
    // Loads again in case a WillInitialize handler emptied the store through SetConfig.
    LoadConfig();
    initializer->Initialize([callback = std::move(callback)](bool success) {
        if (success)
            InitializationSucceeded.Invoke();
        else
            InitializationFailed.Invoke();
        if (callback) callback(success);
    });
}

void Core::Deinitialize() {
    Deinitialize({});
}

void Core::Deinitialize(std::function<void()> callback) {
    Create();
    WillDeinitialize.Invoke();
    // Raised before the call because a stop with nothing to wait for finishes inside it, and the
    // callback then lowers the flag.
    isDeinitializing = true;
    initializer->Deinitialize([callback = std::move(callback)] {
        isDeinitializing = false;
        Deinitialized.Invoke();
        if (callback) callback();
    });
    // A refused stop never calls back.
    if (!initializer->IsDeinitializing()) isDeinitializing = false;
}

// Sits on top of Deinitialize: its wrapper runs last, after the Deinitialized event, so handlers
// of that event still see IsShuttingDown as true.
void Core::ShutDown(std::function<void()> callback) {
    Create();
    isShuttingDown = true;
    Deinitialize([callback = std::move(callback)] {
        isShuttingDown = false;
        if (callback) callback();
    });
    if (!initializer->IsDeinitializing()) isShuttingDown = false;
}

CoreInitializer& Core::Initializer() {
    Create();
    return *initializer;
}

std::shared_ptr<void> Core::FindService(const Veldane::Reflection::TypeInfo& type) {
    Create();
    return initializer->FindService(type);
}

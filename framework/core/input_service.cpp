/*
 * Creates the event system object when the configuration asks for it, and destroys it when the
 * service stops.
 */
#include "framework/core/input_service.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/event_system.h"
#include "framework/core/core.h"

namespace Veldane::Input {

void InputService::InitializeService() {
    auto config = Core::Config();
    auto node = config ? config->GetDeserializedPropertyTree<InputConfig>(InputConfig::kKey) : nullptr;
    // No configuration, no node and a switched-off flag end alike: the service counts as started,
    // without an object.
    if (!node || !node->createEventSystem) return;
    eventSystem = engine::GameObject::Create(kEventSystemName);
    eventSystem->AddComponent<engine::ui::EventSystem>();
    engine::DontDestroyOnLoad(eventSystem);
}

void InputService::DeinitializeService() {
    if (eventSystem) engine::Destroy(eventSystem);
    eventSystem = nullptr;
}

}  // namespace Veldane::Input

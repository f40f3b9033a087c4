/*
 * Pairs the input service with its configuration node: `InputService` takes the start and stop
 * guards from `CoreService` and its identity from `IInputService`.
 */
#pragma once
// Built-in input service: optionally creates the persistent UI event system at start.
#include "framework/core/config/config_node.h"
#include "framework/core/core_service.h"

namespace engine {
class GameObject;
}

namespace Veldane::Input {

class InputConfig : public Config::ConfigNode {
public:
    static constexpr const char* kKey = "inputConfig";
    std::string Key() const override { return kKey; }
    // Off by default, so a node that leaves this field out creates nothing.
    bool createEventSystem = false;
};

class IInputService : public virtual ICoreService {};

class InputService : public CoreService, public virtual IInputService {
public:
    static constexpr const char* kEventSystemName = "Event System";

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    // Null until a start creates the object and again after the stop.
    engine::GameObject* eventSystem = nullptr;
};

}  // namespace Veldane::Input

namespace Veldane {
using IInputModule [[deprecated("use IInputService")]] = Input::IInputService;
using DefaultInputModule [[deprecated("use InputService")]] = Input::InputService;
}  // namespace Veldane

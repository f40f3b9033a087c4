#pragma once
// The host object's component: relays the frame and application callbacks to framework code that
// is not itself a scene object, and drains the main-thread queue once a frame after the update.
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Veldane::Orvin {

class HostStrovel : public engine::Component {
public:
    engine::Event<> UpdateEvent;
    engine::Event<> LateUpdateEvent;
    engine::Event<bool> ApplicationPauseEvent;
    engine::Event<bool> ApplicationFocusEvent;
    engine::Event<> ApplicationQuitEvent;
    engine::Event<> DisableEvent;

    void Update() override;
    void LateUpdate() override;
    void OnApplicationPause(bool paused) override { ApplicationPauseEvent.Invoke(paused); }
    void OnApplicationFocus(bool focused) override { ApplicationFocusEvent.Invoke(focused); }
    void OnApplicationQuit() override { ApplicationQuitEvent.Invoke(); }
    void OnDisable() override { DisableEvent.Invoke(); }
};

}  // namespace Veldane::Orvin

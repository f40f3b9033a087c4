#pragma once
// The deck's trigger volume: while the mower is aboard the far camera shows the whole ship and
// the blade is off. Every collider of the mower that crosses the border runs the switch again.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/runtime_state.h"

class ShipCameraAdjustment : public engine::Component {
public:
    // True when the mower drives onto the deck, false when it leaves it.
    static engine::RuntimeField<engine::Event<bool>> OnFarCameraTriggered;

    ~ShipCameraAdjustment() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

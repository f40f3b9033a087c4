#pragma once
// The bonus area's chest trigger: the mower driving into it reaches the chest.
#include "engine/core/component.h"

class RVLevelPayoutTriggerHandler : public engine::Component {
public:
    ~RVLevelPayoutTriggerHandler() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

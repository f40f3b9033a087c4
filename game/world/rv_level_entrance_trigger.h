#pragma once
// The bonus area's entrance trigger: the mower driving into it shows the area. The area sits
// on an object of its own, above its fence, animals and grass, so the entrance tells it.
#include "engine/core/component.h"
#include "engine/core/object.h"

class ActivatableRVLevel;

class RVLevelEntranceTrigger : public engine::Component {
public:
    engine::Ref<ActivatableRVLevel> area;  // authored

    ~RVLevelEntranceTrigger() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

#pragma once
// Publishes its object's world position every frame as the global shader vector
// "_PositionMoving", which the geometry grass bends away from.
#include "engine/core/component.h"

class PlayerMove_KVR : public engine::Component {
public:
    static constexpr const char* kPositionProperty = "_PositionMoving";

    ~PlayerMove_KVR() override;
    void Update() override;
};

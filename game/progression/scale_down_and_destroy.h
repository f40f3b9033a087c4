#pragma once
// Shrinks its object to nothing after a short delay, then destroys it.
#include "engine/core/component.h"

class ScaleDownAndDestroy : public engine::Component {
public:
    float delay = 0.1f;  // seconds of game time before shrinking starts

    ~ScaleDownAndDestroy() override;

    void Update() override;

private:
    static constexpr float kShrinkPerSecond = 2.f;  // length of the scale vector
};

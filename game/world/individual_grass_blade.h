#pragma once
// One decorative blade of grass (the farm's field): cut, it lies flat, then grows back to its
// size at most 128 units per second.
#include "engine/core/component.h"
#include "engine/core/math.h"

class IndividualGrassBlade : public engine::Component {
public:
    static constexpr float kRegrowSpeed = 128.f;

    ~IndividualGrassBlade() override;
    void Start() override;
    void Update() override;

    void CutBlade();
    const engine::Vector3& BaseSize() const { return baseSize; }

private:
    engine::Vector3 baseSize{1.f};
};

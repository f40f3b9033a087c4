#pragma once
// The island's grass renderer. Its existence is what other parts wait for: `Instance` is set
// while the renderer is enabled, so the load screen stays up until the island's grass can be
// drawn, the level flow waits for the previous island's renderer to go before it spawns the
// next, and the gift box is placed on one of its blade positions. The culled instanced drawing
// of the blades is the renderer's own work and comes with the grass.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

class InstancedIndirectGrassRenderer : public engine::Component {
public:
    // The enabled renderer, or empty.
    static engine::Ref<InstancedIndirectGrassRenderer> Instance;

    // Authored per island: the blade positions (may be empty on an island without grass yet).
    std::vector<engine::Vector3> allGrassPos;

    ~InstancedIndirectGrassRenderer() override;
    void OnEnable() override;
    void OnDisable() override;
};

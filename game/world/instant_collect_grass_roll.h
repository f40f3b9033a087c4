#pragma once
// A roll that puts itself onto the trailer as soon as it starts (rolls granted outright, such as
// the farm's claim): it pops high out of where it was made, tumbling, into the mower's vehicle,
// then settles on its slot.
#include "game/world/grass_roll.h"

class InstantCollectGrassRoll : public GrassRoll {
public:
    float firstHeight = 250.f;
    float secondHeight = 1.f;

    ~InstantCollectGrassRoll() override;
    engine::Task<> PlaceInContainter(GrassRollTarget target, bool deactivateOnGather) override;

protected:
    void OnStartStep() override;
};

#pragma once
// One grass kind, an authored record shared by every block of that kind: its colour (which also
// names the kind for the mower's per-kind cut counts and the trailer's colours), its money value
// and the blade strength it takes to cut it without being slowed.
#include <cstdint>
#include <string>

#include "engine/core/color.h"

struct GrassSectionType {
    // A block is worth its kind's value times this.
    static constexpr float GlobalGrassSectionValueMultiplier = 1.25f;

    std::string name;
    engine::Color referenceColor = engine::Colors::white;
    float value = 1.f;
    float health = 0.f;
    int bladeStrength = 0;  // kept with the kind; the cutting rule reads the block's health instead

    float AdjustedValue() const { return value * GlobalGrassSectionValueMultiplier; }
};

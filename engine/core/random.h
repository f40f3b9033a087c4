#pragma once
// The engine's seedable random generator (one per process; `--seed` sets it). The same seed
// gives the same sequence on every machine: the conversions below are our own, not the
// standard library's distributions, whose results differ between implementations.
#include <cstdint>

#include "engine/core/math.h"

namespace engine {

class Random {
public:
    static void InitState(uint64_t seed);
    static float Value();                      // [0, 1]
    static float Range(float min, float max);  // [min, max]
    static int Range(int min, int max);        // [min, max), min when max <= min
    static Vector3 InsideUnitSphere();
    static Vector2 InsideUnitCircle();
    static Vector3 OnUnitSphere();
    static Quaternion RotationUniform();
    static uint64_t NextBits();
};

}  // namespace engine

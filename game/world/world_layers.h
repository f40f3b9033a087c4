#pragma once
// The physics layers the world uses by number, and the one collision rule between them.
//
// Grass blocks are static triggers that count every touching body collider as a cut attempt,
// so they must meet only the mower's blade and slowdown colliders: not the pickup sphere (which
// the magnet blows up to 400 units), not rolls falling onto uncut grass, not the ship's deck.
#include "engine/physics/physics.h"

namespace WorldLayers {

inline constexpr int Default = 0;
inline constexpr int Ground = 3;  // ray casts place the mower, rolls and the pet
inline constexpr int TreesAndRocks = 7;
inline constexpr int GrassBlock = 8;
inline constexpr int SecondGround = 9;
inline constexpr int GrassRoll = 10;
inline constexpr int MowerBlade = 11;  // the blade and the slowdown collider
inline constexpr int Blocking = 17;    // objects the mower cannot drive into

// Grass blocks meet the mower's blade layer only.
inline void ApplyCollisionMatrix() {
    for (int layer = 0; layer < 32; ++layer)
        engine::Physics::IgnoreLayerCollision(GrassBlock, layer, layer != MowerBlade);
}

}  // namespace WorldLayers

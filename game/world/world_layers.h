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
// The ship's building volumes and the one small sphere at the mower's origin they react to: the
// blade, the rolls and the pickup sphere (which the magnet grows) never enter a building, and a
// turn on the spot never moves the probe, so a mower driving out never re-enters.
inline constexpr int ShipZone = 12;
inline constexpr int ShipZoneProbe = 13;

// Grass blocks meet the mower's blade layer only; building volumes meet the probe only.
inline void ApplyCollisionMatrix() {
    for (int layer = 0; layer < 32; ++layer)
        engine::Physics::IgnoreLayerCollision(GrassBlock, layer, layer != MowerBlade);
    for (int layer = 0; layer < 32; ++layer) {
        engine::Physics::IgnoreLayerCollision(ShipZone, layer, layer != ShipZoneProbe);
        engine::Physics::IgnoreLayerCollision(ShipZoneProbe, layer, layer != ShipZone);
    }
}

}  // namespace WorldLayers

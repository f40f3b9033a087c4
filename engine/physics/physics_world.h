#pragma once
// The physics world of one Runtime, a RuntimeSystem created on demand by Physics::World().
//
// Each fixed step (after the components' FixedUpdate) runs, in order:
//   1. placement of colliders and bodies registered or changed since the last step;
//   2. push: kinematic bodies to their MovePosition targets (or their transforms), dynamic bodies
//      whose transform game code changed are teleported, every other Bullet collider takes its
//      transform's pose;
//   3. one Bullet step of exactly dt (no sub-steps);
//   4. pull: dynamic bodies' poses are written to their transforms, kinematic targets too;
//   5. contacts: Bullet's manifolds, plus every collider that has a body tested against the
//      static trigger grid;
//   6. enter/stay/exit is worked out against the previous step's pairs into an event list, and
//      only then are the callbacks dispatched, so handlers may destroy or disable anything.
//
// Why a grid of our own: an island holds tens of thousands of static trigger boxes (grass) and a
// handful of moving colliders. Bullet walks every collision object at every step (1-2 ms with
// 50,000 static triggers), while the few movers touching a few cells each cost microseconds. So
// static trigger boxes and spheres never enter Bullet; bodies, solid colliders, other triggers
// and contacts stay in Bullet. Queries take candidates from both (Bullet's broad phase, the
// grid's cells) and test each exactly with the same shape tests, so a box has sharp edges
// wherever it is held.
//
// Measured (bench/physics_bench.cpp, release build): a step with 50,000 static trigger blocks
// and a three-collider mower takes about 5-9 us, the same as with 5,000; most of it is the
// enter/stay bookkeeping and dispatch of the ~27 touching pairs.
//
// Pair rules: events need a body (dynamic or kinematic) on at least one side; two colliders of
// the same body never pair; a pair is a trigger pair when either side is a trigger, otherwise a
// collision pair, which needs a dynamic body on one side. The layer matrix filters all of them.
// Events go to every component (enabled or not, as a component engine does) of each collider's
// object and of its attached rigidbody's object when that is another object, each side getting
// the OTHER collider. A collider that is disabled or destroyed while touching drops its pairs
// without an exit; one enabled while touching gets an enter at the next step.
#include <memory>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/physics/physics_types.h"

namespace engine {

class Collider;
class Rigidbody;

class PhysicsWorld : public RuntimeSystem {
public:
    // Capacities: pairs beyond them are dropped (and logged once), so the cost of a step stays
    // bounded. The game's worst case is a mower whose blade and pickup overlap a few dozen blocks.
    static constexpr int kMaxPairsPerStep = 4096;
    static constexpr int kMaxContactsPerPair = 4;
    // A static trigger covering more grid cells than this is kept in a short list tested by every
    // query instead (a large zone would otherwise fill thousands of cells).
    static constexpr int kMaxCellsPerStaticTrigger = 512;
    // Casts with an infinite length are cut to this, then to the bounds of what exists.
    static constexpr float kMaxQueryDistance = 1.0e5f;
    // Solid shapes closer than this count as touching (as a component engine's contact offset).
    static constexpr float kContactOffset = 0.01f;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void FixedStep(float dt) override;

    // Settings.
    Vector3 Gravity() const;
    void SetGravity(const Vector3& value);
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    bool QueriesHitTriggers() const;
    void SetQueriesHitTriggers(bool value);
    // The static trigger grid's cell size; 0 (the default) picks it from the triggers' typical size.
    void SetStaticTriggerCellSize(float size);
    float StaticTriggerCellSize() const;
    // Re-reads every collider's placement and pose, static triggers included.
    void SyncTransforms();

    // Queries; Physics:: forwards to these. Directions need not be normalised.
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
                 int layerMask, QueryTriggerInteraction triggers);
    // Every hit along the ray, one per collider, in no particular order.
    void RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                    QueryTriggerInteraction triggers, std::vector<RaycastHit>& out);
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* hit,
                    float maxDistance, int layerMask, QueryTriggerInteraction triggers);
    void OverlapSphere(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction triggers,
                       std::vector<Collider*>& out);
    void OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                    int layerMask, QueryTriggerInteraction triggers, std::vector<Collider*>& out);
    bool CheckSphere(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction triggers);

    // What the last step did, for benchmarks and tuning.
    struct StepStats {
        int movingColliders = 0;  // colliders with a body, tested against the grid
        int gridCandidates = 0;   // static triggers fetched from the cells the movers cover
        int narrowTests = 0;      // exact shape tests run against them
        int gridPairs = 0;        // of which overlapping
        int bulletPairs = 0;      // touching pairs from Bullet's manifolds
        int events = 0;           // callbacks queued
        int droppedPairs = 0;     // over kMaxPairsPerStep
    };
    const StepStats& LastStepStats() const;
    int StaticTriggerCount() const;
    int BulletObjectCount() const;

    // Registration, called by the components.
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void ColliderChanged(Collider& collider);
    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);
    void BodyChanged(Rigidbody& body);
    Rigidbody* AttachedRigidbody(const Collider& collider);
    Bounds BoundsOf(const Collider& collider);

    // The engine-internal state (world_state.h), for the components' own sources.
    struct State;
    State& Internal() { return *state; }

private:
    std::unique_ptr<State> state;
};

}  // namespace engine

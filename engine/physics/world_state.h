#pragma once
// Internal to engine/physics: what a PhysicsWorld holds. Game code includes physics.h,
// rigidbody.h and collider.h and never sees Bullet.
//
// Every registered collider has a record in a slot (index + generation, so a pair or an event
// that outlives its collider is recognised as stale). Its placement says where it lives:
//   Grid       a static trigger box or sphere in the trigger grid (no Bullet object at all);
//   Static     a Bullet collision object that follows its transform at each step;
//   Follower   a trigger attached to a body: its own Bullet object, posed from the body;
//   BodyChild  a solid collider attached to a body: a child of the body's compound shape.
// Placement is lazy: registration and changes queue the slot, and Flush() places everything
// queued before each step and each query, so the order in which components are enabled on an
// object (collider before its rigidbody or after) does not matter.
// Bullet's inline box code trips GCC's maybe-uninitialized analysis once we derive from its
// shapes (a false positive in Bullet's own header); keep our build free of it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shape_tests.h"
#include "engine/physics/trigger_grid.h"

namespace engine {

using physics_detail::TriggerGrid;
using physics_detail::WorldShape;

namespace physics_detail {

inline btVector3 ToBt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
inline Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(const Vector3& p, const Quaternion& q) {
    return btTransform(ToBt(q), ToBt(p));
}

// A collision object that is removed from its world before it is freed.
class WorldObject {
public:
    WorldObject() = default;
    WorldObject(const WorldObject&) = delete;
    WorldObject& operator=(const WorldObject&) = delete;
    WorldObject(WorldObject&& other) noexcept { *this = std::move(other); }
    WorldObject& operator=(WorldObject&& other) noexcept {
        if (this != &other) {
            Reset();
            world = other.world;
            object = std::move(other.object);
            inWorld = other.inWorld;
            other.world = nullptr;
            other.inWorld = false;
        }
        return *this;
    }
    ~WorldObject() { Reset(); }

    void Set(btDiscreteDynamicsWorld* w, std::unique_ptr<btCollisionObject> o) {
        Reset();
        world = w;
        object = std::move(o);
    }
    void Add() {
        if (inWorld || !object) return;
        if (auto* body = btRigidBody::upcast(object.get()))
            world->addRigidBody(body);
        else
            world->addCollisionObject(object.get());
        inWorld = true;
    }
    void Remove() {
        if (!inWorld) return;
        world->removeCollisionObject(object.get());
        inWorld = false;
    }
    void Reset() {
        Remove();
        object.reset();
        world = nullptr;
    }
    btCollisionObject* Get() const { return object.get(); }
    btRigidBody* Body() const { return btRigidBody::upcast(object.get()); }
    explicit operator bool() const { return object != nullptr; }

private:
    btDiscreteDynamicsWorld* world = nullptr;
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
};

// A collider's shape with its transform's scale applied.
struct ScaledShape {
    ColliderShape::Kind kind = ColliderShape::Kind::Box;
    Vector3 halfExtents{0.5f};
    float radius = 0.5f;
    float halfSegment = 0.f;
    int direction = 1;
    std::vector<btVector3> hull;
    bool valid = true;
};
ScaledShape MakeScaled(const ColliderShape& shape, const Vector3& scale);
// The shape with its centre at `center`.
WorldShape ShapeAt(const ScaledShape& shape, const Vector3& center, const Quaternion& rotation);

enum class Placement : uint8_t { None, Grid, Static, Follower, BodyChild };
enum ObjectKind : int { kColliderObject = 0, kBodyObject = 1 };

struct ColliderRecord {
    Collider* collider = nullptr;  // null while the slot is free
    uint32_t generation = 0;
    Placement placement = Placement::None;
    bool queued = false;
    bool trigger = false;
    int layer = 0;
    int body = -1;       // Follower and BodyChild
    uint32_t index = 0;  // Grid: entry id; Static: position in State::staticSlots
    Vector3 scale{1.f};
    ScaledShape scaled;
    btTransform pose = btTransform::getIdentity();      // Static: last pose pushed to Bullet
    btTransform relative = btTransform::getIdentity();  // Follower, BodyChild: pose in the body's frame
    std::unique_ptr<btCollisionShape> shape;
    WorldObject object;  // Static, Follower (declared after the shape, so it goes first)
};

struct BodyRecord {
    Rigidbody* rigidbody = nullptr;  // null while the slot is free
    uint32_t generation = 0;
    bool dirty = true;       // compound, mass or flags to rebuild at the next flush
    bool dynamic = true;     // as last built into Bullet
    uint32_t layerBits = 0;  // of its solid children, for the broad-phase filter
    std::unique_ptr<btEmptyShape> empty;
    std::unique_ptr<btCompoundShape> compound;
    WorldObject object;               // the btRigidBody
    std::vector<uint32_t> children;   // BodyChild slots, in compound order once built
    std::vector<uint32_t> followers;  // Follower slots
    Vector3 writtenPosition{0.f};     // what the last pull wrote to the transform
    Quaternion writtenRotation{1.f, 0.f, 0.f, 0.f};
    btVector3 velocityBefore{0, 0, 0};  // before the current step, for collision reports
    bool hasTargetPosition = false, hasTargetRotation = false;
    Vector3 targetPosition{0.f};
    Quaternion targetRotation{1.f, 0.f, 0.f, 0.f};
    btRigidBody* Body() const { return object.Body(); }
};

struct ContactRaw {
    btVector3 point;
    btVector3 normal;  // from collider b toward collider a of the pair
    float separation;
    float impulse;
};

struct PairKey {
    uint32_t a, b;  // slots, a < b
    uint32_t genA, genB;
    bool trigger;
    auto operator<=>(const PairKey&) const = default;
};

struct StepPair {
    PairKey key;
    int contactCount = 0;
    ContactRaw contacts[PhysicsWorld::kMaxContactsPerPair];
};

enum class EventType : uint8_t {
    TriggerEnter,
    TriggerStay,
    TriggerExit,
    CollisionEnter,
    CollisionStay,
    CollisionExit
};

struct ContactEvent {
    EventType type;
    uint32_t self, selfGen, other, otherGen;
    std::shared_ptr<detail::Anchor> receiver;  // the game object whose components get the call
    uint32_t contactBegin = 0, contactCount = 0;
    Vector3 relativeVelocity{0.f};
    Vector3 impulse{0.f};
};

}  // namespace physics_detail

struct PhysicsWorld::State {
    explicit State(PhysicsWorld& owner);
    ~State();

    // Bullet's overlapping-pair filter, deciding from our records.
    struct PairFilter : btOverlapFilterCallback {
        State* state = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    };

    // Registration and placement.
    uint32_t AllocCollider(Collider& c);
    void Queue(uint32_t slot);
    void Flush();
    void Place(uint32_t slot);
    void Unplace(uint32_t slot);
    void RebuildBody(int body);
    int FindBody(const Collider& c) const;
    bool Alive(uint32_t slot, uint32_t gen) const {
        return slot < colliders.size() && colliders[slot].collider && colliders[slot].generation == gen;
    }
    void RefilterAll();

    // Stepping.
    void DetectChanges();
    void PushPoses(float dt, bool applyTargets);
    void PullPoses();
    void BuildPairs();
    void BuildEvents();
    void Dispatch();
    void AddPair(uint32_t a, uint32_t b, bool trigger, const physics_detail::ContactRaw* contact);

    // Helpers shared by stepping and queries.
    btTransform PoseOf(const physics_detail::ColliderRecord& r) const;
    WorldShape ShapeOf(uint32_t slot) const;
    int ColliderOf(const btCollisionObject* object, int childIndex) const;
    bool LayersMeet(uint32_t bitsA, uint32_t bitsB) const;
    bool ColliderPairAllowed(uint32_t a, uint32_t b, bool trigger) const;
    bool ObjectMatches(const btCollisionObject* object, int layerMask, bool triggers) const;
    bool ColliderMatches(uint32_t slot, int layerMask, bool triggers) const;
    bool HitTriggers(QueryTriggerInteraction q) const {
        return q == QueryTriggerInteraction::Collide ||
               (q == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    }
    void ApplyGravity(physics_detail::BodyRecord& b);
    void FillHit(uint32_t slot, const Vector3& point, const Vector3& normal, float distance,
                 RaycastHit& hit) const;

    PhysicsWorld& owner;

    // Declared in dependency order: destroyed bottom-up, records before the world that holds
    // their objects, bodies (whose compounds point at child shapes) before colliders.
    PairFilter filter;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::vector<physics_detail::ColliderRecord> colliders;
    std::vector<uint32_t> freeColliders;
    std::vector<physics_detail::BodyRecord> bodies;
    std::vector<uint32_t> freeBodies;
    int liveBodies = 0;
    std::vector<uint32_t> staticSlots;
    TriggerGrid grid;

    struct Queued {
        uint32_t slot, gen;
    };
    std::vector<Queued> queue;
    std::vector<int> dirtyBodies;
    bool refilterAll = false;

    Vector3 gravity{0.f, -9.81f, 0.f};
    uint32_t collidesWith[32];
    bool queriesHitTriggers = true;

    std::vector<physics_detail::StepPair> pairs;    // this step's, sorted after BuildPairs
    std::vector<physics_detail::PairKey> previous;  // last step's, sorted
    std::vector<physics_detail::ContactEvent> events;
    std::vector<ContactPoint> eventContacts;
    std::vector<const btCollisionObject*> candidates;  // scratch for overlap queries
    bool dispatching = false;
    bool loggedOverflow = false;
    StepStats stats;
};

}  // namespace engine

/*
 * Mirrors colliders and rigidbodies in a Bullet world, steps it and copies the results back to the
 * transforms. Registering or changing a collider just queues it; Flush later places it as part of
 * a body, a trigger following a body, a static object or a grid entry, and then rebuilds the
 * bodies marked dirty. A fixed step detects changes, flushes, pushes poses, simulates, pulls poses
 * and then builds and dispatches events, each stage relying on the one before. Records live in
 * reusable slots, and a generation number per slot tells a stale reference from the slot's next
 * owner.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/physics/world_state.h"

namespace engine {

using namespace physics_detail;

namespace {

// Floor for box half extents and for sphere and capsule radii, so a zero size or scale still gives
// a shape with some volume.
constexpr float kMinExtent = 1e-4f;
// Bullet rounds a box's edges by its margin (inside the box) in contact tests; keep it small.
constexpr float kBoxMargin = 0.04f;
// A hull's margin is added outside its points: keep it about the contact offset.
constexpr float kHullMargin = 0.01f;
// The inertia of a body with no solid collider: a unit sphere's, so it still turns plausibly.
constexpr float kDefaultInertiaFactor = 0.1f;

// A compound body drops a child's contacts as soon as the child's bounds stop overlapping the
// other shape's, with no slack: a child resting exactly on the ground would lose and regain its
// contact from one step to the next. Padding the bounds by Bullet's contact breaking threshold
// keeps the child's contacts for as long as Bullet itself keeps them.
constexpr float kBoundsPadding = 0.02f;

// Widens the bounds and nothing else: the surface that contacts and casts are tested against keeps
// the size the shape was built with.
template <typename Shape>
class Padded : public Shape {
public:
    using Shape::Shape;
    // A sphere of radius 0.5 at the origin reports bounds from -0.52 to 0.52 on each axis.
    void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override {
        Shape::getAabb(t, aabbMin, aabbMax);
        aabbMin -= btVector3(kBoundsPadding, kBoundsPadding, kBoundsPadding);
        aabbMax += btVector3(kBoundsPadding, kBoundsPadding, kBoundsPadding);
    }
};

float MaxComponent(const Vector3& v) {
    return std::max({v.x, v.y, v.z});
}

// One NaN or infinity in the origin or the rotation is enough to fail the pose.
bool FinitePose(const btTransform& pose) {
    const btVector3& o = pose.getOrigin();
    const btQuaternion q = pose.getRotation();
    return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) && std::isfinite(q.x()) &&
           std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}

// Compares squared lengths against the squared tolerance: the origins, then each row of the
// rotation, must lie within 1e-6 of each other. Float noise from recomputing an unmoved pose
// therefore does not count as movement.
bool SamePose(const btTransform& a, const btTransform& b) {
    constexpr float kTolerance = 1e-6f;
    if ((a.getOrigin() - b.getOrigin()).length2() > kTolerance * kTolerance) return false;
    const btMatrix3x3& ma = a.getBasis();
    const btMatrix3x3& mb = b.getBasis();
    for (int i = 0; i < 3; ++i)
        if ((ma[i] - mb[i]).length2() > kTolerance * kTolerance) return false;
    return true;
}

// The centre goes through the whole transform, scale included, but the pose holds just rotation
// and origin. The scale of the shape itself is baked in by MakeScaled.
btTransform ColliderPose(const Collider& c) {
    const Transform& t = c.transform();
    return ToBt(t.TransformPoint(c.Center()), t.Rotation());
}

btTransform TransformPose(const Transform& t) {
    return ToBt(t.Position(), t.Rotation());
}

// Expects a shape whose valid flag is set, as the Mesh case reads the first hull point. Bullet
// objects and compounds keep a plain pointer to the result, so the owner must detach it from them
// before freeing it.
std::unique_ptr<btCollisionShape> MakeBulletShape(const ScaledShape& s) {
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            auto box = std::make_unique<Padded<btBoxShape>>(ToBt(s.halfExtents));
            float smallest = std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
            // Caps the margin at a quarter of the smallest half extent so that a thin box is not
            // mostly margin: a half extent of 0.08 gives 0.02, and from 0.16 upwards the full 0.04
            // applies.
            box->setMargin(std::min(kBoxMargin, smallest * 0.25f));
            return box;
        }
        case ColliderShape::Kind::Sphere:
            return std::make_unique<Padded<btSphereShape>>(s.radius);
        case ColliderShape::Kind::Capsule:
            // Bullet measures a capsule's height between the centres of its caps, hence twice the
            // half segment with no radius added. Its plain capsule lies along y, which serves
            // direction 1.
            if (s.direction == 0)
                return std::make_unique<Padded<btCapsuleShapeX>>(s.radius, 2.f * s.halfSegment);
            if (s.direction == 2)
                return std::make_unique<Padded<btCapsuleShapeZ>>(s.radius, 2.f * s.halfSegment);
            return std::make_unique<Padded<btCapsuleShape>>(s.radius, 2.f * s.halfSegment);
        case ColliderShape::Kind::Mesh: {
            // Bullet copies the points, stepping by the size of a btVector3 because that type
            // carries a fourth, padding component.
            auto hull = std::make_unique<Padded<btConvexHullShape>>(
                &s.hull[0][0], static_cast<int>(s.hull.size()), static_cast<int>(sizeof(btVector3)));
            hull->setMargin(kHullMargin);
            return hull;
        }
    }
    return nullptr;
}

}  // namespace

namespace physics_detail {

// Expects a scale without negative components, which is how Place and BoundsOf pass it. The
// shape's own size, radius and height may be negative, since their absolute values are used.
ScaledShape MakeScaled(const ColliderShape& shape, const Vector3& scale) {
    ScaledShape s;
    s.kind = shape.kind;
    switch (shape.kind) {
        case ColliderShape::Kind::Box:
            s.halfExtents = glm::max(glm::abs(shape.size) * scale * 0.5f, Vector3(kMinExtent));
            break;
        case ColliderShape::Kind::Sphere:
            // A sphere stays a sphere under uneven scale by taking the largest component: radius
            // 0.5 with scale (1, 2, 1) becomes 1.
            s.radius = std::max(std::abs(shape.radius) * MaxComponent(scale), kMinExtent);
            break;
        case ColliderShape::Kind::Capsule: {
            int d = std::clamp(shape.direction, 0, 2);
            float along = scale[d];
            // The modulo picks the two axes across the capsule: for d = 1 these are 2 and 0.
            float across = std::max(scale[(d + 1) % 3], scale[(d + 2) % 3]);
            s.direction = d;
            s.radius = std::max(std::abs(shape.radius) * across, kMinExtent);
            // The height includes both caps, so the radius comes off each half: height 2 and
            // radius 0.5 at scale 1 leave a half segment of 0.5. A height below twice the radius
            // gives 0, which makes the capsule a sphere.
            s.halfSegment = std::max(0.f, 0.5f * std::abs(shape.height) * along - s.radius);
            break;
        }
        case ColliderShape::Kind::Mesh:
            // There is nothing to build a hull from. Callers must test valid before they use the
            // result, as Place and BoundsOf do.
            if (!shape.points || shape.points->empty()) {
                s.valid = false;
                break;
            }
            s.hull.reserve(shape.points->size());
            for (const Vector3& p : *shape.points) s.hull.push_back(ToBt(p * scale));
            break;
    }
    return s;
}

// Gives the same shape as MakeBulletShape in the engine's own world-space form, for the trigger
// grid and for bounds. The Mesh case passes the address of the points in s.hull, not a copy.
WorldShape ShapeAt(const ScaledShape& s, const Vector3& center, const Quaternion& rotation) {
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            return MakeBox(center, rotation, s.halfExtents);
        case ColliderShape::Kind::Sphere:
            return MakeSphere(center, s.radius);
        case ColliderShape::Kind::Capsule:
            return MakeCapsule(center, rotation, s.radius, s.halfSegment, s.direction);
        case ColliderShape::Kind::Mesh:
            return MakeHull(center, rotation, s.hull.data(), static_cast<int>(s.hull.size()));
    }
    return MakeSphere(center, 0.f);
}

}  // namespace physics_detail

// ---- State: Bullet set-up and teardown ----

PhysicsWorld::State::State(PhysicsWorld& owner) : owner(owner), grid(kMaxCellsPerStaticTrigger) {
    filter.state = this;
    // The parts are built in order of dependence: the Bullet world receives plain pointers to the
    // configuration, dispatcher, broad phase and solver, so they have to exist first and outlive
    // it.
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    // Our filter allows kinematic and static triggers to pair with static colliders on purpose;
    // this flag keeps Bullet from printing its one-time static-static warning about it.
    dispatcher->setDispatcherFlags(dispatcher->getDispatcherFlags() |
                                   btCollisionDispatcher::CD_STATIC_STATIC_REPORTED);
    broadphase = std::make_unique<btDbvtBroadphase>();
    // Installed while the world is still empty, so that pairs formed later go through our filter
    // from the start.
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      configuration.get());
    world->setGravity(ToBt(gravity));
    // Static objects get their bounds refreshed only when we move them.
    world->setForceUpdateAllAabbs(false);
    // Each layer collides with each other one, itself included, until IgnoreLayerCollision clears
    // bits.
    for (uint32_t& bits : collidesWith) bits = ~0u;
    // The step buffers get their room once, up front, with space for two events per pair, so steps
    // within these limits need not grow them.
    pairs.reserve(kMaxPairsPerStep);
    previous.reserve(kMaxPairsPerStep);
    events.reserve(kMaxPairsPerStep * 2);
    eventContacts.reserve(kMaxPairsPerStep);
}

// Both arrays are emptied while the Bullet world still exists, because the object handles in the
// records were given a pointer to it.
PhysicsWorld::State::~State() {
    // Bodies first: their compounds point at child shapes that collider records own.
    bodies.clear();
    colliders.clear();
}

PhysicsWorld::PhysicsWorld() : state(std::make_unique<State>(*this)) {}

// Components can outlive the world. Clearing their link makes them look unregistered, so a later
// Register accepts them instead of returning early. Free slots hold a null component and are
// skipped.
PhysicsWorld::~PhysicsWorld() {
    for (auto& r : state->colliders)
        if (r.collider) {
            r.collider->world = nullptr;
            r.collider->slot = -1;
        }
    for (auto& b : state->bodies)
        if (b.rigidbody) {
            b.rigidbody->world = nullptr;
            b.rigidbody->slot = -1;
        }
}

// ---- Registration ----

uint32_t PhysicsWorld::State::AllocCollider(Collider& c) {
    uint32_t slot;
    // The slot freed last is reused first. Its generation was raised when it was freed and is not
    // reset here, so entries naming the previous owner stay stale.
    if (!freeColliders.empty()) {
        slot = freeColliders.back();
        freeColliders.pop_back();
    } else {
        slot = static_cast<uint32_t>(colliders.size());
        colliders.emplace_back();
    }
    colliders[slot].collider = &c;
    return slot;
}

// The queued flag keeps a collider from being listed twice, however many changes arrive before the
// next Flush. The generation goes along so Flush can drop the entry if the collider has gone by
// then.
void PhysicsWorld::State::Queue(uint32_t slot) {
    ColliderRecord& r = colliders[slot];
    if (r.queued) return;
    r.queued = true;
    queue.push_back({slot, r.generation});
}

// Ignores a collider that already has a world, this one or another. Nothing is placed yet: that
// waits for Flush, so further changes made before it cost no extra placement.
void PhysicsWorld::Register(Collider& collider) {
    if (collider.world) return;
    uint32_t slot = state->AllocCollider(collider);
    collider.world = this;
    collider.slot = static_cast<int>(slot);
    state->Queue(slot);
}

// Unlike Register, this acts at once, since the record must let go of its Bullet object or grid
// entry before the slot can be handed to another collider.
void PhysicsWorld::Unregister(Collider& collider) {
    if (collider.world != this || collider.slot < 0) return;
    uint32_t slot = static_cast<uint32_t>(collider.slot);
    state->Unplace(slot);
    ColliderRecord& r = state->colliders[slot];
    r.collider = nullptr;
    // An entry still in the queue will be skipped by its old generation; clearing the flag lets
    // the slot's next owner queue itself.
    r.queued = false;
    ++r.generation;  // pairs and events naming the old generation are now stale: dropped silently
    state->freeColliders.push_back(slot);
    collider.world = nullptr;
    collider.slot = -1;
}

// A change is handled by placing the collider again from scratch at the next Flush, so it may
// switch between placements, say from grid to static object.
void PhysicsWorld::ColliderChanged(Collider& collider) {
    if (collider.world == this && collider.slot >= 0) state->Queue(static_cast<uint32_t>(collider.slot));
}

// Unlike a collider, a rigidbody gets its Bullet object at once, but with an empty shape. The next
// Flush runs RebuildBody, which fills in the compound, mass, constraints and gravity and adds the
// body to the world.
void PhysicsWorld::Register(Rigidbody& rb) {
    if (rb.world) return;
    State& s = *state;
    uint32_t slot;
    if (!s.freeBodies.empty()) {
        slot = s.freeBodies.back();
        s.freeBodies.pop_back();
    } else {
        slot = static_cast<uint32_t>(s.bodies.size());
        s.bodies.emplace_back();
    }
    BodyRecord& b = s.bodies[slot];
    b.rigidbody = &rb;
    b.dirty = true;
    b.children.clear();
    b.followers.clear();
    b.hasTargetPosition = b.hasTargetRotation = false;
    // Bullet needs a shape on each body, so a body without solid colliders uses this one.
    b.empty = std::make_unique<btEmptyShape>();
    b.compound = std::make_unique<btCompoundShape>();
    const Transform& t = rb.transform();
    b.writtenPosition = t.Position();
    b.writtenRotation = t.Rotation();
    // No motion state is given, because PushPoses and PullPoses carry poses between transform and
    // body themselves. The zero inertia is replaced in RebuildBody.
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass, nullptr, b.empty.get(), btVector3(0, 0, 0));
    info.m_startWorldTransform = ToBt(b.writtenPosition, b.writtenRotation);
    info.m_linearDamping = 0.f;  // drag is applied by us, as the component engine defines it
    info.m_angularDamping = 0.f;
    auto body = std::make_unique<btRigidBody>(info);
    // The two user indices lead from a Bullet object back to its record: the first is the slot,
    // the second tells whether it is a slot of bodies or of colliders.
    body->setUserIndex(static_cast<int>(slot));
    body->setUserIndex2(kBodyObject);
    // Bullet now leaves this body's gravity alone, both when the body is added and when the
    // world's gravity changes. ApplyGravity sets it instead, which is what makes useGravity work
    // per body.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setLinearVelocity(ToBt(rb.velocity));
    body->setAngularVelocity(ToBt(rb.angularVelocity));
    b.object.Set(s.world.get(), std::move(body));
    rb.world = this;
    rb.slot = static_cast<int>(slot);
    ++s.liveBodies;
    s.dirtyBodies.push_back(static_cast<int>(slot));
    // Colliders below may belong to this body now (they may have been enabled before it).
    for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>())
        if (c->world == this && c->slot >= 0) s.Queue(static_cast<uint32_t>(c->slot));
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
    if (rb.world != this || rb.slot < 0) return;
    State& s = *state;
    BodyRecord& b = s.bodies[rb.slot];
    if (btRigidBody* body = b.Body()) {
        // Saved into the component because Register starts a new body from these values, so a body
        // that leaves and returns keeps its motion.
        rb.velocity = FromBt(body->getLinearVelocity());
        rb.angularVelocity = FromBt(body->getAngularVelocity());
    }
    // A copy is needed: Unplace erases slots from the very lists this loop would be walking.
    std::vector<uint32_t> attached = b.children;
    attached.insert(attached.end(), b.followers.begin(), b.followers.end());
    for (uint32_t slot : attached) {
        // Has to run while the body's record is intact, since Unplace edits its lists and
        // compound. By the time Flush places the collider again, this rigidbody has no slot and
        // FindBody passes it over.
        s.Unplace(slot);
        s.Queue(slot);  // to a body further up, or static
    }
    // The Bullet object goes first because it points at one of the two shapes freed next.
    b.object.Reset();
    b.compound.reset();
    b.empty.reset();
    b.rigidbody = nullptr;
    ++b.generation;
    s.freeBodies.push_back(static_cast<uint32_t>(rb.slot));
    --s.liveBodies;
    rb.world = nullptr;
    rb.slot = -1;
}

// The dirty flag doubles as the mark for being listed, so several changes between two flushes cost
// one rebuild.
void PhysicsWorld::BodyChanged(Rigidbody& rb) {
    if (rb.world != this || rb.slot < 0) return;
    BodyRecord& b = state->bodies[rb.slot];
    if (!b.dirty) {
        b.dirty = true;
        state->dirtyBodies.push_back(rb.slot);
    }
}

// Flushes first, so a collider registered or changed since the last step already has its body. A
// collider unknown to this world has no record, and the answer comes from walking up its parents.
Rigidbody* PhysicsWorld::AttachedRigidbody(const Collider& collider) {
    State& s = *state;
    if (collider.world == this && collider.slot >= 0) {
        s.Flush();
        int body = s.colliders[collider.slot].body;
        return body >= 0 ? s.bodies[body].rigidbody : nullptr;
    }
    int body = s.FindBody(collider);
    return body >= 0 ? s.bodies[body].rigidbody : nullptr;
}

// A placed collider is answered from its record. One that is unregistered or could not be placed
// is worked out from its transform, and a mesh without points gives zero-sized bounds at the
// transform's position.
Bounds PhysicsWorld::BoundsOf(const Collider& collider) {
    State& s = *state;
    if (collider.world == this && collider.slot >= 0) {
        s.Flush();
        const ColliderRecord& r = s.colliders[collider.slot];
        if (r.placement != Placement::None) {
            WorldShape w = s.ShapeOf(static_cast<uint32_t>(collider.slot));
            return Bounds::FromMinMax(w.boundsMin, w.boundsMax);
        }
    }
    const Transform& t = collider.transform();
    ScaledShape scaled = MakeScaled(collider.Shape(), glm::abs(t.LossyScale()));
    if (!scaled.valid) return Bounds{t.Position(), Vector3(0.f)};
    WorldShape w = ShapeAt(scaled, t.TransformPoint(collider.Center()), t.Rotation());
    return Bounds::FromMinMax(w.boundsMin, w.boundsMax);
}

// ---- Placement ----

int PhysicsWorld::State::FindBody(const Collider& c) const {
    // Spares the walk up the hierarchy when no rigidbody is registered.
    if (liveBodies == 0) return -1;
    // Starts at the collider's own object, so the nearest registered rigidbody wins. One that is
    // not registered with this world is passed over, and the search goes on above it.
    for (const Transform* t = &c.transform(); t; t = t->Parent())
        for (const auto& component : t->gameObject().Components()) {
            auto* rb = component->As<Rigidbody>();
            if (rb && rb->world == &owner && rb->slot >= 0) return rb->slot;
        }
    return -1;
}

// Starts from nothing, then chooses by body, trigger flag and kind. Under a body, a trigger
// becomes a follower and a solid collider a child of the compound. Without one, box and sphere
// triggers go into the grid, and the rest become static Bullet objects.
void PhysicsWorld::State::Place(uint32_t slot) {
    Unplace(slot);
    ColliderRecord& r = colliders[slot];
    Collider& c = *r.collider;
    const Transform& t = c.transform();
    ColliderShape desc = c.Shape();
    r.trigger = c.IsTrigger();
    // Layer and scale are kept because DetectChanges compares against them to notice a change.
    r.layer = c.gameObject().Layer();
    r.scale = glm::abs(t.LossyScale());
    r.scaled = MakeScaled(desc, r.scale);
    if (!r.scaled.valid) {
        Debug::LogError(
            "A MeshCollider needs at least one convex point; it takes no part in physics until it has some",
            &c);
        // The record stays at Placement::None, which Unplace accepts, so the collider can be
        // queued again once it has points.
        return;
    }
    btTransform pose = ColliderPose(c);
    int body = FindBody(c);
    if (body >= 0) {
        BodyRecord& b = bodies[body];
        r.body = body;
        // The collider's pose in the body's frame, so that body pose times this gives it back.
        // With an unrotated body at (1, 0, 0) and a collider at (3, 0, 0), its origin is (2, 0,
        // 0).
        r.relative = TransformPose(b.rigidbody->transform()).inverse() * pose;
        r.shape = MakeBulletShape(r.scaled);
        if (r.trigger) {
            // Bullet keeps the no-response flag per object, not per child shape, so a trigger
            // under a body needs an object of its own to overlap without pushing.
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(r.shape.get());
            object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // With forced bounds updates off, Bullet refreshes the bounds of active objects alone.
            // Staying awake keeps this trigger's bounds current, as the code moving it just sets
            // its transform.
            object->setActivationState(DISABLE_DEACTIVATION);
            object->setUserIndex(static_cast<int>(slot));
            object->setUserIndex2(kColliderObject);
            object->setWorldTransform(b.Body()->getWorldTransform() * r.relative);
            r.object.Set(world.get(), std::move(object));
            r.object.Add();
            b.followers.push_back(slot);
            r.placement = Placement::Follower;
        } else {
            // The shape is not in the compound yet. Marking the body dirty makes the same Flush
            // rebuild it once the collider queue is done.
            b.children.push_back(slot);
            r.placement = Placement::BodyChild;
            if (!b.dirty) {
                b.dirty = true;
                dirtyBodies.push_back(body);
            }
        }
        return;
    }
    if (r.trigger && (desc.kind == ColliderShape::Kind::Box || desc.kind == ColliderShape::Kind::Sphere)) {
        // The grid's index is kept because Unplace needs it to remove the entry.
        r.index = grid.Insert(slot, ShapeAt(r.scaled, t.TransformPoint(c.Center()), t.Rotation()));
        r.placement = Placement::Grid;
        return;
    }
    r.shape = MakeBulletShape(r.scaled);
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(r.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object->setCollisionFlags(flags);
    object->setUserIndex(static_cast<int>(slot));
    object->setUserIndex2(kColliderObject);
    object->setWorldTransform(pose);
    // Static objects never need their bounds refreshed by Bullet; we do it when they move.
    object->setActivationState(ISLAND_SLEEPING);
    r.pose = pose;
    r.object.Set(world.get(), std::move(object));
    r.object.Add();
    // For a static object, index is its position in staticSlots, which lets Unplace remove it
    // without a search.
    r.index = static_cast<uint32_t>(staticSlots.size());
    staticSlots.push_back(slot);
    r.placement = Placement::Static;
}

// Undoes what Place did according to the placement, and does next to nothing for a record that was
// not placed, so callers need not check first.
void PhysicsWorld::State::Unplace(uint32_t slot) {
    ColliderRecord& r = colliders[slot];
    switch (r.placement) {
        case Placement::None:
            break;
        case Placement::Grid:
            grid.Remove(r.index);
            break;
        case Placement::Static: {
            // The last entry fills the hole: removing slot 4 from [4, 7, 9] leaves [9, 7], and
            // record 9 gets index 0. If the slot is itself the last, these writes change nothing
            // before the pop.
            uint32_t moved = staticSlots.back();
            staticSlots[r.index] = moved;
            colliders[moved].index = r.index;
            staticSlots.pop_back();
            r.object.Reset();
            break;
        }
        case Placement::Follower: {
            auto& list = bodies[r.body].followers;
            list.erase(std::remove(list.begin(), list.end(), slot), list.end());
            r.object.Reset();
            break;
        }
        case Placement::BodyChild: {
            BodyRecord& b = bodies[r.body];
            b.children.erase(std::remove(b.children.begin(), b.children.end(), slot), b.children.end());
            // The shape is freed below, so it must leave the compound now and not at the rebuild.
            // The walk runs backwards because Bullet moves the last child into the place of the
            // removed one.
            if (b.compound)
                for (int i = b.compound->getNumChildShapes() - 1; i >= 0; --i)
                    if (b.compound->getChildShape(i) == r.shape.get()) b.compound->removeChildShapeByIndex(i);
            // Same rule as in RebuildBody: a body without solid children carries the empty shape.
            if (b.Body() && b.Body()->getCollisionShape() == b.compound.get() &&
                b.compound->getNumChildShapes() == 0)
                b.Body()->setCollisionShape(b.empty.get());
            if (!b.dirty) {
                b.dirty = true;
                dirtyBodies.push_back(r.body);
            }
            break;
        }
    }
    // Freed last, when neither a Bullet object nor a compound refers to it any longer.
    r.shape.reset();
    r.placement = Placement::None;
    r.body = -1;
}

// Bullet takes an acceleration here, so bodies of different mass fall alike.
void PhysicsWorld::State::ApplyGravity(BodyRecord& b) {
    btRigidBody* body = b.Body();
    if (!body) return;
    body->setGravity(b.rigidbody->useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
}

// Brings the Bullet body in line with the component and the current list of children. A dynamic
// body keeps its velocity through this; a kinematic one loses it.
void PhysicsWorld::State::RebuildBody(int index) {
    BodyRecord& b = bodies[index];
    b.dirty = false;
    // The rigidbody may have been unregistered after it was marked, and then its object and shapes
    // are gone.
    if (!b.rigidbody) return;
    Rigidbody& rb = *b.rigidbody;
    btRigidBody* body = b.Body();
    // Out of the world and back in: its broad-phase pairs are rebuilt through our filter.
    b.object.Remove();
    while (b.compound->getNumChildShapes() > 0)
        b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
    // The union of the children's layers, as one body can hold several: children on layers 0 and 3
    // give 1 | 8 = 9.
    b.layerBits = 0;
    // Children go in by list order, and PushPoses relies on compound child i being entry i of this
    // list. Unplace can upset the order inside the compound, but it marks the body dirty, so it is
    // restored here before the next push.
    for (uint32_t slot : b.children) {
        const ColliderRecord& r = colliders[slot];
        b.compound->addChildShape(r.relative, r.shape.get());
        b.layerBits |= 1u << r.layer;
    }
    body->setCollisionShape(b.children.empty() ? static_cast<btCollisionShape*>(b.empty.get())
                                               : b.compound.get());
    bool kinematic = rb.isKinematic;
    b.dynamic = !kinematic;
    int flags = body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setCollisionFlags(flags);
    if (kinematic) {
        // Zero mass is infinite mass to Bullet, so contacts cannot push the body. Clearing the
        // velocities drops motion left from a time as a dynamic body.
        body->setMassProps(0.f, btVector3(0, 0, 0));
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->setActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        // Bullet approximates a compound's inertia by that of its bounding box. Without children
        // the fallback depends on mass alone: mass 2 gives 0.2 per axis.
        if (!b.children.empty())
            b.compound->calculateLocalInertia(rb.mass, inertia);
        else
            inertia = btVector3(1, 1, 1) * (rb.mass * kDefaultInertiaFactor);
        // Bullet reads a zero component as infinite inertia, which would stop the body from
        // turning about that axis.
        inertia.setMax(btVector3(1e-6f, 1e-6f, 1e-6f));
        body->setMassProps(rb.mass, inertia);
        // Neither activate nor setActivationState leaves the DISABLE_DEACTIVATION state. Without
        // the forced change, a body that was once kinematic would never fall asleep.
        if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
        body->activate(true);
    }
    // setMassProps sets the inertia in the body's own axes; this derives the world-space tensor
    // from it and the current rotation.
    body->updateInertiaTensor();
    auto c = rb.constraints;
    using RC = RigidbodyConstraints;
    // A factor of 0 cancels forces and impulses along that axis, which is how a frozen axis is
    // expressed in Bullet.
    body->setLinearFactor(btVector3(HasFlag(c, RC::FreezePositionX) ? 0 : 1,
                                    HasFlag(c, RC::FreezePositionY) ? 0 : 1,
                                    HasFlag(c, RC::FreezePositionZ) ? 0 : 1));
    body->setAngularFactor(btVector3(HasFlag(c, RC::FreezeRotationX) ? 0 : 1,
                                     HasFlag(c, RC::FreezeRotationY) ? 0 : 1,
                                     HasFlag(c, RC::FreezeRotationZ) ? 0 : 1));
    ApplyGravity(b);
    b.object.Add();
}

// Bullet asks the filter when a pair forms, so existing pairs would keep the old answer after the
// layer matrix changes. Taking each object out and back in makes its pairs form anew. Grid
// triggers have no Bullet object and are not touched.
void PhysicsWorld::State::RefilterAll() {
    refilterAll = false;
    for (uint32_t slot : staticSlots) {
        colliders[slot].object.Remove();
        colliders[slot].object.Add();
    }
    for (auto& b : bodies) {
        if (!b.rigidbody) continue;
        b.object.Remove();
        b.object.Add();
        for (uint32_t slot : b.followers) {
            colliders[slot].object.Remove();
            colliders[slot].object.Add();
        }
    }
}

// Colliders come before bodies, because placing them edits the child lists and marks bodies dirty.
// With nothing pending this is a few tests, cheap enough for getters to call.
void PhysicsWorld::State::Flush() {
    if (!queue.empty()) {
        // Place() never queues, so the list is stable while it is walked.
        for (const Queued& q : queue) {
            // The collider was unregistered after it was queued, and its slot may belong to
            // another by now.
            if (!Alive(q.slot, q.gen)) continue;
            colliders[q.slot].queued = false;
            Place(q.slot);
        }
        queue.clear();
    }
    if (!dirtyBodies.empty()) {
        // An index can be listed twice when a slot is freed and reused between flushes.
        // RebuildBody clears the flag, so the second entry is skipped.
        for (int index : dirtyBodies)
            if (bodies[index].dirty) RebuildBody(index);
        dirtyBodies.clear();
    }
    if (refilterAll) RefilterAll();
}

// ---- Stepping ----

void PhysicsWorld::State::DetectChanges() {
    // Cheap checks on the few Bullet colliders; static triggers in the grid are not re-read.
    auto check = [&](uint32_t slot, const Transform* bodyTransform) {
        ColliderRecord& r = colliders[slot];
        const Collider& c = *r.collider;
        // The exact comparison works because Place computed r.scale with the same expression, so
        // an unchanged transform yields equal floats. The last test catches a collider taken out
        // from under its body.
        if (c.gameObject().Layer() != r.layer || glm::abs(c.transform().LossyScale()) != r.scale ||
            (bodyTransform && !c.transform().IsChildOf(*bodyTransform)))
            Queue(slot);
    };
    // Queue leaves these lists as they are, so they can be walked here; the move itself happens in
    // the Flush that follows.
    for (auto& b : bodies) {
        if (!b.rigidbody) continue;
        const Transform* t = &b.rigidbody->transform();
        for (uint32_t slot : b.children) check(slot, t);
        for (uint32_t slot : b.followers) check(slot, t);
    }
    for (uint32_t slot : staticSlots) check(slot, nullptr);
}

// Carries transforms into Bullet. Expects flushed records, so that each body has its object and
// its compound matches its children. SyncTransforms passes dt 0 and false, which leaves out drag
// and pending kinematic targets.
void PhysicsWorld::State::PushPoses(float dt, bool applyTargets) {
    for (auto& b : bodies) {
        if (!b.rigidbody) continue;
        Rigidbody& rb = *b.rigidbody;
        btRigidBody* body = b.Body();
        const Transform& t = rb.transform();
        Vector3 position = t.Position();
        Quaternion rotation = t.Rotation();
        // Read before drag and the solver alter it.
        b.velocityBefore = body->getLinearVelocity();
        if (b.dynamic) {
            if (position != b.writtenPosition || rotation != b.writtenRotation) {
                // Game code moved the transform: the body follows at once, keeping its velocity.
                btTransform pose = ToBt(position, rotation);
                body->setWorldTransform(pose);
                body->setInterpolationWorldTransform(pose);
                body->activate(true);
                world->updateSingleAabb(body);
                b.writtenPosition = position;
                b.writtenRotation = rotation;
            }
            if (dt > 0.f && body->isActive()) {
                // Dividing keeps the velocity's direction however large drag * dt gets, where
                // multiplying by 1 - drag * dt could reverse it. Speed 10 with drag 1 and dt 0.02
                // becomes 10 / 1.02, about 9.8.
                if (rb.drag > 0.f) body->setLinearVelocity(body->getLinearVelocity() / (1.f + rb.drag * dt));
                if (rb.angularDrag > 0.f)
                    body->setAngularVelocity(body->getAngularVelocity() / (1.f + rb.angularDrag * dt));
            }
        } else {
            // Bullet derives the kinematic velocity from the last pose to this one.
            Vector3 p = applyTargets && b.hasTargetPosition ? b.targetPosition : position;
            // Position and rotation targets are independent; whichever is not set falls back to
            // the transform's current value.
            Quaternion q = applyTargets && b.hasTargetRotation ? b.targetRotation : rotation;
            body->setWorldTransform(ToBt(p, q));
        }
        // Taken from the transform and not from the Bullet body: a kinematic body may already
        // stand at its target, while its colliders' transforms still hang from the old pose.
        const btTransform bodyPose = TransformPose(t);
        const btTransform bodyPoseInverse = bodyPose.inverse();
        bool childMoved = false;
        for (size_t i = 0; i < b.children.size(); ++i) {
            ColliderRecord& r = colliders[b.children[i]];
            btTransform relative = bodyPoseInverse * ColliderPose(*r.collider);
            if (SamePose(relative, r.relative)) continue;
            r.relative = relative;
            if (static_cast<int>(i) < b.compound->getNumChildShapes())
                b.compound->updateChildTransform(static_cast<int>(i), relative, false);
            childMoved = true;
        }
        if (childMoved) {
            // Done once after the loop, as updateChildTransform was told to leave the bounds
            // alone. The broad phase is updated by hand because a sleeping body is not refreshed
            // by updateAabbs.
            b.compound->recalculateLocalAabb();
            world->updateSingleAabb(body);
        }
        for (uint32_t slot : b.followers) {
            ColliderRecord& r = colliders[slot];
            r.relative = bodyPoseInverse * ColliderPose(*r.collider);
            // Uses the body's Bullet pose, so a trigger goes along to a kinematic target during
            // the step.
            r.object.Get()->setWorldTransform(body->getWorldTransform() * r.relative);
        }
    }
    for (uint32_t slot : staticSlots) {
        ColliderRecord& r = colliders[slot];
        btTransform pose = ColliderPose(*r.collider);
        if (SamePose(pose, r.pose)) continue;
        r.pose = pose;
        r.object.Get()->setWorldTransform(pose);
        world->updateSingleAabb(r.object.Get());
    }
}

// Dynamic bodies write their simulated pose to the transform; kinematic ones write the target they
// were moved to. Must follow the simulation and precede the events, so that callbacks see the new
// transforms.
void PhysicsWorld::State::PullPoses() {
    for (auto& b : bodies) {
        if (!b.rigidbody) continue;
        Transform& t = b.rigidbody->transform();
        btRigidBody* body = b.Body();
        if (b.dynamic) {
            // A sleeping body has not moved, so its transform already matches.
            if (!body->isActive()) continue;
            const btTransform& pose = body->getWorldTransform();
            if (!FinitePose(pose)) {
                // The solver blew up (a huge impulse, say): the body stays at its last good pose.
                Debug::LogError(
                    "Rigidbody: the physics step left the body at a non-finite pose; kept it at " +
                        std::string("its last good position, at rest"),
                    b.rigidbody);
                // The transform has not been written in this step and still holds this pose, so
                // the next push sees no move by game code. The velocities are cleared because
                // non-finite ones would spoil the following step too.
                body->setWorldTransform(ToBt(b.writtenPosition, b.writtenRotation));
                body->setLinearVelocity(btVector3(0, 0, 0));
                body->setAngularVelocity(btVector3(0, 0, 0));
                continue;
            }
            t.SetPosition(FromBt(pose.getOrigin()));
            t.SetRotation(FromBt(pose.getRotation()));
            // Read back, so the next push sees exactly this unless game code moves it.
            b.writtenPosition = t.Position();
            b.writtenRotation = t.Rotation();
            for (uint32_t slot : b.followers)
                colliders[slot].object.Get()->setWorldTransform(pose * colliders[slot].relative);
        } else {
            // A target lasts for one step: PushPoses moved the Bullet body there, the transform
            // now follows, and the flags are cleared so that it is not applied again.
            if (b.hasTargetPosition) t.SetPosition(b.targetPosition);
            if (b.hasTargetRotation) t.SetRotation(b.targetRotation);
            b.hasTargetPosition = b.hasTargetRotation = false;
        }
    }
    // Queries between steps see the bodies where they now are.
    world->updateAabbs();
}

void PhysicsWorld::FixedStep(float dt) {
    State& s = *state;
    // Written as a negation so that a NaN dt is refused along with zero and negative ones. The
    // second test refuses a step started while events are being dispatched, as it would rebuild
    // the lists in use.
    if (!(dt > 0.f) || s.dispatching) return;
    s.stats = {};
    s.DetectChanges();
    s.Flush();
    s.PushPoses(dt, true);
    // With 0 substeps Bullet advances by exactly dt in one go, without splitting or interpolating.
    s.world->stepSimulation(dt, 0);
    s.PullPoses();
    s.BuildPairs();
    s.BuildEvents();
    s.Dispatch();
}

// ---- Settings ----

Vector3 PhysicsWorld::Gravity() const {
    return state->gravity;
}

// Setting it on the Bullet world does not reach the bodies, as they opt out of world gravity, so
// each one is updated in the loop.
void PhysicsWorld::SetGravity(const Vector3& value) {
    State& s = *state;
    s.gravity = value;
    s.world->setGravity(ToBt(value));
    for (auto& b : s.bodies) {
        if (!b.rigidbody || !b.Body()) continue;
        s.ApplyGravity(b);
        // A sleeping body would otherwise stay where it rests despite the new gravity.
        if (b.dynamic) b.Body()->activate(true);
    }
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) {
        Debug::LogError("IgnoreLayerCollision: layers must be between 0 and 31 (got " +
                        std::to_string(layerA) + ", " + std::to_string(layerB) + ")");
        return;
    }
    State& s = *state;
    if (ignore) {
        // Both rows are changed to keep the matrix symmetric: for layers 2 and 5, row 2 loses bit
        // 5 and row 5 loses bit 2.
        s.collidesWith[layerA] &= ~(1u << layerB);
        s.collidesWith[layerB] &= ~(1u << layerA);
    } else {
        s.collidesWith[layerA] |= 1u << layerB;
        s.collidesWith[layerB] |= 1u << layerA;
    }
    // Existing pairs are refiltered at the next Flush, so setting up many layer pairs in a row
    // costs one pass.
    s.refilterAll = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    // A layer outside 0-31 counts as not ignored, and nothing is logged.
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
    return (state->collidesWith[layerA] & (1u << layerB)) == 0;
}

bool PhysicsWorld::QueriesHitTriggers() const {
    return state->queriesHitTriggers;
}
void PhysicsWorld::SetQueriesHitTriggers(bool value) {
    state->queriesHitTriggers = value;
}

void PhysicsWorld::SetStaticTriggerCellSize(float size) {
    state->grid.SetCellSize(size);
}
float PhysicsWorld::StaticTriggerCellSize() const {
    return state->grid.CellSize();
}

// Queueing each registered collider makes Flush place it again from its current transform, which
// is how moved grid triggers are picked up.
void PhysicsWorld::SyncTransforms() {
    State& s = *state;
    for (uint32_t slot = 0; slot < s.colliders.size(); ++slot)
        if (s.colliders[slot].collider) s.Queue(slot);
    s.Flush();
    s.PushPoses(0.f, false);
    // PushPoses sets the triggers that follow bodies without refreshing their bounds, and queries
    // find objects through those bounds.
    s.world->updateAabbs();
}

const PhysicsWorld::StepStats& PhysicsWorld::LastStepStats() const {
    return state->stats;
}
// Counts grid entries. Capsule and mesh triggers without a body are Bullet objects and do not
// appear here.
int PhysicsWorld::StaticTriggerCount() const {
    return static_cast<int>(state->grid.Count());
}
// Counts bodies, triggers following them and static objects; grid triggers have no Bullet object.
int PhysicsWorld::BulletObjectCount() const {
    return state->world->getNumCollisionObjects();
}

}  // namespace engine

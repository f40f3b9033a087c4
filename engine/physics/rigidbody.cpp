/*
 * Checks values from game code, keeps them in the component and passes them on to the matching
 * Bullet body while one exists. Registration follows the component's life: OnEnable registers with
 * the physics world; OnDisable, OnDestroy and the destructor unregister. The world pointer and
 * slot index held in between lead to the body record, which getters, forces and teleports look up
 * on each call. Without a record, settings and poses fall back to the fields and the transform,
 * and forces do nothing. Refused input is logged and dropped before any state changes.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>
#include <string>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/physics/world_state.h"

namespace engine {

using namespace physics_detail;

namespace {

// Bullet takes a mass of 0 to mean a static body, so the mass is kept above it: SetMass(0) and
// SetMass(-5) both store 1e-7.
constexpr float kMinMass = 1e-7f;

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Far past any scene, yet small enough that the solver's differences and bounding boxes stay
// finite: a move to 3.4e38 is finite but its velocity is not.
constexpr float kMaxCoordinate = 1e9f;

bool Placeable(const Vector3& v) {
    return Finite(v) && std::fabs(v.x) <= kMaxCoordinate && std::fabs(v.y) <= kMaxCoordinate &&
           std::fabs(v.z) <= kMaxCoordinate;
}

// Squaring a component near 1e20 overflows a float to infinity, which isfinite refuses along with
// NaN. The lower limit keeps the glm::normalize in the callers from dividing by almost zero.
bool UsableRotation(const Quaternion& q) {
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return std::isfinite(length) && length > 1e-6f;
}

bool Check(bool ok, const char* what, const Object* context) {
    if (!ok) Debug::LogError(std::string("Rigidbody: ") + what + "; the value is ignored", context);
    return ok;
}

// Null while the component is not registered, so each caller has to test the result.
BodyRecord* RecordOf(PhysicsWorld* world, int slot) {
    return world && slot >= 0 ? &world->Internal().bodies[static_cast<size_t>(slot)] : nullptr;
}

}  // namespace

// world is null once unregistered, so the teardown paths can follow one another without
// unregistering twice.
Rigidbody::~Rigidbody() {
    if (world) world->Unregister(*this);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = Physics::World()) w->Register(*this);
}

void Rigidbody::OnDisable() {
    if (world) world->Unregister(*this);
}

void Rigidbody::OnDestroy() {
    if (world) world->Unregister(*this);
}

void Rigidbody::SetMass(float value) {
    if (!Check(std::isfinite(value), "mass must be a finite number", this)) return;
    mass = std::max(value, kMinMass);
    if (world) world->BodyChanged(*this);
}

void Rigidbody::SetIsKinematic(bool value) {
    if (isKinematic == value) return;
    isKinematic = value;
    if (world) world->BodyChanged(*this);
}

void Rigidbody::SetUseGravity(bool value) {
    if (useGravity == value) return;
    useGravity = value;
    if (BodyRecord* b = RecordOf(world, slot)) {
        world->Internal().ApplyGravity(*b);
        // A sleeping body is not integrated, so unless it is woken it would go on resting or
        // hanging in the air whatever its gravity.
        b->Body()->activate(true);
    }
}

void Rigidbody::SetDrag(float value) {
    if (!Check(std::isfinite(value) && value >= 0.f, "drag must be zero or more", this)) return;
    drag = value;
}

void Rigidbody::SetAngularDrag(float value) {
    if (!Check(std::isfinite(value) && value >= 0.f, "angular drag must be zero or more", this)) return;
    angularDrag = value;
}

void Rigidbody::SetConstraints(RigidbodyConstraints value) {
    constraints = value;
    if (world) world->BodyChanged(*this);
}

// While registered, Bullet holds the current velocity, which forces and contacts change; the field
// can lag behind it.
Vector3 Rigidbody::Velocity() const {
    BodyRecord* b = RecordOf(world, slot);
    return b ? FromBt(b->Body()->getLinearVelocity()) : velocity;
}

void Rigidbody::SetVelocity(const Vector3& value) {
    if (!Check(Finite(value), "velocity must be finite", this)) return;
    velocity = value;
    if (BodyRecord* b = RecordOf(world, slot); b && !isKinematic) {
        b->Body()->setLinearVelocity(ToBt(value));
        b->Body()->activate(true);
    }
}

Vector3 Rigidbody::AngularVelocity() const {
    BodyRecord* b = RecordOf(world, slot);
    return b ? FromBt(b->Body()->getAngularVelocity()) : angularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vector3& value) {
    if (!Check(Finite(value), "angular velocity must be finite", this)) return;
    angularVelocity = value;
    if (BodyRecord* b = RecordOf(world, slot); b && !isKinematic) {
        b->Body()->setAngularVelocity(ToBt(value));
        b->Body()->activate(true);
    }
}

Vector3 Rigidbody::Position() const {
    BodyRecord* b = RecordOf(world, slot);
    return b ? FromBt(b->Body()->getWorldTransform().getOrigin()) : transform().Position();
}

Quaternion Rigidbody::Rotation() const {
    BodyRecord* b = RecordOf(world, slot);
    return b ? FromBt(b->Body()->getWorldTransform().getRotation()) : transform().Rotation();
}

namespace {
// Moves body and transform together without giving the body any velocity for it.
void Teleport(Rigidbody& rb, BodyRecord* b, PhysicsWorld* world, const Vector3& p, const Quaternion& q) {
    Transform& t = rb.transform();
    t.SetPosition(p);
    t.SetRotation(q);
    if (!b) return;
    btRigidBody* body = b->Body();
    // The pose is read back from the transform so that the body and the written pose below match
    // what the transform really holds, even if its own conversion rounded p or q.
    btTransform pose = ToBt(t.Position(), t.Rotation());
    body->setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the change since its interpolation pose;
    // moving both leaves no difference to turn into speed.
    body->setInterpolationWorldTransform(pose);
    // A body not yet in the broad phase has no box to refresh. For the others, this lets queries
    // made before the next step find it at the new place.
    if (body->getBroadphaseHandle()) world->Internal().world->updateSingleAabb(body);
    b->writtenPosition = t.Position();
    b->writtenRotation = t.Rotation();
    if (!rb.IsKinematic()) body->activate(true);
}
}  // namespace

void Rigidbody::SetPosition(const Vector3& value) {
    if (!Check(Placeable(value), "a position must be finite and within 1e9 of the origin", this)) return;
    BodyRecord* b = RecordOf(world, slot);
    // A target left from MovePosition would pull the body away again at the next step. A pending
    // rotation target stays.
    if (b) b->hasTargetPosition = false;
    Teleport(*this, b, world, value, transform().Rotation());
}

void Rigidbody::SetRotation(const Quaternion& value) {
    if (!Check(UsableRotation(value), "a rotation must be a finite, non-zero quaternion", this)) return;
    BodyRecord* b = RecordOf(world, slot);
    if (b) b->hasTargetRotation = false;
    Teleport(*this, b, world, transform().Position(), glm::normalize(value));
}

void Rigidbody::MovePosition(const Vector3& target) {
    if (!Check(Placeable(target), "MovePosition needs a finite target within 1e9 of the origin", this))
        return;
    BodyRecord* b = RecordOf(world, slot);
    if (b && isKinematic) {
        // Only the latest target is kept: a second call before the step replaces the first, and
        // Position() gives the old pose until then.
        b->targetPosition = target;
        b->hasTargetPosition = true;
        return;
    }
    SetPosition(target);
}

void Rigidbody::MoveRotation(const Quaternion& target) {
    if (!Check(UsableRotation(target), "MoveRotation needs a finite, non-zero quaternion", this)) return;
    BodyRecord* b = RecordOf(world, slot);
    if (b && isKinematic) {
        b->targetRotation = glm::normalize(target);
        b->hasTargetRotation = true;
        return;
    }
    SetRotation(target);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!Check(Finite(force), "a force must be finite", this)) return;
    BodyRecord* b = RecordOf(world, slot);
    if (!b || isKinematic) return;
    btRigidBody* body = b->Body();
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            body->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by the mass again: with mass 2 and acceleration 3 the force is 6,
            // which gives back 3.
            body->applyCentralForce(f * mass);
            break;
        case ForceMode::Impulse:
            body->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            // Setting a velocity skips the linear factor that Bullet applies to forces and
            // impulses, so it is multiplied in here; without it, an axis with factor 0 would start
            // moving.
            body->setLinearVelocity(body->getLinearVelocity() + f * body->getLinearFactor());
            break;
    }
    body->activate(true);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    if (!Check(Finite(force) && Finite(position), "a force and its position must be finite", this)) return;
    BodyRecord* b = RecordOf(world, slot);
    if (!b || isKinematic) return;
    btRigidBody* body = b->Body();
    btVector3 f = ToBt(force);
    btVector3 arm = ToBt(position) - body->getWorldTransform().getOrigin();
    switch (mode) {
        case ForceMode::Force:
            body->applyForce(f, arm);
            break;
        case ForceMode::Acceleration:
            body->applyForce(f * mass, arm);
            break;
        case ForceMode::Impulse:
            body->applyImpulse(f, arm);
            break;
        case ForceMode::VelocityChange:
            body->applyImpulse(f * mass, arm);
            break;
    }
    body->activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!Check(Finite(torque), "a torque must be finite", this)) return;
    BodyRecord* b = RecordOf(world, slot);
    if (!b || isKinematic) return;
    btRigidBody* body = b->Body();
    btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            body->applyTorque(t);
            break;
        case ForceMode::Acceleration: {
            // Torque = I * alpha, with the inertia tensor turned into world space.
            const btMatrix3x3& r = body->getWorldTransform().getBasis();
            // The local inertia is the diagonal of the tensor in the body's own frame, so a
            // product per component is enough there: inertia (1, 2, 3) and local acceleration (0,
            // 2, 0) need torque (0, 4, 0).
            btVector3 local = r.transpose() * t;
            body->applyTorque(r * (local * body->getLocalInertia()));
            break;
        }
        case ForceMode::Impulse:
            body->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            body->setAngularVelocity(body->getAngularVelocity() + t * body->getAngularFactor());
            break;
    }
    body->activate(true);
}

void Rigidbody::Sleep() {
    BodyRecord* b = RecordOf(world, slot);
    if (!b || isKinematic) return;
    btRigidBody* body = b->Body();
    // The velocities are cleared first; otherwise the body would resume its old motion when
    // something wakes it.
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (BodyRecord* b = RecordOf(world, slot); b && !isKinematic) b->Body()->activate(true);
}

bool Rigidbody::IsSleeping() const {
    BodyRecord* b = RecordOf(world, slot);
    return b && b->Body()->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine

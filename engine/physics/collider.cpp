/*
 * Keeps the shape settings of colliders and tells the physics world when they change. Enabling
 * registers a collider; disabling, destroying or destructing it unregisters it through the stored
 * world pointer, which is set only while registered. Setters reject bad values before storing,
 * then call ShapeChanged, and Shape() hands out the current parameters.
 */
#include "engine/physics/collider.h"

#include <cmath>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {
bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool CheckFinite(bool ok, const char* what, const Object* context) {
    if (!ok) Debug::LogError(std::string(what) + " must be a finite number; the value is ignored", context);
    return ok;
}
}  // namespace

Collider::~Collider() {
    // Uses the stored pointer, not Physics::World(), so teardown neither creates a world nor
    // depends on a current runtime.
    if (world) world->Unregister(*this);
}

void Collider::OnEnable() {
    // Physics::World() adds the world to the runtime if it has none yet. With no runtime the
    // collider stays unregistered.
    if (PhysicsWorld* w = Physics::World()) w->Register(*this);
}

void Collider::OnDisable() {
    if (world) world->Unregister(*this);
}

void Collider::OnDestroy() {
    if (world) world->Unregister(*this);
}

void Collider::SetIsTrigger(bool value) {
    // Setting the same value again skips the notice to the world.
    if (isTrigger == value) return;
    isTrigger = value;
    ShapeChanged();
}

void Collider::SetCenter(const Vector3& value) {
    if (!CheckFinite(Finite(value), "A collider's center", this)) return;
    center = value;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    // While unregistered there is nobody to tell; the new value just stays in its field.
    if (world) world->ColliderChanged(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
    if (world) return world->AttachedRigidbody(*this);
    // Before registration the world has no record of this collider, so the object hierarchy is
    // searched instead.
    return gameObject().GetComponentInParent<Rigidbody>();
}

Bounds Collider::GetBounds() const {
    // An unregistered collider can still be measured by the current world. With no world at all,
    // the result is a zero-size box at the transform's position, without the centre offset.
    PhysicsWorld* w = world ? world : Physics::World();
    if (w) return w->BoundsOf(*this);
    return Bounds{transform().Position(), Vector3(0.f)};
}

int Collider::Layer() const {
    return gameObject().Layer();
}
const std::string& Collider::Tag() const {
    return gameObject().Tag();
}
bool Collider::CompareTag(std::string_view tag) const {
    return gameObject().CompareTag(tag);
}

void BoxCollider::SetSize(const Vector3& value) {
    if (!CheckFinite(Finite(value), "A box collider's size", this)) return;
    size = value;
    ShapeChanged();
}

ColliderShape BoxCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.size = size;
    return s;
}

void SphereCollider::SetRadius(float value) {
    if (!CheckFinite(std::isfinite(value), "A sphere collider's radius", this)) return;
    radius = value;
    ShapeChanged();
}

ColliderShape SphereCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.radius = radius;
    return s;
}

// The parameters hide the fields of the same name, so the setters do the storing and a rejected
// value leaves the field's default. With a NaN radius, height 3 and direction 5, the capsule gets
// radius 0.5, height 3 and direction 1.
CapsuleCollider::CapsuleCollider(float radius, float height, int direction) {
    SetRadius(radius);
    SetHeight(height);
    SetDirection(direction);
}

void CapsuleCollider::SetRadius(float value) {
    if (!CheckFinite(std::isfinite(value), "A capsule collider's radius", this)) return;
    radius = value;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float value) {
    if (!CheckFinite(std::isfinite(value), "A capsule collider's height", this)) return;
    // Stored as given, without comparing it to the radius, so the two setters can be called in
    // either order.
    height = value;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Debug::LogError("A capsule collider's direction must be 0 (x), 1 (y) or 2 (z)", this);
        return;
    }
    direction = axis;
    ShapeChanged();
}

ColliderShape CapsuleCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}

void MeshCollider::SetConvexPoints(std::vector<Vector3> value) {
    // Unlike the other setters, this drops bad points without logging and keeps the rest, so the
    // stored list can be shorter than the one passed in, or empty.
    std::erase_if(value, [](const Vector3& p) { return !Finite(p); });
    points = std::move(value);
    ShapeChanged();
}

ColliderShape MeshCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    // Points into this collider rather than copying, so the shape must not outlive it, and
    // SetConvexPoints changes what an earlier shape refers to.
    s.points = &points;
    return s;
}

}  // namespace engine

#pragma once
// The small value types of the physics layer: layer masks, bounds, ray hits, contacts and the
// collision report handed to OnCollisionEnter/Stay/Exit.
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>

#include "engine/core/bounds.h"
#include "engine/core/math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Whether a query sees trigger colliders; UseGlobal follows Physics::QueriesHitTriggers().
enum class QueryTriggerInteraction : uint8_t { UseGlobal, Ignore, Collide };

// A set of layers as bits (layer n is bit n). Converts to and from the plain int masks that the
// queries take.
struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int mask) : value(mask) {}
    constexpr operator int() const { return value; }

    // The mask of the given layer numbers; a number outside 0-31 is logged and skipped.
    static int GetMask(std::initializer_list<int> layers);
    static constexpr int Of(int layer) { return layer >= 0 && layer < 32 ? int(1u << layer) : 0; }
    constexpr bool Contains(int layer) const { return (value & Of(layer)) != 0; }
};

struct RaycastHit {
    Vector3 point{0.f};
    Vector3 normal{0.f};
    float distance = 0.f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's attached rigidbody, if any
    Transform* transform = nullptr;  // the rigidbody's transform if any, else the collider's
};

struct ContactPoint {
    Vector3 point{0.f};
    Vector3 normal{0.f};     // points from the other collider toward this one
    float separation = 0.f;  // negative when the shapes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a collision callback receives: everything about the OTHER side of the pair. Valid only
// during the callback (the contacts live in the physics world's per-step buffer).
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // its attached rigidbody, or null when static
    Transform* transform = nullptr;  // the other rigidbody's transform, else the other collider's
    GameObject* gameObject = nullptr;
    Vector3 relativeVelocity{0.f};  // the other side's velocity minus this side's, before the step
    Vector3 impulse{0.f};           // total impulse the solver applied on this side
    std::span<const ContactPoint> contacts;

    int ContactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts[static_cast<size_t>(index)]; }
};

}  // namespace engine

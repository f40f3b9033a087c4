#pragma once
// Colliders: the shapes the physics world sees. A collider registers with the current runtime's
// physics world when it is enabled and leaves it when disabled or destroyed (its object's
// activation counts too). Its shape is set in the object's local space and follows the object's
// transform, scale included.
//
// Where a collider lives decides its cost:
//   - with a Rigidbody on its object or an ancestor (the attached rigidbody) it moves with that
//     body: solid ones are part of the body's shape, triggers ride along with it;
//   - without one it is static. Static trigger boxes and spheres (grass blocks) live in the
//     world's own trigger grid, read once when they are enabled: a static trigger that is moved
//     later must be re-read with Physics::SyncTransforms() or be given a kinematic Rigidbody.
//     Other static colliders follow their transform at every physics step.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/physics/physics_types.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

// The shape parameters the world builds from, in the collider's local space (before scale).
struct ColliderShape {
    enum class Kind : uint8_t { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vector3 size{1.f};                             // box
    float radius = 0.5f;                           // sphere, capsule
    float height = 2.f;                            // capsule, end to end
    int direction = 1;                             // capsule axis: 0 x, 1 y, 2 z
    const std::vector<Vector3>* points = nullptr;  // mesh: convex hull points
};

class Collider : public Component {
public:
    ~Collider() override;

    bool IsTrigger() const { return isTrigger; }
    void SetIsTrigger(bool value);
    // The shape's centre in the object's local space.
    const Vector3& Center() const { return center; }
    void SetCenter(const Vector3& value);

    // The Rigidbody on this object or its nearest ancestor that is registered, or null.
    Rigidbody* AttachedRigidbody() const;
    // World-space bounds of the shape as it stands now.
    Bounds GetBounds() const;
    int Layer() const;
    const std::string& Tag() const;
    bool CompareTag(std::string_view tag) const;

    virtual ColliderShape Shape() const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    Collider() = default;
    // Subclasses call this when a shape parameter changes.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    bool isTrigger = false;
    Vector3 center{0.f};
    PhysicsWorld* world = nullptr;  // set while registered
    int slot = -1;
};

class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    explicit BoxCollider(const Vector3& size) { SetSize(size); }
    const Vector3& Size() const { return size; }
    void SetSize(const Vector3& value);
    ColliderShape Shape() const override;

private:
    Vector3 size{1.f};
};

class SphereCollider : public Collider {
public:
    SphereCollider() = default;
    explicit SphereCollider(float radius) { SetRadius(radius); }
    float Radius() const { return radius; }
    void SetRadius(float value);
    ColliderShape Shape() const override;

private:
    float radius = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    CapsuleCollider() = default;
    CapsuleCollider(float radius, float height, int direction = 1);
    float Radius() const { return radius; }
    void SetRadius(float value);
    // End to end, caps included; never less than twice the radius in effect.
    float Height() const { return height; }
    void SetHeight(float value);
    int Direction() const { return direction; }
    void SetDirection(int axis);
    ColliderShape Shape() const override;

private:
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;
};

// A convex hull of the given points (local space, offset by Center()). Only convex meshes are
// supported: the points' hull is what collides.
class MeshCollider : public Collider {
public:
    MeshCollider() = default;
    explicit MeshCollider(std::vector<Vector3> points) { SetConvexPoints(std::move(points)); }
    const std::vector<Vector3>& ConvexPoints() const { return points; }
    void SetConvexPoints(std::vector<Vector3> value);
    bool Convex() const { return true; }
    ColliderShape Shape() const override;

private:
    std::vector<Vector3> points;
};

}  // namespace engine

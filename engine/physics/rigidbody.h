#pragma once
// A rigid body: dynamic (moved by the simulation, written back to its transform after each
// physics step) or kinematic (moved by game code, pushing dynamic bodies out of its way). The
// colliders on its object and on descendants that have no nearer Rigidbody make up its shape.
//
// The body's origin is its transform's position, and that is also its centre of mass. Forces
// accumulate until the next physics step; impulses and velocity changes act at once. While the
// component is not registered (disabled, or its object inactive) forces are ignored and the
// settings are kept for when it is.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class PhysicsWorld;

enum class ForceMode : uint8_t {
    Force,           // mass * distance / time^2, over the next step
    Acceleration,    // distance / time^2, over the next step, whatever the mass
    Impulse,         // mass * distance / time, at once
    VelocityChange,  // distance / time, at once, whatever the mass
};

enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

class Rigidbody : public Component {
public:
    Rigidbody() = default;
    ~Rigidbody() override;

    float Mass() const { return mass; }
    void SetMass(float value);
    bool IsKinematic() const { return isKinematic; }
    void SetIsKinematic(bool value);
    bool UseGravity() const { return useGravity; }
    void SetUseGravity(bool value);
    // Linear and angular drag: the velocity is divided by (1 + drag * dt) at each step.
    float Drag() const { return drag; }
    void SetDrag(float value);
    float AngularDrag() const { return angularDrag; }
    void SetAngularDrag(float value);
    RigidbodyConstraints Constraints() const { return constraints; }
    void SetConstraints(RigidbodyConstraints value);

    Vector3 Velocity() const;
    void SetVelocity(const Vector3& value);
    Vector3 AngularVelocity() const;  // radians per second
    void SetAngularVelocity(const Vector3& value);

    // The body's pose in the simulation. Setting it teleports the body and its transform.
    Vector3 Position() const;
    void SetPosition(const Vector3& value);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& value);

    // Kinematic: the body travels to the target during the next step (pushing what is in the way)
    // and its transform is there afterwards. Dynamic: the same as SetPosition / SetRotation.
    void MovePosition(const Vector3& target);
    void MoveRotation(const Quaternion& target);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    float mass = 1.f;
    float drag = 0.f;
    float angularDrag = 0.05f;
    bool isKinematic = false;
    bool useGravity = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Vector3 velocity{0.f};  // used until the body is registered
    Vector3 angularVelocity{0.f};
    PhysicsWorld* world = nullptr;  // set while registered
    int slot = -1;
};

}  // namespace engine

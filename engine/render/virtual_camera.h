#pragma once
// A virtual camera is a camera pose the game can switch to: it follows a target at an offset
// and aims at another, with optional damping, and carries the lens it wants. The game switches
// camera "states" by enabling and disabling them: the live one is the enabled virtual camera
// with the highest priority, the latest enabled on a tie. A CameraBrain on the real camera
// moves it to the live pose, blending when the live camera changes.
//
// The render system updates every enabled virtual camera once per frame in its LateUpdate,
// after game code has moved the targets, and writes the pose into the virtual camera's own
// transform, so without Follow or LookAt the pose is simply wherever code put that transform.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

struct CameraPose {
    Vector3 position{0.f};
    Quaternion rotation{1.f, 0.f, 0.f, 0.f};
    float fieldOfView = 60.f;
};

enum class FollowSpace {
    Target,  // the offset turns with the target
    World,   // the offset is in world axes
};

class VirtualCamera : public Component {
public:
    ~VirtualCamera() override;

    int priority = 10;
    Vector3 followOffset{0.f, 0.f, -10.f};
    FollowSpace followSpace = FollowSpace::Target;
    // Seconds to close 99% of a gap to the followed position / the aim at LookAt; 0 is rigid.
    // A camera without targets is never damped (its transform is its pose), and a newly
    // enabled camera starts right on its target.
    float positionDamping = 0.f;
    float rotationDamping = 0.f;
    float fieldOfView = 60.f;

    void SetFollow(Transform* target);
    Transform* Follow() const;
    void SetLookAt(Transform* target);
    Transform* LookAt() const;

    const CameraPose& State() const { return pose; }
    // Higher for later enables; breaks priority ties.
    uint64_t EnableOrder() const { return enableOrder; }
    // Forgets the damped pose: the next update goes straight to the targets.
    void SnapToTarget() { poseValid = false; }

    // Called once a frame by the render system.
    void UpdatePose(float deltaTime);

    // The live camera among the enabled ones, or null.
    static VirtualCamera* Live();
    static const std::vector<VirtualCamera*>& All();

    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<GameObject> follow;
    Ref<GameObject> lookAt;
    CameraPose pose;
    bool poseValid = false;
    uint64_t enableOrder = 0;
};

}  // namespace engine

/*
 * Computes a pose for each virtual camera and chooses which one is live. UpdatePose starts from
 * the camera's own transform, replaces position and rotation where targets are set, damps them
 * from the previous pose, then stores the result and writes it back to the transform. poseValid
 * tells whether there is a previous pose to damp from.
 */
#include "engine/render/virtual_camera.h"

#include "engine/core/game_object.h"
#include "engine/render/instance_list.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {
uint64_t enableCounter = 0;

// Fraction of the remaining gap to close this step for a 99% settle time of `damping`.
float DampFraction(float damping, float dt) {
    // Tested before dt, so a rigid camera reaches its target even in a step of zero length, and
    // the division below never sees 0. With damping 2, a step of 1 closes 90% of the gap and two
    // such steps 99%, so the result does not depend on the frame rate.
    if (damping <= 0.f) return 1.f;
    if (dt <= 0.f) return 0.f;
    return 1.f - std::exp(-4.60517f * dt / damping);  // ln(100)
}
}  // namespace

VirtualCamera::~VirtualCamera() {
    InstanceList<VirtualCamera>::Remove(this);
}

void VirtualCamera::OnEnable() {
    enableOrder = ++enableCounter;
    // The stored pose may be stale after a disabled spell, so the next update must not damp from
    // it.
    poseValid = false;
    InstanceList<VirtualCamera>::Add(this);
    RenderSystem::Ensure();
}

void VirtualCamera::OnDisable() {
    InstanceList<VirtualCamera>::Remove(this);
}

const std::vector<VirtualCamera*>& VirtualCamera::All() {
    return InstanceList<VirtualCamera>::Items();
}

VirtualCamera* VirtualCamera::Live() {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : All()) {
        // enableOrder differs between enabled cameras, so a tie on priority has one winner
        // whatever the list order.
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->enableOrder > best->enableOrder))
            best = v;
    }
    return best;
}

void VirtualCamera::SetFollow(Transform* target) {
    follow = target ? &target->gameObject() : nullptr;
}
Transform* VirtualCamera::Follow() const {
    return follow ? &follow->transform() : nullptr;
}
void VirtualCamera::SetLookAt(Transform* target) {
    lookAt = target ? &target->gameObject() : nullptr;
}
Transform* VirtualCamera::LookAt() const {
    return lookAt ? &lookAt->transform() : nullptr;
}

void VirtualCamera::UpdatePose(float dt) {
    Transform& self = transform();
    Vector3 position = self.Position();
    if (Transform* target = Follow()) {
        Vector3 offset =
            followSpace == FollowSpace::Target ? target->Rotation() * followOffset : followOffset;
        position = target->Position() + offset;
        if (poseValid) position = Lerp(pose.position, position, DampFraction(positionDamping, dt));
    }

    Quaternion rotation = self.Rotation();
    if (Transform* aim = LookAt()) {
        // Aims from the damped position, so the position has to be settled first.
        Vector3 toTarget = aim->Position() - position;
        // Within about 0.00001 units of the target there is no usable direction, so the
        // transform's rotation stands.
        if (SqrMagnitude(toTarget) > 1e-10f) rotation = Quat::LookRotation(toTarget, Vec3::up);
        if (poseValid) rotation = Quat::Slerp(pose.rotation, rotation, DampFraction(rotationDamping, dt));
    }

    pose = {position, rotation, fieldOfView};
    poseValid = true;
    self.SetPositionAndRotation(position, rotation);
}

}  // namespace engine

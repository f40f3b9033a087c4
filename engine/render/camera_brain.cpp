/*
 * Drives a real camera from the live virtual camera, easing between poses when the live one
 * changes. ManualUpdate does the work in a fixed order: advance the running blend, detect a change
 * and choose a cut or a new blend, write the pose, then raise the event. The last written pose is
 * kept in `output`, which serves as the starting point whenever there is no single source camera
 * to follow.
 */
#include "engine/render/camera_brain.h"

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/instance_list.h"
#include "engine/render/render_system.h"

namespace engine {

float CameraBlendDefinition::Evaluate(float progress) const {
    float t = Mathf::Clamp01(progress);
    switch (style) {
        case CameraBlendStyle::Cut:
            return 1.f;
        case CameraBlendStyle::Linear:
            return t;
        case CameraBlendStyle::EaseInOut:
            // Smoothstep, flat at both ends: progress 0.25 gives 0.0625 * 2.5 = 0.15625.
            return t * t * (3.f - 2.f * t);
    }
    return t;
}

float CameraBlend::Progress() const {
    // A zero or negative time counts as finished, which also avoids the division.
    return definition.time > 0.f ? Mathf::Clamp01(timeInBlend / definition.time) : 1.f;
}

CameraBrain::~CameraBrain() {
    InstanceList<CameraBrain>::Remove(this);
}

void CameraBrain::OnEnable() {
    InstanceList<CameraBrain>::Add(this);
    RenderSystem::Ensure();
}

void CameraBrain::OnDisable() {
    InstanceList<CameraBrain>::Remove(this);
}

const std::vector<CameraBrain*>& CameraBrain::All() {
    return InstanceList<CameraBrain>::Items();
}

CameraBlendDefinition CameraBrain::BlendFor(const VirtualCamera* from, const VirtualCamera* to) const {
    // The conditional yields a temporary string; binding it to a const reference keeps it alive to
    // the end of the function.
    const std::string& fromName = from ? from->gameObject().GetName() : std::string();
    const std::string& toName = to ? to->gameObject().GetName() : std::string();
    // The most specific rule wins: both names, then one name, then any to any.
    const CustomCameraBlend* best = nullptr;
    int bestScore = -1;
    for (const CustomCameraBlend& c : customBlends) {
        bool fromOk = c.from.empty() || (from && c.from == fromName);
        bool toOk = c.to.empty() || (to && c.to == toName);
        if (!fromOk || !toOk) continue;
        // `from` weighs 2 and `to` weighs 1, so a rule naming only the old camera beats one naming
        // only the new. Equal scores keep the earlier rule in the list, because the comparison
        // below is strict.
        int score = (c.from.empty() ? 0 : 2) + (c.to.empty() ? 0 : 1);
        if (score > bestScore) {
            best = &c;
            bestScore = score;
        }
    }
    return best ? best->blend : defaultBlend;
}

void CameraBrain::ManualUpdate(float dt) {
    if (blend) {
        // A blend that ends here no longer counts as interrupted if the live camera also changes
        // in this call, so the next blend can follow the previous camera.
        blend->timeInBlend += std::max(dt, 0.f);
        if (!blend->to || blend->timeInBlend >= blend->definition.time) blend.reset();
    }

    VirtualCamera* live = VirtualCamera::Live();
    VirtualCamera* previous = active.Get();
    bool changed = live != previous;
    if (changed) {
        active = live;
        if (live) {
            CameraBlendDefinition def = BlendFor(previous, live);
            bool cut = !hasOutput || def.style == CameraBlendStyle::Cut || def.time <= 0.f;
            if (cut) {
                blend.reset();
            } else {
                CameraBlend next;
                next.to = live;
                next.definition = def;
                if (previous && !blend) {
                    next.from = previous;
                    // A snapshot to fall back on if `from` goes away during the blend; until then
                    // its current pose is read each frame, so a moving source keeps moving.
                    next.fromPose = previous->State();
                } else {
                    next.fromPose = output;  // interrupted, or the old camera is gone
                }
                blend = next;
            }
        } else {
            // With no live camera nothing is written below. The transform stays put and `output`
            // survives, so the next camera blends from there.
            blend.reset();
        }
    }

    if (VirtualCamera* target = active.Get()) {
        CameraPose pose = target->State();
        if (blend) {
            const CameraPose& from = blend->from ? blend->from->State() : blend->fromPose;
            float w = blend->Weight();
            pose.position = Lerp(from.position, pose.position, w);
            pose.rotation = Quat::Slerp(from.rotation, pose.rotation, w);
            pose.fieldOfView = Mathf::Lerp(from.fieldOfView, pose.fieldOfView, w);
        }
        transform().SetPositionAndRotation(pose.position, pose.rotation);
        if (Camera* camera = GetComponent<Camera>()) camera->fieldOfView = pose.fieldOfView;
        output = pose;
        hasOutput = true;
    }

    // Raised last, so listeners already see the new transform, output and blend. Losing the live
    // camera raises nothing.
    if (changed && live) CameraActivated.Invoke(previous, live);
}

}  // namespace engine

#pragma once
// The brain sits on the real camera and puts it where the live virtual camera says, blending
// when the live one changes.
//
// Each frame, in the render system's LateUpdate (after game code and after the virtual cameras
// took their poses), the brain advances a running blend by the frame's delta (scaled, or
// unscaled with ignoreTimeScale), then looks for a new live camera. A change with a Cut
// definition (or a zero time) lands on the new pose in that same frame; otherwise a blend
// starts, showing its start in the frame that saw the change and arriving `time` seconds later.
// Position is lerped, rotation slerped and field of view lerped, all by the eased weight. A
// blend interrupted by another change continues from the pose it had reached, frozen. The very
// first live camera is cut to. The blended pose goes into this object's transform and the
// field of view into its Camera.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/render/virtual_camera.h"

namespace engine {

enum class CameraBlendStyle { Cut, EaseInOut, Linear };

struct CameraBlendDefinition {
    CameraBlendStyle style = CameraBlendStyle::EaseInOut;
    float time = 2.f;  // seconds
    // The weight of the new camera at raw progress 0..1.
    float Evaluate(float progress) const;
};

// Used instead of the default when the cameras' object names match; an empty name matches any.
struct CustomCameraBlend {
    std::string from;
    std::string to;
    CameraBlendDefinition blend;
};

struct CameraBlend {
    Ref<VirtualCamera> from;  // empty when blending from a frozen pose
    Ref<VirtualCamera> to;
    CameraPose fromPose;  // the pose blended from when `from` is empty
    CameraBlendDefinition definition;
    float timeInBlend = 0.f;

    float Progress() const;  // raw, 0..1
    float Weight() const { return definition.Evaluate(Progress()); }
};

class CameraBrain : public Component {
public:
    ~CameraBrain() override;

    CameraBlendDefinition defaultBlend;
    std::vector<CustomCameraBlend> customBlends;
    bool ignoreTimeScale = false;

    VirtualCamera* ActiveVirtualCamera() const { return active.Get(); }
    bool IsBlending() const { return blend.has_value(); }
    const CameraBlend* ActiveBlend() const { return blend ? &*blend : nullptr; }
    // The pose written last frame.
    const CameraPose& OutputPose() const { return output; }
    // The definition used for a change from `from` (null: none) to `to`.
    CameraBlendDefinition BlendFor(const VirtualCamera* from, const VirtualCamera* to) const;

    // (from, to) when a virtual camera goes live; from is null when there was none.
    Event<VirtualCamera*, VirtualCamera*> CameraActivated;

    // Called by the render system each LateUpdate; tests may drive it directly.
    void ManualUpdate(float deltaTime);

    static const std::vector<CameraBrain*>& All();

    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<VirtualCamera> active;
    std::optional<CameraBlend> blend;
    CameraPose output;
    bool hasOutput = false;
};

}  // namespace engine

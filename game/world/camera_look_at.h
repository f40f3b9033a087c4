#pragma once
// Turns a world-space label toward the camera each frame, smoothly, so it stays readable as the
// view swings. Upright by default (the turn is about the vertical only) and flipped, since a
// label's readable face looks along its back.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"

class CameraLookAt : public engine::Component {
public:
    static constexpr float kTurnSpeed = 8.f;

    bool constrainY = true;
    bool flipY = true;

    ~CameraLookAt() override;
    void Start() override;
    void Update() override;

    engine::Camera* Cam() const { return cam.Get(); }

private:
    engine::Ref<engine::Camera> cam;
};

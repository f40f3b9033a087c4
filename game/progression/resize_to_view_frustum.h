#pragma once
// Sizes a backdrop to exactly fill the camera's view at the backdrop's distance, after every
// frame's movement, so it covers the screen whatever the device's aspect.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"

class ResizeToViewFrustum : public engine::Component {
public:
    // Authored.
    engine::Ref<engine::Camera> cam;
    engine::Ref<engine::GameObject> backgroundObjectScaleable;
    bool maintainAspectRatio = false;  // square: the width on both axes

    ~ResizeToViewFrustum() override;

    void LateUpdate() override;
};

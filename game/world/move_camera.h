#pragma once
// A tester's tool: a "Move camera" button that cycles the camera through fixed viewpoints. The
// camera eases toward the chosen viewpoint after each frame's updates, so it wins over whatever
// else moved it that frame.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"

class MoveCamera : public engine::Component {
public:
    static constexpr float kFollowSpeed = 2.f;
    // The button's rectangle in screen units, from the top-left corner.
    static constexpr float kButtonX = 100.f;
    static constexpr float kButtonY = 450.f;
    static constexpr float kButtonWidth = 200.f;
    static constexpr float kButtonHeight = 100.f;
    static constexpr const char* kButtonText = "Move camera";

    // Authored; the main camera's object when empty.
    engine::Ref<engine::GameObject> camera;
    std::vector<engine::Ref<engine::GameObject>> allCameraTransforms;

    ~MoveCamera() override;
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // What the button does: the next viewpoint, wrapping.
    void Advance();
    int Index() const { return index; }
    engine::ui::Button* Button() const { return button.Get(); }

private:
    engine::GameObject* CameraObject() const;

    int index = 0;
    engine::Ref<engine::GameObject> canvasObject;
    engine::Ref<engine::ui::Button> button;
    engine::Subscription clickSubscription;
};

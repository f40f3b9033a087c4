#pragma once
// The mower's movement handler: the one entry for steering. Enabling and disabling this
// component is how the game hands driving to the player and takes it back (journeys, building
// visits, scripted moves). Here: the movement vector and its easing; placing the mower on the
// ground in the physics step, the slowdowns and the on-screen knob come with the mower's
// steering.
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

class CharacterMovementHandler : public engine::Component {
public:
    static constexpr float kAcceleration = 500.f;  // units per second per second

    float MaxMovementSpeed = 100.f;
    bool CanMove = true;
    // Authored: the point the in-game cameras follow.
    engine::Ref<engine::GameObject> cameraFocusTransform;

    ~CharacterMovementHandler() override;

    // With a direction the movement eases toward it (y dropped, at most MaxMovementSpeed long);
    // without one it stops at once.
    void SetMovementStatus(bool moving, std::optional<engine::Vector3> direction = {},
                           std::optional<engine::Vector3> startPoint = {}, bool showIndicator = false);

    const engine::Vector3& MovementVector() const { return movementVector; }

private:
    engine::Vector3 movementVector{0.f};
};

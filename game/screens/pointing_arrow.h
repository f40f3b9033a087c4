#pragma once
// The arrow on the in-game screen that points toward a target in the world (the upgrade
// station, the place to sell, the way off the island). It slides along the screen's middle
// band toward where the target projects, and turns to show the direction from the mower.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"

class PointingArrow : public engine::Component {
public:
    // A target farther than this ahead or behind in z is drawn as if this far behind the mower,
    // so the arrow stays on screen and points back toward the ship.
    static constexpr float kMaxDepth = 300.f;

    // Authored.
    engine::Ref<engine::Animator> anim;               // bools "Active" and "Warning"
    engine::Ref<engine::Camera> mainCamera;           // the main camera when empty
    engine::Ref<engine::GameObject> playerTransform;  // the ship's mower when empty
    // Shown only with a target. The authored "Active" animation does this where animations
    // carry curves; the engine's animator has none, so the arrow shows its look itself.
    engine::Ref<engine::GameObject> visual;

    ~PointingArrow() override;
    void Awake() override;
    void LateUpdate() override;

    void SetTarget(engine::GameObject* target);
    void SetWarningStatus(bool status);
    engine::GameObject* CurrentTarget() const { return currentTarget.Get(); }

    // The point the arrow aims at for a target seen from the mower.
    static engine::Vector3 AimPoint(const engine::Vector3& target, const engine::Vector3& player);

private:
    engine::Ref<engine::GameObject> currentTarget;
    engine::Vector3 startingPosition{0.f};
    float halfScreen = 0.f;
    float screenLeftRightClamp = 0.f;
    float maxPositionClampY = 0.f;
    float minPositionClampY = 0.f;
};

/*
 * Counts the delay down in Update, then shrinks the local scale frame by frame until its length is
 * zero and the object is destroyed.
 */
#include "game/progression/scale_down_and_destroy.h"

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"

ScaleDownAndDestroy::~ScaleDownAndDestroy() = default;

void ScaleDownAndDestroy::Update() {
    const float dt = engine::Time::DeltaTime();
    if (delay > 0.f) {
        delay -= dt;
        return;
    }
    // A scale of (1, 1, 1) has length 1.73, so at 2 per second it is gone in about 0.87 seconds.
    const engine::Vector3 scale =
        engine::MoveTowards(transform().LocalScale(), engine::Vec3::zero, kShrinkPerSecond * dt);
    transform().SetLocalScale(scale);
    if (engine::Magnitude(scale) == 0.f && !gameObject().IsDestroying()) engine::Destroy(&gameObject());
}

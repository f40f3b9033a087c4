/*
 * Drives the object's scale and the paint radius from one growing value, then counts down to its
 * own removal. Start has to run first, because it captures the radius and position that Update and
 * LateUpdate work from.
 */
#include "game/world/ground_dinamite.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "game/world/player_controller.h"

GroundDinamite::~GroundDinamite() = default;

PlayerController* GroundDinamite::PlayerReference() {
    if (!playerReference) playerReference = PlayerController::Instance.Get();
    return playerReference.Get();
}

void GroundDinamite::Start() {
    if (const engine::PaintSphere* sphere = spherePaint.Get()) startingSphereRadius = sphere->radius;
    startingPosition = transform().Position();
}

void GroundDinamite::Update() {
    const float dt = engine::Time::DeltaTime();
    scaler = engine::Mathf::MoveTowards(scaler, kFullScale, kGrowthPerSecond * dt);
    transform().SetLocalScale(engine::Vector3(scaler));
    // Always scaled from the starting radius, so growth does not compound: 0.5 ends at 7.
    if (engine::PaintSphere* sphere = spherePaint.Get()) sphere->radius = scaler * startingSphereRadius;
    if (scaler < kFullScale) return;
    if (!emissionStopped) {
        for (const auto& system : allSystems)
            if (engine::ParticleSystem* s = system.Get()) s->emission.enabled = false;
        emissionStopped = true;
    }
    killTimer -= dt;
    // The timer stays below zero afterwards, so the check keeps a later Update from destroying the
    // object twice.
    if (killTimer <= 0.f && !gameObject().IsDestroying()) engine::Destroy(&gameObject());
}

void GroundDinamite::LateUpdate() {
    transform().SetPosition(startingPosition);
}
